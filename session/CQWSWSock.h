// The one socket layer of the program: every socket call of the session, the packets, the
// server search, the link encryption and the remote GUI goes through these wrappers, which
// check that the function is available, remember the last call and its error (as the host
// program's Windows Sockets numbers) and trace both while socket tracing is on.
// Asynchronous notification (WSAAsyncSelect) posts the named message to a message target.
#pragma once

#include "platform/message.h"
#include "session/SocketEvents.h"
#include "session/StampedReads.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// glibc turns the byte-order functions into macros when optimising; the layer has members of
// those names.
#undef htons
#undef ntohs
#undef htonl
#undef ntohl

namespace session {

using SOCKET = int;
inline constexpr SOCKET INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;

// ioctlsocket commands and the socket option numbers, as the callers pass them.
inline constexpr unsigned long WS_FIONBIO = 0x8004667E, WS_FIONREAD = 0x4004667F;
inline constexpr int WS_SOL_SOCKET = 0xFFFF;
inline constexpr int WS_SO_REUSEADDR = 0x0004, WS_SO_KEEPALIVE = 0x0008, WS_SO_BROADCAST = 0x0020,
                     WS_SO_SNDBUF = 0x1001, WS_SO_RCVBUF = 0x1002, WS_SO_ERROR = 0x1007;
inline constexpr int WS_IPPROTO_TCP = 6, WS_TCP_NODELAY = 1;

struct WSADATA {
    uint16_t wVersion = 0;
    uint16_t wHighVersion = 0;
    char szDescription[257] = {};
    char szSystemStatus[129] = {};
    uint16_t iMaxSockets = 0;
    uint16_t iMaxUdpDg = 0;
    uintptr_t lpVendorInfo = 0;
};

class SocketNotifications;

class CQWSWSock {
public:
    // The functions of the layer, in lookup order; the last two are optional.
    enum Fn : uint8_t {
        fnWSAStartup, fnAccept, fnBind, fnClosesocket, fnConnect, fnGethostbyaddr,
        fnGethostbyname, fnGethostname, fnGetsockname, fnHtons, fnInetAddr, fnInetNtoa,
        fnIoctlsocket, fnListen, fnNtohl, fnNtohs, fnRecv, fnRecvfrom, fnPoll, fnSend,
        fnSendto, fnSetsockopt, fnGetsockopt, fnShutdown, fnSocket, fnWSAAsyncSelect,
        fnWSACancelBlockingCall, fnWSACleanup, fnWSAGetLastError, fnWSASetLastError,
        fnWSAIsBlocking, fnWSAAsyncGetHostByName, fnWSAIoctl, kFunctionCount
    };
    static constexpr int kRequiredFunctions = 31;
    static std::string_view functionName(Fn fn);

    CQWSWSock();
    ~CQWSWSock();
    CQWSWSock(const CQWSWSock &) = delete;
    CQWSWSock &operator=(const CQWSWSock &) = delete;

    // --- life cycle. The "library" is the C library's BSD sockets: loading always finds it,
    // and the older library choice only lowers the version asked for.
    bool Setup();
    bool LoadDLL();
    bool SetupFuncs();
    void FreeDLL();
    bool QWS_WSAStartup();
    bool Reload();
    void ReadTraceFlag();
    bool IsTraceOn() const { return m_trace; }
    void SetTraceOn(bool on) { m_trace = on; }
    std::string GetDllDescription() const;
    const WSADATA &startupData() const { return m_wsaData; }
    uint16_t requestedVersion() const { return m_requestedVersion; }

