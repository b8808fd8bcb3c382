// The exchange of one packet: header, try series, wait, answer matching and the retry prompt.
#include "session/CPacket.h"

#include "session/PacketCommands.h"
#include "session/SendPath.h"
#include "session/SessionShell.h"
#include "session/SessionStrings.h"
#include "session/SessionTrace.h"
#include "session/WsaErrors.h"
#include "session/crypt/secret_memory.h"

#include "platform/bytes.h"
#include "platform/messagetarget.h"

#include <arpa/inet.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace session {
namespace {

// Exchanges running now. A packet made while another waits (from a handler the wait let
// through) must not clear the cancel the user gave the outer wait.
int g_exchangesRunning = 0;

struct RunningExchange {
    RunningExchange() { ++g_exchangesRunning; }
    ~RunningExchange() { --g_exchangesRunning; }
};

// The last send whose answer is still awaited, shared by all packets.
std::optional<uint64_t> g_lastSendTick;

constexpr size_t kAddressTextChars = 19;
constexpr uint32_t kOneSecondMs = 1000;
// Reading on without a round of the message loop, at most this long.
constexpr uint64_t kReadOnMs = 20;

// The packet failure test: the requests a broken link hurts most, by the name the developer's
// question gives them; a block transfer's only every 50th block. None for the others.
std::optional<std::string> injectableName(int16_t command, const std::vector<uint8_t> &request)
{
    switch (command) {
    case cmd::START: return "CMD_START";
    case cmd::STOP: return "CMD_STOP";
    case cmd::CONNECT: return "CMD_CONNECT";
    case cmd::DIR_READ: return "CMD_DIRREAD";
    default: break;
    }
    if (request.size() < 4 || platform::loadLe16(&request[2]) % 50 != 0)
        return std::nullopt;
    switch (command) {
    case cmd::READ: return "CMD_READ";
    case cmd::WRITE: return "CMD_WRITE";
    case cmd::READBLOCK: return "CMD_READBLOCK";
    case cmd::WRITEBLOCK: return "CMD_WRITEBLOCK";
    default: return std::nullopt;
    }
}
constexpr size_t kFlushPiece = 1024;
// A header can begin in the last five bytes of what arrived; they wait for the rest.
constexpr size_t kHeaderTail = CPacket::kHeaderSize - 1;

uint64_t now() { return shell().clock().nowMs(); }

// Progress string of each command that shows one.
struct ProgressText {
    int16_t command;
    uint32_t stringId;
};
constexpr ProgressText kProgress[] = {
    {cmd::WHO, 62004},         {cmd::START, 62005},     {cmd::NEWSTART, 62005}, {cmd::STOP, 62006},
    {cmd::WHERE, 62007},       {cmd::CONNECT, 62008},   {cmd::DIR_READ, 62123}, {cmd::SESSIONLIST, 7018},
    {cmd::RECONNECT, 521},     {cmd::ENCRYPT, 522},     {cmd::START_DWM, 594},
};

std::string hms(uint64_t seconds)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    return buf;
}

std::string addressAndPort(const std::string &address, uint16_t port)
{
    return address + ":" + std::to_string(port);
}

} // namespace

bool CPacket::exchangeRunning() { return g_exchangesRunning > 0; }

class CPacket::SignalTarget : public platform::MessageTarget {
public:
    explicit SignalTarget(CPacket &packet);

private:
    platform::LResult onPacketSignal(const platform::Message &m)
    {
        if (m.wParam)
            m_packet.m_dataSignal = true;
        else
            m_packet.m_resyncSignal = true;
        return 0;
    }
    static const platform::MessageHandler kHandlers[];
    CPacket &m_packet;
};

const platform::MessageHandler CPacket::SignalTarget::kHandlers[] = {
    platform::handler<&CPacket::SignalTarget::onPacketSignal>(WM_PACKETSIGNAL),
};

CPacket::SignalTarget::SignalTarget(CPacket &packet) : MessageTarget(kHandlers), m_packet(packet) {}

