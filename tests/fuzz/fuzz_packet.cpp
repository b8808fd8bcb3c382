// Fuzz entry of the packet exchange: one request of each kind runs its Do against a host on
// 127.0.0.1 that answers with the fuzzer's bytes, over UDP (the hostile peer: each datagram
// from the server's port or from a stranger) or over the TCP service connection. The session
// shell runs on a fake clock, so a try that gets no answer costs no real time.
//
// Input: byte 0 picks the request, byte 1 the settings (bits 0-1 the profile's time-out, bit 2
// TCP, bit 3 the user answers Retry once, bit 4 a session is connected); the rest are the
// pieces every request gets, cut at "~~", each led by its sender byte (UDP: its value modulo
// 4, 0 the server, 1-3 a stranger; TCP: bit 7 closes the connection after the piece).
//
// Whatever comes back, the exchange ends within its tries, takes an answer only from the
// server and only under its own command, and its answer accessors stay inside what arrived.
#include "HostileUdpPeer.h"
#include "Loopback.h"
#include "TestShell.h"

#include "session/CQWSWSock.h"
#include "session/FileRequests.h"
#include "session/SessionRequests.h"

#include "platform/bytes.h"
#include "platform/messagepump.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace {

using namespace session;
using sessiontest::HostileUdpPeer;

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_packet: %s does not hold\n", what);
    std::abort();
}

constexpr int kTimeOuts[] = {2, 5, 10, kUseTableTimeOut};
// Each idle pass of the wire moves the fake clock this far: well under a try's 2 seconds.
constexpr uint64_t kIdleStepMs = 240;

struct Piece {
    int sender = -1;         // UDP: -1 the server, 0.. a stranger
    bool closeAfter = false; // TCP: the host closes the connection after this piece
    std::vector<uint8_t> bytes;
};

// The TCP side of the host: takes one connection at a time and answers each whole request
// with the pieces, one write each, up to one that closes the connection. It runs on the wire's thread, from the fake clock's idle,
// so a run is the same every time.
class TcpHost {
public:
    TcpHost()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a = sessiontest::loopback(0);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 4) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            std::abort();
        m_port = ntohs(a.sin_port);
    }
    uint16_t port() const { return m_port; }
    void answerWith(std::vector<Piece> pieces) { m_pieces = std::move(pieces); }

    void serve()
    {
        if (const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); c >= 0) {
            drop();
            m_client = c;
        }
        if (m_client < 0)
            return;
        uint8_t buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(m_client, buffer, sizeof buffer, 0);
            if (n == 0) {
                drop();
                return;
            }
            if (n < 0)
                break;
            m_request.insert(m_request.end(), buffer, buffer + n);
        }
        // Each whole request (header and the data it announces) gets the pieces.
        while (m_request.size() >= CPacket::kHeaderSize) {
            const size_t whole = CPacket::kHeaderSize + platform::loadLe16(&m_request[4]);
            if (m_request.size() < whole)
                break;
            m_request.erase(m_request.begin(), m_request.begin() + long(whole));
            for (const Piece &p : m_pieces) {
                (void)::send(m_client, p.bytes.data(), p.bytes.size(), MSG_NOSIGNAL);
                if (p.closeAfter) {
                    drop();
                    return;
                }
            }
        }
    }

    void drop()
    {
        if (m_client >= 0)
            ::close(m_client);
        m_client = -1;
        m_request.clear();
    }

private:
    int m_listen = -1, m_client = -1;
    uint16_t m_port = 0;
    std::vector<uint8_t> m_request;
    std::vector<Piece> m_pieces;
};

struct World {
    int argc = 1;
    char name[16] = "fuzz_packet";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    sessiontest::TestShell shell;
    // The fuzzing process is its lifetime.
    HostileUdpPeer peer{std::chrono::hours(24)};
    TcpHost tcp;

