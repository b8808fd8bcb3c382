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
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/host/dwm/DwmPlayHost.h"

namespace {

using namespace std::chrono;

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

    dwmhost::DwmPlayHost host(std::chrono::seconds(seconds + 5), anyPort ? 0 : 3299);
    if (const std::string error = host.startError(); !error.empty())
        return Fail("cannot listen: " + error);
    if (!host.WriteProfile(profilePath))
        return Fail("cannot write " + profilePath);
    std::printf("dwmplay: DWMHOST on 127.0.0.1:%u, profile %s\n", unsigned(host.port()), profilePath.c_str());
    std::fflush(stdout);

    const auto deadline = steady_clock::now() + std::chrono::seconds(seconds);
    auto left = [&deadline] { return duration_cast<milliseconds>(deadline - steady_clock::now()); };
    if (!host.WaitForDwm(left()))
        return Fail("the work station took no DWM connection");
    std::printf("dwm connected\n");
    std::fflush(stdout);

    std::istringstream lines(all.str());
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.rfind("@notice", 0) == 0) {
            if (!host.WaitNotice(left()))
                return Fail("line " + std::to_string(number) + ": no event notice came");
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
            if (!host.Send(packet))
                return Fail("the DWM connection closed");
        // The answer, and the data answer that its mode announces.
        for (bool more = true; more;) {
            const std::optional<dwmhost::Packet> answer = host.Answer(left());
            if (!answer)
                return Fail("line " + std::to_string(number) + ": no answer");
            PrintAnswer(*answer);
            more = (answer->header.mode & 1) && answer->header.cmd != 79 && answer->header.cmd != 80;
        }
    }
    return 0;
}
