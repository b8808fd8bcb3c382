// orvexws_demo_host: serves one demo session on 127.0.0.1 for `make run`.
//
//     orvexws_demo_host PROFILE.QPF [seconds [link-reset-after-seconds]]
//
// Writes the demo profile (host, port, account and its scrambled password), then serves until
// the seconds are up. Each session runs the demo host program: a login, a prompt and the
// commands "help", "attr", "lines" and "logout". With a reset time the host drops the
// session's link then, so a program started with /AUTOEXIT ends by itself (the headless run).
#include "CycleTestHost.h"
#include "DemoHostCommands.h"
#include "DemoTerminal.h"
#include "session/crypt/password_scrambler.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace {

constexpr uint16_t kDemoPort = 3299; // the program's default server port
constexpr const char *kAccount = "DEMO", *kPassword = "demo";

unsigned argSeconds(int argc, char **argv, int index, unsigned def)
{
    return argc > index ? unsigned(std::strtoul(argv[index], nullptr, 10)) : def;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROFILE.QPF [seconds [link-reset-after-seconds]]\n", argv[0]);
        return 2;
    }
    const unsigned lifetime = argSeconds(argc, argv, 2, 600);
    const unsigned resetAfter = argSeconds(argc, argv, 3, 0);

    sessiontest::CycleTestHost::Options options;
    options.port = kDemoPort;
    options.name = "DEMOHOST";
    options.lifetime = std::chrono::seconds(lifetime);
    // One host program per host process; the test host calls these on its own thread only.
    std::map<int16_t, demohost::DemoTerminal> terminals;
    auto terminalOf = [&terminals, name = options.name](int16_t process) -> demohost::DemoTerminal & {
        return terminals.try_emplace(process, name, kAccount, kPassword).first->second;
    };
    options.greeting = [&terminals, terminalOf](int16_t process) {
        // A link that comes back finds a new login, as a host's terminal line would.
        terminals.erase(process);
        return terminalOf(process).Greeting();
    };
    options.reply = [terminalOf](int16_t process, const std::string &typed) {
        return terminalOf(process).Receive(typed);
    };
    // The host's files live in a private folder of their own for this run.
    std::string filesRoot = (std::filesystem::temp_directory_path() / "orvexws-demo-filesXXXXXX").string();
    if (!::mkdtemp(filesRoot.data())) {
        std::fprintf(stderr, "demo host: cannot make a folder for its files\n");
        return 1;
    }
    options.files = std::make_shared<sessiontest::HostFileStore>(filesRoot);
    const std::filesystem::path welcome = options.files->pathOf(std::string(demohost::kDemoHostFile));
    std::filesystem::create_directories(welcome.parent_path());
    std::ofstream(welcome, std::ios::binary) << demohost::kDemoWelcomeText;
    sessiontest::CycleTestHost host(options);
    if (!host.started()) {
        std::fprintf(stderr, "demo host: cannot listen on 127.0.0.1:%u: %s\n", unsigned(kDemoPort),
                     host.startError().c_str());
        return 1;
    }
    host.addAccount(kAccount, kPassword);

    std::ofstream profile(argv[1], std::ios::binary | std::ios::trunc);
    profile << "[Host]\r\nSERVER=DEMOHOST\r\nIPADDRESS=127.0.0.1\r\nIPPORT=" << host.port()
            << "\r\n[Preferences]\r\nACCOUNT=" << kAccount
            << "\r\nPASSWORD=" << session::crypt::PasswordScrambler().ScramblePassword(kPassword)
            << "\r\nNewTimeOut=5\r\n";
    profile.close();
    if (!profile) {
        std::fprintf(stderr, "demo host: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("demo host: DEMOHOST on 127.0.0.1:%u, profile %s\n", unsigned(host.port()), argv[1]);
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    bool reset = false;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(lifetime)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (resetAfter && !reset && std::chrono::steady_clock::now() - start >= std::chrono::seconds(resetAfter)) {
            host.resetLinks();
            reset = true;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(filesRoot, ec);
    return 0;
}
