// Start to a usable window on one virtual display: the program, started with the demo host's
// profile, from exec to the first frame it paints after the host sent its login screen; against
// `xterm -e true` from exec to its window mapped (the time's peer), and qterminal and konsole,
// the Qt terminals a user would pick instead, from exec to their window mapped (the memory's
// peers: xterm draws with Xlib and is no peer of a Qt program's memory). Each run's peak
// resident memory is the kernel's count for the process (ru_maxrss). Five runs of each in turn;
// prints the medians and their ratios (targets: time <= 1.5x xterm's, memory <= 0.5x
// qterminal's), and the same for a Qt Widgets program that only shows a window: the floor of
// any program built on Qt Widgets.
//
// Frames are seen through the X server's DAMAGE extension on the root window, which reports
// drawing into every window on the screen; the host's "screen banner" report line says when it
// sent the login screen, and the first drawing after it that shows light text on a dark ground is the
// terminal showing it (the frame before it may be the status bar's "Connected").
#include "Median.h"

#include "platform/registry.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr auto kStepTimeout = std::chrono::seconds(30);
// Light pixels of text on the terminal's dark background: each between dark ones, with the dark
// ground 6 pixels to either side, in rows that are mostly dark. Dark text on the window's light
// grey (the bars, the attempt's box) has light pixels between its strokes too, but on a light
// ground: the screen shows at most about 110 such pixels before the login screen, 410 with it.
constexpr int kTextStrokes = 250;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

bool onPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty() && ::access((std::string(dir) + "/" + name).c_str(), X_OK) == 0)
            return true;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}

__attribute__((format(printf, 1, 2))) std::string strPrintf(const char *format, ...)
{
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

std::vector<char *> cArgs(std::vector<std::string> &args)
{
    std::vector<char *> out;
    for (std::string &a : args)
        out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

// Starts a process with the given environment; its standard output goes to `out` when given,
// else to /dev/null, as does its error output.
pid_t spawn(std::vector<std::string> args, const std::vector<std::string> &env, int out = -1)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&fa, out, 1);
    else
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> envCopy = env;
    std::vector<char *> argv = cArgs(args), envp = cArgs(envCopy);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Ends a process of ours (with the signal, when given) and returns its peak resident memory
// in KiB.
long reap(pid_t pid, int signal = 0)
{
    if (signal)
        ::kill(pid, signal);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return 0;
    return usage.ru_maxrss;
}

// The lines a child writes to a pipe.
struct LineReader {
    int fd = -1;
    std::string buffer;
    // A whole line read so far, if any.
    std::optional<std::string> take()
    {
        const size_t nl = buffer.find('\n');
        if (nl == std::string::npos)
            return std::nullopt;
        std::string line = buffer.substr(0, nl);
        buffer.erase(0, nl + 1);
        return line;
    }
    // Reads what waits; false at the pipe's end.
    bool feed()
    {
        char chunk[512];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0)
            buffer.append(chunk, size_t(n));
        return n > 0;
    }
    // The next line within the time-out.
    std::optional<std::string> next(Clock::time_point deadline)
    {
        for (;;) {
            if (auto line = take())
                return line;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || (::poll(&p, 1, int(left)) > 0 && !feed()))
                return std::nullopt;
        }
    }
};

