// Unpacking and staging of product archives; see UpdateArchive.h.
#include "support/UpdateArchive.h"

#include "support/UpdateModule.h"

#include "platform/filedescriptor.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace support::web {

bool UnpackArchive(const std::filesystem::path &archive, const std::filesystem::path &dir, std::string &why)
{
    if (::mkdir(dir.c_str(), 0700) != 0) {
        why = "cannot make '" + dir.string() + "': " + std::strerror(errno);
        return false;
    }
    bool ok = false;
    {
        platform::Fd root(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        auto *unpack = reinterpret_cast<UnpackInto *>(UpdateModuleEntry(kUnpackEntry, why));
        ok = unpack && root.get() >= 0 && unpack(archive.c_str(), root.get(), why);
    }
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return ok;
}

bool StageVersion(const std::filesystem::path &archive, const std::filesystem::path &root,
                  const std::string &version, std::string &why)
{
    namespace fs = std::filesystem;
    std::vector<std::string> parts;
    if (!SplitEntryName(version, parts) || parts.size() != 1 || parts[0] != version) {
        why = "'" + version + "' is not a version name";
        return false;
    }
    std::error_code ec;
    const fs::path versions = root / "versions";
    try {
        platform::paths::ensurePrivateDir(root);
        platform::paths::ensurePrivateDir(versions);
    } catch (const std::exception &e) {
        why = e.what();
        return false;
    }
    const fs::path partial = versions / ("." + version + ".partial");
    fs::remove_all(partial, ec);
    if (!UnpackArchive(archive, partial, why))
        return false;
    const fs::path target = versions / version;
    const fs::path old = versions / ("." + version + ".old");
    fs::remove_all(old, ec);
    if (fs::exists(fs::symlink_status(target)))
        fs::rename(target, old, ec);
    fs::rename(partial, target, ec);
    if (ec) {
        why = "cannot move the new version into place: " + ec.message();
        fs::remove_all(partial, ec);
        return false;
    }
    fs::remove_all(old, ec);
    const fs::path link = root / "current.new";
    fs::remove(link, ec);
    fs::create_symlink(fs::path("versions") / version, link, ec);
    if (!ec)
        fs::rename(link, root / "current", ec);
    if (ec) {
        why = "cannot make the new version current: " + ec.message();
        return false;
    }
    return true;
}

} // namespace support::web
