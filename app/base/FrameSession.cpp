// The plain reads of a session's emulation stream; see FrameSession.h.
#include "app/base/FrameSession.h"

#include "session/CQWSWSock.h"

#include <climits>

namespace app::ui {

size_t FrameSession::EmulationAvailable(bool &error) const
{
    unsigned long waiting = 0;
    error = session::wsock().ioctlsocket(EmulationSocket(), session::WS_FIONREAD, &waiting) == session::SOCKET_ERROR;
    return error ? 0 : size_t(waiting);
}

long FrameSession::EmulationRecv(std::span<uint8_t> out)
{
    const int length = out.size() > size_t(INT_MAX) ? INT_MAX : int(out.size());
    return session::wsock().recv(EmulationSocket(), out.data(), length, 0);
}

} // namespace app::ui
