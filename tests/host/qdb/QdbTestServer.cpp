// The test server's network loops and its in-memory database semantics.
#include "QdbTestServer.h"

#include "platform/bytes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using platform::loadLe16;
using platform::loadLe32;
using platform::storeLe16;
using platform::storeLe32;

namespace qdbtest {
namespace {

// One acceptor thread polls the TCP listener and the UDP socket, and gives each accepted
// connection a thread of its own. That thread passes one request after another to handle(), which
// reads the packet, cuts it into arguments and has apply() carry it out under m_lock. apply()
// writes its results into the arguments in place, and handle() copies them back into the request
// packet, which becomes the reply. Sessions are found by the user id in the header, not by the
// connection. Network waits and sends happen outside the lock, so a slow client does not hold up
// the others.
constexpr size_t kHead = 161;
// 64 MiB. handle() checks the announced length against this before it sizes its buffer, so a wild
// length ends the connection rather than allocating.
constexpr uint32_t kLargestPacket = 64u << 20;
// A descriptor is 32 bytes of name, a zero, type, subtype and two 4-byte numbers: 32 + 1 + 1 + 1 +
// 4 + 4 = 43.
constexpr size_t kDescriptor = 43, kDescriptors = 300;

// The steady clock keeps the idle limit independent of changes to the wall clock.
int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Cuts as well as pads: with width 4, "ab" becomes "ab  " and "abcdef" becomes "abcd".
std::string padded(std::string s, size_t width)
{
    s.resize(width, ' ');
    return s;
}

std::string trim(std::string s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == s.npos ? std::string() : s.substr(a, b - a + 1);
}

// Empty entries vanish: "A, B,,C" gives A, B and C, and an empty list gives no names.
std::vector<std::string> splitList(const std::string &list)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t comma = list.find(',', start);
        std::string name = trim(list.substr(start, comma == list.npos ? list.npos : comma - start));
        if (!name.empty())
            out.push_back(name);
        if (comma == list.npos)
            return out;
        start = comma + 1;
    }
}

// Fills the whole width, with zeros after the text, and stops at the argument's end. Text as long
// as the width gets no closing zero, so callers that need one pass a width one larger than the
// text.
void putText(std::vector<uint8_t> &arg, size_t at, const std::string &text, size_t width)
{
    for (size_t i = 0; i < width && at + i < arg.size(); ++i)
        arg[at + i] = i < text.size() ? uint8_t(text[i]) : 0;
}

// A descriptor that would not fit whole is dropped: a 100-byte list takes indexes 0 and 1 (86
// bytes) and ignores index 2.
void putDescriptor(std::vector<uint8_t> &list, size_t index, const Field &f)
{
    size_t at = index * kDescriptor;
    if (at + kDescriptor > list.size())
        return;
    std::string name = padded(f.name, 32);
    std::memcpy(&list[at], name.data(), 32);
    list[at + 32] = 0;
    list[at + 33] = uint8_t(f.type);
    list[at + 34] = uint8_t(f.subtype);
    storeLe32(&list[at + 35], uint32_t(f.length));
    storeLe32(&list[at + 39], 0x5A5A5A5A);
}