platform::TargetId CPacket::signalTarget()
{
    if (!m_signals)
        m_signals = std::make_unique<SignalTarget>(*this);
    return m_signals->id();
}

CPacket::CPacket(const PacketProfile *profile, int16_t command, const std::string *addressText,
                 const uint16_t *port, const bool *useTcp)
    : m_profile(profile), m_command(command), m_caption(packetCaption(command))
{
    if (g_exchangesRunning == 0)
        packetcanceled = false;
    shell().enableCancel();
    m_addressText = addressText ? *addressText : profile ? profile->addressText : std::string();
    m_serverName = profile ? profile->serverName : std::string();
    m_timeOut = profile ? profile->timeOut : 32;
    m_bAskUser = profile ? profile->askUser : true;
    if (shell().linkBits() & kLinkNetwork)
        fillServerAddress(port, useTcp);
    if (profile)
        shell().ShowConnectionStatus(m_addressText, m_port);
}

CPacket::CPacket(const CPacket &other, int16_t command)
    : m_profile(nullptr), m_command(command), m_caption(packetCaption(command))
{
    if (g_exchangesRunning == 0)
        packetcanceled = false;
    shell().enableCancel();
    m_addressText = other.m_addressText;
    m_serverName = other.m_serverName;
    m_timeOut = other.m_timeOut;
    m_bAskUser = other.m_bAskUser;
    const uint16_t port = other.m_port;
    const bool tcp = other.m_bUseTcpProfile;
    if (shell().linkBits() & kLinkNetwork)
        fillServerAddress(&port, &tcp);
}

// Requests carry passwords and key blocks: nothing of them stays behind in freed memory.
CPacket::~CPacket()
{
    crypt::wipe(m_request);
    crypt::wipe(m_sendBuffer);
    crypt::wipe(m_answer);
}

void CPacket::fillServerAddress(const uint16_t *port, const bool *useTcp)
{
    if (port)
        m_port = *port;
    else if (m_profile)
        m_port = shell().IsConnected() ? m_profile->lastUsedPort : m_profile->port;
    else
        m_port = shell().defaultServerIsHostgate() ? shell().classicPort() : shell().ndwmPort();

    // Only a dotted address is an address: a name or a typing error must never turn into the
    // all-ones (broadcast) address that inet_addr would give it.
    std::string text = m_addressText.substr(0, kAddressTextChars);
    // Blanks after the address are not part of it (as the host program reads it).
    text.erase(text.find_last_not_of(" \t") + 1);
    m_serverAddr = sockaddr_in{};
    m_serverAddr.sin_family = AF_INET;
    m_serverAddr.sin_port = ::htons(m_port);
    m_addressValid = ::inet_pton(AF_INET, text.c_str(), &m_serverAddr.sin_addr) == 1;
    if (!m_addressValid)
        m_serverAddr.sin_addr.s_addr = INADDR_NONE;

    m_bUseTcpProfile = useTcp ? *useTcp : m_profile && m_profile->useTcp;
    // Without a UDP service socket the exchange falls back to TCP.
    m_istcp = m_bUseTcpProfile || shell().serviceSocket() == INVALID_SOCKET;
}

// --- tries and the request

bool CPacket::SetTimeouts()
{
    const bool serial = shell().serialLine() != nullptr;
    if (!(shell().linkBits() & (serial ? kLinkSerial : kLinkNetwork)))
        return false;
    std::string_view dirPath;
    if (m_command == cmd::DIR_READ && m_request.size() > 4)
        dirPath = std::string_view(reinterpret_cast<const char *>(m_request.data() + 4),
                                   strnlen(reinterpret_cast<const char *>(m_request.data() + 4), m_request.size() - 4));
    m_plan = computeTryPlan({serial, m_command, dirPath, m_timeOut, m_istcp, m_bQuickProbe, m_nProbeSeconds});
    return true;
}

