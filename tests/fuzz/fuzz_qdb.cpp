// Fuzz entry of qdb_api against a server that answers with the fuzzer's bytes. A fake server on
// 127.0.0.1 answers the liveness probe and then gives each request the next piece of the input
// (pieces end at the bytes "~~"); the client makes its calls in a fixed order. Whatever comes
// back, a call returns a code and never writes past what the caller gave (exact-size buffers).
// Each connection carries one exchange: the server closes its side once it has answered, so a
// short answer ends the client's read at once instead of at its time-out.
#include "qdb_api.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The server's side: one connection at a time, each request answered with the next piece.
class FuzzServer {
public:
    FuzzServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 4) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            std::abort();
        m_port = ntohs(a.sin_port);
        m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (::bind(m_udp, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
            std::abort();
        m_thread = std::thread([this] { serve(); });
        m_thread.detach(); // lives as long as the fuzzing process
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

    void setPieces(std::vector<std::string> pieces)
    {
        std::lock_guard lock(m_mutex);
        m_pieces = std::move(pieces);
        m_next = 0;
    }

private:
    // Sends the next piece, under the lock: the next input's pieces wait until it is out.
    void answerWithNextPiece(int fd)
    {
        std::lock_guard lock(m_mutex);
        if (m_next < m_pieces.size()) {
            const std::string &answer = m_pieces[m_next++];
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        ::shutdown(fd, SHUT_WR);
    }

    // Allocates nothing: libFuzzer takes an input whose allocations and frees differ for a leak
    // and runs it again to look for one.
    void serve()
    {
        constexpr size_t kMaxClients = 8;
        struct Client {
            int fd;
            bool answered;
        };
        std::array<Client, kMaxClients> clients{};
        size_t count = 0;
        static char request[65536];
        for (;;) {
            std::array<pollfd, 2 + kMaxClients> p{};
            p[0] = {m_udp, POLLIN, 0};
            p[1] = {m_listen, short(count < kMaxClients ? POLLIN : 0), 0};
            for (size_t i = 0; i < count; ++i)
                p[2 + i] = {clients[i].fd, POLLIN, 0};
            if (::poll(p.data(), 2 + count, 100) <= 0)
                continue;
            if (p[0].revents & POLLIN)
                answerProbe();
            for (size_t i = 0; i < count; ++i) {
                if (!(p[2 + i].revents & (POLLIN | POLLHUP)))
                    continue;
                Client &client = clients[i];
                if (::recv(client.fd, request, sizeof request, 0) <= 0) {
                    ::close(client.fd);
                    client.fd = -1;
                } else if (!client.answered) {
                    client.answered = true; // the rest of the request is a file sent with it
                    answerWithNextPiece(client.fd);
                }
            }
            count = size_t(std::remove_if(clients.begin(), clients.begin() + long(count),
                                          [](const Client &c) { return c.fd < 0; }) -
                           clients.begin());
            if (p[1].revents & POLLIN)
                clients[count++] = {::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC), false};
        }
    }

    void answerProbe()
    {
        uint8_t in[64];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        if (::recvfrom(m_udp, in, sizeof in, 0, reinterpret_cast<sockaddr *>(&from), &len) >= 2 && in[0] == 48) {
            const uint8_t reply[6] = {48, 0, 0, 0, 0, 0};
            ::sendto(m_udp, reply, sizeof reply, 0, reinterpret_cast<sockaddr *>(&from), len);
        }
    }

    int m_listen = -1, m_udp = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_pieces;
    size_t m_next = 0;
};

FuzzServer &server()
{
    static FuzzServer s;
    return s;
}

std::vector<std::string> pieces(std::string_view input)
{
    std::vector<std::string> out;
    for (size_t at = 0; at <= input.size() && out.size() < 16;) {
        const size_t end = input.find("~~", at);
        out.emplace_back(input.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            break;
        at = end + 2;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    server().setPieces(pieces(std::string_view(reinterpret_cast<const char *>(data), size)));
    QDB_SetTimeout(200);
    if (QDB_SelHost(server().host().c_str()) != QDB_OK)
        return 0;
    if (QDB_Init("demo", "secret") == QDB_OK) {
        QDB_UseDB("SALES");
        QDB_SelDB("SALES");
        QDB_SelTable("ITEMS", "");
        auto read = std::make_unique<char *[]>(2);
        read[0] = read[1] = nullptr;
        QDB_MatGetFieldsN("CODE,NAME", read.get(), 2);
        QDB_GetReadN("k", "", "CODE,NAME", read.get(), 2);
        std::free(read[0]);
        std::free(read[1]);
        auto value = std::make_unique<char[]>(12);
        QDB_GetField("CODE", value.get(), 11);
        const char *written[] = {"A1", "Lamp"};
        QDB_PutWriteN("CODE,NAME", written, 2);
    }
    QDB_Finish();
    server().setPieces({}); // freed in the input that made them
    return 0;
}