// The pointer leads into t.fields, so it holds only while the table is unchanged; callers use it
// under m_lock.
const Field *findField(const Table &t, const std::string &name)
{
    for (const Field &f : t.fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

} // namespace

// A missing argument reads as empty text, and an argument without a zero is taken whole.
std::string ReceivedRequest::text(size_t i) const
{
    if (i >= args.size())
        return {};
    const auto &a = args[i];
    size_t n = 0;
    while (n < a.size() && a[n])
        ++n;
    return std::string(a.begin(), a.begin() + long(n));
}

// A 2-byte argument is read unsigned, so FF FF gives 65535 and not -1. A missing argument or
// another size below 4 gives 0; of a longer one the first four bytes count.
int32_t ReceivedRequest::word(size_t i) const
{
    if (i >= args.size() || args[i].size() < 4)
        return i < args.size() && args[i].size() == 2 ? int32_t(loadLe16(args[i].data())) : 0;
    return int32_t(loadLe32(args[i].data()));
}

// "abc" goes out as 03 00 00 00 61 62 63: the count covers the data, not itself.
void QdbTestServer::appendBlock(std::vector<uint8_t> &stream, std::string_view data)
{
    uint8_t count[4];
    storeLe32(count, uint32_t(data.size()));
    stream.insert(stream.end(), count, count + 4);
    stream.insert(stream.end(), data.begin(), data.end());
}

void QdbTestServer::appendEndMarker(std::vector<uint8_t> &stream)
{
    appendBlock(stream, std::string_view("\x03\x04", 2));
}

// TCP and UDP must share one port number, but the kernel picks only the TCP one. If that number is
// taken for UDP, both sockets are closed and another pair is tried, up to 50 times.
QdbTestServer::QdbTestServer(std::chrono::seconds idleLimit) : m_idleLimit(idleLimit)
{
    for (int attempt = 0; attempt < 50 && m_udp < 0; ++attempt) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // Port 0 in the address asks for any free port; getsockname() then writes the chosen one
        // into the same structure, which the UDP bind below reuses.
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(m_listen, 64) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            throw std::runtime_error("test server: cannot listen on 127.0.0.1");
        m_port = ntohs(a.sin_port);
        m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (::bind(m_udp, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(m_udp);
            ::close(m_listen);
            m_udp = m_listen = -1;
        }
    }
    if (m_udp < 0)
        throw std::runtime_error("test server: no port free for both TCP and UDP");
    // Must come before the thread starts: m_lastActivity is still 0, and the first idle check
    // would measure from the clock's epoch.
    touch();
    m_acceptor = std::thread([this] { acceptLoop(); });
}

QdbTestServer::~QdbTestServer()
{
    // The order matters. Once the acceptor is joined, no connection can be added and m_connections
    // is free for this thread; the connection threads are joined next, and the listening sockets
    // close last.
    m_stop = true;
    m_acceptor.join();
    reapConnections(true);
    ::close(m_listen);
    ::close(m_udp);
}

void QdbTestServer::touch() { m_lastActivity = nowMs(); }

void QdbTestServer::addAccount(const std::string &user, const std::string &password)
{
    std::lock_guard g(m_lock);
    m_accounts[user] = password;
}
// Replaces a database of the same name as a whole.
void QdbTestServer::addDatabase(const std::string &name, Database db)
{
    std::lock_guard g(m_lock);
    m_databases[name] = std::move(db);
}
void QdbTestServer::setVersion(int32_t v)
{
    std::lock_guard g(m_lock);
    m_version = v;
}
void QdbTestServer::setSplit(Split s)
{
    std::lock_guard g(m_lock);
    m_split = s;
}
// Only the code sent is replaced: apply() still runs with all its effects, so a login forced to
// fail still opens its session.
void QdbTestServer::setReturnValue(int32_t funId, int32_t value)
{
    std::lock_guard g(m_lock);
    m_returnValues[funId] = value;
}
// The hook is called without m_lock, so it may call this server's own methods. Several connection
// threads may run it at once.
void QdbTestServer::setHook(std::function<void(const ReceivedRequest &, Reply &)> hook)
{
    std::lock_guard g(m_lock);
    m_hook = std::move(hook);
}
// Stays in force for every later export and import answer until set again.
void QdbTestServer::setDownload(std::vector<uint8_t> raw)
{
    std::lock_guard g(m_lock);
    m_download = std::move(raw);
}
void QdbTestServer::setSqlStream(std::vector<uint8_t> raw)
{
    std::lock_guard g(m_lock);
    m_sqlStream = std::move(raw);
}
void QdbTestServer::setDiscoveryName(const std::string &name)
{
    std::lock_guard g(m_lock);
    m_discoveryName = name;
}
// With 0 or less, discovery requests get no reply; the other datagrams are not affected.
void QdbTestServer::setDiscoveryRepeats(int times)
{
    std::lock_guard g(m_lock);
    m_discoveryRepeats = times;
}
void QdbTestServer::setUdpNoise(bool on)
{
    std::lock_guard g(m_lock);
    m_udpNoise = on;
}
// Switching it off keeps the requests recorded so far.
void QdbTestServer::setRecording(bool on)
{
    std::lock_guard g(m_lock);
    m_recording = on;
}
// Returns a copy, so the caller can read it while connection threads go on recording.
std::vector<ReceivedRequest> QdbTestServer::requests() const
{
    std::lock_guard g(m_lock);
    return m_requests;
}
size_t QdbTestServer::requestCount() const
{
    std::lock_guard g(m_lock);
    return m_requests.size();
}
void QdbTestServer::clearRequests()
{
    std::lock_guard g(m_lock);
    m_requests.clear();
}

void QdbTestServer::acceptLoop()
{
    while (!m_stop) {
        // With a limit of 30 seconds the server stops once more than 30000 ms have passed. m_stop
        // also ends the connection threads, through readExact().
        if (nowMs() - m_lastActivity > m_idleLimit.count() * 1000) {
            m_stop = true; // nobody talked to us for too long: the test is gone
            break;
        }
        pollfd p[2] = {{m_listen, POLLIN, 0}, {m_udp, POLLIN, 0}};
        // The 100 ms timeout bounds how long a stop or the idle limit goes unnoticed when nothing
        // arrives.
        if (::poll(p, 2, 100) <= 0)
            continue;
        if (p[0].revents & POLLIN) {
            int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                touch();
                ++m_accepted;
                // The thread holds the flag through its own shared pointer, because the vector may
                // move its Connection elements while the thread runs.
                auto done = std::make_shared<std::atomic<bool>>(false);
                m_connections.push_back({std::thread([this, fd, done] {
                                             serveConnection(fd);
                                             *done = true;
                                         }),
                                         done});
                // Finished threads are collected at each new connection, so the list does not grow
                // with every client; those that end later wait for the next one or for the
                // destructor.
                reapConnections(false);
            }
        }
        if (p[1].revents & POLLIN)
            answerDatagram();
    }
}