void CPacket::BuildRequest()
{
    m_sendBuffer.clear();
    m_sendBuffer.reserve(kHeaderSize + m_request.size());
    platform::LeWriter w(m_sendBuffer);
    w.u16(uint16_t(m_command));
    w.u16(uint16_t(kMark));
    w.u16(uint16_t(m_request.size()));
    w.bytes(m_request);
    if (isTracing() && wsock().IsTraceOn()) {
        // Passwords and keys never reach a trace.
        std::vector<uint8_t> shown = m_sendBuffer;
        auto blank = [&](size_t from, size_t n) {
            if (shown.size() >= kHeaderSize + from + n)
                std::fill_n(shown.begin() + long(kHeaderSize + from), n, 0);
        };
        if (m_command == cmd::START || m_command == cmd::NEWSTART)
            blank(17, 9);
        if (m_command == cmd::ENCRYPT)
            blank(8, 256);
        trace("\n\n**** %s-(%s)[%d(0x%04x)] retry=[%u]------------%s", "UDP/TCP_PACKET_REQUEST", m_caption.c_str(),
              m_command, unsigned(uint16_t(m_command)), unsigned(m_try), std::string(commandName(m_command)).c_str());
        traceHexDump("", shown.data(), shown.size());
    }
}

void CPacket::flushInput()
{
    trace("\n...Flush (IN)..>\n");
    SOCKET s = m_istcp ? serviceSocket() : shell().serviceSocket();
    const std::span<uint8_t> scrap = receiveBuffer();
    // Over UDP a read, not a byte count, decides: an empty datagram shows no bytes but waits
    // all the same, and the datagrams behind it with it. Over TCP the count also holds what the
    // link object decrypted already.
    while (s != INVALID_SOCKET) {
        bool error = false;
        const size_t available = m_istcp ? SocketAvailable(s, error) : scrap.size();
        if (error || available == 0)
            break;
        const long n = SocketRecvFrom(s, scrap.data(), std::min(available, m_istcp ? kFlushPiece : scrap.size()), 0, nullptr);
        if (n < 0 || (n == 0 && m_istcp))
            break;
        trace("\nFlush %u cars:\n--------------------\n", unsigned(n));
        traceHexDump("", scrap.data(), size_t(n));
        ::explicit_bzero(scrap.data(), size_t(n));
        shell().PeekAndPump();
        s = m_istcp ? serviceSocket() : shell().serviceSocket();
    }
    trace("\n<..Flush (OUT)...\n");
}

// What waited in the socket before the exchange is never its answer. Over UDP the kernel's
// arrival stamps tell it apart when the wait reads it, which spares a read before every
// request; a socket that cannot stamp, one not yet shown to stamp, and a TCP connection are
// flushed instead.
void CPacket::leaveOldDatagramsBehind()
{
    m_freshAfter.reset();
    const SOCKET s = m_istcp ? INVALID_SOCKET : shell().serviceSocket();
    const StampedReads::State stamping =
        s == INVALID_SOCKET || linkDecrypts(s) ? StampedReads::State::Off : wsock().stampedReads().setUp(s);
    if (stamping != StampedReads::State::On)
        flushInput();
    if (stamping == StampedReads::State::Off)
        return;
    timespec start{};
    ::clock_gettime(CLOCK_REALTIME, &start);
    m_freshAfter = start;
    m_unstampedAreFresh = stamping == StampedReads::State::Unproven;
}

bool CPacket::arrivedInExchange(const Datagram &d) const
{
    if (!m_freshAfter)
        return true;
    // Without a stamp it came before the stamps began: after this exchange's own flush, or
    // in an earlier exchange.
    if (!d.arrival)
        return m_unstampedAreFresh;
    const timespec &a = *d.arrival;
    const timespec &start = *m_freshAfter;
    return a.tv_sec != start.tv_sec ? a.tv_sec > start.tv_sec : a.tv_nsec >= start.tv_nsec;
}

// --- the exchange

