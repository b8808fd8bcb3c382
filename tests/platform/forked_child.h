// A child process for tests of what processes share: it runs a function that reports to the
// parent through a pipe, and it is always reaped, killed first when it outlives its time.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class ForkedChild {
public:
    // The function gets a callback that sends one line to the parent.
    using Body = std::function<void(const std::function<void(const std::string &)> &say)>;

    explicit ForkedChild(const Body &body)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            int out = fds[1];
            auto say = [out](const std::string &line) {
                std::string l = line + "\n";
                (void)!::write(out, l.data(), l.size());
            };
            int rc = 0;
            try {
                body(say);
            } catch (const std::exception &e) {
                say(std::string("exception: ") + e.what());
                rc = 2;
            }
            ::_exit(rc);
        }
        ::close(fds[1]);
        m_in = fds[0];
    }
    ~ForkedChild()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_in >= 0)
            ::close(m_in);
    }
    ForkedChild(const ForkedChild &) = delete;
    ForkedChild &operator=(const ForkedChild &) = delete;

    bool started() const { return m_pid > 0; }

    // The next line the child sent, or "<timeout>" / "<closed>".
    std::string readLine(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            struct pollfd p {m_in, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                return "<timeout>";
            char c;
            if (::read(m_in, &c, 1) != 1)
                return "<closed>";
            if (c == '\n')
                return line;
            line += c;
        }
    }

    void kill9()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_reaped = true;
    }

    // The child's exit code, or -1 when it had to be killed after the time-out.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill9();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    bool m_reaped = false;
};
