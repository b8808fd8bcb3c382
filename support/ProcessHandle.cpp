// A started child process; see ProcessHandle.h.
#include "support/ProcessHandle.h"

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

ProcessHandle::ProcessHandle(pid_t pid) : m_pid(pid)
{
    m_fd = int(::syscall(SYS_pidfd_open, pid, 0));
}

ProcessHandle::~ProcessHandle()
{
    reset();
}

ProcessHandle::ProcessHandle(ProcessHandle &&other) noexcept
    : m_pid(std::exchange(other.m_pid, 0)), m_fd(std::exchange(other.m_fd, -1)), m_status(other.m_status)
{
}

ProcessHandle &ProcessHandle::operator=(ProcessHandle &&other) noexcept
{
    if (this != &other) {
        reset();
        m_pid = std::exchange(other.m_pid, 0);
        m_fd = std::exchange(other.m_fd, -1);
        m_status = other.m_status;
    }
    return *this;
}

void ProcessHandle::reset()
{
    if (m_pid > 0 && !m_status && !reap(false)) {
        const pid_t pid = m_pid;
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pid = 0;
}

bool ProcessHandle::reap(bool block)
{
    if (m_status)
        return true;
    if (m_pid <= 0)
        return false;
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == m_pid) {
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return true;
    }
    if (got < 0) // not our child (any more): nothing to wait for
        m_status = -1;
    return got < 0;
}

bool ProcessHandle::ended()
{
    return reap(false);
}

void ProcessHandle::waitForEnd()
{
    reap(true);
}

void ProcessHandle::terminate()
{
    if (m_pid <= 0 || m_status)
        return;
    ::kill(m_pid, SIGKILL);
    reap(true);
}