bool CPacket::Do(bool bSendOnly)
{
    RunningExchange running;
    if (!SetTimeouts())
        return false;
    const bool serial = shell().serialLine() != nullptr;
    if (!serial && !m_addressValid) {
        refuseAnswer("server address '" + m_addressText + "' is not a dotted IPv4 address");
        return false;
    }
    if (serial) {
        if (bSendOnly)
            return SerialSend();
        m_startTick = now();
        const bool result = SerialDo();
        LoopCounter(true);
        return result;
    }
    leaveOldDatagramsBehind();
    if (bSendOnly) {
        const bool sent = NetSend();
        g_lastSendTick.reset();
        return sent;
    }
    // NetDo starts the series' clock.
    const bool result = NetDo();
    LoopCounter(true);
    // The exchange is over: no answer of it is awaited any more, so the next exchange may
    // send at once.
    if (m_lastSent && g_lastSendTick == m_lastSent)
        g_lastSendTick.reset();
    return result;
}

bool CPacket::ReceiveUnasked()
{
    RunningExchange running;
    if (!SetTimeouts() || !shell().serialLine())
        return false;
    m_startTick = now();
    const bool result = SerialReceive();
    LoopCounter(true);
    return result;
}

void CPacket::waitRestOfSecond(uint64_t tryStart)
{
    for (uint64_t t = now(); t - tryStart < kOneSecondMs && !packetcanceled; t = now()) {
        shell().PeekAndPump();
        shell().clock().idle(std::chrono::milliseconds(std::min<uint64_t>(kOneSecondMs - (t - tryStart), 10)), -1);
    }
}

bool CPacket::NetDo()
{
    const bool connectedAtStart = shell().IsConnected();
    auto sessionLost = [&] { return connectedAtStart && !shell().IsConnected(); };
    int userRetries = 0;
    SOCKET sentOn = INVALID_SOCKET;
    bool result = false;
    // The developers' test options: START sent try after try without waiting for an answer,
    // and a series whose every try fails without sending.
    const bool repeat = m_command == cmd::START && shell().IsOptionOn(kOptTestPrompts) &&
                        shell().messageBox("Starts Repetition ?", BoxKind::YesNoDefaultNo) == IDYES;
    const std::optional<std::string> injectable =
        shell().IsOptionOn(kOptPacketFailTest) ? injectableName(m_command, m_request) : std::nullopt;
    for (;;) {
        if (packetcanceled || m_errorAnswer)
            break;
        const bool inject = injectable && shell().messageBox("Provocar fallo paquete '" + *injectable + "' ?",
                                                             BoxKind::YesNoDefaultNo) == IDYES;
        m_startTick = now();
        m_try = 1;
        std::optional<uint64_t> previousTry;
        while (m_bWaitEndless || m_try <= m_plan.tries) {
            if (repeat) {
                NetSend();
                shell().PeekAndPump();
                g_lastSendTick.reset();
                ++m_try;
                continue;
            }
            // A try that ended at once (a closed connection, a refused send) waits out its
            // second rather than cancelling the whole exchange.
            if (previousTry && now() - *previousTry < kOneSecondMs)
                waitRestOfSecond(*previousTry);
            if (packetcanceled)
                break;
            // The first try starts with the series.
            previousTry = previousTry ? now() : m_startTick;
            if (inject) {
                ++m_try;
                continue;
            }
            const SOCKET s = m_istcp ? serviceSocket() : shell().serviceSocket();
            if (s == INVALID_SOCKET)
                userRetries = 0;
            // After Retry on a connection that stayed open the host has the request already.
            const bool resend = !(m_istcp && userRetries > 0 && s != INVALID_SOCKET && s == sentOn);
            bool sent = true;
            if (resend) {
                sent = NetSend();
                sentOn = m_istcp ? serviceSocket() : INVALID_SOCKET;
            }
            if (sent && RecvNetResponse(m_answer, false)) {
                result = true;
                break;
            }
            if (packetcanceled || m_errorAnswer || sessionLost())
                break;
            if (m_istcp && linkOutOfStep()) {
                // The next try opens a fresh connection, which negotiates its own encryption.
                trace("\nNetDo(%s): the service connection is out of step and is closed", m_caption.c_str());
                CloseSocket();
            }
            ++m_try;
        }
        if (result || repeat || packetcanceled || m_errorAnswer || sessionLost())
            break;
        const int answer = ServerError();
        if (answer == IDCANCEL) {
            packetcanceled = true;
            trace("\nNetDo(): ServerError==IDCANCEL->packetcanceled");
            break;
        }
        if (answer < 1)
            break;
        ++userRetries;
    }
    return m_errorAnswer ? false : result;
}

