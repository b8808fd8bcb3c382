// The QCOM exchange's side in the program: bytes to the session's modem line, waits that let
// the program's messages through (the line's bytes reach the exchange there), the progress
// box with its Cancel, and what the work station says of itself.
#pragma once

#include "serial/qcom/CQcom.h"

#include <functional>
#include <memory>

class CMsgDlg;

namespace app::ui {

class COrvexwsApp;
class SerialSessionLine;

class QcomSessionHost final : public serial::qcom::QcomHost {
public:
    // line: the session's line now (null when there is none); terminalClass: GetQcomClassNr.
    QcomSessionHost(COrvexwsApp &app, std::function<SerialSessionLine *()> line, std::function<uint8_t()> terminalClass);
    ~QcomSessionHost() override;

    bool send(uint8_t byte) override;
    void pump() override;
    uint64_t nowMs() override;
    void delay(unsigned ms) override;
    void beep() override;
    void openProgress(const std::string &title, const std::vector<std::string> &lines, int *canceled) override;
    void showProgress(const std::string &text) override;
    void closeProgress() override;
    void trace(const std::string &text) override;
    serial::qcom::QcomLocal readLocal() override;
    void writeLocalPhone(const std::string &phone) override;
    uint32_t connectionRate() override;

private:
    COrvexwsApp &m_app;
    std::function<SerialSessionLine *()> m_line;
    std::function<uint8_t()> m_terminalClass;
    CMsgDlg *m_progress = nullptr;
    std::string m_entryText;
};

} // namespace app::ui
