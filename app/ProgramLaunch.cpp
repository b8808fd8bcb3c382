// Starting processes from argument vectors; see ProgramLaunch.h.
#include "app/ProgramLaunch.h"

#include "support/LinuxFacts.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace app {

namespace {

// Children are not waited for by their starter; each start collects those that have ended,
// so none stays a zombie for the rest of the run.
std::mutex g_childrenMutex;
std::vector<pid_t> g_children;

void reapEnded()
{
    std::erase_if(g_children, [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

} // namespace

int LaunchArgv(const std::vector<std::string> &argv, std::string *error)
{
    if (argv.empty() || argv[0].empty()) {
        if (error)
            *error = "no program to start";
        return -1;
    }
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    std::lock_guard lock(g_childrenMutex);
    reapEnded();
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        if (error)
            *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    g_children.push_back(pid);
    return int(pid);
}

std::string ProgramFile()
{
    return support::linux_facts::executablePath();
}

} // namespace app
