// The start-up's step lines. Until the settings say whether tracing is on, the lines are kept;
// Flush writes them (when tracing is on) and every later line goes straight to the trace.
#pragma once

#include <string>

namespace app {

class CDebug;

class StartUpTrace {
public:
    explicit StartUpTrace(CDebug &debug);

    void Step(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Writes the kept lines; from now on the lines are written as they come.
    void Flush();
    // The last line of a start-up that went through.
    void End();

private:
    CDebug &m_debug;
    bool m_flushed = false;
    std::string m_kept;
};

} // namespace app
