// Holds a file from another process as a running session holds its temporary profile.
#pragma once

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace shelltest {

// Holds a file as a running session holds its temporary profile, from another process: the
// util-linux flock tool takes the whole file and keeps it while its command runs.
class FileHolder {
public:
    explicit FileHolder(const std::filesystem::path &file)
    {
        const std::string ready = file.string() + ".held";
        const std::string script = "touch '" + ready + "'; exec sleep 30";
        std::vector<const char *> argv{"flock", "--no-fork", "-x", "-n", file.c_str(), "sh", "-c", script.c_str(), nullptr};
        if (posix_spawnp(&m_pid, "flock", nullptr, nullptr, const_cast<char **>(argv.data()), environ) != 0)
            m_pid = -1;
        for (int i = 0; i < 500 && m_pid > 0 && !std::filesystem::exists(ready); ++i)
            ::usleep(10000);
        m_held = std::filesystem::exists(ready);
        std::filesystem::remove(ready);
    }
    ~FileHolder()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool held() const { return m_held; }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

} // namespace shelltest