// The virtual display and our client connection to it, watching the whole screen.
class Display {
public:
    bool start(const std::vector<std::string> &env)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        // The write end is inherited: Xvfb writes its display number there when it is ready.
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        m_server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                         env);
        ::close(fds[1]);
        LineReader r{fds[0], {}};
        const auto number = r.next(Clock::now() + kStepTimeout);
        ::close(fds[0]);
        if (m_server < 0 || !number)
            return false;
        name = ":" + *number;
        m_conn = xcb_connect(name.c_str(), nullptr);
        if (xcb_connection_has_error(m_conn))
            return false;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_conn, &xcb_damage_id);
        if (!damage || !damage->present)
            return false;
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        m_root = screen->root;
        m_width = screen->width_in_pixels;
        m_rowStrokes.assign(screen->height_in_pixels, 0);
        free(xcb_damage_query_version_reply(m_conn, xcb_damage_query_version(m_conn, 1, 1), nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_conn, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_damage_create(m_conn, xcb_generate_id(m_conn), screen->root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(m_conn);
        return true;
    }
    ~Display()
    {
        free(m_queued);
        if (m_conn)
            xcb_disconnect(m_conn);
        if (m_server > 0)
            reap(m_server, SIGTERM);
    }
    int fd() const { return xcb_get_file_descriptor(m_conn); }
    // The screen's rows that drawing changed, as bands of rows that do not touch.
    struct Drawn {
        std::vector<std::pair<int, int>> bands; // first row, row past the last
        bool empty() const { return bands.empty(); }
        void add(int y0, int y1)
        {
            for (auto it = bands.begin(); it != bands.end();) {
                if (it->first <= y1 && y0 <= it->second) {
                    y0 = std::min(y0, it->first), y1 = std::max(y1, it->second);
                    it = bands.erase(it);
                } else {
                    ++it;
                }
            }
            bands.emplace_back(y0, y1);
        }
    };
    // Takes the events that came: whether a top-level window was mapped, and where the screen
    // was drawn.
    void take(bool &mapped, Drawn &drawn)
    {
        while (xcb_generic_event_t *e = m_queued ? std::exchange(m_queued, nullptr) : xcb_poll_for_event(m_conn)) {
            const uint8_t type = e->response_type & 0x7F;
            mapped |= type == XCB_MAP_NOTIFY;
            if (type == m_damageEvent) {
                const xcb_rectangle_t a = reinterpret_cast<xcb_damage_notify_event_t *>(e)->area;
                if (a.width > 0 && a.height > 0)
                    drawn.add(a.y, a.y + a.height);
            }
            free(e);
        }
    }
    // Drops what came before a run.
    void drain()
    {
        bool mapped = false;
        Drawn drawn;
        take(mapped, drawn);
    }
    // Reads the rows a drawing changed, across the screen, and counts in them the light text on
    // the terminal's dark ground: light pixels with dark ones close on both sides and the dark
    // ground 6 pixels to either side, in rows that are mostly dark. The program's own window
    // shows dark text on light grey, which has light pixels between its strokes too, but on a
    // light ground. Returns the count of every row read since forgetText(): the terminal may
    // draw a screen a few rows at a time.
    int textStrokesWith(const Drawn &drawn)
    {
        const int height = int(m_rowStrokes.size());
        for (const auto &[first, end] : drawn.bands) {
            const int y0 = std::max(first, 0), y1 = std::min(end, height);
            if (y1 <= y0)
                continue;
            xcb_get_image_reply_t *image = xcb_get_image_reply(
                m_conn,
                xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, int16_t(y0), uint16_t(m_width),
                              uint16_t(y1 - y0), ~0u),
                nullptr);
            if (image) {
                countRows(xcb_get_image_data(image), y0, y1);
                free(image);
            }
        }
        return std::accumulate(m_rowStrokes.begin(), m_rowStrokes.end(), 0);
    }
    // Whether events wait that the connection read already (while it waited for a reply):
    // its socket shows no more of them.
    bool hasQueued()
    {
        if (!m_queued)
            m_queued = xcb_poll_for_queued_event(m_conn);
        return m_queued != nullptr;
    }
    void forgetText() { std::fill(m_rowStrokes.begin(), m_rowStrokes.end(), 0); }
    std::string name;

private:
    void countRows(const uint8_t *px, int y0, int y1)
    {
        // 32 bits a pixel on a 24-bit screen, blue first.
        auto at = [&](int x, int y) { return px + 4 * (size_t(y - y0) * size_t(m_width) + size_t(x)); };
        auto dark = [&](int x, int y) { const uint8_t *p = at(x, y); return std::max({p[0], p[1], p[2]}) < 0x90; };
        auto light = [&](int x, int y) { const uint8_t *p = at(x, y); return std::min({p[0], p[1], p[2]}) > 0xA0; };
        for (int y = y0; y < y1; ++y) {
            int &strokes = m_rowStrokes[size_t(y)];
            strokes = 0;
            // Every eighth pixel tells the row's ground.
            int darkInRow = 0, sampled = 0;
            for (int x = 0; x < m_width; x += 8, ++sampled)
                darkInRow += dark(x, y);
            if (darkInRow * 10 < sampled * 6)
                continue;
            for (int x = 6; x + 6 < m_width; ++x)
                strokes += light(x, y) && (dark(x - 1, y) || dark(x - 2, y)) && (dark(x + 1, y) || dark(x + 2, y)) &&
                           dark(x - 6, y) && dark(x + 6, y);
        }
    }

    pid_t m_server = -1;
    xcb_generic_event_t *m_queued = nullptr;
    int m_width = 0;
    std::vector<int> m_rowStrokes;
    xcb_connection_t *m_conn = nullptr;
    uint8_t m_damageEvent = 0;
    xcb_window_t m_root = 0;
};

