// The socket layer over BSD sockets: wrappers, their traces and the remembered error.
#include "session/CQWSWSock.h"

#include "session/SessionShell.h"
#include "session/SessionStrings.h"
#include "session/SessionTrace.h"
#include "session/SocketNotifications.h"
#include "session/WsaErrors.h"

#include <array>
#include <cstdarg>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace session {
namespace {

// Indexed by Fn through functionName() and wrap(), so the order has to match the enumerators
// exactly. A name out of place would put the wrong function into traces and messages, and a
// missing one would leave an empty string at the end.
constexpr std::array<std::string_view, CQWSWSock::kFunctionCount> kNames = {
    "WSAStartup", "accept", "bind", "closesocket", "connect", "gethostbyaddr", "gethostbyname",
    "gethostname", "getsockname", "htons", "inet_addr", "inet_ntoa", "ioctlsocket", "listen",
    "ntohl", "ntohs", "recv", "recvfrom", "WSAPoll", "send", "sendto", "setsockopt", "getsockopt",
    "shutdown", "socket", "WSAAsyncSelect", "WSACancelBlockingCall", "WSACleanup",
    "WSAGetLastError", "WSASetLastError", "WSAIsBlocking",
    "WSAAsyncGetHostByName", "WSAIoctl",
};

// The socket option numbers of the callers, and ours.
struct OptionMap {
    int level, option, ourLevel, ourOption;
};
// Both directions go through this table: an option without a row is refused by setsockopt() and
// getsockopt() alike. A new row needs an option whose value is a plain int, because both wrappers
// pass just that.
constexpr OptionMap kOptions[] = {
    {WS_SOL_SOCKET, WS_SO_REUSEADDR, SOL_SOCKET, SO_REUSEADDR},
    {WS_SOL_SOCKET, WS_SO_KEEPALIVE, SOL_SOCKET, SO_KEEPALIVE},
    {WS_SOL_SOCKET, WS_SO_BROADCAST, SOL_SOCKET, SO_BROADCAST},
    {WS_SOL_SOCKET, WS_SO_SNDBUF, SOL_SOCKET, SO_SNDBUF},
    {WS_SOL_SOCKET, WS_SO_RCVBUF, SOL_SOCKET, SO_RCVBUF},
    {WS_SOL_SOCKET, WS_SO_ERROR, SOL_SOCKET, SO_ERROR},
    {WS_IPPROTO_TCP, WS_TCP_NODELAY, IPPROTO_TCP, TCP_NODELAY},
};
// Level and option must both match, since option numbers are only unique within a level. The
// callers turn a null result into WSAENOPROTOOPT.
const OptionMap *findOption(int level, int option)
{
    for (const OptionMap &m : kOptions)
        if (m.level == level && m.option == option)
            return &m;
    return nullptr;
}

// The separate declaration carries the printf attribute, which lets the compiler check the
// arguments against the format; GCC does not accept the attribute in this place on a definition.
std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *format, ...)
{
    // vsnprintf cuts the text at 511 characters and terminates it, so a long host name shortens a
    // trace line instead of overrunning the buffer.
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// The pointer format is there for the hexadecimal view: with a 64-bit long, -1 prints as rc=-1
// (0xffffffffffffffff).
std::string signedResult(long rc) { return fmt("rc=%ld (%p)", rc, reinterpret_cast<void *>(rc)); }
// Takes the 32-bit results without sign extension, so the failure value of inet_addr() shows as
// 4294967295 (0xffffffff).
std::string unsignedResult(unsigned long rc) { return fmt("rc=%lu (%p)", rc, reinterpret_cast<void *>(rc)); }
std::string u16Result(uint16_t rc) { return fmt("rc=%u (0x%04x)", rc, rc); }

// Walks the two null-terminated pointer lists of the entry. A null entry gives just the heading
// line, which is how a failed lookup appears in the trace.
std::string hostEntryDump(const hostent *h)
{
    std::string out = fmt("\n\n----- HostEnt=0x%p", static_cast<const void *>(h));
    if (!h)
        return out;
    out += fmt("\nh_name='%s'", h->h_name ? h->h_name : "");
    for (unsigned i = 0; h->h_aliases && h->h_aliases[i]; ++i)
        out += fmt("\nh_name[%u]='%s'", i, h->h_aliases[i]);
    out += fmt("\nh_addrtype=0x%04x", unsigned(h->h_addrtype));
    out += fmt("\nh_length=%u", unsigned(h->h_length));
    for (unsigned i = 0; h->h_addr_list && h->h_addr_list[i]; ++i) {
        out += fmt("\nh_addr_list[%u]=", i);
        const auto *b = reinterpret_cast<const uint8_t *>(h->h_addr_list[i]);
        for (int k = 0; k < h->h_length; ++k)
            out += fmt("0x%02x.", b[k]);
        out += "-(";
        for (int k = 0; k < h->h_length; ++k)
            out += fmt("%u.", b[k]);
        out += ")";
    }
    return out + "\n------\n";
}

// Bits other than the four in the table are left out of the text, and a mask of 0 gives an empty
// string.
std::string eventNames(long events)
{
    std::string s;
    constexpr std::pair<long, const char *> kEvents[] = {
        {FD_CLOSE, " FD_CLOSE"}, {FD_READ, " FD_READ"}, {FD_WRITE, " FD_WRITE"}, {FD_ACCEPT, " FD_ACCEPT"}};
    for (auto [bit, name] : kEvents)
        if (events & bit)
            s += name;
    return s;
}

// Shared by every wrapper of the process: the previous result line and how often it repeated.
std::string g_previousLine;
// Counts the suppressed copies, not the first line that was printed; TraceSocketResult() adds 1
// when it reports the total.
unsigned long g_repeats = 0;

} // namespace

