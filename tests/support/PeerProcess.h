// Runs instance_peer as a child process with a pipe on its stdin and stdout.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

class PeerProcess {
public:
    explicit PeerProcess(std::vector<std::string> args)
    {
        int in[2], out[2];
        // Close-on-exec, so that a later peer does not keep this one's stdin open.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), INSTANCE_PEER);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, INSTANCE_PEER, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        m_stdout = ::fdopen(out[0], "r");
    }
    ~PeerProcess()
    {
        stop();
        if (m_stdout)
            std::fclose(m_stdout);
    }
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    pid_t pid() const { return m_pid; }

    // The peer's first line of output, without its line end.
    std::string readLine()
    {
        char buf[256] = {};
        if (!m_stdout || !std::fgets(buf, sizeof buf, m_stdout))
            return {};
        std::string line = buf;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }

    void sendLine(const std::string &line)
    {
        const std::string text = line + "\n";
        if (m_stdin >= 0 && ::write(m_stdin, text.data(), text.size()) != ssize_t(text.size()))
            ::close(m_stdin), m_stdin = -1;
    }

    // Closes the peer's stdin and waits for it; its exit status.
    int stop()
    {
        if (m_stdin >= 0) {
            ::close(m_stdin);
            m_stdin = -1;
        }
        return reap();
    }

    void kill()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGKILL);
        reap();
    }

private:
    int reap()
    {
        if (m_pid <= 0)
            return m_status;
        ::waitpid(m_pid, &m_status, 0);
        m_pid = -1;
        return m_status;
    }

    pid_t m_pid = -1;
    int m_stdin = -1;
    FILE *m_stdout = nullptr;
    int m_status = -1;
};