    World()
    {
        shell.fake = true;
        setSessionShell(&shell);
        if (!wsock().Setup() || !wsock().QWS_WSAStartup())
            std::abort();
        shell.udpSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local = sessiontest::loopback(0);
        if (::bind(shell.udpSocket, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
            std::abort();
    }
    ~World()
    {
        CPacket::CloseSocket();
        ::close(shell.udpSocket);
        setSessionShell(nullptr);
    }
};

World &world()
{
    static World w;
    return w;
}

std::vector<Piece> piecesOf(std::string_view input)
{
    std::vector<Piece> out;
    for (size_t at = 0; at < input.size() && out.size() < 16;) {
        size_t end = input.find("~~", at);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view piece = input.substr(at, end - at);
        if (!piece.empty()) {
            const uint8_t lead = uint8_t(piece[0]);
            out.push_back({lead % (HostileUdpPeer::kStrangers + 1) - 1, (lead & 0x80) != 0, {piece.begin() + 1, piece.end()}});
        }
        at = end + 2;
    }
    return out;
}

// What one input asks of the exchange, and what the checks after it need.
struct Exchange {
    std::vector<Piece> pieces;
    bool tcp = false;
    bool retry = false;
    int timeOut = 0; // the profile's, seconds
};
const Exchange *g_exchange = nullptr;

// The bytes hold this answer whole: its header and all the data it announces, of which the
// packet kept the first `kept` bytes (those up to `compared` unchanged since).
bool holdsWhole(const std::vector<uint8_t> &bytes, const PacketHeader &h, std::span<const uint8_t> kept, size_t compared)
{
    const size_t n = std::min({size_t(h.length), kept.size(), compared});
    for (size_t p = 0; p + CPacket::kHeaderSize + h.length <= bytes.size(); ++p) {
        const uint8_t *at = &bytes[p];
        if (int16_t(platform::loadLe16(at)) == h.command && int16_t(platform::loadLe16(at + 2)) == h.mark &&
            platform::loadLe16(at + 4) == h.length && std::equal(kept.begin(), kept.begin() + long(n), at + 6))
            return true;
    }
    return false;
}

// Runs the packet's exchange against the pieces and checks what every exchange must keep.
// The request's own Do may rewrite its answer from offset `rewritten` on.
template <class P>
bool doIt(P &packet, bool sendOnly = false, size_t rewritten = SIZE_MAX)
{
    World &w = world();
    const Exchange &x = *g_exchange;
    std::vector<HostileUdpPeer::Datagram> datagrams;
    // What one TCP connection carries: the pieces up to the one after which the host closes it.
    std::vector<uint8_t> stream;
    bool closed = false;
    for (const Piece &p : x.pieces) {
        datagrams.push_back({p.bytes, p.sender});
        if (!closed)
            stream.insert(stream.end(), p.bytes.begin(), p.bytes.end());
        closed |= p.closeAfter;
    }
    w.peer.plan(packet.command(), std::move(datagrams));
    w.tcp.answerWith(x.pieces);
    // The wire idles only when nothing is readable; once the host has answered what it got,
    // nothing more can come before the next request, so the fake time takes long steps.
    w.shell.fakeClock.beforeIdle = [&w, tcp = x.tcp] {
        if (tcp)
            w.tcp.serve();
        else
            w.peer.waitAnswered(std::chrono::milliseconds(200));
        w.shell.fakeClock.advance(kIdleStepMs);
    };

    const uint64_t start = w.shell.fakeClock.nowMs();
    const bool done = packet.Do(sendOnly);
    const uint64_t elapsed = w.shell.fakeClock.nowMs() - start;

    // Its tries with a second between them and the connection wait, once more after Retry.
    const TryPlan plan = computeTryPlan({false, packet.command(), {}, x.timeOut, x.tcp, false});
    const uint64_t series = (uint64_t(plan.countDownTotal) + uint64_t(plan.tries) + uint64_t(plan.connectWaitSeconds)) * 1000;
    mustHold(elapsed <= (x.retry ? 2 : 1) * series + 2000, "the exchange ends within its tries");
    if (done && !sendOnly) {
        // An error answer ends the exchange unanswered: an answer taken is the request's own.
        const PacketHeader h{packet.command(), CPacket::kMark, uint16_t(packet.answerLength())};
        const std::span<const uint8_t> kept = packet.answerBytes();
        bool whole = x.tcp && holdsWhole(stream, h, kept, rewritten);
        for (const Piece &p : x.pieces)
            whole |= !x.tcp && p.sender < 0 && holdsWhole(p.bytes, h, kept, rewritten);
        mustHold(whole, "an answer lies whole in one datagram of the server (or in what one connection carries)");
    }
    return done;
}

void readFileAnswer(const CFilePacket &p)
{
    (void)p.fileAnswer();
    (void)p.rc();
}

// The length of the name at the start of a find record; the record's size when no end is in it.
size_t nameLength(std::span<const uint8_t> record)
{
    return strnlen(reinterpret_cast<const char *>(record.data()), record.size());
}

// One request kind: makes its packet, runs it, and reads every answer field it offers.
using Run = std::function<void(const PacketProfile &)>;

const std::vector<Run> &runs()
{
    static const std::vector<Run> all = {
        [](const PacketProfile &p) {
            CPacketWho who(&p, false);
            if (doIt(who, false, 28))
                mustHold(who.name().size() <= 28, "a WHO name holds at most 28 characters");
        },
        [](const PacketProfile &p) {
            CPacketStart start(&p, 3001, 0xFFFF);
            doIt(start);
            const StartAnswer a = start.startAnswer();
            mustHold(a.systemText.size() <= 32 && a.serialText.size() <= 16, "START texts stay in their fields");
        },
        [](const PacketProfile &p) {
            CPacketNewStart start(&p, 3001, 0xFFFF);
            doIt(start);
            (void)start.startAnswer();
        },
        [](const PacketProfile &p) {
            CPacketStop stop(&p);
            doIt(stop);
            (void)stop.rc(), (void)stop.hostEnded();
        },
        [](const PacketProfile &p) {
            CPacketWhere where(&p, false);
            doIt(where);
            mustHold(where.entries().size() <= CPacketWhere::kAnswerSize / CPacketWhere::kEntrySize,
                      "WHERE entries fit the answer buffer");
        },
        [](const PacketProfile &p) {
            CPacketConnect connect(&p, 3001, 0xFFFF);
            doIt(connect);
            (void)connect.connectAnswer();
        },
        [](const PacketProfile &p) {
            CPacketLight light(&p, 0x40);
            doIt(light, true);
        },
        [](const PacketProfile &p) {
            CPacketSize size(&p, {80, 24});
            doIt(size);
            (void)size.rc();
        },
        [](const PacketProfile &p) {
            CPacketSessionList list(&p);
            doIt(list);
            (void)list.serverVersion(), (void)list.availability();
            mustHold(list.sessions().size() <= size_t(std::max<int16_t>(list.entryCount(), 0)),
                      "SESSIONLIST lists no more sessions than it counts");
        },
        [](const PacketProfile &p) {
            CPacketReConnect reconnect(&p, 0xFFFF);
            doIt(reconnect);
            (void)reconnect.reconnectAnswer();
        },
        [](const PacketProfile &p) {
            CPacketStartDWM dwm(&p);
            doIt(dwm);
            (void)dwm.rc(), (void)dwm.hostPort();
        },
        [](const PacketProfile &p) {
            CPacketExecORVEXApp exec(&p, "ls -l", 1, "EDIT", "FORM");
            doIt(exec);
            (void)exec.rc(), (void)exec.result();
        },
        [](const PacketProfile &p) {
            CPacketCreate create(&p, "REPORT.TXT", 1234, 5);
            doIt(create);
            readFileAnswer(create);
        },
        [](const PacketProfile &p) {
            CPacketMakeDir makeDir(&p, "NEWDIR");
            doIt(makeDir);
            readFileAnswer(makeDir);
        },
        [](const PacketProfile &p) {
            CPacketOpen open(&p, "REPORT.TXT", 5);
            doIt(open);
            readFileAnswer(open);
        },
        [](const PacketProfile &p) {
            CPacketClose close(&p, "REPORT.TXT", 5, 0x12345678);
            doIt(close);
            readFileAnswer(close);
        },
        [](const PacketProfile &p) {
            CPacketAppend append(&p, "LOG.TXT");
            doIt(append);
            readFileAnswer(append);
        },
        [](const PacketProfile &p) {
            CPacketErase erase(&p, "OLD.TXT");
            doIt(erase);
            readFileAnswer(erase);
        },
        [](const PacketProfile &p) {
            CPacketFileExist exist(&p, 5);
            exist.setName("REPORT.TXT", 1, 100);
            doIt(exist);
            readFileAnswer(exist);
        },
        [](const PacketProfile &p) {
            CPacketRead read(&p);
            read.setBlock(3);
            doIt(read);
            if (const auto a = read.readAnswer())
                mustHold(a->data.size() <= kBlockDataMax, "a READ block holds at most 1280 bytes");
        },
        [](const PacketProfile &p) {
            CPacketWrite write(&p);
            const std::vector<uint8_t> data(700, 'w');
            write.setBlock(3, data);
            doIt(write);
            (void)write.rc(), (void)write.block();
        },
        [](const PacketProfile &p) {
            CPacketReadBlock read(&p);
            read.setBlockRequest(2, 2560, 1280);
            doIt(read);
            if (const auto a = read.readAnswer())
                mustHold(a->data.size() <= kBlockDataMax, "a READBLOCK block holds at most 1280 bytes");
        },
        [](const PacketProfile &p) {
            CPacketWriteBlock write(&p);
            const std::vector<uint8_t> data(900, 'b');
            write.setBlockRequest(2, 2560, data);
            doIt(write);
            (void)write.rc(), (void)write.written();
        },
        [](const PacketProfile &p) {
            CPacketFFirst find(&p, "*.TXT", 1);
            doIt(find, false, 2);
            mustHold(nameLength(find.findRecord()) < kFindRecordSize, "a found name stays in its record");
            (void)find.rc();
        },
        [](const PacketProfile &p) {
            std::vector<uint8_t> record(kFindRecordSize, 0);
            std::copy_n("A.TXT", 5, record.begin());
            CPacketFNext next(&p, record);
            doIt(next, false, 2);
            mustHold(nameLength(next.findRecord()) < kFindRecordSize, "a found name stays in its record");
        },
        [](const PacketProfile &p) {
            CPacketDirRead dir(&p, "/usr/data", 1);
            doIt(dir, false, 2);
            mustHold(dir.text().size() < kNameFieldSize, "a listing's file name stays in its field");
        },
        [](const PacketProfile &p) {
            CPacketTCPRead read(&p, 5);
            read.setRange(0, 4096);
            doIt(read);
            (void)read.rc();
        },
        [](const PacketProfile &p) {
            CPacketTCPWrite write(&p, 5);
            write.setLength(4096);
            doIt(write);
            (void)write.rc();
        },
    };
    return all;
}


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    World &w = world();
    const Run &run = runs()[data[0] % runs().size()];
    const uint8_t settings = data[1];
    Exchange x;
    x.tcp = settings & 4;
    x.retry = settings & 8;
    x.pieces = piecesOf(std::string_view(reinterpret_cast<const char *>(data + 2), size - 2));
    g_exchange = &x;

    // Nothing of the previous input is still on its way, and its one-second send guard is over.
    w.peer.waitAnswered(std::chrono::milliseconds(200));
    w.shell.fakeClock.advance(2000);
    w.shell.answers.clear();
    if (x.retry)
        w.shell.answers.push_back(IDRETRY);
    w.shell.connected = settings & 16;
    w.shell.boxes.clear();
    w.shell.unsupported.clear();
    w.shell.statusTexts.clear();
    w.shell.countDowns.clear();
    packetcanceled = false;

    PacketProfile profile;
    profile.addressText = "127.0.0.1";
    profile.serverName = "FUZZHOST";
    profile.port = profile.lastUsedPort = x.tcp ? w.tcp.port() : w.peer.port();
    profile.useTcp = x.tcp;
    profile.timeOut = x.timeOut = kTimeOuts[settings & 3];
    profile.process = 77;
    profile.instance = 3;
    profile.clientName = "WS-FUZZ";
    profile.account = "DEMO";
    profile.password = "secret";
    run(profile);

    CPacket::CloseSocket();
    w.tcp.drop();
    while (platform::peekAndPump()) {
    }
    return 0;
}
