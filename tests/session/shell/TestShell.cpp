// The session wire's test shell.
#include "TestShell.h"

#include "session/CPacket.h"
#include "session/crypt/CSimpleEncript.h"

#include <poll.h>

#include <algorithm>

namespace sessiontest {

void FakeClock::idle(std::chrono::milliseconds slice, int socket)
{
    if (beforeIdle)
        beforeIdle();
    // The zero timeout means no real time is spent here; only the fake clock moves on.
    if (socket >= 0) {
        pollfd p{socket, POLLIN, 0};
        ::poll(&p, 1, 0);
    }
    // At least 1 ms passes, so a wait loop with a zero slice still reaches its deadline.
    m_now += uint64_t(std::max<int64_t>(slice.count(), 1));
}

const platform::MessageHandler FrameStandIn::kHandlers[] = {
    platform::handler<&FrameStandIn::onTcpServerSocket>(session::WM_TCPSVRSOCKET),
};

FrameStandIn::FrameStandIn() : MessageTarget(kHandlers) {}

platform::LResult FrameStandIn::onTcpServerSocket(const platform::Message &m)
{
    // The low word of lParam carries the socket event.
    if ((m.lParam & 0xFFFF) == session::FD_CLOSE) {
        ++closeEvents;
        session::CPacket::CloseSocket();
    }
    return 0;
}

// Uses up the scripted answers in order, then falls back to the base class. The text is recorded
// either way.
int TestShell::messageBox(const std::string &text, session::BoxKind kind)
{
    boxes.push_back(text);
    if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    return SessionShell::messageBox(text, kind);
}

std::unique_ptr<session::crypt::CSimpleEncript> TestShell::NewEncryptObj(int)
{
    return makeEncryption ? std::make_unique<session::crypt::CSimpleEncript>() : nullptr;
}

} // namespace sessiontest