// Without `all`, only threads that have set their flag are joined, so the acceptor hardly waits.
// The join must precede the erase: destroying a joinable std::thread terminates the program.
void QdbTestServer::reapConnections(bool all)
{
    std::erase_if(m_connections, [all](Connection &c) {
        if (!all && !*c.done)
            return false;
        c.thread.join();
        return true;
    });
}

void QdbTestServer::answerDatagram()
{
    uint8_t in[2048];
    sockaddr_in from {};
    socklen_t len = sizeof from;
    ssize_t n = ::recvfrom(m_udp, in, sizeof in, 0, reinterpret_cast<sockaddr *>(&from), &len);
    // Two bytes are needed for the kind. The datagram has been read by now, so ignoring it does
    // not wake poll() again.
    if (n < 2 || m_udpStopped)
        return;
    touch();
    const uint16_t kind = loadLe16(in);
    bool noise;
    std::string name;
    int repeats;
    {
        // Copied out so that the lock is not held during the sends and the pause below.
        std::lock_guard g(m_lock);
        noise = m_udpNoise;
        name = m_discoveryName;
        repeats = m_discoveryRepeats;
    }
    auto send = [&](const std::vector<uint8_t> &d) {
        ::sendto(m_udp, d.data(), d.size(), 0, reinterpret_cast<sockaddr *>(&from), len);
    };
    // The stray datagram has kind 99 and comes 300 ms before the reply. The pause runs on the
    // acceptor thread, so no connection is accepted meanwhile.
    if (noise) {
        std::vector<uint8_t> other(6, 0);
        storeLe16(other.data(), 99);
        send(other);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::vector<uint8_t> reply(6, 0);
    storeLe16(reply.data(), kind);
    // A discovery reply has 160 bytes with the name at 38. A name of up to 113 bytes keeps its
    // closing zero, as the numbers start at 152.
    if (kind == 16) {
        reply.assign(160, 0);
        storeLe16(reply.data(), 16);
        putText(reply, 38, name, name.size() + 1);
        storeLe16(&reply[152], 3);
        storeLe16(&reply[154], 1234);
        storeLe16(&reply[156], 7);
    }
    // Only kind 16 is repeated; 32 and 48 get the six bytes once, and unknown kinds get no reply.
    for (int times = kind == 16 ? repeats : 1; times > 0 && (kind == 16 || kind == 32 || kind == 48); --times)
        send(reply);
    // Set after the send, so the stop request itself is still answered. Later datagrams are
    // ignored, while TCP goes on.
    if (kind == 32)
        m_udpStopped = true;
}

// False means a stop, a closed connection or an error; the bytes read until then are of no use to
// the caller. Each piece received counts as activity, so a slow sender keeps the server alive.
bool QdbTestServer::readExact(int fd, uint8_t *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        if (m_stop)
            return false;
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        ssize_t n = ::recv(fd, data + done, size - done, 0);
        if (n <= 0)
            return false;
        done += size_t(n);
        touch();
    }
    return true;
}