bool CPacket::SendRequest()
{
    RunningExchange running;
    return SetTimeouts() && m_addressValid && NetSend();
}

bool CPacket::NetSend()
{
    if (!SetTimeouts() || !OpenAndConnect())
        return false;
    BuildRequest();
    const uint64_t t = now();
    if (g_lastSendTick && t - *g_lastSendTick < kOneSecondMs) {
        const char *text = "\nLast sent was less than 1 second ago. CAN'T DO THAT";
        if (shell().IsOptionOn(kOptExtraInfo))
            shell().messageBox(text, BoxKind::Ok);
        packetcanceled = true;
        trace("%s", text);
        g_lastSendTick = t;
        return false;
    }
    g_lastSendTick = t;
    m_lastSent = t;
    const SOCKET s = m_istcp ? serviceSocket() : shell().serviceSocket();
    const long sent = SocketSendTo(s, m_sendBuffer.data(), m_sendBuffer.size(), 0, m_serverAddr);
    if (sent != long(m_sendBuffer.size())) {
        CloseIfTcp(true);
        return false;
    }
    return true;
}

bool CPacket::RecvResponse()
{
    RunningExchange running;
    if (!SetTimeouts())
        return false;
    for (;;) {
        if (RecvNetResponse(m_answer, false))
            return true;
        // Waiting again on a connection out of step cannot bring the answer.
        if (linkOutOfStep())
            return false;
        const int answer = ServerError();
        if (answer == IDCANCEL) {
            packetcanceled = true;
            return false;
        }
        if (answer < 1)
            return false;
    }
}

bool CPacket::fromServer(const sockaddr_in &from) const
{
    return from.sin_family == AF_INET && from.sin_addr.s_addr == m_serverAddr.sin_addr.s_addr &&
           from.sin_port == m_serverAddr.sin_port;
}

// How much more to read so that a TCP read stops at the end of the answer: what follows it
// (a file's bytes after TCP_READ) stays in the socket for its own reader.
size_t CPacket::bytesUpToAnswerEnd(const std::vector<uint8_t> &held) const
{
    if (held.size() < kHeaderSize)
        return kHeaderSize - held.size();
    const int16_t command = int16_t(platform::loadLe16(&held[0]));
    const bool header = platform::loadLe16(&held[2]) == uint16_t(kMark) &&
                        (command == m_command || command == cmd::ERROR_ANSWER);
    if (!header)
        return 1;
    const size_t end = kHeaderSize + platform::loadLe16(&held[4]);
    return end > held.size() ? end - held.size() : 1;
}

// The wait's next slice from the time `at`: at most 10 ms, so that the message loop gets its turn.
int CPacket::sliceMs(uint64_t waitStart, uint64_t at)
{
    const uint64_t left = m_plan.perTryWaitMs - std::min<uint64_t>(at - waitStart, m_plan.perTryWaitMs);
    return int(std::min<uint64_t>(left, 10));
}

void CPacket::idleOn(SOCKET s, uint64_t waitStart)
{
    shell().clock().idle(std::chrono::milliseconds(sliceMs(waitStart, now())), s);
}

// On a socket that stamps arrivals, under a clock of the system's own, the read itself waits
// for the slice (one call where a readiness wait and a read were two); otherwise the clock
// idles on the socket and the read only looks.
std::optional<CPacket::Datagram> CPacket::waitForDatagram(SOCKET s, bool &failed, uint64_t waitStart, uint64_t at)
{
    if (!m_freshAfter) {
        idleOn(s, waitStart);
        return ReadDatagram(s, failed);
    }
    const bool inSocket = shell().clock().runsByItself() && wsock().stampedReads().isSetUp(s);
    if (!inSocket)
        idleOn(s, waitStart);
    return ReadStampedDatagram(s, failed, inSocket ? sliceMs(waitStart, at) : 0);
}

