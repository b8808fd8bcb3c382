// A file written beside its target under a temporary name takes the target's place only once
// it is on disk, so a failure never leaves half a file behind.
#pragma once

#include <cerrno>
#include <filesystem>
#include <string>

#include <cstdio>
#include <unistd.h>

namespace session::crypt {

// Syncs and closes fd (always closed), then renames temp over target. Returns 0, or the errno
// of the first step that failed; temp is then removed.
inline int CommitTempFile(int fd, const std::string &temp, const std::filesystem::path &target)
{
    int err = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && std::rename(temp.c_str(), target.c_str()) != 0)
        err = errno;
    if (err != 0)
        ::unlink(temp.c_str());
    return err;
}

} // namespace session::crypt
