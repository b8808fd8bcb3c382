// The help requests without a help file; see ContextHelp.h.
#include "shell/ui/ContextHelp.h"

#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"
#include "shell/ui/DialogStrings.h"

#include <atomic>

namespace app::ui {

namespace {
std::atomic<bool> g_toldNoHelpFile{false};
}

void WinHelp(HelpCommand command, uint32_t context)
{
    RegisterDialogStrings();
    CDebug::TrzPrintf(theDebug, "\nWinHelp(%d, 0x%X): no help file", int(command), unsigned(context));
    if (!g_toldNoHelpFile.exchange(true))
        QWSMessageBox(ids::kNoHelpFile, msgbox::kOk);
}

} // namespace app::ui
