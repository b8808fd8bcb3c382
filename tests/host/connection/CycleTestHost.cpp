// The cycle test host: one thread, poll over the UDP socket, the TCP listener, the service
// connections and the emulation connections.
#include "CycleTestHost.h"

#include "CycleTestWire.h"
#include "HostLinkCipher.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>

namespace sessiontest {

using namespace wire;

namespace {

// Repeats until the whole text is handed over, since send may take only part of it. MSG_NOSIGNAL
// turns a write to a closed connection into an error instead of a SIGPIPE that would end the test
// process. An error drops the rest without telling the caller.
void sendAll(int fd, const std::string &s)
{
    size_t at = 0;
    while (at < s.size()) {
        const ssize_t n = ::send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        at += size_t(n);
    }
}
void sendAll(int fd, const std::vector<uint8_t> &b) { sendAll(fd, std::string(b.begin(), b.end())); }
// The address comes in network byte order, as inet_addr and accept deliver it; the port comes in
// host order and is swapped here.
sockaddr_in inet(uint32_t address, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(port);
    return a;
}
// Lingering switched on with a time of zero makes close drop the TCP connection with a reset
// instead of the normal orderly end, so the work station sees a broken link.
void resetAndClose(int fd)
{
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

} // namespace


// Starts the server's thread and blocks until that thread has bound its sockets or given up, so
// port() and started() are final once the constructor returns.
CycleTestHost::CycleTestHost(Options options) : m_options(std::move(options))
{
    std::mutex readyMutex;
    std::condition_variable readyCv;
    bool ready = false;
    m_thread = std::thread([&] {
        // Must come before the first socket call: on Linux a socket belongs to the network
        // namespace its creating thread is in at that moment. That is also why the sockets are
        // made on this thread and not in the constructor's.
        if (m_options.onThreadStart)
            m_options.onThreadStart();
        const uint32_t address = m_options.bindAny ? htonl(INADDR_ANY) : inet_addr(m_options.address.c_str());
        // UDP and TCP must share one port number, but the system picks a free one for UDP only. If
        // it gives 40001 and TCP 40001 is taken, both sockets are closed and the next round tries
        // another number, up to 50 times.
        for (int attempt = 0; attempt < 50 && m_port == 0; ++attempt) {
            m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            int on = 1;
            ::setsockopt(m_udp, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
            sockaddr_in a = inet(address, m_options.port);
            socklen_t len = sizeof a;
            // A failed UDP bind ends the search at once; m_port stays 0 and the system's reason is
            // kept for startError().
            if (::bind(m_udp, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                m_startError = std::string("bind: ") + std::strerror(errno);
                ::close(m_udp);
                break;
            }
            ::getsockname(m_udp, reinterpret_cast<sockaddr *>(&a), &len);
            // By now getsockname has put the real port into the address, so the listener asks for
            // the number UDP got, not for 0.
            m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(m_listen, 8) == 0) {
                // Set only when both sockets are usable; a port other than 0 is the sign of
                // success for the loop, the constructor and started().
                m_port = ntohs(a.sin_port);
            } else {
                ::close(m_udp);
                ::close(m_listen);
                m_udp = m_listen = -1;
            }
        }
        {
            // Set under the mutex so that the constructor cannot check the flag, miss the change
            // and then sleep through the notification.
            std::lock_guard lock(readyMutex);
            ready = true;
        }
        readyCv.notify_one();
        if (m_port != 0)
            run();
    });
    std::unique_lock lock(readyMutex);
    readyCv.wait(lock, [&] { return ready; });
    // Without a port the thread skips run() and ends, so it can be joined here; the destructor
    // then finds nothing to join.
    if (m_port == 0) {
        m_thread.join();
        if (m_startError.empty())
            m_startError = "no free port";
    }
}

// Order matters: first the stop flag, then the wake-up for a held start answer, then the join. The
// sockets are closed last, without the lock, because no server thread is left to use them.
CycleTestHost::~CycleTestHost()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is atomic, yet it is set under the mutex because serveTcp's wait for held
        // starts tests it; otherwise the wait could miss the change and the join would hang.
        m_stop = true;
    }
    m_startsReleased.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    for (Link &l : m_links)
        ::close(l.fd);
    for (auto &[process, e] : m_emulation)
        ::close(e.fd);
    for (int fd : m_dwm)
        ::close(fd);
    for (int fd : {m_udp, m_listen})
        if (fd >= 0)
            ::close(fd);
}

int CycleTestHost::dwmConnection() const
{
    std::lock_guard lock(m_mutex);
    return m_dwm.empty() ? -1 : m_dwm.back();
}

void CycleTestHost::addAccount(const std::string &account, const std::string &password)
{
    std::lock_guard lock(m_mutex);
    m_accounts[account] = password;
}

// Takes the next process number, counted up from 200, and enters a session that is neither
// attached nor TCP. No emulation connection is made for it.
int16_t CycleTestHost::addOrphan(int16_t instance, const std::string &account, const std::string &program)
{
    std::lock_guard lock(m_mutex);
    const int16_t process = m_nextProcess++;
    m_sessions[process] = Session{process, instance, account, program, false, false, {}};
    return process;
}

void CycleTestHost::refuseNextStart(int16_t rc, uint16_t value)
{
    std::lock_guard lock(m_mutex);
    m_refuse = std::pair(rc, value);
}

void CycleTestHost::setAvailability(uint16_t availability)
{
    std::lock_guard lock(m_mutex);
    m_options.availability = availability;
}

// Builds a whole message by hand: command, mark word, the data length 2, then the message number
// as the two data bytes. It leaves through the server's own UDP socket so that its source port is
// the host's port. The target is the loopback address.
void CycleTestHost::sendStop(uint16_t toPort, uint16_t message)
{
    std::vector<uint8_t> stop(kHeader + 2);
    put16(stop, 0, uint16_t(cSTOP));
    put16(stop, 2, uint16_t(kMarkWord));
    put16(stop, 4, 2);
    put16(stop, kHeader, message);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(toPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(m_udp, stop.data(), stop.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
}

void CycleTestHost::setEncryption(EncryptPolicy policy)
{
    std::lock_guard lock(m_mutex);
    m_options.encryption = std::move(policy);
}

void CycleTestHost::setSilent(bool silent)
{
    std::lock_guard lock(m_mutex);
    m_silent = silent;
}

// The wake-up is sent for true as well as false; a waiting answer checks the flag again, so
// setting the hold releases nothing.
void CycleTestHost::holdStartAnswers(bool hold)
{
    {
        std::lock_guard lock(m_mutex);
        m_holdStarts = hold;
    }
    m_startsReleased.notify_all();
}

void CycleTestHost::connectFromWrongPortFirst()
{
    std::lock_guard lock(m_mutex);
    m_wrongPortFirst = true;
}

void CycleTestHost::sendToProgram(int16_t process, const std::string &text)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_emulation.find(process); it != m_emulation.end())
        sendEmulation(it->second, text);
}

// Only leaves a request; the server's thread closes the connections at the start of its next round
// and clears the flag. Returns after that, or after two seconds even if the round has not come.
void CycleTestHost::resetLinks()
{
    {
        std::lock_guard lock(m_mutex);
        m_reset = true;
    }
    waitFor([&] {
        // Locked anew for each check: if the lock were kept while waiting, the server's thread
        // could not get it to do the reset.
        std::lock_guard lock(m_mutex);
        return !m_reset;
    }, std::chrono::milliseconds(2000));
}

void CycleTestHost::damageNextFrame(unsigned skip)
{
    std::lock_guard lock(m_mutex);
    m_damageAfter = skip;
}

std::vector<std::string> CycleTestHost::linkErrors() const
{
    std::lock_guard lock(m_mutex);
    return m_linkErrors;
}

std::vector<CycleTestHost::Session> CycleTestHost::sessions() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Session> out;
    for (const auto &[process, s] : m_sessions)
        out.push_back(s);
    return out;
}

