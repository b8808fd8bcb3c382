// Preloaded into the demo host by its start test: every bind is refused, as where the port is
// taken or the address cannot be had, so the host meets a listen that fails on any port.
#include <cerrno>

#include <sys/socket.h>

extern "C" __attribute__((visibility("default"))) int bind(int, const sockaddr *, socklen_t)
{
    errno = EADDRINUSE;
    return -1;
}