// The index is not checked, so fn must be below kFunctionCount.
std::string_view CQWSWSock::functionName(Fn fn) { return kNames[fn]; }

CQWSWSock::CQWSWSock()
    : m_notifications(std::make_unique<SocketNotifications>()), m_stampedReads(std::make_unique<StampedReads>())
{
    // Brings the object into its idle state: nothing found, nothing started, trace flag read. It
    // uses m_stampedReads, so that member has to exist before this call.
    FreeDLL();
}

// FreeDLL() reads the trace option from shell(), so the shell must still answer when this object
// goes away.
CQWSWSock::~CQWSWSock() { FreeDLL(); }

// Common path of the wrappers. `body` does the call and stores its error through fail() or
// failWsa(); `caption` gets the result afterwards and builds the two trace texts, so that work is
// spent only when tracing. `missing` is what the caller sees when the function is not marked as
// found.
template <class R, class Body, class Caption>
R CQWSWSock::wrap(Fn fn, R missing, Caption caption, Body body)
{
    // The body does not run here and no error code is stored; the user may get a message box from
    // CheckSocketFunction() instead. Until SetupFuncs() has filled m_found, each wrapped call ends
    // in this branch.
    if (!m_found[fn]) {
        CheckSocketFunction(kNames[fn], true);
        return missing;
    }
    // Success stores no error, so without this the trace would report one left from an earlier
    // call. The price is that, while tracing, a caller must fetch an error before making another
    // wrapped call.
    if (m_trace)
        WSASetLastError(0);
    // Has to follow WSASetLastError(), which writes its own name here. WSAGetLastError() looks at
    // this name to decide whether its remembered value is still current.
    m_lastCall = std::string(kNames[fn]) + "()";
    R rc = body();
    if (m_trace) {
        // Tracing fetches the error through WSAGetLastError(), which moves it into m_lastError;
        // the caller's own later query is answered from there.
        auto [captionText, resultText] = caption(rc);
        TraceSocketResult(*this, captionText, resultText);
    }
    return rc;
}

// Takes errno as a value at the moment of the call, so use it directly after the failing system
// call, before anything else can change errno.
int CQWSWSock::fail(int err) { return failWsa(wsaErrorFromErrno(err)); }

// Only m_libraryError is written; m_lastError follows when WSAGetLastError() is asked. Returning
// SOCKET_ERROR lets a body store the error and leave in one statement.
int CQWSWSock::failWsa(int wsaError)
{
    m_libraryError = wsaError;
    return SOCKET_ERROR;
}

// Writes `rc` only on failure, so the caller can return it unchanged. socket() and WSACleanup()
// make this check; the wrappers that work on an existing socket do not.
bool CQWSWSock::started(int &rc)
{
    if (m_started)
        return true;
    rc = failWsa(WSANOTINITIALISED);
    return false;
}

// --- life cycle

bool CQWSWSock::Setup()
{
    // The order matters for what follows: QWS_WSAStartup() calls a wrapped function, and wrap()
    // refuses it until SetupFuncs() has marked it as found.
    trace("\n1-CQWSWSock::Setup()");
    if (!LoadDLL()) {
        trace("\n2-Failed LoadDLL() !!");
        return false;
    }
    trace("\n2-LoadDLL() Success!!");
    const bool ok = SetupFuncs();
    trace("\n(y 3)-CQWSWSock::SetupFuncs()-> %s", ok ? "OK" : "FAILED");
    return ok;
}

// No library is opened: the call picks the version to request and records "libc" as the name for
// the traces. A second call while loaded keeps the first choice, so a changed flag takes effect
// only after FreeDLL().
bool CQWSWSock::LoadDLL()
{
    trace("\n****************\nEntering-CQWSWSock::LoadDLL()");
    if (!m_loaded) {
        // The flag changes nothing but the requested version, 1.1 instead of 2.2; the same socket
        // functions are used either way.
        if (shell().genFlags() & USE_WINSOCK32_DLL) {
            trace("\n%s. Attempt to use '%s' refused !!", "USE_WINSOCK32_DLL flag", "WS2_32.DLL");
            m_requestedVersion = 0x0101;
        } else {
            m_requestedVersion = 0x0202;
        }
        m_szSockDll = "libc";
        m_loaded = true;
    }
    trace("\nCQWSWSock::LoadDLL(): m_hWSock=%p, m_szSockDll='%s'", static_cast<void *>(this), m_szSockDll.c_str());
    trace("\nCQWSWSock::LoadDLL()-Returning\n*********************\n");
    return m_loaded;
}

bool CQWSWSock::SetupFuncs()
{
    // Relies on the required functions having the lowest Fn values, from 0 to kRequiredFunctions -
    // 1. An optional function placed among them would be marked as found without the question
    // below.
    for (int i = 0; i < kRequiredFunctions; ++i)
        m_found.set(size_t(i));
    m_found.set(fnWSAAsyncGetHostByName);
    // With the test option on, answering Yes makes both optional functions look absent, so that
    // callers' fallback paths can be tried. The answer stays in m_keepOptional until FreeDLL()
    // sets it back to true.
    if (shell().IsOptionOn(kOptTestPrompts)) {
        const int answer = shell().messageBox("Simulate 'WSAIoctl' and 'WSAAsyncGetHostByName' without support ?",
                                              BoxKind::YesNoDefaultNo);
        m_keepOptional = answer != IDYES;
        if (!m_keepOptional)
            m_found.reset(fnWSAAsyncGetHostByName);
    }
    if (m_keepOptional)
        m_found.set(fnWSAIoctl);
    return true;
}

