// The help requests without a help file; see ContextHelp.h.
#include "app/ui/ContextHelp.h"

#include "app/CDebug.h"
#include "app/QWSMessageBox.h"
#include "app/ui/DialogStrings.h"

#include <atomic>

namespace app::ui {

namespace {
std::atomic<unsigned> g_requests{0};
}

void WinHelp(HelpCommand command, uint32_t context)
{
    RegisterDialogStrings();
    CDebug::TrzPrintf(theDebug, "\nWinHelp(%d, 0x%X): no help file", int(command), unsigned(context));
    if (g_requests++ == 0)
        QWSMessageBox(ids::kNoHelpFile, msgbox::kOk);
}

unsigned HelpRequestCount() { return g_requests; }

} // namespace app::ui
