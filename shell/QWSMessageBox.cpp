// Traced program message boxes; see QWSMessageBox.h.
#include "shell/QWSMessageBox.h"

#include "shell/CDebug.h"

#include "platform/resources.h"
#include "support/StrPrintf.h"

namespace app {

// Shows a box through the support library and then traces the record kept of it, so the trace has
// to follow the box. The overloads taking a string number first get their text from BoxText and
// then go the same way as the text forms.
int QWSMessageBox(std::string_view text, unsigned type, unsigned, bool trace)
{
    const int answer = ShowLibraryBox(std::string(text), type);
    if (text.empty())
        CDebug::ForceTrzPrintf(theDebug, "\n-QWSMessageBox(lpszText='%s')", "");
    if (trace && theDebug.IsAnyTraceOn())
        CDebug::DbgPrintf(theDebug, "%s", GetMsgBox_Traces().c_str());
    return answer;
}

std::string BoxText(unsigned stringId)
{
    // An empty resource text counts as missing, so the user sees the number instead of a blank
    // box.
    const auto found = platform::resources::findText(stringId);
    if (found && !found->empty())
        return std::string(*found);
    CDebug::ForceTrzPrintf(theDebug, "\n-QWSMessageBox(nIDPrompt=%u)", stringId);
    return StrPrintf("MessageBox Error: (ID=%u) not found!!", stringId);
}

int QWSMessageBox(unsigned stringId, unsigned type, unsigned helpId, bool trace)
{
    return QWSMessageBox(BoxText(stringId), type, helpId, trace);
}

int TracedMessageBox(bool trace, std::string_view text, unsigned type, std::string_view caller, unsigned helpId,
                     std::string *report)
{
    if (!report)
        return QWSMessageBox(text, type, helpId, trace);
    // Tracing is off for this call because the record goes into the caller's report instead; the
    // report is appended to, never cleared.
    const int answer = QWSMessageBox(text, type, helpId, false);
    if (trace)
        report->append("\n").append(caller.empty() ? "Unknown" : caller).append(GetMsgBox_Traces());
    return answer;
}

int TracedMessageBox(bool trace, unsigned stringId, unsigned type, std::string_view caller, unsigned helpId)
{
    return TracedMessageBox(trace, BoxText(stringId), type, caller, helpId, nullptr);
}

} // namespace app