// Returns the object to the state of a fresh one and is harmless to repeat. Clearing m_found makes
// the wrappers refuse until SetupFuncs() runs again, and the trace option is read anew, so
// Reload() also picks up a changed setting.
void CQWSWSock::FreeDLL()
{
    if (m_loaded) {
        // Traced before the name is cleared, and under the old m_trace value, which
        // ReadTraceFlag() replaces further down.
        trace("\n\n---->FreeLibrary(%p-%s)<-------\n\n", static_cast<void *>(this), m_szSockDll.c_str());
        m_szSockDll.clear();
        m_loaded = false;
    }
    m_started = false;
    m_found.reset();
    m_stampedReads->forgetAll();
    ReadTraceFlag();
    m_keepOptional = true;
    g_repeats = 0;
    m_lastError = 0;
    m_libraryError = 0;
    m_lastCall.clear();
}

// Loads by itself when needed but does not call SetupFuncs(); Setup() must have run, or wrap()
// refuses WSAStartup and the result is FALSE.
bool CQWSWSock::QWS_WSAStartup()
{
    trace("\nQWS_WSAStartup(Requested=%u [0x%04x])", m_requestedVersion, m_requestedVersion);
    if (!m_loaded && !LoadDLL())
        return false;
    // The return value itself is the error code here; WSAStartup() does not leave it for
    // WSAGetLastError().
    const int rc = WSAStartup(m_requestedVersion, &m_wsaData);
    if (rc != 0)
        shell().messageBox(formatSessionText(uint32_t(rc)), BoxKind::Ok);
    if (shell().IsOptionOn(kOptSocketTraces)) {
        trace("-> retcode=%u [0x%04x] (%s)", unsigned(rc), unsigned(rc), rc == 0 ? "OK" : "FAILED");
        trace("\nWinSockets: %s", GetDllDescription().c_str());
        trace("\nm_hWSock=%p", static_cast<void *>(this));
        trace("\nm_szSockDll='%s'- USE_WINSOCK32_DLL=%s", m_szSockDll.c_str(),
              (shell().genFlags() & USE_WINSOCK32_DLL) ? "TRUE" : "FALSE");
        trace("\n\n-WSAData Dump: ----------------\nwVersion = 0x%04x\nwHighVersion = 0x%04x"
              "\nDescription = '%s'\nSystemStatus = '%s'\niMaxSockets = %u\niMaxUdpDg = %u"
              "\nlpVendorInfo = %p\n--------------------------\n\n",
              m_wsaData.wVersion, m_wsaData.wHighVersion, m_wsaData.szDescription,
              m_wsaData.szSystemStatus, m_wsaData.iMaxSockets, m_wsaData.iMaxUdpDg,
              reinterpret_cast<void *>(m_wsaData.lpVendorInfo));
    }
    return rc == 0;
}

// Setup() has to come before the start, and a failure there skips the start. The new WSAStartup()
// is needed because FreeDLL() cleared m_started, without which socket() fails.
bool CQWSWSock::Reload()
{
    FreeDLL();
    return Setup() && QWS_WSAStartup();
}

// The option is cached so that wrapped calls need not ask the shell each time. Changing the option
// has no effect on m_trace until this runs.
void CQWSWSock::ReadTraceFlag() { m_trace = shell().IsOptionOn(kOptSocketTraces); }

std::string CQWSWSock::GetDllDescription() const
{
    if (!m_loaded)
        return {};
    // The major version sits in the low byte and the minor in the high byte: 0x0101 gives "libc
    // (1.1)" and 0x0202 gives "libc (2.2)".
    return fmt("%s (%u.%u)", m_szSockDll.c_str(), m_wsaData.wVersion & 0xFF, m_wsaData.wVersion >> 8);
}

// --- wrappers

int CQWSWSock::WSAStartup(uint16_t version, WSADATA *data)
{
    return wrap(fnWSAStartup, -1, [&](int rc) { return std::pair(fmt("WSAStartup(0x%04x)", version), signedResult(rc)); },
                [&]() -> int {
                    // Handed back directly, not through failWsa(), because a failed start reports
                    // its code as the result.
                    if (!data)
                        return WSAEFAULT;
                    *data = WSADATA{};
                    // Whatever version is asked for is granted and echoed back; there is no
                    // negotiation downwards.
                    data->wVersion = version;
                    data->wHighVersion = 0x0202;
                    std::snprintf(data->szDescription, sizeof data->szDescription, "BSD sockets of the C library");
                    std::snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
                    rlimit files{};
                    getrlimit(RLIMIT_NOFILE, &files);
                    // The field has 16 bits, so the descriptor limit is clipped: 1024 stays 1024,
                    // while 1048576 or no limit at all becomes 65535. A plain cast would turn
                    // 1048576 into 0.
                    data->iMaxSockets = uint16_t(files.rlim_cur > 0xFFFF ? 0xFFFF : files.rlim_cur);
                    // Largest payload of one IPv4 UDP datagram: 65535 less 20 bytes of IP header
                    // and 8 of UDP header.
                    data->iMaxUdpDg = 65507;
                    m_started = true;
                    return 0;
                });
}