std::vector<int16_t> CycleTestHost::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

// Takes no lock of its own, because commands() does and the mutex is not recursive. The count is
// made on a copy.
size_t CycleTestHost::count(int16_t command) const
{
    const std::vector<int16_t> all = commands();
    return size_t(std::count(all.begin(), all.end(), command));
}

// Checks the predicate at least once, even with a timeout of zero, then every two milliseconds. No
// lock is held during the call, so the predicate may use the host's locking methods such as
// count() or sessions().
bool CycleTestHost::waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout) const
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The caller holds m_mutex, also for as long as it uses the result. Gives null for an unknown
// process.
CycleTestHost::Session *CycleTestHost::find(int16_t process)
{
    auto it = m_sessions.find(process);
    return it == m_sessions.end() ? nullptr : &it->second;
}

// Makes the socket the session's emulation connection and sends the greeting. The caller holds
// m_mutex, and the socket belongs to the emulation table from here on. A greeting function
// therefore runs under the lock and must not call a method of the host that takes it.
void CycleTestHost::attach(Session &s, int fd, std::shared_ptr<HostLinkCipher> cipher)
{
    s.attached = true;
    // Read before the next statement moves the cipher away.
    s.encryption = cipher ? cipher->algorithm() : 0;
    Emulation &e = m_emulation[s.process] = Emulation{fd, std::move(cipher)};
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    sendEmulation(e, m_options.greeting ? m_options.greeting(s.process) : "READY " + std::to_string(s.process) + "\r\n");
}

