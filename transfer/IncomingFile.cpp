/*
 * Receives a file into a temporary file in the target folder and gives it its final name only when
 * commit succeeds. A transfer starts with create, resume, appending or discard, passes its data
 * through write, and ends with commit, keepForResume or abandon, which the destructor also calls.
 * Data gathers in m_buffer before it goes to m_fd, while m_received counts the bytes as they
 * arrive. A named part carries the sender's time as its own, and by this time resume recognises
 * it. A filled m_tempPath means there is still a file to remove.
 */
#include "transfer/IncomingFile.h"

#include "transfer/NewFileMode.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace transfer {

namespace {

constexpr size_t kWriteChunk = 1 << 16;
constexpr std::string_view kPartSuffix = ".zmodem-part";

std::string withSlash(const std::string &folder)
{
    std::string dir = folder.empty() ? std::string(".") : folder;
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

// "." name ".zmodem-part", or empty when that is longer than a file name may be.
std::string partName(const std::string &name)
{
    std::string part = "." + name + std::string(kPartSuffix);
    return part.size() > NAME_MAX ? std::string() : part;
}

} // namespace

// Only notes the final path and the time; no file is touched, and the callers supply the
// descriptor.
std::unique_ptr<IncomingFile> IncomingFile::open(const std::string &folder, const std::string &name, int64_t mtime)
{
    std::unique_ptr<IncomingFile> f(new IncomingFile);
    const std::string dir = withSlash(folder);
    f->m_finalPath = dir + name;
    f->m_mtime = mtime;
    return f;
}

// Tries the part name that resume can find again; when that is too long or cannot be opened, a
// random name serves, which cannot be resumed.
std::unique_ptr<IncomingFile> IncomingFile::create(const std::string &folder, const std::string &name, bool text,
                                                   int64_t mtime, std::string &error)
{
    auto f = open(folder, name, mtime);
    f->m_text = text;
    const std::string dir = withSlash(folder);
    if (const std::string part = partName(name); !part.empty()) {
        // A part of the same name that is not resumed belongs to an older offer of the file.
        const std::string path = dir + part;
        ::unlink(path.c_str());
        // O_EXCL makes the open fail if something has taken the name again since the unlink, so no
        // existing file or link is written through.
        f->m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (f->m_fd >= 0) {
            f->m_tempPath = path;
            f->m_namedPart = true;
        }
    }
    if (f->m_fd < 0 && !f->createRandomTemp(error))
        return nullptr;
    f->stampTime();
    return f;
}

bool IncomingFile::createRandomTemp(std::string &error)
{
    const std::string dir = m_finalPath.substr(0, m_finalPath.rfind('/') + 1);
    std::vector<char> temp(dir.begin(), dir.end());
    static constexpr char kPattern[] = ".zmodem-part-XXXXXX";
    // sizeof counts the closing zero too, which mkostemp needs at the end of the template.
    temp.insert(temp.end(), kPattern, kPattern + sizeof kPattern);
    m_fd = mkostemp(temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        error = m_finalPath + ": " + std::strerror(errno);
        return false;
    }
    m_tempPath = temp.data();
    return true;
}

bool IncomingFile::copyFrom(int fd)
{
    for (;;) {
        // With null offsets both file positions move along, so the buffer loop below goes on where
        // this call stopped and copies nothing twice.
        const ssize_t n = ::copy_file_range(fd, nullptr, m_fd, nullptr, 1 << 30, 0);
        if (n == 0)
            return true;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return false;
        // A file system that copies nothing by itself: through a buffer.
        std::vector<uint8_t> buf(kWriteChunk);
        for (;;) {
            const ssize_t r = ::read(fd, buf.data(), buf.size());
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return r == 0;
            // flushBuffer leaves m_buffer empty, so replacing its content loses nothing.
            m_buffer.assign(buf.begin(), buf.begin() + r);
            if (!flushBuffer())
                return false;
        }
    }
}

// Copies the old file into a temporary one and adds the new data there, so the old file stays
// whole until commit renames over it. The copied bytes are not counted in m_received: the length
// given to commit is that of the new data alone.
std::unique_ptr<IncomingFile> IncomingFile::appending(const std::string &folder, const std::string &name,
                                                      int64_t mtime, std::string &error)
{
    auto f = open(folder, name, mtime);
    f->m_appending = true;
    const int old = ::open(f->m_finalPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // A file that does not exist yet is no error; the result then starts empty.
    if (old < 0 && errno != ENOENT) {
        error = f->m_finalPath + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st{};
    if (old >= 0 && (::fstat(old, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(old);
        error = f->m_finalPath + ": not a file that data can be added to";
        return nullptr;
    }
    if (!f->createRandomTemp(error)) {
        if (old >= 0)
            ::close(old);
        return nullptr;
    }
    if (old >= 0) {
        // commit puts these rights on the new file, so adding data does not change them.
        f->m_mode = st.st_mode & 07777;
        const bool copied = f->copyFrom(old);
        ::close(old);
        if (!copied) {
            error = f->m_finalPath + ": " + std::strerror(errno);
            return nullptr; // the destructor removes the temporary file
        }
    }
    return f;
}

// Takes up a part only if its time is exactly the sender's and it is no longer than the offered
// length. A part that does not fit is left as it is, and the caller gets null.
std::unique_ptr<IncomingFile> IncomingFile::resume(const std::string &folder, const std::string &name, int64_t mtime,
                                                   uint64_t length)
{
    const std::string part = partName(name);
    if (part.empty() || mtime <= 0)
        return nullptr;
    const std::string path = withSlash(folder) + part;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtime != mtime || uint64_t(st.st_size) > length) {
        ::close(fd);
        return nullptr;
    }
    auto f = open(folder, name, mtime);
    f->m_fd = fd;
    f->m_tempPath = path;
    f->m_namedPart = true;
    // Counting starts at what is already there: with 3000 bytes of 10000 in the part, 7000 more
    // satisfy the length check in commit.
    f->m_received = uint64_t(st.st_size);
    return f;
}

// Has neither descriptor nor path: write only counts the bytes, and commit succeeds without doing
// anything.
std::unique_ptr<IncomingFile> IncomingFile::discard() { return std::unique_ptr<IncomingFile>(new IncomingFile); }

std::vector<LeftoverPart> IncomingFile::leftoverParts(const std::string &folder)
{
    std::vector<LeftoverPart> parts;
    const std::string dir = withSlash(folder);
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return parts;
    while (const dirent *e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        // The size test asks for at least one character between the dot and the suffix. Random
        // temporary names end in "-XXXXXX" with the letters replaced, so they are passed over.
        if (n.size() <= kPartSuffix.size() + 1 || n.front() != '.' || !n.ends_with(kPartSuffix))
            continue;
        struct stat st{};
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        // ".a.txt.zmodem-part" has 18 characters; 18 - 1 - 12 leaves the 5 of "a.txt".
        parts.push_back({std::string(n.substr(1, n.size() - 1 - kPartSuffix.size())), folder, uint64_t(st.st_size),
                         int64_t(st.st_mtime)});
    }
    ::closedir(d);
    std::sort(parts.begin(), parts.end(), [](const LeftoverPart &a, const LeftoverPart &b) { return a.name < b.name; });
    return parts;
}

bool IncomingFile::removePart(const LeftoverPart &part)
{
    const std::string name = partName(part.name);
    return !name.empty() && ::unlink((withSlash(part.folder) + name).c_str()) == 0;
}

std::optional<uint64_t> IncomingFile::freeSpace(const std::string &folder)
{
    struct statvfs s{};
    if (::statvfs(withSlash(folder).c_str(), &s) != 0)
        return std::nullopt;
    // f_bavail counts the blocks open to ordinary users, without those kept for the superuser, in
    // units of f_frsize.
    return uint64_t(s.f_bavail) * uint64_t(s.f_frsize);
}

IncomingFile::~IncomingFile() { abandon(); }

// Can be called again without effect, as descriptor and path are reset. After a successful commit
// both are already reset, so the destructor leaves the finished file alone.
void IncomingFile::abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

// Text mode rules a part out because dropped characters make its size differ from the place
// reached in the sender's data. The flush comes before the close so that the size on disk is all
// that arrived. Clearing m_tempPath is what keeps the destructor from removing the part.
void IncomingFile::keepForResume()
{
    // Without the sender's time no later offer can be told to be this file; without data there
    // is nothing to go on from.
    if (m_fd < 0 || !m_namedPart || m_text || m_mtime <= 0 || m_received == 0 || !flushBuffer() ||
        ::close(m_fd) != 0) {
        abandon();
        return;
    }
    m_fd = -1;
    // The close wrote nothing more: the time set with the last flush stands.
    m_tempPath.clear();
}

void IncomingFile::stampTime()
{
    // A receiver killed at any moment leaves a part that says which offer it belongs to.
    if (m_mtime > 0 && m_namedPart) {
        // The access time stays as it is; the nanoseconds are zero, as the sender's time is in
        // whole seconds and resume compares it that way.
        timespec times[2] = {{0, UTIME_OMIT}, {m_mtime, 0}};
        ::futimens(m_fd, times);
    }
}

// Writes until the buffer is used up, as one write may take only a part of it. m_writeFailed stays
// set: later calls write nothing and give false again, though the buffer is emptied each time.
bool IncomingFile::flushBuffer()
{
    const uint8_t *p = m_buffer.data();
    size_t n = m_buffer.size();
    while (n > 0 && !m_writeFailed) {
        ssize_t w = ::write(m_fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            m_writeFailed = true;
        else {
            p += w;
            n -= size_t(w);
        }
    }
    // Each write sets the file's time to now, so the sender's time must be put back after it.
    if (!m_buffer.empty())
        stampTime();
    m_buffer.clear();
    return !m_writeFailed;
}

bool IncomingFile::writeOut(const uint8_t *p, size_t n)
{
    m_buffer.insert(m_buffer.end(), p, p + n);
    // True may mean only that the bytes wait in memory; below 65536 bytes a disk error shows at a
    // later flush, at the latest in commit.
    return m_buffer.size() < kWriteChunk || flushBuffer();
}

bool IncomingFile::write(std::span<const uint8_t> data)
{
    if (!fits(data.size()))
        return false;
    // Counted before the text filter, since the length check in commit is about what was sent:
    // "a\r\n" counts 3 bytes and stores 2.
    m_received += data.size();
    if (m_fd < 0 || m_ended)
        return true;
    if (!m_text)
        return writeOut(data.data(), data.size());
    for (uint8_t c : data) {
        // In text mode this byte ends the content: the rest of this block and all later ones are
        // counted but not stored.
        if (c == 0x1A) {
            m_ended = true;
            break;
        }
        if (c != '\r' && !writeOut(&c, 1))
            return false;
    }
    return true;
}

// Length check, flush, rights, time, close and rename come in this order; a failure at a checked
// step removes the temporary file and leaves the final name untouched.
bool IncomingFile::commit(std::optional<uint64_t> expectedLength, int64_t mtime, bool replace,
                          std::string &error)
{
    if (m_fd < 0 && m_tempPath.empty())
        return true; // the discarding sink
    if (expectedLength && *expectedLength != m_received) {
        error = m_finalPath + ": " + std::to_string(m_received) + " bytes arrived of " +
                std::to_string(*expectedLength);
        abandon();
        return false;
    }
    // Must come before the time is set, because a later write would change it again.
    if (!flushBuffer()) {
        error = m_finalPath + ": " + std::strerror(errno);
        abandon();
        return false;
    }
    ::fchmod(m_fd, m_mode ? m_mode : newFileMode());
    if (mtime > 0) {
        timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
        ::futimens(m_fd, times);
    }
    // Some file systems report a failed write only at close, so the file gets its final name only
    // after this has succeeded.
    bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!closed) {
        error = m_finalPath + ": " + std::strerror(errno);
        abandon();
        return false;
    }
    // The plain rename replaces an existing file in one step. An appended file always takes this
    // way, as it already holds the old content; otherwise, without replace, an existing file makes
    // the call fail and stays.
    int r = replace || m_appending ? ::rename(m_tempPath.c_str(), m_finalPath.c_str())
                    : ::renameat2(AT_FDCWD, m_tempPath.c_str(), AT_FDCWD, m_finalPath.c_str(),
                                  RENAME_NOREPLACE);
    if (r != 0) {
        error = m_finalPath + ": " + std::strerror(errno);
        abandon();
        return false;
    }
    m_tempPath.clear();
    return true;
}

} // namespace transfer