// The start is a flag, not a count: one cleanup ends it however often WSAStartup() ran, and a
// second cleanup fails with WSANOTINITIALISED. Open sockets are not closed here.
int CQWSWSock::WSACleanup()
{
    return wrap(fnWSACleanup, -1, [](int rc) { return std::pair(std::string("WSACleanup()"), signedResult(rc)); },
                [&]() -> int {
                    int rc = 0;
                    if (!started(rc))
                        return rc;
                    m_started = false;
                    return 0;
                });
}

SOCKET CQWSWSock::socket(int family, int type, int protocol)
{
    return wrap(fnSocket, INVALID_SOCKET,
                [&](int rc) { return std::pair(fmt("socket(%u, %u, %u)", family, type, protocol), signedResult(rc)); },
                [&]() -> int {
                    int rc = 0;
                    if (!started(rc))
                        return rc;
                    // Close-on-exec keeps a program started from this process from inheriting the
                    // connection and holding it open after closesocket().
                    const int s = ::socket(family, type | SOCK_CLOEXEC, protocol);
                    if (s < 0)
                        return fail(errno);
                    // The kernel reuses descriptor numbers, so anything still kept under this
                    // number belongs to an earlier socket and must not be applied to the new one.
                    m_stampedReads->forget(s);
                    return s;
                });
}

SOCKET CQWSWSock::accept(SOCKET s, sockaddr *addr, socklen_t *addrlen)
{
    return wrap(fnAccept, INVALID_SOCKET, [&](int rc) { return std::pair(fmt("Accept(%u)", unsigned(s)), signedResult(rc)); },
                [&]() -> int {
                    // As with WSAAsyncSelect on Windows, calling accept() re-enables FD_ACCEPT
                    // whatever its result, so this is not tied to success.
                    m_notifications->rearm(s, FD_ACCEPT);
                    // accept4() sets close-on-exec in the same step, which leaves no gap in which
                    // another thread could start a program that inherits the descriptor.
                    const int c = ::accept4(s, addr, addrlen, SOCK_CLOEXEC);
                    if (c < 0)
                        return fail(errno);
                    m_stampedReads->forget(c);
                    return c;
                });
}

int CQWSWSock::bind(SOCKET s, const sockaddr *addr, socklen_t addrlen)
{
    return wrap(fnBind, -1, [&](int rc) { return std::pair(fmt("Bind(%u)", unsigned(s)), signedResult(rc)); },
                [&]() { return ::bind(s, addr, addrlen) < 0 ? fail(errno) : 0; });
}

int CQWSWSock::closesocket(SOCKET s)
{
    const int rc = wrap(fnClosesocket, -1, [&](int r) { return std::pair(fmt("closesocket(%u)", unsigned(s)), signedResult(r)); },
                        [&]() {
                            // Both records go before the close. Once the descriptor is closed
                            // another thread may get the same number, and forgetting it then would
                            // hit the new socket.
                            m_notifications->forget(s);
                            m_stampedReads->forget(s);
                            return ::close(s) < 0 ? fail(errno) : 0;
                        });
    if (m_trace && shell().IsOptionOn(kOptExtraInfo))
        trace("\n>>>>>>>>>>>>>>>>>>\nclosesocket(%d)- nRc=%d\n<<<<<<<<<<<<", s, rc);
    return rc;
}

// Returns 0 only for a connection made at once. After WSAEWOULDBLOCK the outcome is still open;
// once the socket turns writable, getsockopt() with WS_SO_ERROR tells how it ended.
int CQWSWSock::connect(SOCKET s, const sockaddr *addr, socklen_t addrlen)
{
    return wrap(fnConnect, -1, [&](int rc) { return std::pair(fmt("connect(%u)", unsigned(s)), signedResult(rc)); },
                [&]() {
                    if (::connect(s, addr, addrlen) == 0)
                        return 0;
                    // A non-blocking connect under way is "would block" to the callers.
                    return errno == EINPROGRESS ? failWsa(WSAEWOULDBLOCK) : fail(errno);
                });
}

hostent *CQWSWSock::gethostbyaddr(const void *addr, socklen_t len, int type)
{
    return wrap(fnGethostbyaddr, static_cast<hostent *>(nullptr),
                [](hostent *h) { return std::pair(std::string("gethostbyaddr()"), hostEntryDump(h)); },
                [&]() {
                    // The entry lives in storage of the C library that a later lookup may
                    // overwrite, so callers must copy what they keep. Resolver failures are
                    // reported in h_errno rather than errno, hence the fixed WSAEINVAL instead of
                    // fail().
                    hostent *h = ::gethostbyaddr(addr, len, type);
                    if (!h)
                        failWsa(WSAEINVAL);
                    return h;
                });
}

hostent *CQWSWSock::gethostbyname(const char *name)
{
    // The caption guards against a null name itself, because it runs even after the body has
    // refused one.
    return wrap(fnGethostbyname, static_cast<hostent *>(nullptr),
                [&](hostent *h) { return std::pair(fmt("gethostbyname(%s)", name ? name : ""), hostEntryDump(h)); },
                [&]() -> hostent * {
                    if (!name) {
                        failWsa(WSAEFAULT);
                        return nullptr;
                    }
                    hostent *h = ::gethostbyname(name);
                    if (!h)
                        failWsa(WSAEINVAL);
                    return h;
                });
}