void CPacket::reportReadError(SOCKET s)
{
    if (linkOutOfStep())
        trace("\nRecvNetResponse(%s): %s", m_caption.c_str(), GetEncrSocket(s)->linkError().message().c_str());
    else
        ReportSocketError("RecvNetResponse(): SocketRecvFrom()", false, 0);
}

// Looks for the answer in what is held; several answers may have come at once, so it looks
// again while a look drops bytes. What cannot be the answer's start is dropped from `held`.
bool CPacket::takeAnswer(std::span<uint8_t> answer, std::vector<uint8_t> &held)
{
    for (;;) {
        const size_t looked = held.size();
        size_t remaining = 0;
        if (ExtractAnswer(answer, held, remaining))
            return true;
        held.resize(std::min(remaining, held.size()));
        if (held.size() >= looked || held.size() < kHeaderSize)
            return false;
    }
}

// A UDP answer is one datagram, looked at alone: one whose header announces more than it
// carries is dropped rather than completed by the next.
CPacket::DatagramResult CPacket::takeDatagram(SOCKET s, std::span<uint8_t> answer, uint64_t waitStart, uint64_t at)
{
    bool failed = false;
    std::optional<Datagram> d = waitForDatagram(s, failed, waitStart, at);
    if (failed) {
        reportReadError(s);
        return DatagramResult::Failed;
    }
    if (!d)
        return DatagramResult::None;
    if (!fromServer(d->from)) {
        trace("\n%s: datagram of %zu bytes from %s is not the server's: dropped", m_caption.c_str(), d->bytes.size(),
              senderText(d->from).c_str());
        return DatagramResult::Dropped;
    }
    if (!arrivedInExchange(*d)) {
        trace("\n%s: datagram of %zu bytes was waiting before the exchange began: dropped", m_caption.c_str(),
              d->bytes.size());
        return DatagramResult::Dropped;
    }
    const size_t n = d->bytes.size();
    if (takeAnswer(answer, d->bytes))
        return DatagramResult::Answer;
    if (n > 0)
        trace("\n%s: datagram of %zu bytes from the server holds no whole answer: dropped", m_caption.c_str(), n);
    return DatagramResult::Dropped;
}

// Over TCP every pass keeps what arrived and looks again, so a whole answer is found however
// it was cut; bOnlyLen also stops each read at the answer's end. Over UDP each datagram
// stands alone.
bool CPacket::RecvNetResponse(std::span<uint8_t> answer, bool bOnlyLen)
{
    SOCKET s = m_istcp ? serviceSocket() : shell().serviceSocket();
    if (s == INVALID_SOCKET)
        return false;
    StartWait();
    trace("\n****** _WAIT_ANSWER [%s] (retry=%d)***********", m_caption.c_str(), m_try);
    const bool connectedAtStart = shell().IsConnected();
    std::vector<uint8_t> held;
    bool found = false;
    bool timedOut = false;
    const uint64_t start = now();
    bool readOn = false;
    uint64_t pumpedAt = start;
    for (bool first = true;; first = false) {
        // Each pass reads the clock once; the first reads it as the wait's start.
        const uint64_t at = first ? start : now();
        if (at - start >= m_plan.perTryWaitMs) {
            timedOut = true;
            break;
        }
        // Over UDP the wait sleeps on the socket (or in its read) first and takes what woke
        // it: an answer ends the wait without a round of the message loop, which runs after
        // each datagram that is not the answer and each slice that brought none.
        if (!m_istcp) {
            const DatagramResult r = takeDatagram(s, answer, start, at);
            if (r == DatagramResult::Failed)
                break;
            if (r == DatagramResult::Answer) {
                found = true;
                break;
            }
        }
        // Over TCP the rest of an answer whose head was read is read at once when it is there:
        // a round of the message loop between them (a paint of the window) would hold the
        // answer up. While bytes keep coming the loop still runs every kReadOnMs.
        if (!(readOn && at - pumpedAt < kReadOnMs)) {
            shell().PeekAndPump();
            pumpedAt = at;
        }
        readOn = false;
        if (connectedAtStart && !shell().IsConnected()) {
            trace("\nSession is DISCONNECTED: Exit ASAP !!");
            break;
        }
        if (!LoopCounter(false) || packetcanceled)
            break;
        s = m_istcp ? serviceSocket() : shell().serviceSocket();
        if (s == INVALID_SOCKET)
            break;
        if (!m_istcp)
            continue;
        bool error = false;
        const size_t available = SocketAvailable(s, error);
        if (error)
            break;
        if (available == 0) {
            idleOn(s, start);
            continue;
        }
        const size_t before = held.size();
        size_t want = std::min(available, kReadPiece);
        if (bOnlyLen)
            want = std::min(want, bytesUpToAnswerEnd(held));
        held.resize(before + want);
        const long n = SocketRecvFrom(s, held.data() + before, want, 0, nullptr);
        if (n < 0) {
            held.resize(before);
            reportReadError(s);
            break;
        }
        held.resize(before + size_t(n));
        if (takeAnswer(answer, held)) {
            found = true;
            break;
        }
        readOn = n > 0;
    }
    if (!shell().statusMessagesSuppressed())
        shell().restoreIdleStatus();
    if (timedOut)
        trace("Wait Answer TIMEOUT !!!");
    if (found) {
        g_lastSendTick.reset();
        trace("\n\n<<<<<<<< %s-(%s)[%d(0x%04x)] retry=[%u]----------", "UDP/TCP_PACKET_ANSWER", m_caption.c_str(),
              m_answerHeader.command, unsigned(uint16_t(m_answerHeader.command)), unsigned(m_try));
    }
    return found;
}