bool QdbTestServer::sendSplit(int fd, const uint8_t *data, size_t size)
{
    Split split;
    {
        // Read once per call: a change of the split takes effect with the next stream or reply.
        std::lock_guard g(m_lock);
        split = m_split;
    }
    size_t done = 0, piece = 0;
    while (done < size) {
        size_t n = size - done;
        if (split == Split::SingleBytes)
            n = 1;
        else if (split == Split::OddPieces)
            n = std::min(n, 1 + 2 * (piece % 49)); // 1, 3, 5 ... 97
        // MSG_NOSIGNAL turns a client that has gone into an error here; SIGPIPE would end the
        // whole test process. send() may take less than asked, so progress follows its result.
        ssize_t sent = ::send(fd, data + done, n, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += size_t(sent);
        // The count also thins out the pauses: pieces 1 to 199 each get one, later only multiples
        // of 64. 100,000 single bytes thus take 1758 pauses instead of 100,000.
        ++piece;
        // Pauses let the client's receives see the pieces one by one.
        if (split != Split::Whole && (piece < 200 || piece % 64 == 0))
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

void QdbTestServer::serveConnection(int fd)
{
    // Without TCP_NODELAY the kernel could hold back small pieces and join them, which would undo
    // the splitting.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<uint8_t> packet;
    while (handle(fd, packet)) {
    }
    ::close(fd);
}

// Looked up by name on each use, since a roll back replaces m_databases and would leave a kept
// pointer dangling. Null when nothing is selected or the name is gone. The caller holds m_lock.
Table *QdbTestServer::currentTable(Session &s)
{
    auto db = m_databases.find(s.currentDb);
    if (db == m_databases.end())
        return nullptr;
    auto t = db->second.tables.find(s.currentTable);
    return t == db->second.tables.end() ? nullptr : &t->second;
}

// One request: header, arguments by the header's own offset table, streams, answer.
bool QdbTestServer::handle(int fd, std::vector<uint8_t> &packet)
{
    // The header is read alone first, because the length of the rest stands in it. Each `return
    // false` from here on closes the connection, without an answer if it comes before the sends.
    packet.assign(kHead, 0);
    if (!readExact(fd, packet.data(), kHead) || std::memcmp(packet.data(), "QDBServer", 9) != 0)
        return false;
    ReceivedRequest r;
    r.command = loadLe16(&packet[9]);
    r.clientType = loadLe16(&packet[11]);
    r.option1 = packet[13];
    r.dateOpt = packet[14];
    r.option3 = packet[15];
    r.funId = int32_t(loadLe32(&packet[16]));
    r.argNum = packet[20];
    r.lenIo = loadLe32(&packet[149]);
    r.userId = int32_t(loadLe32(&packet[153]));
    r.retVal = int32_t(loadLe32(&packet[157]));
    // lenIo counts the header too; a value below 161 would wrap in the subtraction below.
    if (r.argNum > 16 || r.lenIo < kHead || r.lenIo > kLargestPacket)
        return false;
    packet.resize(r.lenIo);
    if (!readExact(fd, packet.data() + kHead, r.lenIo - kHead))
        return false;
    // Sixteen slots are always present, used or not: lengths from 21 to 84, offsets from 85 to
    // 148, and lenIo follows at 149.
    for (size_t i = 0; i < 16; ++i) {
        r.lengths[i] = int32_t(loadLe32(&packet[21 + 4 * i]));
        r.offsets[i] = int32_t(loadLe32(&packet[85 + 4 * i]));
    }
    for (size_t i = 0; i < r.argNum; ++i) {
        // Offsets count from the end of the header. The sum is made in 64 bits so that it cannot
        // wrap: 0xFFFFFFF0 + 0x20 stays above the limit instead of becoming 0x10. Negative values
        // read as huge ones and fail too.
        uint64_t end = uint64_t(uint32_t(r.offsets[i])) + uint32_t(r.lengths[i]);
        if (end > r.lenIo - kHead)
            return false;
        auto from = packet.begin() + long(kHead) + r.offsets[i];
        r.args.emplace_back(from, from + r.lengths[i]);
    }
    // The upload follows the packet and is not part of lenIo: a 64-byte block with the size at 24,
    // then that many bytes.
    if (r.command & kFlagUpload) {
        uint8_t block[64];
        if (!readExact(fd, block, 64) || block[16] != 16)
            return false;
        r.upload.resize(loadLe32(&block[24]));
        if (!readExact(fd, r.upload.data(), r.upload.size()))
            return false;
    }

    std::vector<uint8_t> download;
    int32_t sessionOut = r.userId;
    int32_t ret;
    std::function<void(const ReceivedRequest &, Reply &)> hook;
    {
        // Held across the whole of apply(), so requests from different connections take effect one
        // after another.
        std::lock_guard g(m_lock);
        if (m_recording)
            m_requests.push_back(r); // as received, before the answer fills it
        // An unknown id gives a null session, with which apply() accepts only a login.
        auto s = m_sessions.find(r.userId);
        ret = apply(r, s == m_sessions.end() ? nullptr : &s->second, sessionOut, download);
        if (auto forced = m_returnValues.find(r.funId); forced != m_returnValues.end())
            ret = forced->second;
        hook = m_hook;
    }
    // The stream goes out before the reply and is not subject to the hook or its cutAfter.
    if (!download.empty() && !sendSplit(fd, download.data(), download.size()))
        return false;

    Reply reply;
    // Four bytes and no header, so neither changed arguments nor the session id reach the client.
    if (r.command & kFlagReturnOnly) {
        reply.bytes.resize(4);
        storeLe32(reply.bytes.data(), uint32_t(ret));
    } else {
        // apply() changes the arguments' bytes but not their sizes, so each fits back into its old
        // place. Empty ones are skipped, as their offset may be the packet's very end.
        for (size_t i = 0; i < r.args.size(); ++i)
            if (!r.args[i].empty())
                std::memcpy(&packet[kHead + size_t(r.offsets[i])], r.args[i].data(), r.args[i].size());
        storeLe32(&packet[153], uint32_t(sessionOut));
        storeLe32(&packet[157], uint32_t(ret));
        reply.bytes = packet;
    }
    if (hook)
        hook(r, reply);
    // A cut beyond the reply's size sends all of it, but the connection still closes afterwards.
    size_t size = reply.cutAfter ? std::min(*reply.cutAfter, reply.bytes.size()) : reply.bytes.size();
    if (!sendSplit(fd, reply.bytes.data(), size) || reply.cutAfter)
        return false;
    return true;
}

// Lock (7, 16), unlock (8, 135) and test (9) of one database or table lock.
int32_t QdbTestServer::lockResult(int32_t session, const std::string &lock, int32_t funId)
{
    auto held = m_locks.find(lock);
    // A session's own lock is not in its way: taking it again succeeds, and since nothing is
    // counted, one unlock frees it. Unlocking a free lock is also kOk.
    const bool byOther = held != m_locks.end() && held->second != session;
    switch (funId) {
    case 7:
    case 16:
        if (byOther)
            return kLocked;
        m_locks[lock] = session;
        return kOk;
    case 8:
    case 135:
        if (byOther)
            return kLocked;
        if (held != m_locks.end())
            m_locks.erase(held);
        return kOk;
    // The test reports a lock held by the asking session as well.
    default:
        return held == m_locks.end() ? kOk : kLocked;
    }
}

bool QdbTestServer::writable(int32_t session, const Session &s) const
{
    for (const std::string &lock : {"DB:" + s.currentDb, "TB:" + s.currentTable}) {
        auto held = m_locks.find(lock);
        if (held != m_locks.end() && held->second != session)
            return false;
    }
    return true;
}

// Begin (14), end (15, keeps the changes), status (17: 1 while one is open), commit (18) and
// roll back (19).
int32_t QdbTestServer::transactionResult(Session &s, int32_t funId, std::vector<std::vector<uint8_t>> &a)
{
    switch (funId) {
    case 14:
        // Copies every database; a second begin replaces the earlier copy.
        s.transaction = m_databases;
        return kOk;
    case 17:
        if (!a.empty() && a[0].size() == 4)
            storeLe32(a[0].data(), s.transaction ? 1 : 0);
        return kOk;
    case 19:
        if (!s.transaction)
            return kNoTransaction;
        // Restores everything, including what other sessions have changed since the begin.
        m_databases = std::move(*s.transaction);
        s.transaction.reset();
        return kOk;
    // Writes go straight into m_databases, so end and commit only have to drop the copy.
    default:
        if (!s.transaction)
            return kNoTransaction;
        s.transaction.reset();
        return kOk;
    }
}

// The server's meaning of each function; unknown queries get every argument filled with
// 0xA0 + its index, so a test sees what came back where.
int32_t QdbTestServer::apply(ReceivedRequest &r, Session *s, int32_t &sessionOut,
                             std::vector<uint8_t> &download)
{
    auto &a = r.args;
    // Function 0 is a login when the low two command bits are 1, otherwise an SQL script. It is
    // handled before the session check because a login has no session yet.
    if (r.funId == 0 && (r.command & 0x3) == 1) {
        auto account = m_accounts.find(r.text(0));
        if (r.text(0).empty() || account == m_accounts.end() || account->second != r.text(1)) {
            sessionOut = -1;
            return kBadLogin;
        }
        // Ids count up from 1 and are not reused, so the id of a closed session stays unknown.
        sessionOut = m_nextSession++;
        Session fresh;
        fresh.user = r.text(0);
        m_sessions[sessionOut] = std::move(fresh);
        if (a.size() == 4) {
            putText(a[2], 0, "CATALOGUE", a[2].size());
            if (a[3].size() == 4)
                storeLe32(a[3].data(), 77);
        }
        return kOk;
    }
    if (!s)
        return kNoSession;
    auto fill = [&](size_t i, uint8_t byte) {
        if (i < a.size())
            std::fill(a[i].begin(), a[i].end(), byte);
    };
    switch (r.funId) {
    case 0: { // SQL script: the results echo the script, unless a stream was set
        std::vector<uint8_t> stream;
        if (m_sqlStream) {
            stream = *m_sqlStream;
        } else {
            // For the script "ab" this makes blocks of 11, 6 and 6 bytes: the label, the script
            // and the end marker.
            appendBlock(stream, "RESULT:");
            appendBlock(stream, std::string_view(reinterpret_cast<const char *>(r.upload.data()),
                                                 r.upload.size()));
            appendEndMarker(stream);
        }
        download = stream;
        return kOk;
    }
    case 1:
        // Locks go with their session, and so does an open transaction, whose changes stay. `s` is
        // dangling after the erase and must not be used below it.
        std::erase_if(m_locks, [&](const auto &lock) { return lock.second == r.userId; });
        m_sessions.erase(r.userId);
        sessionOut = -1;
        if (!a.empty())
            putText(a[0], 0, "BYE", a[0].size());
        return kOk;
    case 2:
        if (!a.empty() && a[0].size() == 4)
            storeLe32(a[0].data(), uint32_t(m_version));
        return kOk;
    case 3:
        if (!m_databases.count(r.text(0)))
            return kNoSuchObject;
        s->usedDbs.push_back(r.text(0));
        return kOk;
    case 4:
        std::erase(s->usedDbs, r.text(0));
        if (s->currentDb == r.text(0))
            s->currentDb.clear();
        return kOk;
    case 5:
        // A database must have been opened with function 3 before it can be selected. The current
        // table is cleared because its name belonged to the previous database.
        if (std::find(s->usedDbs.begin(), s->usedDbs.end(), r.text(0)) == s->usedDbs.end())
            return kNoSuchObject;
        s->currentDb = r.text(0);
        s->currentTable.clear();
        return kOk;
    case 6:
        // Eight characters and a zero: "SALES" arrives as "SALES", three spaces and the zero.
        putText(a[0], 0, padded(s->currentDb, 8), 9);
        return kOk;
    case 11:
        if (s->currentTable == r.text(0))
            s->currentTable.clear();
        return kOk;
    case 10:
    case 12: {
        auto db = m_databases.find(s->currentDb);
        if (db == m_databases.end() || !db->second.tables.count(r.text(0)))
            return kNoSuchObject;
        // Function 10 only checks that the table exists; 12 also selects it.
        if (r.funId == 12)
            s->currentTable = r.text(0);
        return kOk;
    }
    case 13:
        putText(a[0], 0, padded(s->currentTable, 32), 33);
        return kOk;
    case 63: { // field information
        Table *t = currentTable(*s);
        if (!t || a.size() < 2)
            return kNoSuchObject;
        // Cleared first so that a zero name byte marks the list's end, which is where the
        // many-field functions stop reading.
        std::fill(a[1].begin(), a[1].end(), 0);
        size_t n = 0;
        std::string names = r.text(0);
        if (!names.empty() && names[0] == '*') {
            for (const Field &f : t->fields)
                putDescriptor(a[1], n++, f);
            return kOk;
        }
        // Unknown names are skipped; the call fails only when none is found.
        for (const std::string &name : splitList(names))
            if (const Field *f = findField(*t, name); f && n < kDescriptors)
                putDescriptor(a[1], n++, *f);
        return n ? kOk : kNoSuchObject;
    }
    case 58: { // field definition, "table.field" or a field of the current table
        std::string name = r.text(0);
        Table *t = currentTable(*s);
        if (size_t dot = name.find('.'); dot != name.npos) {
            auto db = m_databases.find(s->currentDb);
            auto other = db == m_databases.end() ? nullptr : &db->second.tables[name.substr(0, dot)];
            t = other;
            name = name.substr(dot + 1);
        }
        const Field *f = t ? findField(*t, name) : nullptr;
        if (!f || a.size() < 3 || a[2].size() < 109)
            return kNoSuchObject;
        // Subtype comes before type here, the reverse of a descriptor. The second length ends at
        // 105 + 4 = 109, the size required above.
        a[2][99] = uint8_t(f->subtype);
        a[2][100] = uint8_t(f->type);
        storeLe32(&a[2][101], uint32_t(f->length));
        storeLe32(&a[2][105], uint32_t(f->length));
        return kOk;
    }
    case 22:
    case 23:
        // Counted from 0 and not checked here; the functions that use the record compare it with
        // the table's size. Text that is no number gives 0.
        s->record = size_t(std::atoi(r.text(0).c_str()));
        return kOk;
    case 7:
    case 8:
    case 9:
        return lockResult(r.userId, "DB:" + r.text(0), r.funId);
    case 16:
    case 135:
    case 138:
        // With a second argument, 138 names the user who holds the lock, or gives empty text if it
        // is free; with one argument it is a plain test.
        if (r.funId == 138 && a.size() > 1) {
            auto held = m_locks.find("TB:" + r.text(0));
            auto owner = held == m_locks.end() ? m_sessions.end() : m_sessions.find(held->second);
            putText(a[1], 0, owner == m_sessions.end() ? "" : owner->second.user, a[1].size());
            return kOk;
        }
        return lockResult(r.userId, "TB:" + r.text(0), r.funId);
    case 14:
    case 15:
    case 17:
    case 18:
    case 19:
        return transactionResult(*s, r.funId, a);
    case 26: {
        Table *t = currentTable(*s);
        if (!t || s->record >= t->records.size())
            return kNoSuchObject;
        if (!writable(r.userId, *s))
            return kLocked;
        // The record number stays, so it now means the record that followed the deleted one.
        t->records.erase(t->records.begin() + long(s->record));
        return kOk;
    }
    case 24:
        if (!writable(r.userId, *s))
            return kLocked;
        if (Table *t = currentTable(*s)) {
            // The new record is empty and becomes the current one, ready for the field writes that
            // follow.
            t->records.emplace_back();
            s->record = t->records.size() - 1;
        }
        return kOk;
    case 27:
    case 32: { // one field's value as text, cut to the size asked
        size_t nameAt = r.funId == 27 ? 0 : 1;
        Table *t = currentTable(*s);
        if (!t || s->record >= t->records.size())
            return kNoSuchObject;
        // A field the record does not hold yet reads as empty text.
        std::string value = t->records[s->record][r.text(nameAt)];
        putText(a[nameAt + 1], 0, value, a[nameAt + 1].size());
        return kOk;
    }
    case 28:
    case 33: {
        size_t nameAt = r.funId == 28 ? 0 : 1;
        Table *t = currentTable(*s);
        if (!t || s->record >= t->records.size())
            return kNoSuchObject;
        if (!writable(r.userId, *s))
            return kLocked;
        // The value ends at its first zero and is stored under the name as sent, without a look at
        // the table's fields.
        t->records[s->record][r.text(nameAt)] = r.text(nameAt + 1);
        return kOk;
    }
    case 30:
    case 118:
    case 31:
    case 119: { // many fields: spans of length + 1 laid by the descriptors sent
        size_t listAt = r.funId == 118 ? 2 : 0;
        Table *t = currentTable(*s);
        if (!t || s->record >= t->records.size() || a.size() < listAt + 2)
            return kNoSuchObject;
        const bool writes = r.funId == 31 || r.funId == 119;
        if (writes && !writable(r.userId, *s))
            return kLocked;
        auto &record = t->records[s->record];
        const auto &list = a[listAt];
        auto &data = a[listAt + 1];
        size_t offset = 0;
        // Stops at the list's end, after 300 descriptors or at a zero name byte. Lengths 5 and 3
        // put the values at offsets 0 and 6 and need 10 bytes of data.
        for (size_t i = 0; i < kDescriptors && (i + 1) * kDescriptor <= list.size(); ++i) {
            const uint8_t *d = &list[i * kDescriptor];
            if (!d[0])
                break;
            std::string name = trim(std::string(reinterpret_cast<const char *>(d), 32));
            size_t length = loadLe32(d + 35);
            // Fields handled before the one that does not fit keep their effect.
            if (offset + length + 1 > data.size())
                return kRefused;
            if (r.funId == 30 || r.funId == 118) {
                std::string value = record[name];
                // "42" becomes "  42 "; the cut to the field's length follows, so a length of 4
                // leaves "  42".
                if (d[34] == 'N')
                    value = "  " + value + " "; // numbers arrive padded, as a real server pads
                putText(data, offset, value.substr(0, length), length + 1);
            } else {
                const char *span = reinterpret_cast<const char *>(&data[offset]);
                // A value as long as its field needs no zero: strnlen stops at the length.
                record[name] = std::string(span, strnlen(span, length));
            }
            offset += length + 1;
        }
        return kOk;
    }
    case 83:
    case 71: { // names of databases or tables of the current database
        std::vector<std::string> names;
        if (r.funId == 83)
            for (const auto &[n, db] : m_databases)
                names.push_back(n);
        else if (auto db = m_databases.find(s->currentDb); db != m_databases.end())
            for (const auto &[n, t] : db->second.tables)
                names.push_back(n);
        // Each name has a fixed slot with room for a zero: 8 + 1 for databases, 32 + 1 for tables.
        size_t width = r.funId == 83 ? 9 : 33;
        int32_t wanted = r.word(0);
        // The first argument carries the number wanted and returns the number given: 2 wanted of 3
        // names gives 2, and a negative wish gives 0.
        size_t given = std::min(names.size(), size_t(std::max(wanted, 0)));
        for (size_t i = 0; i < given; ++i)
            putText(a[1], i * width, names[i], width);
        storeLe32(a[0].data(), uint32_t(given));
        return kOk;
    }
    case 88:
    case 89: { // export, import: the file goes back with its block
        std::vector<uint8_t> body = r.funId == 89 ? r.upload : std::vector<uint8_t>{'D', 'B', '\n'};
        // A set download replaces the block too, so it has to bring its own 64 bytes if the client
        // is to see a well-formed file.
        if (m_download) {
            download = *m_download;
        } else {
            download.assign(64, 0);
            download[16] = 16;
            storeLe32(&download[24], uint32_t(body.size()));
            download.insert(download.end(), body.begin(), body.end());
        }
        return kOk;
    }
    case 116: // accounts: the sessions' user names, as many as asked for
        if (a.size() == 2 && a[1].size() == 4 && r.word(1) > 0 && a[0].size() >= 12) {
            putText(a[0], 0, "demo", 12);
            storeLe32(a[1].data(), 1);
        }
        return kOk;
    case 120:
        // The byte C0 is never valid in UTF-8, so this shows how a client decodes text that is not
        // UTF-8.
        putText(a[1], 0, "Error " + std::to_string(r.word(0)) + " \xC0", a[1].size());
        return kOk;
    default:
        // With the return-only flag the arguments are not sent back, so filling them would have no
        // effect.
        if (!(r.command & kFlagReturnOnly))
            for (size_t i = 0; i < a.size(); ++i)
                fill(i, uint8_t(0xA0 + i));
        return kOk;
    }
}

} // namespace qdbtest