int CQWSWSock::gethostname(char *name, int length)
{
    // The buffer is printed only after success; on failure it may be null or hold no terminated
    // text.
    return wrap(fnGethostname, -1,
                [&](int rc) { return std::pair(fmt("gethostname(%s, %u)", rc == 0 ? name : "", unsigned(length)), signedResult(rc)); },
                [&]() {
                    if (!name || length <= 0)
                        return failWsa(WSAEFAULT);
                    if (::gethostname(name, size_t(length)) < 0)
                        return fail(errno);
                    // POSIX leaves open whether a shortened name is terminated. A name that fits
                    // is not harmed, as its own terminator is at this byte or before it.
                    name[length - 1] = 0;
                    return 0;
                });
}

int CQWSWSock::getsockname(SOCKET s, sockaddr *addr, socklen_t *addrlen)
{
    return wrap(fnGetsockname, -1, [&](int rc) { return std::pair(fmt("getsockname(%u)", unsigned(s)), signedResult(rc)); },
                [&]() { return ::getsockname(s, addr, addrlen) < 0 ? fail(errno) : 0; });
}

// The conversions go through wrap() as well, so before setup they return their `missing` value,
// here 0xFFFF, which is also a legal result. On a little-endian machine 0x1234 becomes 0x3412.
uint16_t CQWSWSock::htons(uint16_t v)
{
    return wrap(fnHtons, uint16_t(0xFFFF), [&](uint16_t rc) { return std::pair(fmt("htons(0x%04x)", v), u16Result(rc)); },
                [&]() { return ::htons(v); });
}

uint16_t CQWSWSock::ntohs(uint16_t v)
{
    return wrap(fnNtohs, uint16_t(0xFFFF), [&](uint16_t rc) { return std::pair(fmt("ntohs(0x%04x)", v), u16Result(rc)); },
                [&]() { return ::ntohs(v); });
}

uint32_t CQWSWSock::ntohl(uint32_t v)
{
    return wrap(fnNtohl, uint32_t(0xFFFFFFFF),
                [&](uint32_t rc) { return std::pair(fmt("ntohl(%u [0x%08x])", v, v), unsignedResult(rc)); },
                [&]() { return ::ntohl(v); });
}

uint32_t CQWSWSock::inet_addr(const char *text)
{
    return wrap(fnInetAddr, uint32_t(0xFFFFFFFF), [](uint32_t rc) { return std::pair(std::string("inet_addr()"), unsignedResult(rc)); },
                [&]() { return text ? ::inet_addr(text) : uint32_t(INADDR_NONE); });
}

// The text is in a static buffer of the C library; copy it before the next call, as GetSocketIP()
// does.
const char *CQWSWSock::inet_ntoa(in_addr address)
{
    return wrap(fnInetNtoa, static_cast<const char *>(nullptr),
                [](const char *rc) { return std::pair(std::string("inet_ntoa()"), fmt("rc='%s'", rc ? rc : "")); },
                [&]() -> const char * { return ::inet_ntoa(address); });
}

int CQWSWSock::ioctlsocket(SOCKET s, unsigned long command, unsigned long *argument)
{
    return wrap(fnIoctlsocket, -1,
                [&](int rc) { return std::pair(fmt("ioctlsocket(%u, %lu)", unsigned(s), command), signedResult(rc)); },
                [&]() {
                    if (!argument)
                        return failWsa(WSAEFAULT);
                    if (command == WS_FIONBIO) {
                        const int flags = ::fcntl(s, F_GETFL);
                        if (flags < 0)
                            return fail(errno);
                        // Only the O_NONBLOCK bit changes, on for a nonzero argument and off for
                        // 0; the other status flags are kept.
                        const int wanted = *argument ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
                        // A change of blocking mode drops what the stamped reads keep for the
                        // socket; WSAAsyncSelect() does the same after its own change.
                        m_stampedReads->forget(s);
                        return ::fcntl(s, F_SETFL, wanted) < 0 ? fail(errno) : 0;
                    }
                    if (command == WS_FIONREAD) {
                        // The kernel writes an int, whereas the caller's argument is an unsigned
                        // long, which may be wider. Passing the argument straight through would
                        // leave part of it unset.
                        int n = 0;
                        if (::ioctl(s, FIONREAD, &n) < 0)
                            return fail(errno);
                        *argument = static_cast<unsigned long>(n < 0 ? 0 : n);
                        return 0;
                    }
                    return failWsa(WSAEINVAL);
                });
}

int CQWSWSock::listen(SOCKET s, int backlog)
{
    return wrap(fnListen, -1,
                [&](int rc) { return std::pair(fmt("listen(%u, %u)", unsigned(s), unsigned(backlog)), signedResult(rc)); },
                [&]() { return ::listen(s, backlog) < 0 ? fail(errno) : 0; });
}

int CQWSWSock::recv(SOCKET s, void *buffer, int length, int flags)
{
    return wrap(fnRecv, -1,
                [&](int rc) {
                    return std::pair(fmt("recv(%u, %p, %u, %u)", unsigned(s), buffer, unsigned(length), unsigned(flags)), signedResult(rc));
                },
                [&]() {
                    // Reading is what re-enables FD_READ under WSAAsyncSelect, even when the read
                    // then fails or finds nothing.
                    m_notifications->rearm(s, FD_READ);
                    // Converted to size_t, -1 would become the largest possible size, and the
                    // kernel could write past the buffer.
                    if (length < 0)
                        return failWsa(WSAEINVAL);
                    // MSG_DONTWAIT makes this one call non-blocking even on a blocking socket:
                    // with nothing to read it fails at once with EAGAIN. On a stream, 0 for a
                    // nonzero length means that the peer has ended its side.
                    const ssize_t n = ::recv(s, buffer, size_t(length), flags | MSG_DONTWAIT);
                    return n < 0 ? fail(errno) : int(n);
                });
}

