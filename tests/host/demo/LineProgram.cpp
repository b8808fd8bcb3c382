// A program on the demo host's session line; see LineProgram.h.
#include "LineProgram.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace demohost {

LineProgram::LineProgram(const std::vector<std::string> &argv, std::function<void(const std::string &)> output,
                         std::function<void(int)> ended)
    : m_output(std::move(output)), m_ended(std::move(ended))
{
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&m_master, &slave, nullptr, &raw, nullptr) != 0) {
        m_ended(-1);
        return;
    }
    // The pointers lead into argv's strings, which outlive the spawn call. argv must hold at least
    // the program's name, since args[0] is what gets started.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, slave, 0);
    posix_spawn_file_actions_adddup2(&actions, slave, 1);
    // The program must not keep the master open, or the host closing its end would not hang up the
    // line.
    posix_spawn_file_actions_addclose(&actions, m_master);
    const int rc = ::posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(slave);
    if (rc != 0) {
        ::close(m_master);
        m_master = -1;
        m_ended(-1);
        return;
    }
    // Set before the thread starts, because serve() clears it: a program that ends at once could
    // otherwise be marked running again afterwards.
    m_running = true;
    m_reader = std::thread([this] { serve(); });
}

LineProgram::~LineProgram()
{
    // Once serve() has reaped the program its pid may belong to another process, hence the check.
    // The join waits for the exit, and the master is closed only after it because serve() still
    // polls it.
    if (m_running && m_pid > 0)
        ::kill(m_pid, SIGTERM);
    if (m_reader.joinable())
        m_reader.join();
    if (m_master >= 0)
        ::close(m_master);
}

void LineProgram::input(const std::string &bytes)
{
    size_t done = 0;
    while (m_running && done < bytes.size()) {
        // A write may take only part: if 4096 of 5000 bytes go, the next round sends the remaining
        // 904. An interrupted write is repeated, any other error drops the rest.
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR)
            return;
        if (n > 0)
            done += size_t(n);
    }
}

void LineProgram::serve()
{
    char buf[4096];
    for (;;) {
        pollfd p{m_master, POLLIN, 0};
        // The 200 ms limit lets a silent program's exit be noticed too.
        if (::poll(&p, 1, 200) < 0 && errno != EINTR)
            break;
        if (p.revents & POLLIN) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0) {
                // Going straight back to poll drains waiting output before the exit is looked for,
                // so m_ended comes after it.
                m_output(std::string(buf, size_t(n)));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
        }
        // The program's end: its pty hangs up once the last writer is gone.
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // Cleared before the callback, so running() is already false when m_ended is called.
            m_running = false;
            m_ended(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            return;
        }
        // After a hangup poll returns at once, so this pause keeps the loop from spinning until
        // the exit can be collected.
        if (p.revents & (POLLHUP | POLLERR))
            ::usleep(20000);
    }
    m_running = false;
    m_ended(-1);
}

} // namespace demohost