void CycleTestHost::sendEmulation(Emulation &e, const std::string &text)
{
    if (!e.cipher) {
        sendAll(e.fd, text);
        return;
    }
    sendAll(e.fd, seal(*e.cipher, {reinterpret_cast<const uint8_t *>(text.data()), text.size()}));
}

// Counts down to the frame to be damaged: after damageNextFrame(2) two calls seal normally, the
// third gives the damaged output, and then the request is cleared. Service and emulation
// connections share the one counter. The caller holds m_mutex.
std::vector<uint8_t> CycleTestHost::seal(HostLinkCipher &cipher, std::span<const uint8_t> plain)
{
    if (!m_damageAfter)
        return cipher.seal(plain);
    if (*m_damageAfter > 0) {
        --*m_damageAfter;
        return cipher.seal(plain);
    }
    m_damageAfter.reset();
    return cipher.sealDamaged(plain);
}

// An ask request is answered from the policy alone; a start request must name an accepted
// algorithm, come over TCP and yield a key and a cipher. Refusals other than those of the policy's
// ask answer also leave a reason in m_linkErrors, so the caller holds m_mutex.
std::vector<uint8_t> CycleTestHost::answerEncrypt(const std::vector<uint8_t> &q, Link *tcp)
{
    EncryptRequest request;
    std::string error;
    if (!parseEncryptRequest(q, request, error)) {
        m_linkErrors.push_back(error);
        return encodeEncryptReply({1, 0});
    }
    if (request.kind == kEncryptKindAsk)
        return encodeEncryptReply(answerAlgorithmRequest(m_options.encryption, request));
    const std::vector<uint16_t> &accepted = m_options.encryption.algorithms;
    // The top bit of the algorithm word is left out of the comparison: 0x8003 is looked up as 3.
    // The cipher and the answer still get the full word.
    if (request.kind != kEncryptKindStart ||
        std::find(accepted.begin(), accepted.end(), request.algorithm & 0x7FFF) == accepted.end()) {
        m_linkErrors.push_back("ENCRYPT kind " + std::to_string(request.kind) + " for algorithm word " +
                               std::to_string(request.algorithm) + " refused");
        return encodeEncryptReply({-4, request.algorithm});
    }
    // The start request came in plain; its answer and all that follows are encrypted.
    std::vector<uint8_t> key;
    std::shared_ptr<HostLinkCipher> cipher;
    // Either step may fail and leaves its reason in error; the missing cipher is then the one sign
    // of failure tested below.
    if (tcp && keyOfRequest(m_options.encryption, request, key, error))
        cipher = HostLinkCipher::make(request.algorithm, key, error);
    if (!cipher) {
        m_linkErrors.push_back(tcp ? error : "ENCRYPT start outside a TCP service connection");
        return encodeEncryptReply({1, request.algorithm});
    }
    // Installed before the answer is returned, because serveTcp looks at the link's cipher
    // afterwards to decide whether to seal that answer.
    tcp->cipher = std::move(cipher);
    return encodeEncryptReply({0, request.algorithm});
}