struct Figure {
    double seconds = 0;
    long peakKiB = 0;
    // The program's: from exec to its first top-level window mapped, as the peers are timed.
    double mappedSeconds = 0;
};

// Waits until a top-level window is mapped, or the time is up; false at once when the process
// ended without one.
bool waitForMap(Display &display, pid_t pid, Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        bool mapped = false;
        Display::Drawn drawn;
        display.take(mapped, drawn);
        if (mapped)
            return true;
        // Left for reap(): WNOWAIT only looks.
        siginfo_t info{};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            display.take(mapped, drawn);
            return mapped;
        }
        pollfd p{display.fd(), POLLIN, 0};
        ::poll(&p, 1, 50);
    }
    return false;
}

// From exec to a top-level window of the command mapped. A command that stays (the floor
// window) is ended then; xterm ends by itself once `true` has run. Under load xterm may see
// `true` end before it maps its window, and then ends without one: such a run is made again,
// up to three times.
std::optional<Figure> mapRun(Display &display, const std::vector<std::string> &command, const std::vector<std::string> &env,
                             bool stays)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        display.drain();
        const auto start = Clock::now();
        const pid_t pid = spawn(command, env);
        if (pid < 0)
            return std::nullopt;
        Figure f;
        const bool ok = waitForMap(display, pid, start + kStepTimeout);
        f.seconds = secondsSince(start);
        f.peakKiB = reap(pid, ok && !stays ? 0 : SIGKILL);
        if (ok)
            return f;
    }
    return std::nullopt;
}

std::optional<Figure> programRun(Display &display, const fs::path &bin, const fs::path &root, int run,
                                 std::vector<std::string> env)
{
    // A host of its own, and fresh folders, for each run: every start is a first one.
    const fs::path folder = root / ("run" + std::to_string(run));
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    for (const auto &[variable, dir] : {std::pair{"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"}})
        env.push_back(std::string(variable) + "=" + (folder / dir).string());
    env.push_back("XDG_RUNTIME_DIR=" + (folder / "runtime").string());
    env.push_back("ORVEXWS_MACHINE_DIR=" + (folder / "machine").string());
    // The demo host listens on a port of its own, not the Q-Windows server's: without this
    // setting the program would ask at its start which one to prefer.
    fs::create_directories(folder / "config" / "orvexws");
    platform::Registry(folder / "config" / "orvexws" / "registry.db", folder / "machine" / "registry.db")
        .setValue(platform::RegRoot::CurrentUser, "Software\\QSC\\OrvexWS\\Frame Info", "Q-Windows Preferred",
                  platform::RegValue::text("No"));
    const std::string profile = (folder / "DEMO.QPF").string();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t host = spawn({(bin / "orvexws_demo_host").string(), "--report", "--any-port", profile, "120"}, env, pipeFds[1]);
    ::close(pipeFds[1]);
    LineReader report{pipeFds[0], {}};
    std::optional<Figure> result;
    const auto started = report.next(Clock::now() + kStepTimeout);
    if (host > 0 && started && started->starts_with("demo host: DEMOHOST")) {
        display.drain();
        display.forgetText();
        const auto start = Clock::now();
        const auto deadline = start + kStepTimeout;
        const pid_t program = spawn({(bin / "orvexws").string(), profile}, env);
        // The report and the display are read in one loop, the report first: the host writes
        // its line before the login screen leaves it, so a frame seen after the line came
        // after the screen was sent.
        bool banner = false;
        double mappedSeconds = 0;
        while (program > 0 && !result && Clock::now() < deadline) {
            pollfd p[2] = {{report.fd, POLLIN, 0}, {display.fd(), POLLIN, 0}};
            ::poll(p, 2, display.hasQueued() ? 0 : 50);
            if ((p[0].revents & (POLLIN | POLLHUP)) && !report.feed())
                break;
            while (auto line = report.take())
                banner |= *line == "screen banner";
            bool mapped = false;
            Display::Drawn drawn;
            display.take(mapped, drawn);
            // The time is taken when the drawing was seen, before its pixels are read.
            const double seconds = secondsSince(start);
            if (mapped && mappedSeconds == 0)
                mappedSeconds = seconds;
            if (!banner || drawn.empty())
                continue;
            if (display.textStrokesWith(drawn) >= kTextStrokes)
                result = Figure{seconds, 0, mappedSeconds};
        }
        if (program > 0) {
            const long peak = reap(program, SIGKILL);
            if (result)
                result->peakKiB = peak;
        }
    }
    if (host > 0)
        reap(host, SIGTERM);
    ::close(pipeFds[0]);
    return result;
}

} // namespace

