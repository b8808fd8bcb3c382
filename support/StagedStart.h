// The start of a version the web update staged: a program started from its installed folder
// runs the newer version this user's web update put in place (UpdateArchive.h), with the
// same arguments, before it builds anything of its own.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace support::web {

// Set in the environment of a staged start, so that a staged program that starts another
// one never starts a staged version in turn.
inline constexpr const char *kStagedStartMark = "ORVEXWS_STAGED_START";

struct StagedProgram {
    std::filesystem::path program; // <root>/versions/<version>/bin/orvexws
    std::string version;           // "%u.%02u.%02u"
};

// The program of the version <root>/current names, when that version is newer than running
// (a long or short version number) and is not runningExe itself. Nothing, with why empty, when
// no newer version is staged. Nothing, with why telling the cause, when one is staged but not
// this user's own: every folder from root down to the program must belong to this user and be
// writable by nobody else, none of them a link, and the program a plain executable file.
QSC_INET_API std::optional<StagedProgram> FindStagedProgram(const std::filesystem::path &root, uint32_t running,
                                                            const std::filesystem::path &runningExe,
                                                            std::string &why);

// The start-up step: runs the staged program in place of this one (execv, argv unchanged and
// the mark set) when FindStagedProgram names one and this start is not a staged one already.
// Returns only when this program goes on; why is empty, or says why a staged version was not
// run.
QSC_INET_API void StartStagedVersion(const std::filesystem::path &root, uint32_t running, char **argv,
                                     std::string &why);

} // namespace support::web
