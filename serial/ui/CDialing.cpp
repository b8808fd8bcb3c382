/*
 * Runs one call attempt inside a modal dialog. OnInitDialog posts OnStartDial, which stays in the
 * backend's dial until the attempt is over and turns its result into the dialog's. Meanwhile the
 * backend reports through the DialProgress methods and can read the abort flag there; the clock
 * and the Abort button work only while dial lets Qt events run.
 */
#include "serial/ui/CDialing.h"

#include "serial/ui/DialDialogs.h"

#include "shell/QWSMessageBox.h"

#include <QTimer>

#include <cstdio>

namespace serial::ui {

CDialing::CDialing(const phonebook::CDialEntry &entry, phonebook::DeviceRecord *device, std::string displayable,
                   std::string dialable, DialerBackend &backend, bool noAutoStart, QWidget *parent)
    : CTemplateDlg((RegisterDialDialogs(), kTemplate), parent), m_entry(entry), m_device(device),
      m_displayable(std::move(displayable)),
      m_dialable(std::move(dialable)), m_backend(backend), m_bNoAutoStart(noAutoStart)
{
}

bool CDialing::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    SetDlgItemText(kName, m_entry.name);
    SetDlgItemText(kPhone, m_displayable);
    SetDlgItemText(kDevice, m_entry.deviceName);
    if (!m_bNoAutoStart)
        QTimer::singleShot(0, this, [this] { OnStartDial(); });
    return true;
}

void CDialing::OnStartDial()
{
    // m_bDialing keeps a second start out while the first is still inside dial.
    if (m_displayable.empty() || m_bDialing)
        return;
    m_bDialing = true;
    m_start = std::chrono::steady_clock::now();
    m_bAbort = false;
    m_lastSeconds = 0;
    m_timer = new QTimer(this);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { ShowElapsed(); });
    m_timer->start(1000);
    const bool connected = m_backend.dial(m_entry, m_device, *this, m_dialable, m_displayable);
    m_timer->stop();
    m_bDialing = false;
    EndDialog(connected ? 1 : 2);
}

void CDialing::ShowElapsed()
{
    if (!m_start)
        return;
    // Measured from the start rather than by counting ticks, so late ticks do not lose time. 754
    // seconds show as 12:34; the minutes wrap to 00 at 100.
    const auto seconds = unsigned(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - *m_start).count());
    if (seconds == 0)
        return;
    m_lastSeconds = seconds;
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u", seconds / 60 % 100, seconds % 60);
    SetDlgItemText(kElapsed, text);
}

// Only sets the flag; the dialog closes when dial returns.
void CDialing::OnAbort() { m_bAbort = true; }

void CDialing::OnCommand(int id)
{
    if (id == kAbort)
        OnAbort();
    else
        CTemplateDlg::OnCommand(id);
}

void CDialing::showStatus(unsigned line, const std::string &text)
{
    SetDlgItemText(kStatus + int(std::min(line, 1u)), text);
}

void CDialing::showError(const std::string &text) { app::QWSMessageBox(text, msgbox::kOk); }

} // namespace serial::ui
