// A program run by a test with pipes on its stdin and stdout: lines read with a time limit,
// exit awaited with a time limit, and killed when the test is done with it.
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace qdbtest {

class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char *> args;
        for (std::string &a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (::posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }
    ~ChildProcess()
    {
        if (m_stdin >= 0)
            ::close(m_stdin);
        ::close(m_stdout);
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return m_pid; }
    void signal(int sig) const { ::kill(m_pid, sig); }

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
            pollfd p {m_stdout, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                return std::nullopt;
            char chunk[256];
            ssize_t n = ::read(m_stdout, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            m_buffer.append(chunk, size_t(n));
        }
    }

    void writeLine(const std::string &line) const
    {
        std::string l = line + "\n";
        [[maybe_unused]] ssize_t n = ::write(m_stdin, l.data(), l.size());
    }

    // Its exit code (128 + the signal when one ended it), or nothing when it runs on.
    std::optional<int> waitExit(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
        return std::nullopt;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1, m_stdout = -1;
    bool m_exited = false;
    std::string m_buffer;
};

// The test server in a process of its own, with the sample content.
class HostProcess : public ChildProcess {
public:
    HostProcess() : ChildProcess({QDB_TEST_HOST})
    {
        if (auto line = readLine(std::chrono::seconds(10)))
            m_port = std::stoi(*line);
    }
    ~HostProcess() { signal(SIGCONT); }
    int port() const { return m_port; }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    int m_port = 0;
};

} // namespace qdbtest
