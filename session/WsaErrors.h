// The socket error numbers the session code speaks (the host program's Windows Sockets
// numbers), the table of their names and message strings, and the mapping from errno.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace session {

inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAENFILE = 10026;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEDESTADDRREQ = 10039;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTOTYPE = 10041;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAESOCKTNOSUPPORT = 10044;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEPFNOSUPPORT = 10046;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSANOTINITIALISED = 10093;
// The program's own numbers.
inline constexpr int WSAEILOST = 10200;
inline constexpr int WSAENOMEM = 10201;

struct WsaErrorEntry {
    int16_t number;
    std::string_view name;
    uint16_t stringId;
};

// The error table's entry of a number, nullopt for one it does not list.
std::optional<WsaErrorEntry> findWsaError(int number);
// The message string of numbers the table does not list.
inline constexpr uint16_t kUnknownSocketErrorString = 62059;

// The socket error number for an errno value (0 for 0); errno values without a socket meaning
// become WSAEINVAL, so a caller never mistakes them for success.
int wsaErrorFromErrno(int err);

// "errnum=%d (%p), %s, %s": the number twice, its name and its message text.
std::string GetWinsockErrorText(int number);

} // namespace session
