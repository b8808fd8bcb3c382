/*
 * Runs socat as a child process that links two ptys, so a serial line can be tested without
 * hardware. Bytes written to the far end through peerWrite() travel over the pty to the line under
 * test. The line then posts a notification, and the stub copies the bytes out of its shared
 * receive buffer. That buffer has to be given back with ReleaseReceiveBuffer(), either at once or
 * later by the test. Received data arrives through messages, so a test has to pump with waitFor()
 * before it looks at it.
 */
#include "SerialFixture.h"

#include "platform/messagepump.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace serial::test {
namespace {

std::string freshFolder()
{
    // The test launcher gives every case its own data folder.
    const char *base = std::getenv("XDG_DATA_HOME");
    // Without XDG_DATA_HOME the folder is /tmp/ptys, which separate runs would share along with
    // the names of the links in it.
    std::filesystem::path p = std::filesystem::path(base ? base : "/tmp") / "ptys";
    std::filesystem::create_directories(p);
    return p.string();
}

} // namespace

SocatPair::SocatPair()
{
    const std::string folder = freshFolder();
    m_ours = folder + "/com";
    m_peerPath = folder + "/host";
    const std::string a = "PTY,raw,echo=0,link=" + m_ours, b = "PTY,raw,echo=0,link=" + m_peerPath;
    // Under timeout, so a test that dies never leaves it behind.
    std::vector<std::string> args{"timeout", "60", "socat", a, b};
    // The pointers lead into the strings of `args`, so `args` must stay alive and unchanged until
    // the spawn has returned.
    std::vector<char *> argv;
    for (auto &s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    // posix_spawnp reports failure by its return value. The pid kept is that of `timeout`, which
    // passes a SIGTERM on to socat.
    if (posix_spawnp(&m_pid, "timeout", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start socat");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // socat makes the links some time after it was spawned, so both must exist before a test may
    // open either.
    while (!(std::filesystem::exists(m_ours) && std::filesystem::exists(m_peerPath))) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("socat made no ptys");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

SocatPair::~SocatPair()
{
    hangUp();
}

// May be called twice: each part is set back to -1 once it is done, so the destructor after an
// explicit call does nothing more.
void SocatPair::hangUp()
{
    if (m_peer >= 0)
        ::close(m_peer);
    m_peer = -1;
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        // Waits until the child has ended, which also keeps it from staying behind as a zombie.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}

int SocatPair::peer()
{
    // Opened on first use and kept for later calls. O_NOCTTY keeps the pty from becoming the
    // controlling terminal of the test process.
    if (m_peer < 0) {
        m_peer = ::open(m_peerPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_peer < 0)
            throw std::runtime_error("cannot open " + m_peerPath + ": " + std::strerror(errno));
        termios t{};
        tcgetattr(m_peer, &t);
        cfmakeraw(&t);
        tcsetattr(m_peer, TCSANOW, &t);
    }
    return m_peer;
}

void SocatPair::peerWrite(std::string_view bytes)
{
    const int fd = peer();
    size_t done = 0;
    while (done < bytes.size()) {
        // A short write moves `done` forward. When the pty has no room, poll waits up to a second
        // before the next try.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 1000);
        }
    }
}

// Returns as soon as `want` bytes are there, and perhaps with more, since one read takes up to
// 4096. When the time runs out it returns what came so far.
std::string SocatPair::peerRead(size_t want, std::chrono::milliseconds bound)
{
    const int fd = peer();
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (got.size() < want) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            got.append(buf, size_t(n));
    }
    return got;
}

std::string MemorySettings::read(std::string_view section, std::string_view key)
{
    // A key that was not written reads as an empty string, just like one stored empty.
    auto it = values.find(std::string(section) + "/" + std::string(key));
    return it == values.end() ? std::string() : it->second;
}

void MemorySettings::write(std::string_view section, std::string_view key, std::string_view value)
{
    values[std::string(section) + "/" + std::string(key)] = std::string(value);
}

const platform::MessageHandler FrameStub::kHandlers[] = {
    platform::handler<&FrameStub::onCommNotify>(platform::WM_COMMNOTIFY),
    platform::handler<&FrameStub::onLineError>(WM_SERIALLINEERROR),
};

FrameStub::FrameStub() : MessageTarget(kHandlers) {}

// wParam is the number of bytes waiting in `buffer`. They are copied before the release, because
// after it the line may fill the buffer again.
platform::LResult FrameStub::onCommNotify(const platform::Message &m)
{
    ++notifications;
    if (taken)
        ++overlaps;
    received.append(reinterpret_cast<const char *>(buffer.data()), size_t(m.wParam));
    if (autoRelease && line)
        line->ReleaseReceiveBuffer();
    else
        taken = true;
    return 0;
}

bool FrameStub::releaseTaken()
{
    if (!taken)
        return false;
    // Cleared before the release, so a notification that arrived during it would not count as an
    // overlap and would keep its own mark.
    taken = false;
    line->ReleaseReceiveBuffer();
    return true;
}

platform::LResult FrameStub::onLineError(const platform::Message &m)
{
    lineError.assign(m.data.begin(), m.data.end());
    return 0;
}

bool FrameStub::waitFor(size_t want, std::chrono::milliseconds bound)
{
    // Counts everything in `received` since it was last emptied, not just the bytes that come
    // during this wait.
    return platform::pumpUntil([&] { return received.size() >= want; }, bound) == platform::WaitResult::Done;
}

bool FrameStub::waitForLineError(std::chrono::milliseconds bound)
{
    return platform::pumpUntil([&] { return !lineError.empty(); }, bound) == platform::WaitResult::Done;
}

void mapCom1(FrameStub &frame, const SocatPair &pair) { frame.app.write(ComSection(1), "Device", pair.ours()); }

} // namespace serial::test
