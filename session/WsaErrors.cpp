// The socket error table and the errno mapping.
#include "session/WsaErrors.h"

#include "session/SessionStrings.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace session {
namespace {

constexpr std::array<WsaErrorEntry, 30> kErrors{{
    {10050, "WSAENETDOWN", 62027},        {10014, "WSAEFAULT", 62028},
    {10022, "WSAEINVAL", 62029},          {10024, "WSAEMFILE", 62030},
    {10026, "WSAENFILE", 62031},          {10035, "WSAEWOULDBLOCK", 62032},
    {10036, "WSAEINPROGRESS", 62033},     {10037, "WSAEALREADY", 62034},
    {10038, "WSAENOTSOCK", 62035},        {10039, "WSAEDESTADDRREQ", 62036},
    {10040, "WSAEMSGSIZE", 62037},        {10043, "WSAEPROTONOSUPPORT", 62038},
    {10042, "WSAENOPROTOOPT", 62039},     {10047, "WSAEAFNOSUPPORT", 62040},
    {10046, "WSAEPFNOSUPPORT", 62041},    {10044, "WSAESOCKTNOSUPPORT", 62042},
    {10045, "WSAEOPNOTSUPP", 62043},      {10048, "WSAEADDRINUSE", 62045},
    {10049, "WSAEADDRNOTAVAIL", 62046},   {10053, "WSAECONNABORTED", 62047},
    {10055, "WSAENOBUFS", 62048},         {10056, "WSAEISCONN", 62049},
    {10057, "WSAENOTCONN", 62050},        {10060, "WSAETIMEDOUT", 62051},
    {10061, "WSAECONNREFUSED", 62052},    {10200, "WSAEILOST", 62053},
    {10058, "WSAESHUTDOWN", 62054},       {10093, "WSANOTINITIALISED", 62056},
    {10201, "WSAENOMEM", 62057},          {10054, "WSAECONNRESET", 62058},
}};

constexpr std::pair<int, int> kFromErrno[] = {
    {EINTR, WSAEINTR},
    {EACCES, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAENFILE},
    {EWOULDBLOCK, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    // A closed or foreign handle is "not a socket" to the host program.
    {EBADF, WSAENOTSOCK},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    // Writing to a connection the peer has closed: Windows reports a reset there, and the
    // session's reconnection hangs on that number.
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

} // namespace

std::optional<WsaErrorEntry> findWsaError(int number)
{
    for (const WsaErrorEntry &e : kErrors)
        if (e.number == number)
            return e;
    return std::nullopt;
}

int wsaErrorFromErrno(int err)
{
    if (err == 0)
        return 0;
    for (auto [from, to] : kFromErrno)
        if (from == err)
            return to;
    return WSAEINVAL;
}

std::string GetWinsockErrorText(int number)
{
    const std::optional<WsaErrorEntry> entry = findWsaError(number);
    const std::string_view name = entry ? entry->name : std::string_view{};
    const std::string_view message = sessionText(entry ? entry->stringId : kUnknownSocketErrorString);
    char head[64];
    std::snprintf(head, sizeof head, "errnum=%d (0x%08x), ", number, unsigned(number));
    std::string text = head;
    text.append(name).append(", ").append(message);
    return text;
}

} // namespace session
