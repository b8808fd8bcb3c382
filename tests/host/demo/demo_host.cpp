// orvexws_demo_host: serves one demo session on 127.0.0.1 for `make run`.
//
//     orvexws_demo_host [--report] [--any-port] [--remote-gui] PROFILE.QPF [seconds [link-reset-after-seconds]]
//
// Writes the demo profile (host, port, account and its scrambled password), then serves until
// the seconds are up. Each session runs the demo host program: a login, a prompt and the
// commands "help", "attr", "lines" and "logout", typed as PC scan codes. With a reset time the
// host drops the session's link then, so a program started with /AUTOEXIT ends by itself (the
// headless run). With --remote-gui the server offers the remote GUI, and "form" opens a form on
// the work station over it (when the work station started one) and reports what the host
// learns of it (DemoForm.h). With --report, standard output gets a line for each read of keys ("typed",
// the characters decoded, C-escaped and quoted, "from" and the scan codes) and one for each
// screen a line entered brings ("screen" and its name, "banner" for a new login), so the road
// tests see what the host understood. With --any-port the host listens on a free port instead
// of the program's default one, so several runs go on at once.
#include "CycleTestHost.h"
#include "DemoFiles.h"
#include "DemoForm.h"
#include "DemoHostCommands.h"
#include "DemoReports.h"
#include "DemoScreens.h"
#include "DemoTerminal.h"
#include "LineProgram.h"
#include "ScanCodeDecoder.h"
#include "session/crypt/password_scrambler.h"
#include "tests/common/stopsignals.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr uint16_t kDemoPort = 3299; // the program's default server port
constexpr const char *kAccount = "DEMO", *kPassword = "demo";

unsigned argSeconds(int argc, char **argv, int index, unsigned def)
{
    return argc > index ? unsigned(std::strtoul(argv[index], nullptr, 10)) : def;
}

// The host program of one host process: the keyboard it reads and the terminal it serves.
struct DemoSession {
    demohost::ScanCodeDecoder keyboard;
    demohost::WindowAnswers windowAnswers;
    demohost::DemoTerminal terminal;
    // "sz" running on the line: what the work station sends goes to it raw.
    std::shared_ptr<demohost::LineProgram> program;
};

} // namespace