int CQWSWSock::recvfrom(SOCKET s, void *buffer, int length, int flags, sockaddr *from, socklen_t *fromlen)
{
    return wrap(fnRecvfrom, -1,
                [&](int rc) {
                    return std::pair(fmt("recvfrom(%u, %p, %u, %u)", unsigned(s), buffer, unsigned(length), unsigned(flags)), signedResult(rc));
                },
                [&]() {
                    m_notifications->rearm(s, FD_READ);
                    if (length < 0)
                        return failWsa(WSAEINVAL);
                    // Each call takes one datagram; whatever does not fit into the buffer is lost.
                    // For UDP a result of 0 is an empty datagram, not the end of a connection.
                    const ssize_t n = ::recvfrom(s, buffer, size_t(length), flags | MSG_DONTWAIT, from, fromlen);
                    return n < 0 ? fail(errno) : int(n);
                });
}

// Unlike recv() and recvfrom(), this takes a waiting time. It shares the recvfrom entry of m_found
// and its name in m_lastCall.
int CQWSWSock::recvStamped(SOCKET s, std::span<uint8_t> buffer, sockaddr_in *from, int waitMs,
                           std::optional<timespec> &arrival)
{
    // Cleared before anything can fail, so a refused or failed read never leaves the stamp of an
    // earlier datagram with the caller.
    arrival.reset();
    return wrap(fnRecvfrom, -1,
                [&](int rc) {
                    return std::pair(fmt("recvfrom(%u, %p, %zu, wait %d ms)", unsigned(s),
                                         static_cast<void *>(buffer.data()), buffer.size(), waitMs),
                                     signedResult(rc));
                },
                [&]() {
                    m_notifications->rearm(s, FD_READ);
                    const ssize_t n = m_stampedReads->read(s, buffer, from, waitMs, arrival);
                    return n < 0 ? fail(errno) : int(n);
                });
}

// 0 means that the time ran out, a positive result is the number of entries with events, which are
// in `revents`. A negative timeout waits without limit, and an interrupting signal counts as a
// failure.
int CQWSWSock::poll(std::span<pollfd> sockets, int timeoutMs)
{
    return wrap(fnPoll, -1, [](int rc) { return std::pair(std::string("WSAPoll()"), signedResult(rc)); },
                [&]() {
                    const int rc = ::poll(sockets.data(), nfds_t(sockets.size()), timeoutMs);
                    return rc < 0 ? fail(errno) : rc;
                });
}

bool CQWSWSock::pollOne(SOCKET s, short events, int timeoutMs)
{
    // The system poll() skips negative descriptors, so without this check the call would just
    // sleep through the whole timeout.
    if (s < 0)
        return false;
    pollfd one{s, events, 0};
    // The kernel reports POLLERR and POLLHUP without being asked. They count as ready so that the
    // caller goes on to its read or write and meets the error or the end there. FALSE covers a
    // timeout and a failed poll alike.
    return poll({&one, 1}, timeoutMs) > 0 && (one.revents & (events | POLLERR | POLLHUP)) != 0;
}

int CQWSWSock::send(SOCKET s, const void *buffer, int length, int flags)
{
    return wrap(fnSend, -1,
                [&](int rc) {
                    return std::pair(fmt("send(%u, %p, %u, %u)", unsigned(s), buffer, unsigned(length), unsigned(flags)), signedResult(rc));
                },
                [&]() {
                    if (length < 0)
                        return failWsa(WSAEINVAL);
                    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error;
                    // otherwise SIGPIPE would end the process by default. The call may take fewer
                    // bytes than asked, so the caller has to send the rest.
                    const ssize_t n = ::send(s, buffer, size_t(length), flags | MSG_NOSIGNAL | MSG_DONTWAIT);
                    // FD_WRITE is rearmed only after a send that would have blocked, as on
                    // Windows; doing it after each send would announce free buffer space again and
                    // again.
                    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                        m_notifications->rearm(s, FD_WRITE);
                    return n < 0 ? fail(errno) : int(n);
                });
}

int CQWSWSock::sendto(SOCKET s, const void *buffer, int length, int flags, const sockaddr *to, socklen_t tolen)
{
    return wrap(fnSendto, -1,
                [&](int rc) {
                    return std::pair(fmt("sendto(%u, %p, %u, %u)", unsigned(s), buffer, unsigned(length), unsigned(flags)), signedResult(rc));
                },
                [&]() {
                    if (length < 0)
                        return failWsa(WSAEINVAL);
                    // Kept in one variable so that the second attempt below has the same
                    // non-blocking, signal-free behaviour as the first.
                    const int how = flags | MSG_NOSIGNAL | MSG_DONTWAIT;
                    ssize_t n = ::sendto(s, buffer, size_t(length), how, to, tolen);
                    // A connected stream takes no address (Windows ignores it there); asking
                    // the socket's type before each send would cost a call per datagram.
                    if (n < 0 && errno == EISCONN)
                        n = ::send(s, buffer, size_t(length), how);
                    return n < 0 ? fail(errno) : int(n);
                });
}

