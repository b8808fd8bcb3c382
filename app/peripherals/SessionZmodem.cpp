// ZMODEM on the session's line; see SessionZmodem.h.
#include "app/peripherals/SessionZmodem.h"

#include "app/base/FrameSession.h"

#include <algorithm>
#include <array>

#include <poll.h>
#include <sys/socket.h>

namespace app::ui {

SessionZmodemLine::SessionZmodemLine(FrameSession &session, Send send) : m_session(session), m_send(std::move(send)) {}

int SessionZmodemLine::read(uint8_t *buf, size_t max, int timeoutMs)
{
    const int fd = m_session.EmulationSocket();
    if (fd < 0)
        return -1;
    bool error = false;
    size_t available = m_session.EmulationAvailable(error);
    if (error)
        return -1;
    if (available == 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return 0;
        available = m_session.EmulationAvailable(error);
        if (error)
            return -1;
        if (available == 0) {
            // Readable with nothing to read is the end of the connection (or half a sealed
            // frame of an encrypted link, which the next read completes).
            uint8_t peek = 0;
            return ::recv(fd, &peek, 1, MSG_PEEK | MSG_DONTWAIT) == 0 ? -1 : 0;
        }
    }
    const long n = m_session.EmulationRecv(std::span<uint8_t>(buf, std::min(max, available)));
    return n < 0 ? -1 : int(n);
}

void SessionZmodemLine::purge()
{
    std::array<uint8_t, 1024> drop{};
    bool error = false;
    while (!error && m_session.EmulationAvailable(error) > 0 && !error)
        if (m_session.EmulationRecv(drop) <= 0)
            break;
}

} // namespace app::ui