int main()
{
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    std::string rootText = (fs::temp_directory_path() / "bench-startupXXXXXX").string();
    if (!::mkdtemp(rootText.data()))
        return 1;
    const fs::path root = rootText;
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("DISPLAY=") && !std::string_view(*e).starts_with("XDG_") &&
            !std::string_view(*e).starts_with("QT_QPA_PLATFORM="))
            env.emplace_back(*e);
    Display display;
    if (!display.start(env)) {
        std::fprintf(stderr, "bench_startup: no virtual display (Xvfb with DAMAGE)\n");
        fs::remove_all(root);
        return 1;
    }
    env.push_back("DISPLAY=" + display.name);
    env.push_back("QT_QPA_PLATFORM=xcb");
    // Server searches stay on this machine.
    env.push_back("ORVEXWS_DISCOVERY_INTERFACE=127.0.0.1/32");

    // The peers, each started the same way on the same display; a terminal that is not
    // installed is left out and said so.
    struct Peer {
        const char *name;
        std::vector<std::string> command;
        bool stays;
        std::vector<double> time, peak;
    };
    std::vector<Peer> peers = {{"xterm", {"xterm", "-e", "true"}, false, {}, {}},
                               {"qterminal", {"qterminal"}, true, {}, {}},
                               {"konsole", {"konsole", "--nofork"}, true, {}, {}},
                               {"Qt window", {(bin / "startup_floor_window").string()}, true, {}, {}}};
    std::erase_if(peers, [](const Peer &peer) {
        const bool found = peer.command[0].find('/') != std::string::npos || onPath(peer.command[0]);
        if (!found)
            std::printf("%s is not installed: left out (scripts/install-deps --bench installs it)\n", peer.name);
        return !found;
    });
    std::vector<double> ourTime, ourPeak, ourMapped;
    for (int run = 0; run <= kRuns; ++run) {
        std::string line;
        for (Peer &peer : peers) {
            const auto f = mapRun(display, peer.command, env, peer.stays);
            if (!f) {
                std::fprintf(stderr, "bench_startup: run %d failed (%s)\n", run, peer.name);
                fs::remove_all(root);
                return 1;
            }
            line += strPrintf(", %s %.3f s %ld KiB", peer.name, f->seconds, f->peakKiB);
            if (run > 0) {
                peer.time.push_back(f->seconds);
                peer.peak.push_back(double(f->peakKiB));
            }
        }
        const auto ours = programRun(display, bin, root, run, env);
        if (!ours) {
            std::fprintf(stderr, "bench_startup: run %d failed (orvexws)\n", run);
            fs::remove_all(root);
            return 1;
        }
        std::printf("%s run %d: orvexws %.3f s %ld KiB%s\n", run == 0 ? "warm-up" : "       ", run, ours->seconds,
                    ours->peakKiB, line.c_str());
        if (run > 0) {
            ourTime.push_back(ours->seconds);
            ourPeak.push_back(double(ours->peakKiB));
            ourMapped.push_back(ours->mappedSeconds);
        }
    }
    fs::remove_all(root);
    const double t = bench::median(ourTime), m = bench::median(ourPeak);
    std::printf("\nmedians of %d runs: orvexws from exec to the login prompt painted (%.3f s, %.1f MiB peak) against\n",
                kRuns, t, m / 1024);
    for (const Peer &peer : peers) {
        const double pt = bench::median(peer.time), pm = bench::median(peer.peak);
        const bool timePeer = std::string_view(peer.name) == "xterm", memoryPeer = std::string_view(peer.name) == "qterminal";
        std::printf("  %-10s exec to its window mapped (%.3f s, %.1f MiB): time %.2fx%s, peak memory %.2fx%s\n", peer.name,
                    pt, pm / 1024, t / pt, timePeer ? " (target <= 1.5x)" : "", m / pm,
                    memoryPeer ? " (target <= 0.5x)" : "");
    }
    // The same moment as the peers' figures, for comparison only: the target is the login prompt.
    const double mapped = bench::median(ourMapped);
    std::printf("  orvexws    exec to its window mapped (%.3f s)", mapped);
    for (const Peer &peer : peers)
        std::printf(", %.2fx %s", mapped / bench::median(peer.time), peer.name);
    std::printf("\n");
    return 0;
}
