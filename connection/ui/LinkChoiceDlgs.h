// The session cycle's two link choices: TCP with the remote GUI or UDP without it, when the
// profile's link would be UDP (CDwmOrUdp); and the retry on the Hostgate or the Q-Windows port
// when the profile's server did not answer (CServerFailed).
#pragma once

#include "shell/ui/CTemplateDlg.h"

#include <cstdint>
#include <string>

class QTimer;

namespace connection::ui {

class CDwmOrUdp : public app::ui::CTemplateDlg {
public:
    static constexpr unsigned kTemplate = 248;
    static constexpr int kFirstChoice = 1039;
    // choice 0: UDP without the remote GUI; any other: TCP with it.
    explicit CDwmOrUdp(int choice = 0, QWidget *parent = nullptr);
    int m_nChoice;

protected:
    void DoDataExchange(app::ui::DataExchange &dx) override;
};

class CServerFailed : public app::ui::CTemplateDlg {
public:
    static constexpr unsigned kTemplate = 245;
    static constexpr int kText = 1236, kTryAgainOn = 1264, kClassicPort = 1039, kQWindowsPort = 1040, kRetry = 4;
    static constexpr unsigned kShowPortsExt = 0x80000;

    CServerFailed(std::string name, std::string address, uint16_t port, QWidget *parent = nullptr);
    // After Retry (4): the port to try.
    uint16_t m_wPort;

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;

private:
    void retry();
    std::string m_name, m_address;
    QTimer *m_timeout = nullptr;
};

} // namespace connection::ui