// --- finding the answer

std::optional<size_t> CPacket::DetectHeader(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kHeaderSize)
        return std::nullopt;
    for (size_t p = 0; p + kHeaderSize <= bytes.size(); ++p) {
        const int16_t command = int16_t(platform::loadLe16(&bytes[p]));
        const int16_t mark = int16_t(platform::loadLe16(&bytes[p + 2]));
        if (mark == kMark && (command == m_command || command == cmd::ERROR_ANSWER)) {
            if (p > 0) {
                m_skipped += uint32_t(p);
                trace("DetectHeader(%s)- Skipping %u characters (%u)...\n", m_caption.c_str(), unsigned(p), unsigned(m_skipped));
                traceHexDump("", bytes.data(), p);
            }
            return p;
        }
    }
    return std::nullopt;
}

bool CPacket::CheckAnswer(std::vector<uint8_t> &raw, size_t &remaining)
{
    const std::optional<size_t> at = DetectHeader(raw);
    if (!at) {
        // Keep only what may still begin a header; the rest can never be one.
        if (raw.size() > kHeaderTail) {
            const size_t drop = raw.size() - kHeaderTail;
            m_skipped += uint32_t(drop);
            raw.erase(raw.begin(), raw.begin() + long(drop));
        }
        remaining = raw.size();
        return false;
    }
    raw.erase(raw.begin(), raw.begin() + long(*at));
    platform::LeReader r(raw);
    m_answerHeader.command = r.i16();
    m_answerHeader.mark = r.i16();
    m_answerHeader.length = r.u16();
    if (raw.size() < kHeaderSize + m_answerHeader.length) {
        remaining = raw.size();
        return false;
    }
    trace("\nAnswer(%s): %u(%u) caracteres:\n--------------------\n", m_caption.c_str(),
          unsigned(m_answerHeader.length), unsigned(raw.size()));
    if (m_answerHeader.command == cmd::ERROR_ANSWER)
        ShowErrorAnswer();
    return true;
}

