// The start-up's step lines; see StartUpTrace.h.
#include "shell/StartUpTrace.h"

#include "shell/CDebug.h"
#include "support/StrPrintf.h"

#include <cstdarg>

namespace app {

// Collects the start-up lines in one string behind a banner, then hands them to CDebug in one
// piece at Flush. Step adds no line break, so each format brings its own leading one, as End does.
StartUpTrace::StartUpTrace(CDebug &debug)
    : m_debug(debug), m_kept("\n" + std::string(58, '*') + "\nInitInstance(START)")
{
}

void StartUpTrace::Step(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string line = StrVPrintf(format, args);
    va_end(args);
    if (m_flushed)
        CDebug::TrzPrintf(m_debug, "%s", line.c_str());
    else
        m_kept += line;
}

void StartUpTrace::Flush()
{
    if (m_flushed)
        return;
    m_flushed = true;
    // Passed through "%s" because the text is already formatted: a percent sign in it must not be
    // read again.
    CDebug::TrzPrintf(m_debug, "%s", m_kept.c_str());
    m_kept.clear();
}

void StartUpTrace::End() { Step("\nInitInstance(END)\n%s", std::string(47, '*').c_str()); }

} // namespace app
