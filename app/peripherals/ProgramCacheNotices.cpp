// The cache's notices in the program; see ProgramCacheNotices.h.
#include "app/peripherals/ProgramCacheNotices.h"

#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"

#include "support/LibraryBoxes.h"

namespace app::ui {

void ProgramCacheNotices::ShowMessage(const std::string &text)
{
    QWSMessageBox(text, msgbox::kOk | msgbox::kIconExclamation);
}

bool ProgramCacheNotices::TraceOn() const { return theDebug.IsAnyTraceOn(); }

void ProgramCacheNotices::Trace(std::string_view text)
{
    // A string view need not end in a zero byte, so its length is given as the precision. Percent
    // signs in the text are printed as they stand.
    CDebug::TrzPrintf(theDebug, "%.*s", int(text.size()), text.data());
}

} // namespace app::ui