// Binds without connecting, so the port the system chose is known before the connection back is
// made. The caller owns the socket.
int CycleTestHost::boundEmulationSocket(uint16_t &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = inet(inet_addr(m_options.address.c_str()), 0);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Takes over emulationSocket: it goes to the session through attach, or is closed when the connect
// fails or the session is gone. The caller holds m_mutex.
void CycleTestHost::connectBack(int16_t process, uint32_t peer, uint16_t clientPort, int emulationSocket)
{
    const sockaddr_in to = inet(peer, clientPort);
    if (m_wrongPortFirst) {
        // Cleared first, so one request gives one connection from the wrong port.
        m_wrongPortFirst = false;
        uint16_t other = 0;
        const int intruder = boundEmulationSocket(other);
        ::connect(intruder, reinterpret_cast<const sockaddr *>(&to), sizeof to);
        sendAll(intruder, "INTRUDER\r\n");
        ::close(intruder);
    }
    if (::connect(emulationSocket, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
        ::close(emulationSocket);
        return;
    }
    if (Session *s = find(process))
        attach(*s, emulationSocket, nullptr);
    else
        ::close(emulationSocket);
}

void CycleTestHost::serveUdp()
{
    std::vector<uint8_t> buf(65536);
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(m_udp, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr *>(&from), &len);
    // The cast to a signed type lets this test catch a failed receive too: -1 compared as unsigned
    // would pass for a huge length.
    if (n < ssize_t(kHeader))
        return;
    buf.resize(size_t(n));
    const int16_t command = int16_t(get16(buf, 0));
    const std::vector<uint8_t> data(buf.begin() + kHeader, buf.end());
    std::function<void()> after;
    std::vector<uint8_t> out;
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(command);
        out = answer(command, data, from.sin_addr.s_addr, nullptr, after);
    }
    if (!out.empty()) {
        const std::vector<uint8_t> packet = frame(command, out);
        ::sendto(m_udp, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr *>(&from), len);
    }
    // Follow-up work waits until the answer is sent, so the work station can have the answer
    // before anything the host does because of it. It takes the lock again, since it works on the
    // shared tables.
    if (after) {
        std::lock_guard lock(m_mutex);
        after();
    }
}

// Must be called without m_mutex, which it takes to record an error. After a failed decryption the
// link is reset and its descriptor set to -1, which tells the callers and run() that it is
// finished.
bool CycleTestHost::takeIn(Link &link, std::span<const uint8_t> raw)
{
    std::string error;
    if (!link.cipher) {
        link.pending.insert(link.pending.end(), raw.begin(), raw.end());
    } else if (!link.cipher->open(raw, link.pending, error)) {
        std::lock_guard lock(m_mutex);
        m_linkErrors.push_back("service connection: " + error);
        resetAndClose(link.fd);
        link.fd = -1;
        return false;
    }
    return true;
}

// For callers that do not hold m_mutex; the lock protects the damage counter, which a test thread
// may set at any moment.
std::vector<uint8_t> CycleTestHost::sealLocked(HostLinkCipher &cipher, std::span<const uint8_t> plain)
{
    std::lock_guard lock(m_mutex);
    return seal(cipher, plain);
}

// Does one receive and then handles the complete requests in the link's input; an incomplete one
// stays there for the next call. The link was taken out of m_links by run(), so its fields need no
// lock.
void CycleTestHost::serveTcp(Link &link)
{
    uint8_t buf[65536];
    const ssize_t n = ::recv(link.fd, buf, sizeof buf, 0);
    if (n <= 0) {
        ::close(link.fd);
        link.fd = -1;
        return;
    }
    if (!takeIn(link, {buf, size_t(n)}))
        return;
    // Raw stream bytes stand ahead of the next header, so takeRaw must use them up before anything
    // is read as a request. The descriptor is tested each round because handling a request can
    // close the link.
    while (link.fd >= 0 && takeRaw(link) && link.pending.size() >= kHeader) {
        // This length counts the data without the header: with a value of 2 the request takes
        // kHeader + 2 bytes.
        const size_t length = get16(link.pending, 4);
        if (link.pending.size() < kHeader + length)
            return;
        const int16_t command = int16_t(get16(link.pending, 0));
        const std::vector<uint8_t> data(link.pending.begin() + kHeader, link.pending.begin() + long(kHeader + length));
        link.pending.erase(link.pending.begin(), link.pending.begin() + long(kHeader + length));
        std::function<void()> after;
        const int fd = link.fd;
        // Remembered before the request is answered, to notice below that this very request
        // switched encryption on.
        const bool wasEncrypted = link.cipher != nullptr;
        std::vector<uint8_t> out;
        {
            std::lock_guard lock(m_mutex);
            m_commands.push_back(command);
            out = answer(command, data, link.peer, &link, after);
        }
        // Waiting gives up the lock, so a test can still query the host or release the answer. The
        // stop flag ends the wait as well, or the destructor would hang in its join.
        if (command == cSTART || command == cNEWSTART) {
            std::unique_lock lock(m_mutex);
            m_startsReleased.wait(lock, [this] { return !m_holdStarts || m_stop; });
        }
        // The cipher is looked at after the request was handled, so the answer to an accepted
        // ENCRYPT start already goes out sealed.
        if (!out.empty())
            sendAll(fd, link.cipher ? sealLocked(*link.cipher, frame(command, out)) : frame(command, out));
        if (!wasEncrypted && link.cipher) {
            // What came behind the start request is already cipher text.
            std::vector<uint8_t> raw = std::move(link.pending);
            // A moved-from vector has no guaranteed content; it must be empty before takeIn adds
            // the decrypted bytes.
            link.pending.clear();
            if (!takeIn(link, raw))
                return;
        }
        if (after) {
            std::lock_guard lock(m_mutex);
            after();
        }
    }
}

size_t CycleTestHost::encryptedFileRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_encryptedFileRequests;
}

