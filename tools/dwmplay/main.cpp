// dwmplay: plays DWM commands against a running orvexws and prints the answers in hex.
//
//     dwmplay [--any-port] PROFILE.QPF SCRIPT [seconds]
//
// Serves one session on 127.0.0.1 as a host with the remote GUI (START_DWM accepted) and
// writes the profile that points orvexws at it. Once the work station has taken the DWM
// connection, every command of the script (the DWM test host's script lines) is sent and its
// answers printed, one line each:
//     answer cmd=<n> rc=<n> mode=<n> len=<n> <hex of the bytes after the header>
// A line "@notice" waits for the work station's 0xEF event notice on the terminal session and
// prints "notice". The tool ends after the last line, or with 1 when the work station does not
// take the DWM connection or answer within the seconds (default 30).
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/host/session/CycleTestHost.h"
#include "tests/host/dwm/DwmWire.h"
#include "session/crypt/password_scrambler.h"

namespace {

using namespace std::chrono;

struct Player {
    int fd;
    steady_clock::time_point deadline;
    dwmhost::AnswerReader reader;

    bool Send(const dwmhost::Bytes &bytes) const
    {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    std::optional<dwmhost::Packet> Answer()
    {
        while (true) {
            if (auto packet = reader.Next())
                return packet;
            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, int(left)) != 1)
                return std::nullopt;
            uint8_t buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return std::nullopt;
            reader.Feed(buf, size_t(n));
        }
    }
};

void PrintAnswer(const dwmhost::Packet &p)
{
    std::printf("answer cmd=%u rc=%d mode=%u len=%u %s\n", unsigned(p.header.cmd), int(p.header.rc),
                unsigned(p.header.mode), unsigned(p.header.len), dwmhost::Hex(p.body.data(), p.body.size()).c_str());
    std::fflush(stdout);
}

int Fail(const std::string &why)
{
    std::fprintf(stderr, "dwmplay: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    const bool anyPort = argc > 1 && std::string_view(argv[1]) == "--any-port";
    first += anyPort ? 1 : 0;
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: %s [--any-port] PROFILE.QPF SCRIPT [seconds]\n", argv[0]);
        return 2;
    }
    const std::string profilePath = argv[first], scriptPath = argv[first + 1];
    const int seconds = argc - first > 2 ? std::atoi(argv[first + 2]) : 30;
    std::ifstream scriptFile(scriptPath);
    if (!scriptFile)
        return Fail("cannot read " + scriptPath);
    std::stringstream all;
    all << scriptFile.rdbuf();

    std::atomic<int> notices{0};
    sessiontest::CycleTestHost::Options options;
    options.port = anyPort ? 0 : 3299;
    options.name = "DWMHOST";
    options.mode = 0x42; // a remote-GUI server over TCP
    options.dwmAnswer = 0;
    options.lifetime = std::chrono::seconds(seconds + 5);
    options.greeting = [](int16_t) { return std::string("DWM PLAY\r\n"); };
    options.reply = [&notices](int16_t, const std::string &received) {
        for (char c : received)
            if (uint8_t(c) == 0xEF)
                ++notices;
        return std::string();
    };
    sessiontest::CycleTestHost host(options);
    if (!host.started())
        return Fail("cannot listen: " + host.startError());
    std::ofstream profile(profilePath, std::ios::binary | std::ios::trunc);
    profile << "[Host]\r\nSERVER=DWMHOST\r\nIPADDRESS=127.0.0.1\r\nIPPORT=" << host.port()
            << "\r\n[Preferences]\r\nACCOUNT=DWM\r\nPASSWORD=" << session::crypt::PasswordScrambler().ScramblePassword("dwm")
            << "\r\nNewTimeOut=5\r\n";
    profile.close();
    if (!profile)
        return Fail("cannot write " + profilePath);
    std::printf("dwmplay: DWMHOST on 127.0.0.1:%u, profile %s\n", unsigned(host.port()), profilePath.c_str());
    std::fflush(stdout);

    const auto deadline = steady_clock::now() + std::chrono::seconds(seconds);
    if (!host.waitFor([&host] { return host.dwmConnection() >= 0; }, duration_cast<milliseconds>(deadline - steady_clock::now())))
        return Fail("the work station took no DWM connection");
    std::printf("dwm connected\n");
    std::fflush(stdout);
    Player player{host.dwmConnection(), deadline, {}};

    std::istringstream lines(all.str());
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.rfind("@notice", 0) == 0) {
            if (!host.waitFor([&notices] { return notices.load() > 0; },
                              duration_cast<milliseconds>(deadline - steady_clock::now())))
                return Fail("line " + std::to_string(number) + ": no event notice came");
            --notices;
            std::printf("notice\n");
            std::fflush(stdout);
            continue;
        }
        std::string error;
        const std::optional<std::vector<dwmhost::Bytes>> packets = dwmhost::ParseScript(line, error);
        if (!packets)
            return Fail(scriptPath + ": line " + std::to_string(number) + ": " + line);
        if (packets->empty())
            continue;
        for (const dwmhost::Bytes &packet : *packets)
            if (!player.Send(packet))
                return Fail("the DWM connection closed");
        // The answer, and the data answer that its mode announces.
        for (bool more = true; more;) {
            const std::optional<dwmhost::Packet> answer = player.Answer();
            if (!answer)
                return Fail("line " + std::to_string(number) + ": no answer");
            PrintAnswer(*answer);
            more = (answer->header.mode & 1) && answer->header.cmd != 79 && answer->header.cmd != 80;
        }
    }
    return 0;
}
