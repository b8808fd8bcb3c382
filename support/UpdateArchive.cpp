// Unpacking and staging of product archives; see UpdateArchive.h.
#include "support/UpdateArchive.h"

#include "platform/paths.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace support::web {
namespace {

constexpr size_t kMaxEntries = 10000;
constexpr uint64_t kMaxContent = uint64_t(1) << 30;

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The entry's name as components; false for an absolute name or one with "..".
bool splitName(const std::string &name, std::vector<std::string> &parts)
{
    if (name.empty() || name.front() == '/')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return true;
}

// Opens (making when missing) each folder of parts[0..count) below root, never through a link.
int openFolders(int root, const std::vector<std::string> &parts, size_t count)
{
    int fd = ::dup(root);
    for (size_t i = 0; i < count && fd >= 0; ++i) {
        if (::mkdirat(fd, parts[i].c_str(), 0700) != 0 && errno != EEXIST) {
            ::close(fd);
            return -1;
        }
        const int next = ::openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

bool writeEntry(archive *a, int folder, const std::string &leaf, mode_t perm, uint64_t &content, std::string &why)
{
    const mode_t mode = (perm & 0111) ? 0700 : 0600;
    Fd out(::openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (out.get() < 0) {
        why = std::string("cannot create it: ") + std::strerror(errno);
        return false;
    }
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int rc;
    while ((rc = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
        content += size;
        if (content > kMaxContent) {
            why = "the archive holds more than 1 GiB";
            return false;
        }
        if (::pwrite(out.get(), block, size, offset) != ssize_t(size)) {
            why = std::string("cannot write it: ") + std::strerror(errno);
            return false;
        }
    }
    if (rc != ARCHIVE_EOF) {
        why = archive_error_string(a) ? archive_error_string(a) : "the archive is damaged";
        return false;
    }
    return true;
}

bool unpackInto(const std::filesystem::path &archivePath, int root, std::string &why)
{
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), &archive_read_free);
    archive_read_support_format_tar(a.get());
    archive_read_support_format_gnutar(a.get());
    archive_read_support_filter_gzip(a.get());
    archive_read_support_filter_xz(a.get());
    archive_read_support_filter_none(a.get());
    if (archive_read_open_filename(a.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK) {
        why = std::string("not a readable archive: ") + (archive_error_string(a.get()) ? archive_error_string(a.get()) : "");
        return false;
    }
    archive_entry *entry = nullptr;
    uint64_t content = 0;
    size_t entries = 0;
    int rc;
    while ((rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        const char *raw = archive_entry_pathname(entry);
        const std::string name = raw ? raw : "";
        auto refuse = [&](const std::string &cause) {
            why = "entry '" + name + "': " + cause;
            return false;
        };
        if (++entries > kMaxEntries)
            return refuse("the archive holds more than 10000 entries");
        std::vector<std::string> parts;
        if (!splitName(name, parts))
            return refuse("an absolute name or one with \"..\"");
        const mode_t type = archive_entry_filetype(entry);
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || type == AE_IFLNK)
            return refuse("links are not taken");
        if (type != AE_IFREG && type != AE_IFDIR)
            return refuse("only plain files and folders are taken");
        if (parts.empty())
            continue; // "./" itself
        const size_t folders = type == AE_IFDIR ? parts.size() : parts.size() - 1;
        Fd folder(openFolders(root, parts, folders));
        if (folder.get() < 0)
            return refuse(std::string("cannot make its folder: ") + std::strerror(errno));
        if (type == AE_IFREG) {
            std::string cause;
            if (!writeEntry(a.get(), folder.get(), parts.back(), archive_entry_perm(entry), content, cause))
                return refuse(cause);
        }
    }
    if (rc != ARCHIVE_EOF) {
        why = std::string("the archive is damaged: ") + (archive_error_string(a.get()) ? archive_error_string(a.get()) : "");
        return false;
    }
    if (entries == 0) {
        why = "the archive is empty";
        return false;
    }
    return true;
}

} // namespace

bool UnpackArchive(const std::filesystem::path &archive, const std::filesystem::path &dir, std::string &why)
{
    if (::mkdir(dir.c_str(), 0700) != 0) {
        why = "cannot make '" + dir.string() + "': " + std::strerror(errno);
        return false;
    }
    bool ok = false;
    {
        Fd root(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        ok = root.get() >= 0 && unpackInto(archive, root.get(), why);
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
    if (!splitName(version, parts) || parts.size() != 1 || parts[0] != version) {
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
