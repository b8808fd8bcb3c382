// Per-user installation of a verified product archive (tar, plain or compressed as Debian's
// tar writes it): unpacked into its own version folder, then made current by renaming a link,
// so a running program keeps the files it started from and the next start takes the new ones.
#pragma once

#include "support/QscInetExport.h"

#include <filesystem>
#include <string>

namespace support::web {

// Unpacks archive into dir, which must not exist yet (made 0700). Only plain files and folders
// are taken: an absolute name, a ".." component, a link, a device or any other kind of entry
// refuses the whole archive, as do more than 10000 entries or 1 GiB of content. On refusal
// nothing is left of dir and why tells the entry and the cause.
QSC_INET_API bool UnpackArchive(const std::filesystem::path &archive, const std::filesystem::path &dir, std::string &why);

// Unpacks into <root>/versions/<version>/ (replacing an earlier copy of that version) and
// points <root>/current at it ("versions/<version>", a relative link) by an atomic rename.
QSC_INET_API bool StageVersion(const std::filesystem::path &archive, const std::filesystem::path &root,
                  const std::string &version, std::string &why);

} // namespace support::web