    // --- the wrapped calls, with the arguments of the functions of the same names.
    SOCKET accept(SOCKET s, sockaddr *addr, socklen_t *addrlen);
    int bind(SOCKET s, const sockaddr *addr, socklen_t addrlen);
    int closesocket(SOCKET s);
    int connect(SOCKET s, const sockaddr *addr, socklen_t addrlen);
    hostent *gethostbyaddr(const void *addr, socklen_t len, int type);
    hostent *gethostbyname(const char *name);
    int gethostname(char *name, int length);
    int getsockname(SOCKET s, sockaddr *addr, socklen_t *addrlen);
    uint16_t htons(uint16_t v);
    uint32_t inet_addr(const char *text);
    const char *inet_ntoa(in_addr address);
    int ioctlsocket(SOCKET s, unsigned long command, unsigned long *argument);
    int listen(SOCKET s, int backlog);
    uint32_t ntohl(uint32_t v);
    uint16_t ntohs(uint16_t v);
    int recv(SOCKET s, void *buffer, int length, int flags);
    int recvfrom(SOCKET s, void *buffer, int length, int flags, sockaddr *from, socklen_t *fromlen);
    // recvfrom of one datagram that waits up to waitMs in a socket set up by stampedReads()
    // (elsewhere it only looks), with the kernel's arrival stamp when there is one.
    int recvStamped(SOCKET s, std::span<uint8_t> buffer, sockaddr_in *from, int waitMs, std::optional<timespec> &arrival);
    StampedReads &stampedReads() { return *m_stampedReads; }
    // Waits up to timeoutMs (0: only looks) for the events asked in each entry; any socket
    // number is fine, unlike an fd_set, which holds only the first FD_SETSIZE.
    int poll(std::span<pollfd> sockets, int timeoutMs);
    // One socket: true when it has one of the events now (timeoutMs 0) or within the wait.
    bool pollOne(SOCKET s, short events, int timeoutMs = 0);
    int send(SOCKET s, const void *buffer, int length, int flags);
    int sendto(SOCKET s, const void *buffer, int length, int flags, const sockaddr *to, socklen_t tolen);
    int setsockopt(SOCKET s, int level, int option, const void *value, int length);
    int getsockopt(SOCKET s, int level, int option, void *value, int *length);
    int shutdown(SOCKET s, int how);
    SOCKET socket(int family, int type, int protocol);
    int WSAStartup(uint16_t version, WSADATA *data);
    int WSAAsyncSelect(SOCKET s, platform::TargetId target, platform::MessageId message, long events);
    int WSACancelBlockingCall();
    int WSACleanup();
    int WSAGetLastError();
    void WSASetLastError(int error);
    bool WSAIsBlocking();

    int _WSAIoctl(SOCKET s, unsigned long code, void *in, unsigned long inLength, void *out,
                  unsigned long outLength, unsigned long *returned, void *overlapped, void *completion);
    // Resolves a name. The answer is given at once (the host entry in *out, null on failure)
    // and the returned task handle is 0: no lookup runs behind a message here.
    uintptr_t _WSAAsyncGetHostByName(platform::TargetId window, const char *name, char *buffer,
                                     int length, hostent **out);

private:
    template <class R, class Body, class Caption>
    R wrap(Fn fn, R missing, Caption caption, Body body);
    int fail(int err);
    int failWsa(int wsaError);
    bool started(int &rcOnFailure);

    uint16_t m_requestedVersion = 0x0202;
    std::string m_szSockDll;
    bool m_loaded = false;
    bool m_started = false;
    WSADATA m_wsaData;
    bool m_keepOptional = true;
    bool m_trace = false;
    int m_lastError = 0;     // remembered by WSAGetLastError / WSASetLastError
    int m_libraryError = 0;  // what the library reports for the last failed call
    std::string m_lastCall;
    std::bitset<kFunctionCount> m_found;
    std::unique_ptr<SocketNotifications> m_notifications;
    std::unique_ptr<StampedReads> m_stampedReads;
};

// The trace of one result: the error read after the call, one line per distinct line (a line
// repeated is counted, and the count written before the next different line).
int TraceSocketResult(CQWSWSock &sock, const std::string &caption, const std::string &resultText);

// The report made when a wrapper finds its function missing; TRUE when that is expected
// (no network, or the layer not started).
bool CheckSocketFunction(std::string_view name, bool show);

// Local address and port of a socket; false without an address string or when the socket has
// no name.
bool GetSocketIP(CQWSWSock &sock, SOCKET s, std::string *address, uint16_t *port = nullptr);
// "\n%s(socket=%u, %s:%u)", left unchanged when the socket has no name.
int FormatSocketInfo(CQWSWSock &sock, SOCKET s, std::string &out, const char *caption);

// The program's one socket layer (made on first use).
CQWSWSock &wsock();

} // namespace session
