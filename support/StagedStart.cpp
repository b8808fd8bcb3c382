// Start of a staged version; see StagedStart.h.
#include "support/StagedStart.h"

#include "support/AuxFormat.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace support::web {
namespace fs = std::filesystem;

namespace {

// Empty when path is this user's own folder (or, with file, executable file) that nobody else
// may write; else the cause.
std::string ownEntry(const fs::path &path, bool file)
{
    const std::string named = std::string("'").append(path.string()) + "'";
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return named + ": " + std::strerror(errno);
    if (S_ISLNK(st.st_mode))
        return named + " is a link";
    if (file ? !S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR) : !S_ISDIR(st.st_mode))
        return named + " is not " + (file ? "an executable file" : "a folder");
    if (st.st_uid != ::geteuid())
        return named + " belongs to another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return named + " may be written by others";
    return {};
}

} // namespace

std::optional<StagedProgram> FindStagedProgram(const fs::path &root, uint32_t running, const fs::path &runningExe,
                                               std::string &why)
{
    why.clear();
    std::error_code ec;
    const fs::path current = root / "current";
    if (!fs::is_symlink(fs::symlink_status(current, ec)))
        return std::nullopt;
    // Only the link StageVersion makes: "versions/<version>".
    const fs::path target = fs::read_symlink(current, ec);
    const std::string version = target.filename().string();
    uint32_t staged = 0;
    std::string canonical;
    if (ec || target.parent_path() != "versions" || !ParseVersionStr(version, staged) ||
        FmtVersionStr(staged, canonical) != version) {
        why = std::string("'").append(current.string()) + "' does not name a staged version";
        return std::nullopt;
    }
    if (!IsVersionNewer(staged, running))
        return std::nullopt; // an older one planted there is never run either
    const fs::path folder = root / target;
    const fs::path program = folder / "bin" / "orvexws";
    for (const auto &[path, file] : {std::pair{root, false}, {root / "versions", false}, {folder, false},
                                     {folder / "bin", false}, {program, true}})
        if (why = ownEntry(path, file); !why.empty()) {
            why = "version " + version + " is staged but not run: " + why;
            return std::nullopt;
        }
    if (fs::equivalent(program, runningExe, ec))
        return std::nullopt; // this is the staged version
    return StagedProgram{program, version};
}

void StartStagedVersion(const fs::path &root, uint32_t running, char **argv, std::string &why)
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const std::optional<StagedProgram> staged = FindStagedProgram(root, running, self, why);
    if (!staged)
        return;
    if (const char *mark = std::getenv(kStagedStartMark)) {
        why = "version " + staged->version + " is staged but not run: this start came from version " + mark;
        return;
    }
    ::setenv(kStagedStartMark, staged->version.c_str(), 1);
    ::execv(staged->program.c_str(), argv);
    why = "version " + staged->version + " is staged but could not start: " + std::strerror(errno);
    ::unsetenv(kStagedStartMark);
}

} // namespace support::web