// True means the input now starts with a request, false that nothing can be parsed yet. Must be
// called without m_mutex, because sealing takes it.
bool CycleTestHost::takeRaw(Link &link)
{
    if (link.dropping) {
        link.pending.clear();
        return false;
    }
    if (link.rawLeft == 0)
        return true;
    uint32_t take = uint32_t(std::min<size_t>(link.rawLeft, link.pending.size()));
    const auto &notice = link.raw.noticeAfter;
    // Cuts the portion so that it ends exactly at the notice point. With the notice after 300
    // bytes, 250 taken and 100 pending, 50 go to the sink; the other 50 are thrown away with the
    // notice.
    if (notice && link.rawTaken < notice->first)
        take = std::min(take, notice->first - link.rawTaken);
    link.raw.rawSink({link.pending.data(), take});
    link.pending.erase(link.pending.begin(), link.pending.begin() + take);
    link.rawLeft -= take;
    link.rawTaken += take;
    if (notice && link.rawTaken >= notice->first) {
        // The host stops the stream with a notice and takes nothing more from this link.
        std::vector<uint8_t> n(6, 0);
        put16(n, 0, uint16_t(notice->second));
        const std::vector<uint8_t> f = frame(503, n);
        sendAll(link.fd, link.cipher ? sealLocked(*link.cipher, f) : f);
        link.dropping = true;
        link.pending.clear();
        return false;
    }
    // The stream is complete: its result is sent and the stream's handlers dropped. Bytes left in
    // the input belong to the next request, so the caller may go on parsing.
    if (link.rawLeft == 0) {
        const std::vector<uint8_t> f = frame(502, link.raw.rawDone());
        sendAll(link.fd, link.cipher ? sealLocked(*link.cipher, f) : f);
        link.raw = {};
        return true;
    }
    return false;
}

