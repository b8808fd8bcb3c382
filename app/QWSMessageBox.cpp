// Traced program message boxes; see QWSMessageBox.h.
#include "app/QWSMessageBox.h"

#include "app/CDebug.h"

#include "platform/resources.h"
#include "support/StrPrintf.h"

#include <atomic>
#include <chrono>

namespace app {

namespace {

std::atomic<unsigned> g_boxSeconds{0};
std::string g_lastBox;

const char *answerName(int answer)
{
    static constexpr const char *kNames[] = {"?", "IDOK", "IDCANCEL", "IDABORT", "IDRETRY", "IDIGNORE", "IDYES", "IDNO"};
    return answer >= 1 && answer <= 7 ? kNames[answer] : kNames[0];
}

int showBox(std::string_view text, unsigned type)
{
    const auto start = std::chrono::steady_clock::now();
    const int answer = ShowLibraryBox(std::string(text), type, g_boxSeconds * 1000);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    g_lastBox = StrPrintf("\nMessageBox(type=0x%x): '%.*s'\nAnswer=%s [Elapsed=%lld secs]", type, int(text.size()),
                          text.data(), answerName(answer), static_cast<long long>(seconds));
    return answer;
}

} // namespace

void SetMsgBoxTimer(unsigned seconds)
{
    g_boxSeconds = seconds;
}

unsigned GetMsgBoxTimer()
{
    return g_boxSeconds;
}

const std::string &GetMsgBox_Traces()
{
    return g_lastBox;
}

int QWSMessageBox(std::string_view text, unsigned type, unsigned, bool trace)
{
    const int answer = showBox(text, type);
    if (text.empty())
        CDebug::ForceTrzPrintf(theDebug, "\n-QWSMessageBox(lpszText='%s')", "");
    if (trace && theDebug.IsAnyTraceOn())
        CDebug::DbgPrintf(theDebug, "%s", g_lastBox.c_str());
    return answer;
}

std::string BoxText(unsigned stringId)
{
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
    const int answer = QWSMessageBox(text, type, helpId, false);
    if (trace)
        *report += "\n" + std::string(caller.empty() ? "Unknown" : caller) + g_lastBox;
    return answer;
}

int TracedMessageBox(bool trace, unsigned stringId, unsigned type, std::string_view caller, unsigned helpId)
{
    return TracedMessageBox(trace, BoxText(stringId), type, caller, helpId, nullptr);
}

} // namespace app
