// The events of WSAAsyncSelect and the reply its message carries: wParam = socket,
// lParam = event | error << 16. Shared by the socket layer and its notifiers.
#pragma once

#include "platform/message.h"

namespace session {

inline constexpr long FD_READ = 0x01, FD_WRITE = 0x02, FD_OOB = 0x04, FD_ACCEPT = 0x08,
                      FD_CONNECT = 0x10, FD_CLOSE = 0x20;
inline constexpr platform::LParam WSAMAKESELECTREPLY(long event, int error)
{
    return platform::LParam(event | long(error) << 16);
}

} // namespace session