// Runs under the host's lock, as every `after` does.
void CycleTestHost::streamOut(Link &link, const std::function<void(HostFileStore::Link &)> &stream)
{
    // The three functions refer to the link and to this call's locals, so the stream must not keep
    // them after it returns.
    HostFileStore::Link io;
    io.send = [&](std::span<const uint8_t> bytes) {
        if (link.fd < 0)
            return false;
        // Uses seal and not sealLocked: the lock is already held, and taking it twice on one
        // thread would deadlock.
        const std::vector<uint8_t> out = link.cipher ? seal(*link.cipher, bytes) : std::vector<uint8_t>(bytes.begin(), bytes.end());
        size_t at = 0;
        while (at < out.size()) {
            const ssize_t n = ::send(link.fd, out.data() + at, out.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += size_t(n);
        }
        return true;
    };
    // Waits up to ms for input and returns the code of a notice from the work station. An empty
    // result with closed false means none has come yet; with closed true the link has ended or
    // could not be decrypted.
    io.notice = [&](int ms, bool &closed) -> std::optional<int16_t> {
        closed = false;
        pollfd p{link.fd, POLLIN, 0};
        if (link.fd < 0 || ::poll(&p, 1, ms) <= 0)
            return std::nullopt;
        uint8_t buf[4096];
        const ssize_t n = ::recv(link.fd, buf, sizeof buf, 0);
        if (n <= 0) {
            closed = true;
            return std::nullopt;
        }
        std::string error;
        if (!link.cipher)
            link.pending.insert(link.pending.end(), buf, buf + n);
        else if (!link.cipher->open({buf, size_t(n)}, link.pending, error))
            return closed = true, std::nullopt;
        // Only a whole notice at the front counts; a partial one stays in the input and is
        // completed by a later call.
        if (link.pending.size() >= kHeader + 6 && get16(link.pending, 0) == 503) {
            const int16_t code = int16_t(get16(link.pending, kHeader));
            m_commands.push_back(503);
            link.pending.erase(link.pending.begin(), link.pending.begin() + long(kHeader + 6));
            return code;
        }
        return std::nullopt;
    };
    io.close = [&] {
        if (link.fd >= 0)
            ::close(link.fd);
        link.fd = -1;
    };
    stream(io);
}

// The server's only loop. Each round polls for at most 10 ms, which bounds how long an idle server
// takes to see a stop, a reset or a new connection in its tables. Shared state is locked in
// pieces, not across the poll.
void CycleTestHost::run()
{
    const auto deadline = std::chrono::steady_clock::now() + m_options.lifetime;
    while (!m_stop && std::chrono::steady_clock::now() < deadline) {
        // The order is fixed: UDP, listener, service links, emulation connections. The index
        // arithmetic below depends on it.
        std::vector<pollfd> fds{{m_udp, POLLIN, 0}, {m_listen, POLLIN, 0}};
        std::vector<int16_t> emulationOf;
        {
            std::lock_guard lock(m_mutex);
            if (m_reset) {
                for (auto &[process, e] : m_emulation) {
                    resetAndClose(e.fd);
                    if (Session *s = find(process))
                        s->attached = false;
                }
                m_emulation.clear();
                m_reset = false;
            }
            // Finished links are removed before the poll list is built, so no descriptor of -1
            // gets into it.
            m_links.erase(std::remove_if(m_links.begin(), m_links.end(), [](const Link &l) { return l.fd < 0; }),
                          m_links.end());
            for (const Link &l : m_links)
                fds.push_back({l.fd, POLLIN, 0});
            for (const auto &[process, e] : m_emulation) {
                fds.push_back({e.fd, POLLIN, 0});
                emulationOf.push_back(process);
            }
        }
        ::poll(fds.data(), fds.size(), 10);
        if (fds[0].revents & POLLIN)
            serveUdp();
        if (fds[1].revents & POLLIN) {
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            const int c = ::accept4(m_listen, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_CLOEXEC);
            if (c >= 0) {
                std::lock_guard lock(m_mutex);
                Link link;
                link.fd = c;
                link.peer = peer.sin_addr.s_addr;
                m_links.push_back(std::move(link));
            }
        }
        // Counted from the poll list, not from m_links, which may just have grown by an accepted
        // connection. With 7 entries and 2 emulation connections there are 3 links, and the
        // emulation connections start at index 5.
        const size_t links = fds.size() - 2 - emulationOf.size();
        for (size_t i = 0; i < links; ++i)
            if (fds[2 + i].revents & (POLLIN | POLLHUP | POLLERR)) {
                std::unique_lock lock(m_mutex);
                // Found by descriptor, because serving earlier links moves entries to the end and
                // positions no longer match the poll list.
                auto it = std::find_if(m_links.begin(), m_links.end(), [&](const Link &l) { return l.fd == fds[2 + i].fd; });
                if (it == m_links.end())
                    continue;
                Link link = std::move(*it);
                // Moving the link copies the plain number, so the entry left behind must be marked
                // as finished; otherwise two entries would hold one socket.
                it->fd = -1;
                lock.unlock();
                serveTcp(link);
                lock.lock();
                // Still open, so it goes back into the table; a link closed or handed on while it
                // was served is dropped here.
                if (link.fd >= 0)
                    m_links.push_back(std::move(link));
            }
        for (size_t i = 0; i < emulationOf.size(); ++i) {
            const pollfd &p = fds[2 + links + i];
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            const ssize_t n = ::recv(p.fd, buf, sizeof buf, 0);
            std::lock_guard lock(m_mutex);
            auto it = m_emulation.find(emulationOf[i]);
            // The entry may have been removed or replaced by a new connection since the poll; the
            // bytes then belong to no current connection and are dropped.
            if (it == m_emulation.end() || it->second.fd != p.fd)
                continue;
            std::vector<uint8_t> plain;
            std::string error;
            if (n > 0 && it->second.cipher &&
                !it->second.cipher->open({reinterpret_cast<const uint8_t *>(buf), size_t(n)}, plain, error)) {
                // Out of step: nothing more on this link can be read.
                m_linkErrors.push_back("emulation connection: " + error);
                resetAndClose(p.fd);
                m_emulation.erase(it);
                if (Session *s = find(emulationOf[i]))
                    s->attached = false;
                continue;
            }
            if (n <= 0) {
                // The work station went away; the host keeps the session.
                ::close(p.fd);
                m_emulation.erase(it);
                if (Session *s = find(emulationOf[i]))
                    s->attached = false;
                continue;
            }
            Session *s = find(emulationOf[i]);
            // Counts the bytes as received, before decryption, while received below holds the
            // plain text; on an encrypted link the two can differ.
            if (s)
                s->wireBytes += size_t(n);
            const std::string text = it->second.cipher ? std::string(plain.begin(), plain.end()) : std::string(buf, size_t(n));
            // Decryption can succeed without giving any text yet; there is then nothing to record
            // or to answer.
            if (text.empty())
                continue;
            if (s)
                s->received += text;
            // Answers what one receive brought, not a line: "ab" and "c" arriving separately give
            // "ECHO:ab" and "ECHO:c". The reply function runs under m_mutex, so calling a locking
            // method of the host from it would deadlock.
            const std::string written = m_options.reply ? m_options.reply(emulationOf[i], text) : "ECHO:" + text;
            if (!written.empty())
                sendEmulation(it->second, written);
        }
    }
}

} // namespace sessiontest
