// The progress of one call attempt: the entry, the device, the driver's status lines and the
// time since dialing began; Abort ends the attempt. Ends with 1 when the call connected, 2 not.
#pragma once

#include "serial/ui/DialerBackend.h"

#include "shell/ui/CTemplateDlg.h"

#include <chrono>
#include <optional>

class QTimer;

namespace serial::ui {

class CDialing : public app::ui::CTemplateDlg, public DialProgress {
public:
    static constexpr unsigned kTemplate = 30748;
    static constexpr int kName = 1036, kPhone = 1037, kDevice = 1213, kElapsed = 2001, kStatus = 2003,
                         kAbort = 1159;

    // `device`: the book's record of the entry's modem, or null.
    CDialing(const phonebook::CDialEntry &entry, phonebook::DeviceRecord *device, std::string displayable,
             std::string dialable, DialerBackend &backend, bool noAutoStart, QWidget *parent);

    void OnStartDial();
    phonebook::CDialEntry CopyEntry() const { return m_entry; }
    bool IsAborted() const { return m_bAbort; }
    void OnAbort();

    // DialProgress
    void showStatus(unsigned line, const std::string &text) override;
    void showError(const std::string &text) override;
    bool abortRequested() override { return m_bAbort; }

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnCancel() override { OnAbort(); }

private:
    void ShowElapsed();

    phonebook::CDialEntry m_entry;
    phonebook::DeviceRecord *m_device;
    std::string m_displayable, m_dialable;
    DialerBackend &m_backend;
    bool m_bNoAutoStart;
    bool m_bAbort = false;
    bool m_bDialing = false;
    std::optional<std::chrono::steady_clock::time_point> m_start;
    unsigned m_lastSeconds = 0;
    QTimer *m_timer = nullptr;
};

} // namespace serial::ui