bool CPacket::ExtractAnswer(std::span<uint8_t> answer, std::vector<uint8_t> &raw, size_t &remaining)
{
    remaining = 0;
    if (!CheckAnswer(raw, remaining))
        return false;
    const size_t length = m_answerHeader.length;
    // The copy never goes past the packet's buffer, whatever the host announced.
    const size_t copy = std::min(length, answer.size());
    if (length > answer.size())
        trace("\n%s: answer of %zu data bytes, the packet keeps %zu", m_caption.c_str(), length, answer.size());
    std::fill(answer.begin(), answer.end(), 0);
    std::copy_n(raw.begin() + long(kHeaderSize), copy, answer.begin());
    raw.erase(raw.begin(), raw.begin() + long(kHeaderSize + length));
    return true;
}

void CPacket::ShowErrorAnswer()
{
    m_errorAnswer = true;
    const std::string text = formatSessionText(500, m_caption.c_str());
    shell().WarnUnsupported(text);
    trace("\nERROR----******\n%s\n-------******\n", text.c_str());
}

void CPacket::refuseAnswer(std::string why)
{
    m_answerError = m_caption + ": " + why;
    trace("\n%s", m_answerError.c_str());
}

// --- wait display, cancel and the retry prompt

// The count-down runs from the start of the series (Do and NetDo record it), over all tries.
void CPacket::StartWait()
{
    // Formatted when the wait first shows it (LoopCounter): most answers come before that.
    m_lastUpdate.reset();
}

std::string CPacket::PacketMsg() const
{
    if (!m_profile)
        return {};
    for (const ProgressText &p : kProgress)
        if (p.command == m_command)
            // A serial line has no address: its name alone says whom the wait is for.
            return formatSessionText(p.stringId, m_serverName.c_str(),
                                     m_addressText.empty() ? "" : addressAndPort(m_addressText, m_port).c_str());
    return {};
}

bool CPacket::LoopCounter(bool bEnd)
{
    if (!shell().hasMainFrame()) {
        trace("\npMainWnd=NULL in LoopCounter()!!");
        return false;
    }
    if (packetcanceled) {
        trace("\nPacket canceled");
        return false;
    }
    if (bEnd) {
        shell().restoreIdleStatus();
        return true;
    }
    const uint64_t t = now();
    if (!m_lastUpdate)
        m_progressFormat = PacketMsg();
    if (!m_progressFormat.empty() && (!m_lastUpdate || t - *m_lastUpdate >= kOneSecondMs)) {
        m_lastUpdate = t;
        const uint64_t seconds = (t - m_startTick) / 1000;
        std::string shown, countDown;
        if (m_bWaitEndless) {
            shown = countDown = hms(seconds);
        } else {
            const int left = seconds >= m_plan.countDownTotal ? 0 : int(m_plan.countDownTotal - seconds);
            shown = formatSessionText(62003, left);
            countDown = formatSessionText(62024, left);
        }
        if (!shell().statusMessagesSuppressed()) {
            shell().setStatusText(m_progressFormat + shown);
            shell().showCountDown(countDown);
        }
    }
    return true;
}

int CPacket::ServerError()
{
    if (m_bQuickProbe)
        return -1;
    if (m_command == cmd::STOP && (!shell().hasMainFrame() || !shell().IsConnected()))
        return -1;
    if (!m_bAskUser)
        return IDCANCEL;
    const uint32_t textId = m_command == cmd::WHO ? 2007 : 33464;
    if (!shell().AreSocketsReady()) {
        shell().messageBox(std::string(sessionText(4018)), BoxKind::Ok);
        return -1;
    }
    const bool showName = !m_serverName.empty() && strcasecmp(m_serverName.c_str(), m_addressText.c_str()) != 0;
    const std::string name = showName ? m_serverName : std::string();
    const std::string where = m_addressText.empty() ? std::string() : addressAndPort(m_addressText, m_port);
    std::string text = formatSessionText(textId, name.c_str(), where.c_str());
    if (shell().IsOptionOn(kOptExtraInfo))
        text += "\n\n[" + m_caption + "]";
    return shell().messageBox(text, BoxKind::RetryCancel);
}

void CPacket::ReportSocketError(const char *caption, bool show, int error)
{
    const std::string context = std::string(caption) + " -(remote address=" + addressAndPort(m_addressText, m_port) + ")";
    HandleTcpError(context, show, error);
}

} // namespace session
