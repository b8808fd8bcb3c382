// A started child process: its id and a pidfd that says when it has ended. The handle reaps
// the child; one dropped while the child still runs leaves the reaping to a background
// waiter, so no child stays a zombie.
#pragma once

#include "support/QscInetExport.h"

#include <optional>
#include <sys/types.h>

class QSC_INET_API ProcessHandle {
public:
    ProcessHandle() = default;
    // Takes over the child (a direct child of this process, not reaped yet).
    explicit ProcessHandle(pid_t pid);
    ~ProcessHandle();
    ProcessHandle(ProcessHandle &&other) noexcept;
    ProcessHandle &operator=(ProcessHandle &&other) noexcept;
    ProcessHandle(const ProcessHandle &) = delete;
    ProcessHandle &operator=(const ProcessHandle &) = delete;

    bool valid() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // Readable once the child has ended; -1 where the kernel has no pidfds.
    int fd() const { return m_fd; }

    // True once the child has ended (it is then reaped); never blocks.
    bool ended();
    // Blocks until the child has ended.
    void waitForEnd();
    // Ends the child at once (SIGKILL) and reaps it.
    void terminate();
    // The exit code of a child that ended by itself, 128 + the signal for one that was
    // killed (as shells report it), nothing while it runs.
    std::optional<int> exitStatus() const { return m_status; }

private:
    void reset();
    bool reap(bool block);

    pid_t m_pid = 0;
    int m_fd = -1;
    std::optional<int> m_status;
};
