// orvexws_serial_host: the demo host program on a serial line, for the road tests.
//
//     orvexws_serial_host [--report] DEVICE [seconds]
//
// DEVICE is the host's end of a pty pair whose other end is the work station's COM port. The
// host answers the work station's START request in the terminal's frames and shows its login
// banner once the start is over (a terminal line's host also shows it once someone presses a
// key without one), then
// runs the demo host program on the typed scan codes until the seconds are up or the line hangs
// up. With --report it writes the demo host's report lines, and "request START" or "request
// STOP" for each request the work station sends.
// The host's files are in a private folder of their own, its current folder: "sz" sends the
// welcome file from there with lrzsz's sz, "rz" and "rb" send it and the batch file with sz and
// sb, and the ZMODEM receive command ("ZMODEM REC ...")
// runs lrzsz's rz there; each runs on the line itself, as a host's shell runs them, and the
// report says "sz ended N" or "rz ended N" with the exit status.
#include "DemoHostCommands.h"
#include "DemoReports.h"
#include "DemoScreens.h"
#include "DemoTerminal.h"
#include "LineProgram.h"
#include "ScanCodeDecoder.h"
#include "SerialSessionHost.h"
#include "tests/common/stopsignals.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(size_t(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 1000);
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    const bool reporting = argc > 1 && std::string_view(argv[1]) == "--report";
    first += reporting ? 1 : 0;
    if (argc - first < 1 || std::string_view(argv[first]).starts_with("--")) {
        std::fprintf(stderr, "usage: %s [--report] DEVICE [seconds]\n", argv[0]);
        return 2;
    }
    const char *device = argv[first];
    const unsigned lifetime = argc - first > 1 ? unsigned(std::strtoul(argv[first + 1], nullptr, 10)) : 600;
    const int fd = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "serial host: cannot open %s: %s\n", device, std::strerror(errno));
        return 1;
    }
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    // Ended by a signal, the host still removes its folder.
    const orvextest::StopFlag stop;
    std::string files = (std::filesystem::temp_directory_path() / "orvexws-serial-filesXXXXXX").string();
    if (!::mkdtemp(files.data()) || ::chdir(files.c_str()) != 0) {
        std::fprintf(stderr, "serial host: cannot make a folder for its files\n");
        return 1;
    }
    const std::string welcome = files + "/welcome.txt";
    std::ofstream(welcome, std::ios::binary) << demohost::kDemoWelcomeText;
    if (!demohost::WriteBatchFile(welcome)) {
        std::fprintf(stderr, "serial host: cannot write its batch file\n");
        return 1;
    }
    std::printf("demo host: SERIALHOST on %s, files %s, welcome file %s\n", device, files.c_str(), welcome.c_str());
    std::fflush(stdout);

    demohost::ScanCodeDecoder keyboard;
    demohost::DemoTerminal terminal("SERIALHOST", "DEMO", "demo");
    demohost::SerialSessionHost sessions("ORVEX 5.08 SERIALHOST", 1);
    bool greeted = false;
    // sz or rz running on the line: what the work station sends goes to it.
    std::unique_ptr<demohost::LineProgram> program;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
    while (!stop.raised() && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            break; // the line hung up
        }
        if (program && program->running()) {
            program->input(std::string(buf, size_t(n)));
            continue;
        }
        std::string answers;
        const std::string keys = sessions.Receive(std::string_view(buf, size_t(n)), answers);
        const std::string_view received(keys);
        for (const std::string &request : sessions.TakeRequests()) {
            if (reporting)
                demohost::report("request " + request);
            // The next session the line starts is greeted afresh.
            greeted &= request != "STOP";
        }
        if (!answers.empty() && !writeAll(fd, answers))
            break;
        // Every byte read reaches the decoder, the one that wakes the host too: a report's first
        // byte may come in a read of its own, and the rest mean something else without it.
        const std::string typed = keyboard.Decode(received);
        if (!greeted) {
            // A started session wakes the host once its start is over, as does a key; what types
            // nothing at all (the work station's reports, its lights) wakes nobody else.
            if (!sessions.ready() && typed.empty())
                continue;
            greeted = true;
            if (reporting)
                demohost::report("screen banner");
            if (!writeAll(fd, terminal.Greeting()))
                break;
            continue;
        }
        const unsigned lines = terminal.linesEntered();
        const std::string written = terminal.Receive(typed);
        if (reporting) {
            demohost::report(demohost::typedReport(typed, received));
            if (terminal.linesEntered() != lines)
                demohost::report("screen " + terminal.lastScreen());
        }
        const demohost::LineCommand command = terminal.linesEntered() != lines
                                                  ? demohost::LineProgramOf(terminal.lastScreen(), welcome)
                                                  : demohost::LineCommand{};
        // What the program's start is announced with goes before anything of the program's own,
        // and before the host reads the line again.
        if (!writeAll(fd, written + command.announce))
            break;
        const std::vector<std::string> &programArgs = command.argv;
        if (programArgs.empty())
            continue;
        program.reset();
        program = std::make_unique<demohost::LineProgram>(
            programArgs, [fd](const std::string &out) { writeAll(fd, out); },
            [fd, reporting, name = programArgs.front()](int status) {
                if (reporting)
                    demohost::report(name + " ended " + std::to_string(status));
                writeAll(fd, demohost::Prompt("DEMO"));
            });
    }
    program.reset();
    ::close(fd);
    std::error_code ec;
    std::filesystem::remove_all(files, ec);
    return 0;
}
