// Starting processes from argument vectors; see ProgramLaunch.h.
#include "shell/ProgramLaunch.h"

#include "support/LinuxFacts.h"
#include "support/ProcessHandle.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <spawn.h>

extern char **environ;

namespace app {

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
    pid_t pid = 0;
    const bool bare = argv[0].find('/') == std::string::npos;
    const int rc = bare ? ::posix_spawnp(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ)
                        : ::posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        if (error)
            *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    // Nobody waits for the started instance: the dropped handle leaves its reaping to the
    // support library's background waiter, so it never stays a zombie.
    { ProcessHandle reaper(pid); }
    return int(pid);
}

std::vector<std::string> EditorCommand(const std::string &file)
{
    for (const char *name : {"VISUAL", "EDITOR"}) {
        const char *value = std::getenv(name);
        std::vector<std::string> words;
        std::istringstream in(value ? value : "");
        for (std::string word; in >> word;)
            words.push_back(word);
        if (!words.empty()) {
            words.push_back(file);
            return words;
        }
    }
    return {"xdg-open", file};
}

std::string ProgramFile()
{
    return support::linux_facts::executablePath();
}

} // namespace app
