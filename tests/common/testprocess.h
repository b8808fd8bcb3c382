// A program that a test starts and ends: peers, second instances, test servers and daemons.
// It runs with its standard input and output piped to the test, or with its output thrown
// away; it dies with the test process however that ends. Lines are read and the exit awaited
// with a time limit, and whatever still runs is ended when the object goes.
#pragma once

#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvextest {

class TestProcess {
public:
    enum class Output { Piped, Discarded };

    // argv[0] is looked up on PATH when it names no folder. endSignal ends the program when
    // the object goes; 0 leaves it to end by itself once its input is closed.
    explicit TestProcess(std::vector<std::string> argv, Output output = Output::Piped, int endSignal = SIGKILL)
        : m_endSignal(endSignal)
    {
        int in[2] = {-1, -1}, out[2] = {-1, -1};
        // Close-on-exec, so that a later child does not keep this one's input open.
        if (output == Output::Piped && (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0))
            return;
        std::vector<char *> args;
        for (std::string &a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
            // The program starts with no signal blocked, whatever the test blocks for its own
            // threads: blocked, the end signal would never reach it.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (output == Output::Piped) {
                ::dup2(in[0], 0);
                ::dup2(out[1], 1);
            } else {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        if (output == Output::Piped) {
            ::close(in[0]);
            ::close(out[1]);
            m_stdin = in[1];
            m_stdout = out[0];
        }
    }
    ~TestProcess()
    {
        end();
        if (m_stdout >= 0)
            ::close(m_stdout);
    }
    TestProcess(const TestProcess &) = delete;
    TestProcess &operator=(const TestProcess &) = delete;

    pid_t pid() const { return m_pid; }
    bool running() const { return m_pid > 0 && !m_exitCode; }
    void signal(int sig) const
    {
        if (running())
            ::kill(m_pid, sig);
    }

    // The next line of its output without the line end; nothing when none comes in time.
    std::optional<std::string> readLine(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (size_t nl = m_buffer.find('\n'); nl != m_buffer.npos) {
                std::string line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{m_stdout, POLLIN, 0};
            if (m_stdout < 0 || left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                return std::nullopt;
            char chunk[256];
            const ssize_t n = ::read(m_stdout, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            m_buffer.append(chunk, size_t(n));
        }
    }

    void writeLine(const std::string &line)
    {
        const std::string text = line + "\n";
        if (m_stdin >= 0 && ::write(m_stdin, text.data(), text.size()) != ssize_t(text.size()))
            closeInput();
    }

    void closeInput()
    {
        if (m_stdin >= 0)
            ::close(m_stdin);
        m_stdin = -1;
    }

    // Its exit code (128 + the signal when one ended it), or nothing when it runs on.
    std::optional<int> waitExit(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (running()) {
            if (reap(WNOHANG) || std::chrono::steady_clock::now() >= end)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_exitCode;
    }

    // Closes its input, sends the end signal and waits for it; its exit code.
    int end()
    {
        closeInput();
        if (m_endSignal)
            signal(m_endSignal);
        while (running() && !reap(0)) {
        }
        return m_exitCode.value_or(-1);
    }

private:
    bool reap(int flags)
    {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, flags);
        if (r < 0 && errno == EINTR)
            return false;
        if (r == m_pid)
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        else if (r < 0)
            m_exitCode = -1; // not ours to wait for any more
        return r != 0;
    }

    int m_endSignal;
    pid_t m_pid = -1;
    int m_stdin = -1, m_stdout = -1;
    std::optional<int> m_exitCode;
    std::string m_buffer;
};

// Runs a command through /bin/sh (the tests' own fixed commands only); its standard output.
inline std::string run(const std::string &command, int *status = nullptr)
{
    std::string out;
    FILE *p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int rc = ::pclose(p);
    if (status)
        *status = rc;
    return out;
}

} // namespace orvextest
