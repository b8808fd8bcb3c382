// Child processes for tests of what several processes, or a user without rights, see of a
// file: run a function in a fork, and let the child drop root when the test runs as root (file
// modes stop no root process).
#pragma once

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvextest {

inline constexpr uid_t kNobody = 65534;

// Runs fn in a forked child and returns its exit code: 98 when it threw, 200 + the signal
// when it died.
inline int inChild(const std::function<int()> &fn)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 98;
        try {
            rc = fn();
        } catch (...) {
        }
        ::_exit(rc);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return 199;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// Whether a child can act as a user without rights on dir: always for an ordinary user; as
// root only when the user nobody can walk down to dir.
inline bool canActAsOrdinaryUser(const std::filesystem::path &dir)
{
    if (::geteuid() != 0)
        return true;
    for (std::filesystem::path p = std::filesystem::absolute(dir);; p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (p == p.root_path())
            return true;
    }
}

// In a child: root becomes the user nobody; an ordinary user stays who it is.
inline bool becomeOrdinaryUser()
{
    return ::geteuid() != 0 || (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
}

} // namespace orvextest
