// The quiet stand-in shell and the shell-based helpers.
#include "session/SessionShell.h"

#include "session/crypt/CSimpleEncript.h"

#include "platform/messagepump.h"

#include <algorithm>

namespace session {
namespace {

SessionShell g_standIn;
SessionShell *g_shell = nullptr;

} // namespace

Clock &SessionShell::clock()
{
    static SteadyClock steady;
    return steady;
}

bool SessionShell::PeekAndPump() { return platform::peekAndPump(); }

int SessionShell::messageBox(const std::string &text, BoxKind kind)
{
    (void)text;
    switch (kind) {
    case BoxKind::Ok: return IDOK;
    case BoxKind::RetryCancel: return IDCANCEL;
    case BoxKind::YesNoDefaultNo: return IDNO;
    }
    return IDCANCEL;
}

std::unique_ptr<crypt::CSimpleEncript> SessionShell::NewEncryptObj(int socket)
{
    (void)socket;
    return nullptr;
}

SessionShell &shell() { return g_shell ? *g_shell : g_standIn; }
void setSessionShell(SessionShell *s) { g_shell = s; }

void MMDelay(uint32_t milliseconds, bool pump)
{
    Clock &clock = shell().clock();
    const uint64_t end = clock.nowMs() + milliseconds;
    for (uint64_t now = clock.nowMs(); now < end; now = clock.nowMs()) {
        if (pump)
            shell().PeekAndPump();
        clock.idle(std::chrono::milliseconds(std::min<uint64_t>(end - now, 10)), -1);
    }
}

} // namespace session