int main(int argc, char **argv)
{
    bool reporting = false, anyPort = false, remoteGui = false, badFlag = false;
    int flags = 0;
    for (; flags + 1 < argc && std::string_view(argv[flags + 1]).starts_with("--"); ++flags) {
        const std::string_view flag = argv[flags + 1];
        reporting |= flag == "--report";
        anyPort |= flag == "--any-port";
        remoteGui |= flag == "--remote-gui";
        badFlag |= flag != "--report" && flag != "--any-port" && flag != "--remote-gui";
    }
    if (badFlag || argc - flags < 2) {
        std::fprintf(stderr, "usage: %s [--report] [--any-port] [--remote-gui] PROFILE.QPF [seconds [link-reset-after-seconds]]\n",
                     argv[0]);
        return 2;
    }
    argc -= flags;
    argv += flags;
    const unsigned lifetime = argSeconds(argc, argv, 2, 600);
    const unsigned resetAfter = argSeconds(argc, argv, 3, 0);

    sessiontest::CycleTestHost::Options options;
    options.port = anyPort ? 0 : kDemoPort;
    options.name = "DEMOHOST";
    options.lifetime = std::chrono::seconds(lifetime);
    if (remoteGui)
        options.mode = 0x42; // a server that offers the remote GUI over TCP
    // The form is served from the main loop: the host's thread hands it the requests.
    std::atomic<int> formRequests{0}, notices{0};
    std::atomic<demohost::DemoForm::Kind> formKind{demohost::DemoForm::Kind::Order};
    // One host program per host process; the test host calls these on its own thread only.
    std::map<int16_t, DemoSession> sessions;
    auto sessionOf = [&sessions, name = options.name](int16_t process) -> DemoSession & {
        return sessions
            .try_emplace(process, DemoSession{{}, {}, demohost::DemoTerminal(name, kAccount, kPassword), nullptr})
            .first->second;
    };
    options.greeting = [&sessions, sessionOf, reporting](int16_t process) {
        // A link that comes back finds a new login, as a host's terminal line would.
        sessions.erase(process);
        if (reporting)
            demohost::report("screen banner");
        return sessionOf(process).terminal.Greeting();
    };
    sessiontest::CycleTestHost *hostOf = nullptr; // set once the host runs
    std::filesystem::path welcome;
    // One line (or the rest of a read) entered at the host: its report, its screen and what it starts.
    auto enterLine = [reporting, &formRequests, &formKind, &hostOf, &welcome](
                         DemoSession &session, int16_t process, const std::string &typed, const std::string &received) {
        const unsigned lines = session.terminal.linesEntered();
        std::string written = session.terminal.Receive(typed);
        if (reporting) {
            demohost::report(demohost::typedReport(typed, received));
            if (session.terminal.linesEntered() != lines)
                demohost::report("screen " + session.terminal.lastScreen());
        }
        const demohost::LineCommand command = session.terminal.linesEntered() != lines
                                                  ? demohost::LineProgramOf(session.terminal.lastScreen(), welcome.string())
                                                  : demohost::LineCommand{};
        written += command.announce;
        const std::vector<std::string> &programArgs = command.argv;
        if (!programArgs.empty() && hostOf) {
            sessiontest::CycleTestHost *host = hostOf;
            session.program = std::make_shared<demohost::LineProgram>(
                programArgs, [host, process](const std::string &out) { host->sendToProgram(process, out); },
                [host, process, reporting, name = programArgs.front()](int status) {
                    if (reporting)
                        demohost::report(name + " ended " + std::to_string(status));
                    host->sendToProgram(process, demohost::Prompt(kAccount));
                });
        }
        if (session.terminal.linesEntered() != lines)
            if (const auto kind = demohost::FormKindOf(session.terminal.lastScreen())) {
                formKind = *kind;
                ++formRequests;
            }
        return written;
    };
    options.reply = [sessionOf, reporting, &notices, &enterLine](int16_t process, const std::string &bytes) {
        DemoSession &session = sessionOf(process);
        if (session.program && session.program->running()) {
            session.program->input(bytes);
            return std::string();
        }
        // The remote GUI's event notices are no keys.
        std::string received;
        for (const char c : session.windowAnswers.Drop(bytes)) {
            if (uint8_t(c) == 0xEF)
                ++notices;
            else
                received += c;
        }
        if (received.empty())
            return std::string();
        // The report the "mouse" command asked for is no keys: the host shows what it says.
        if (const std::optional<std::string> mouse = demohost::DescribeMouseReport(received)) {
            if (reporting)
                demohost::report(*mouse);
            return session.terminal.ShowLine(*mouse);
        }
        const std::string typed = session.keyboard.Decode(received);
        // Each line typed is the host's input of its own, as a terminal line hands them over one
        // by one, however many one read brought (a fast paste); the read's codes go with its
        // first line.
        if (typed.empty())
            return enterLine(session, process, typed, received);
        std::string written;
        for (size_t from = 0; from < typed.size() && !(session.program && session.program->running());) {
            const size_t end = std::min(typed.find('\r', from), typed.size() - 1) + 1;
            written += enterLine(session, process, typed.substr(from, end - from), from == 0 ? received : "");
            from = end;
        }
        return written;
    };
    // Ended by a signal, the host still removes its folder.
    const orvextest::StopFlag stop;
    // The host's files live in a private folder of their own for this run.
    std::string filesRoot = (std::filesystem::temp_directory_path() / "orvexws-demo-filesXXXXXX").string();
    if (!::mkdtemp(filesRoot.data())) {
        std::fprintf(stderr, "demo host: cannot make a folder for its files\n");
        return 1;
    }
    options.files = std::make_shared<sessiontest::HostFileStore>(filesRoot);
    welcome = options.files->pathOf(std::string(demohost::kDemoHostFile));
    std::filesystem::create_directories(welcome.parent_path());
    std::ofstream(welcome, std::ios::binary) << demohost::kDemoWelcomeText;
    if (!demohost::WriteBatchFile(welcome)) {
        std::fprintf(stderr, "demo host: cannot write its batch file\n");
        return 1;
    }
    if (!demohost::WriteDemoFiles([&](const std::string &name) { return options.files->pathOf(name); })) {
        std::fprintf(stderr, "demo host: cannot write its files into %s\n", filesRoot.c_str());
        return 1;
    }
    sessiontest::CycleTestHost host(options);
    if (!host.started()) {
        const std::string where = anyPort ? "a free port of 127.0.0.1" : "127.0.0.1:" + std::to_string(kDemoPort);
        std::fprintf(stderr, "demo host: cannot listen on %s: %s\n", where.c_str(), host.startError().c_str());
        return 1;
    }
    host.addAccount(kAccount, kPassword);
    hostOf = &host;

    std::ofstream profile(argv[1], std::ios::binary | std::ios::trunc);
    profile << "[Host]\r\nSERVER=DEMOHOST\r\nIPADDRESS=127.0.0.1\r\nIPPORT=" << host.port()
            << "\r\n[Preferences]\r\nACCOUNT=" << kAccount
            << "\r\nPASSWORD=" << session::crypt::PasswordScrambler().ScramblePassword(kPassword)
            << "\r\nNewTimeOut=5\r\n"
            // The terminal's font follows the window, so its cells fill the window's free area.
            << "[Display]\r\nFONTADJ=ON\r\n";
    profile.close();
    if (!profile) {
        std::fprintf(stderr, "demo host: cannot write %s\n", argv[1]);
        return 1;
    }
    // The welcome file's place, for a road to compare what reached the PC with.
    std::printf("demo host: DEMOHOST on 127.0.0.1:%u, profile %s, welcome file %s\n", unsigned(host.port()), argv[1],
                welcome.c_str());
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    bool reset = false;
    std::optional<demohost::DemoForm> form;
    auto reportAll = [reporting](const std::vector<std::string> &lines) {
        for (const std::string &line : lines)
            if (reporting)
                demohost::report(line);
    };
    while (!stop.raised() && std::chrono::steady_clock::now() - start < std::chrono::seconds(lifetime)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (; formRequests > 0; --formRequests) {
            const int fd = host.dwmConnection();
            if (fd < 0) {
                reportAll({"form error: the work station started no remote GUI"});
                continue;
            }
            form.emplace(fd, formKind.load());
            reportAll(form->Open());
        }
        for (; notices > 0; --notices)
            if (form)
                reportAll(form->FetchEvents());
        if (resetAfter && !reset && std::chrono::steady_clock::now() - start >= std::chrono::seconds(resetAfter)) {
            host.resetLinks();
            reset = true;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(filesRoot, ec);
    return 0;
}
