// The media dialog's program side; see ProgramMediaShell.h.
#include "app/ui/ProgramMediaShell.h"

#include "app/ui/COrvexwsApp.h"
#include "shell/CDebug.h"
#include "shell/COrvexwsAppCore.h"
#include "shell/QWSMessageBox.h"

#include <thread>

namespace app::ui {

namespace {
constexpr uint32_t kOptExtraInfo = 0x40, kOptMediaDebug = 0x100;
}

bool ProgramMediaShell::mediaDebug() const
{
    return m_app.IsOptionOn(kOptMediaDebug) && m_app.IsOptionOn(kOptExtraInfo);
}

bool ProgramMediaShell::confirmCorrectedRange(const std::string &text, bool &dontAskAgain)
{
    dontAskAgain = false;
    return QWSMessageBox(text, msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdYes;
}

void ProgramMediaShell::showError(const std::string &text) { QWSMessageBox(text, msgbox::kOk | msgbox::kIconExclamation); }

void ProgramMediaShell::trace(const std::string &text) { CDebug::TrzPrintf(theDebug, "%s", text.c_str()); }

bool ProgramMediaShell::waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        COrvexwsApp::PeekAndPump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace app::ui