int CQWSWSock::setsockopt(SOCKET s, int level, int option, const void *value, int length)
{
    return wrap(fnSetsockopt, -1, [&](int rc) { return std::pair(fmt("setsockopt(%u)", unsigned(option)), signedResult(rc)); },
                [&]() {
                    const OptionMap *m = findOption(level, option);
                    if (!m)
                        return failWsa(WSAENOPROTOOPT);
                    // Each option in the table is an int, so a shorter value is refused; of a
                    // longer one just the first sizeof(int) bytes are used.
                    if (!value || length < int(sizeof(int)))
                        return failWsa(WSAEFAULT);
                    int v = 0;
                    // Copied rather than read through a cast pointer, because the caller's bytes
                    // need not be aligned for an int.
                    std::memcpy(&v, value, sizeof v);
                    return ::setsockopt(s, m->ourLevel, m->ourOption, &v, sizeof v) < 0 ? fail(errno) : 0;
                });
}

// Values come back as the system holds them. Linux, for instance, doubles a buffer size when it is
// set, so 65536 reads back as 131072 where the system limit allows it.
int CQWSWSock::getsockopt(SOCKET s, int level, int option, void *value, int *length)
{
    return wrap(fnGetsockopt, -1, [&](int rc) { return std::pair(fmt("getsockopt(%u)", unsigned(option)), signedResult(rc)); },
                [&]() {
                    const OptionMap *m = findOption(level, option);
                    if (!m)
                        return failWsa(WSAENOPROTOOPT);
                    if (!value || !length || *length < int(sizeof(int)))
                        return failWsa(WSAEFAULT);
                    int v = 0;
                    socklen_t len = sizeof v;
                    if (::getsockopt(s, m->ourLevel, m->ourOption, &v, &len) < 0)
                        return fail(errno);
                    // This option's value is itself an errno number, so it is translated for
                    // callers that compare it with WSA codes. Reading it also clears the pending
                    // error in the kernel: a second query does not see it again.
                    if (m->ourOption == SO_ERROR && m->ourLevel == SOL_SOCKET)
                        v = wsaErrorFromErrno(v);
                    std::memcpy(value, &v, sizeof v);
                    *length = int(sizeof v);
                    return 0;
                });
}

// `how` needs no translation, since 0, 1 and 2 mean receive, send and both on either platform. The
// descriptor and its notifications remain until closesocket().
int CQWSWSock::shutdown(SOCKET s, int how)
{
    return wrap(fnShutdown, -1, [&](int rc) { return std::pair(fmt("shutdown(%u)", unsigned(s)), signedResult(rc)); },
                [&]() { return ::shutdown(s, how) < 0 ? fail(errno) : 0; });
}

int CQWSWSock::WSAAsyncSelect(SOCKET s, platform::TargetId target, platform::MessageId message, long events)
{
    const int rc = wrap(fnWSAAsyncSelect, -1, [&](int r) { return std::pair(fmt("WSAAsyncSelect(%u)", unsigned(s)), signedResult(r)); },
                        [&]() {
                            int type = 0;
                            socklen_t len = sizeof type;
                            // The type is not used; the query fails for a bad descriptor or one
                            // that is not a socket, before any flag or notification has been
                            // touched.
                            if (::getsockopt(s, SOL_SOCKET, SO_TYPE, &type, &len) < 0)
                                return fail(errno);
                            // Windows makes the socket non-blocking as it arms it.
                            const int flags = ::fcntl(s, F_GETFL);
                            ::fcntl(s, F_SETFL, flags | O_NONBLOCK);
                            m_stampedReads->forget(s);
                            // Comes last, so that by the time a notification can be posted the
                            // socket is already non-blocking.
                            m_notifications->select(s, target, message, events);
                            return 0;
                        });
    if (m_trace && shell().IsOptionOn(kOptExtraInfo))
        trace("\nWSAAsyncSelect(%d, lEvent=%s- %p)", s, eventNames(events).c_str(), reinterpret_cast<void *>(events));
    return rc;
}

// Calls here never block (every socket call is made non-blocking), so there is nothing to cancel.
int CQWSWSock::WSACancelBlockingCall()
{
    return wrap(fnWSACancelBlockingCall, -1,
                [](int rc) { return std::pair(std::string("WSACancelBlockingCall()"), signedResult(rc)); }, [] { return 0; });
}

bool CQWSWSock::WSAIsBlocking()
{
    return wrap(fnWSAIsBlocking, false,
                [](bool rc) { return std::pair(std::string("WSAIsBlocking()"), fmt("rc=%s", rc ? "TRUE" : "FALSE")); },
                [] { return false; });
}

// Two values work together: m_libraryError holds the latest failure, m_lastError the one last
// handed out. A first query after a failed connect() copies 10035 from one to the other, and
// repeated queries return the same number.
int CQWSWSock::WSAGetLastError()
{
    // The remembered value is kept if nothing but error queries came since, or while tracing,
    // where the trace has already fetched it. Otherwise a wrapped call has run in between and
    // m_libraryError is the newer one. A remembered 0 is always looked up again.
    if (m_lastError != 0 &&
        (strcasecmp(m_lastCall.c_str(), "WSAGetLastError()") == 0 ||
         strcasecmp(m_lastCall.c_str(), "WSASetLastError()") == 0 || m_trace))
        return m_lastError;
    if (!m_found[fnWSAGetLastError]) {
        CheckSocketFunction("WSAGetLastError", true);
        return -1;
    }
    m_lastCall = "WSAGetLastError()";
    m_lastError = m_libraryError;
    return m_lastError;
}

