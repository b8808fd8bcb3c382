// Printing in the program; see ProgramPrinting.h.
#include "app/ui/ProgramPrinting.h"

#include "app/ProgramUtils.h"
#include "app/QWSMessageBox.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/CWaitWnd.h"
#include "app/ui/FrameIds.h"
#include "app/ui/MainWindow.h"

#include "platform/messagequeue.h"

#include <QApplication>

namespace app::ui {

ProgramPrintShell::ProgramPrintShell(COrvexwsApp &app, ProfileSource profile, std::function<void()> cancel)
    : m_app(app), m_profile(std::move(profile)), m_boxes(std::move(cancel))
{
}

void ProgramPrintShell::reportLastError(const std::string &action, const std::string &printer,
                                        const std::string &error)
{
    // An empty printer drops the quoted part: action "Open" with printer "LP1" gives "Open -
    // 'LP1'" and the error on the next line, while without a printer just "Open" stands above the
    // error.
    showError(action + (printer.empty() ? "" : " - '" + printer + "'") + "\n" + error);
}

bool ProgramPrintShell::ignorePrtJobEnd() const { return m_app.IsGenOptionOn(gen::kIgnorePrtJobEnd); }
bool ProgramPrintShell::binaryPrtDriver() const { return m_app.m_model.m_bBinaryPrtDriver; }
bool ProgramPrintShell::oldPrtMode() const { return m_app.IsGenOptionOn(gen::kOldPrtMode); }

std::optional<print::PrintProfile> ProgramPrintShell::currentProfile() const
{
    // The source itself may be unset, and calling an empty std::function throws, so it is tested
    // before the profile it returns.
    const auto *profile = m_profile ? m_profile() : nullptr;
    if (!m_app.mainFrame() || !profile)
        return std::nullopt;
    print::PrintProfile values;
    values.winOnly = profile->m_bWinOnly != 0;
    // The narrowing is signed: a value of 65535 becomes -1, and anything up to 32767 stays as it
    // is.
    values.prtClass = int16_t(profile->m_wPrtClass);
    values.lineLength = profile->m_wLineLen;
    values.pageLength = profile->m_wPageLen;
    return values;
}

std::string ProgramPrintShell::currentPrinterName() const { return m_app.printers().GetPrinterName(); }

std::vector<std::filesystem::path> ProgramPrintShell::setupFileFolders() const
{
    return {m_app.m_settings.m_strWorkPath, GetModulePath()};
}

// The status bar's formats take "%%" for a percent sign.
static std::string StatusLiteral(const std::string &text)
{
    std::string out;
    // Doubling the sign keeps a printer called "50% grey" from being taken for a format: it goes
    // out as "50%% grey".
    for (const char c : text)
        out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

void ProgramPrintShell::notifyPrinted(const std::string &printer)
{
    QApplication::beep();
    SetStatusText(StatusLiteral("Printed on " + printer));
}

void ProgramPrintShell::showIdleStatus()
{
    // A zero id means there is no main window, and then nothing is sent.
    if (const platform::TargetId frame = MainWindowId())
        platform::sendMessage(frame, wm::WM_SETMESSAGESTRING, kIdleMessage);
}

bool ProgramPrintShell::confirmCancel(unsigned count)
{
    QApplication::beep();
    const std::string text = std::to_string(count) + " print job(s) are not finished. Cancel them?";
    // Only OK returns true; any other answer of the box counts as a refusal to cancel.
    return QWSMessageBox(text, msgbox::kOkCancel | msgbox::kIconQuestion) == msgbox::kIdOk;
}

void ProgramPrintShell::showError(const std::string &text) { QWSMessageBox(text, msgbox::kOk | msgbox::kIconExclamation); }

// The cancel callback refers to m_spool before that member is built, which holds as long as
// nothing calls it until construction is over. The shell comes first because the spooler takes it,
// and the capture takes both.
ProgramPrinting::ProgramPrinting(COrvexwsApp &app, ProgramPrintShell::ProfileSource profile)
    : m_shell(app, std::move(profile), [this] { m_spool.Cancel(); }), m_spool(m_shell), m_capture(m_shell, m_spool),
      m_peripherals(m_capture)
{
}

} // namespace app::ui