void CQWSWSock::WSASetLastError(int error)
{
    // Set before the check, so the value is remembered even when the function is not marked as
    // found.
    m_lastError = error;
    if (!m_found[fnWSASetLastError]) {
        CheckSocketFunction("WSASetLastError", true);
        return;
    }
    m_lastCall = "WSASetLastError()";
    // Needed for an error of 0 in particular: WSAGetLastError() does not accept a remembered 0 and
    // falls back on this field, so an old failure left here would reappear.
    m_libraryError = error;
}

int CQWSWSock::_WSAIoctl(SOCKET s, unsigned long code, void *in, unsigned long inLength, void *out,
                         unsigned long outLength, unsigned long *returned, void *overlapped, void *completion)
{
    (void)s, (void)code, (void)in, (void)inLength, (void)out, (void)outLength, (void)overlapped, (void)completion;
    // Refuses without a message box, unlike wrap(): this function is optional, and its absence may
    // be simulated in SetupFuncs().
    if (!m_found[fnWSAIoctl])
        return -1;
    // Marks that another call has run, so that the next WSAGetLastError() fetches the error stored
    // below instead of repeating the previous one.
    m_lastCall = "_WSAIoctl()";
    // No interface query is wired here yet; the server search brings its own.
    if (returned)
        *returned = 0;
    return failWsa(WSAEOPNOTSUPP);
}

// Despite the name, the lookup is finished on return: nothing is posted to `window` and `buffer`
// stays untouched. The result is 0 in either case, so success shows only in `out`, which points
// into the C library's storage.
uintptr_t CQWSWSock::_WSAAsyncGetHostByName(platform::TargetId window, const char *name, char *buffer,
                                             int length, hostent **out)
{
    (void)window, (void)buffer, (void)length;
    if (out)
        *out = nullptr;
    m_lastCall = "gethostbyname()";
    hostent *h = gethostbyname(name);
    if (out)
        *out = h;
    return 0;
}

// --- helpers

int TraceSocketResult(CQWSWSock &sock, const std::string &caption, const std::string &resultText)
{
    // Besides reading the code for the line, this stores it in m_lastError, where the caller's own
    // query will find it.
    const int error = sock.WSAGetLastError();
    const std::string line = fmt("\n----> %s - %s - nError=%u", caption.c_str(), resultText.c_str(), unsigned(error));
    // Loops that poll would flood the trace with equal lines, so a line like the previous one is
    // only counted, and its error text is left out too. The error code is part of the line, so a
    // changed error prints again.
    if (line == g_previousLine) {
        ++g_repeats;
        return error;
    }
    // The count appears when a different line arrives: five equal calls print once, leave
    // g_repeats at 4 and are then reported as [5 times].
    if (g_repeats != 0) {
        trace(" +++ [%lu times] ++++++++++", g_repeats + 1);
        g_repeats = 0;
    }
    g_previousLine = line;
    trace("%s", line.c_str());
    if (error != 0)
        trace(" <<<<<<<<<<<< ERROR-%u (0x%08x)\n************ SOCKET FUNCTION ERROR ************\n%s"
              "\n************ --------------------- ************\n\n",
              unsigned(error), unsigned(error), GetWinsockErrorText(error).c_str());
    return error;
}

// Does not look the function up: callers come here once they know that it is missing. The result
// tells whether that matters, TRUE meaning that there is nothing to complain about.
bool CheckSocketFunction(std::string_view name, bool show)
{
    // A string_view need not end in a null character, which the %s formats below require.
    const std::string n(name);
    if (wsock().IsTraceOn())
        trace("\n---->Checking '%s' function\n", n.c_str());
    // Without the network link, or before the sockets are ready, a missing function is expected
    // and passes without a message.
    if (!(shell().linkBits() & kLinkNetwork) || !shell().AreSocketsReady())
        return true;
    const std::string text = formatSessionText(4036, n.c_str());
    trace("%s", text.c_str());
    if (show)
        shell().messageBox(text, BoxKind::Ok);
    return false;
}

bool GetSocketIP(CQWSWSock &sock, SOCKET s, std::string *address, uint16_t *port)
{
    if (!address)
        return false;
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (sock.getsockname(s, reinterpret_cast<sockaddr *>(&local), &len) == SOCKET_ERROR) {
        // Fetched before anything else, because another wrapped call could replace the error.
        const int error = sock.WSAGetLastError();
        trace("\nGetSocketIP(%u)->getsockname() failed: WSAGetLastError(): = %u", unsigned(s), unsigned(error));
        return false;
    }
    // Copied at once out of the static buffer; the pointer is null if the wrapper refused the
    // call.
    const char *text = sock.inet_ntoa(local.sin_addr);
    *address = text ? text : "";
    if (port)
        *port = sock.ntohs(local.sin_port);
    return true;
}

// The result is 1 in either case. On failure `out` keeps its former content, so a caller who needs
// to notice that should pass in an empty string.
int FormatSocketInfo(CQWSWSock &sock, SOCKET s, std::string &out, const char *caption)
{
    std::string address;
    uint16_t port = 0;
    if (GetSocketIP(sock, s, &address, &port))
        out = fmt("\n%s(socket=%u, %s:%u)", caption ? caption : "", unsigned(s), address.c_str(), port);
    return 1;
}

CQWSWSock &wsock()
{
    // Built on the first call, and the language makes that safe between threads. The constructor
    // asks the shell for the trace option, so the shell must be usable by then.
    static CQWSWSock layer;
    return layer;
}

} // namespace session
