/*
 * Answers a session's file requests from a folder tree on disk, in which each drive is a
 * one-letter folder below the root. A request enters through answer, which takes any scripted
 * fault for the command, turns the host name into a path and builds the reply bytes, or hands back
 * callbacks for raw transfers. Open files and searches are kept per process number between
 * requests, so reads, writes and closes need an earlier OPEN, APPEND or CREATE from the same
 * process, and FIND_NEXT continues that process's last FIND. One mutex guards this state, the
 * scripted faults and the log of commands.
 */
#include "HostFileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fnmatch.h>
#include <fstream>
#include <string_view>

namespace sessiontest {
namespace {

namespace fs = std::filesystem;

enum : int16_t {
    CREATE = 400, OPEN = 401, READ = 402, WRITE = 403, CLOSE = 404, FIND = 405, FIND_NEXT = 406,
    READBLOCK = 409, WRITEBLOCK = 410, DIR_READ = 411, ERASE = 412, TCP_READ = 501, TCP_WRITE = 502,
    TCP_XFER_NOTIFY = 503, FILEEXIST = 504, APPEND = 505, CMD_EXEC = 509,
};
// The host's answer codes.
constexpr int16_t kNotFound = 2, kNoFile = 9, kBadName = 13, kIoError = 21;
// These two kinds are also bits of DIR_READ's mask, which is tested directly against kindOf.
constexpr uint8_t kPlainFile = 0x10, kFolder = 0x40;
// kDriveMask is a bit of the DIR_READ mask; the other three are whole values of the word at offset
// 258 of a FIND.
constexpr uint16_t kDriveMask = 0x20, kFindDrives = 4, kFindFolders = 6, kFindCurrent = 7;
constexpr size_t kBlock = 1280, kFindRecord = 800;
constexpr std::string_view kCurrentFolder = "/:A";

// A field past the end of the request reads as zero, so short requests need no separate check
// before their optional fields are read.
uint16_t u16(const std::vector<uint8_t> &d, size_t at) { return at + 2 <= d.size() ? uint16_t(d[at] | d[at + 1] << 8) : 0; }
uint32_t u32(const std::vector<uint8_t> &d, size_t at) { return uint32_t(u16(d, at)) | uint32_t(u16(d, at + 2)) << 16; }
// Stops at the first zero, after n bytes or at the end of the data, whichever comes first.
std::string text(const std::vector<uint8_t> &d, size_t at, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n && at + i < d.size() && d[at + i]; ++i)
        s += char(d[at + i]);
    return s;
}
void put16(std::vector<uint8_t> &d, size_t at, uint16_t v)
{
    if (d.size() < at + 2)
        d.resize(at + 2);
    d[at] = uint8_t(v), d[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t> &d, size_t at, uint32_t v) { put16(d, at, uint16_t(v)), put16(d, at + 2, uint16_t(v >> 16)); }
// The size lets an error keep the length that the command's normal answer has, with zeros after
// the code.
std::vector<uint8_t> rcOnly(int16_t rc, size_t size = 2)
{
    std::vector<uint8_t> a(size, 0);
    put16(a, 0, uint16_t(rc));
    return a;
}
uint32_t dateOf(const fs::path &p)
{
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? uint32_t(st.st_mtim.tv_sec) : 0;
}
// XOR of the file's 16-bit little-endian words over the first count bytes, or over the whole file
// when count is 0. An odd last byte counts as a word with a zero high half: 01 02 03 gives 0x0201
// ^ 0x0003 = 0x0202.
uint16_t checksumOf(const fs::path &p, uint32_t count)
{
    std::ifstream in(p, std::ios::binary);
    uint16_t sum = 0;
    uint64_t left = count == 0 ? UINT64_MAX : count;
    // Holds the first byte of a pair until its partner arrives; -1 means none is waiting, which a
    // byte value can never be.
    int low = -1;
    char c;
    while (left > 0 && in.get(c)) {
        --left;
        if (low < 0) {
            low = uint8_t(c);
        } else {
            sum ^= uint16_t(low | uint8_t(c) << 8);
            low = -1;
        }
    }
    return low >= 0 ? uint16_t(sum ^ low) : sum;
}

} // namespace

HostFileStore::HostFileStore(fs::path root) : m_root(std::move(root)) { fs::create_directories(m_root); }

// One fault waits per command, and a second call for the same command replaces the first.
void HostFileStore::script(int16_t command, Fault fault, int16_t code)
{
    std::lock_guard lock(m_mutex);
    m_faults[command] = {fault, code};
}

void HostFileStore::clearScripts()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

// The caller must hold m_mutex, as answer does. A fault serves one request and is then removed,
// except Mute, which stays until it is replaced or the scripts are cleared.
std::optional<std::pair<HostFileStore::Fault, int16_t>> HostFileStore::takeFault(int16_t command)
{
    auto it = m_faults.find(command);
    if (it == m_faults.end())
        return std::nullopt;
    // Copied, because the erase below invalidates the iterator.
    const auto f = it->second;
    if (f.first != Fault::Mute)
        m_faults.erase(it);
    return f;
}

void HostFileStore::listDotEntries(bool on)
{
    std::lock_guard lock(m_mutex);
    m_dotEntries = on;
}

std::vector<std::string> HostFileStore::commandsRun() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

// Maps a host name to a path below the root: "/DIR/FILE:b" becomes B/DIR/FILE, and a name without
// a drive suffix goes to drive A. An empty path means the name was refused, and callers test for
// that.
fs::path HostFileStore::pathOf(const std::string &hostName) const
{
    std::string name = hostName, drive = "A";
    // Only a colon followed by one final letter counts as a drive; any other colon stays part of
    // the name.
    if (name.size() >= 2 && name[name.size() - 2] == ':' && std::isalpha(uint8_t(name.back()))) {
        drive = std::string(1, char(std::toupper(uint8_t(name.back()))));
        name.resize(name.size() - 2);
    }
    fs::path out = m_root / drive;
    // A leading '/' names the drive's root, a trailing one the folder itself.
    if (!name.empty() && name.front() == '/')
        name.erase(0, 1);
    if (!name.empty() && name.back() == '/')
        name.pop_back();
    if (name.empty())
        return out;
    size_t at = 0;
    // The bound includes name.size() so that an empty last part is seen too: "DIR//" loses one
    // slash above, and the part after the other is empty and refused.
    while (at <= name.size()) {
        const size_t slash = std::min(name.find('/', at), name.size());
        const std::string part = name.substr(at, slash - at);
        // A ".." part would lead out of the drive's folder, so the whole name is refused rather
        // than the part skipped.
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos)
            return {};
        out /= part;
        at = slash + 1;
    }
    return out;
}

// The pointer leads into m_open and is dead once closeFile has erased the entry.
HostFileStore::OpenFile *HostFileStore::open(uint16_t process)
{
    auto it = m_open.find(process);
    return it == m_open.end() ? nullptr : &it->second;
}

// Does nothing when the process has no open file, so the opening commands call it unconditionally.
void HostFileStore::closeFile(uint16_t process)
{
    if (OpenFile *f = open(process)) {
        ::close(f->fd);
        m_open.erase(process);
    }
}

// Lays out the code at 0, the file size at 2, the date at 6 and the kind at 11, so size must be at
// least 12. With a non-zero code the rest stays zero.
std::vector<uint8_t> HostFileStore::fileRecord(int16_t rc, const fs::path &path, size_t size) const
{
    std::vector<uint8_t> a(size, 0);
    put16(a, 0, uint16_t(rc));
    if (rc == 0) {
        std::error_code ec;
        put32(a, 2, uint32_t(fs::file_size(path, ec)));
        put32(a, 6, dateOf(path));
        a[11] = fs::is_directory(path) ? kFolder : kPlainFile;
    }
    return a;
}

// Gives the next result of a search and moves its cursor, so each call consumes one result. When
// nothing is left it answers kNotFound, and goes on doing so.
std::vector<uint8_t> HostFileStore::findAnswer(Find &f)
{
    std::vector<uint8_t> a(2 + kFindRecord, 0);
    std::string name;
    // The current folder is a single result; clearing the flag makes the following call fall
    // through to the empty lists.
    if (f.current) {
        f.current = false;
        name = kCurrentFolder;
    } else if (f.next < f.drives.size()) {
        // The letter, then the second name, the first name and the type.
        const std::string &d = f.drives[f.next++];
        name = d + "," + "DISK" + d + ",DRIVE" + d + ",3";
    } else if (f.next < f.entries.size()) {
        const auto &e = f.entries[f.next++];
        // The cut at 255 keeps the name, which starts at 2, clear of the kind byte at 2 + 272.
        name = e.path().filename().string().substr(0, 255);
        a[2 + 272] = kindOf(e);
        std::error_code ec;
        put32(a, 2 + 280, e.is_regular_file() ? uint32_t(e.file_size(ec)) : 0);
    } else {
        put16(a, 0, uint16_t(kNotFound));
        return a;
    }
    std::copy(name.begin(), name.end(), a.begin() + 2);
    return a;
}

std::optional<std::vector<fs::directory_entry>> HostFileStore::matching(const std::string &pattern) const
{
    std::string path = pattern.substr(0, pattern.find(':'));
    const std::string drive = pattern.find(':') == std::string::npos ? "" : pattern.substr(pattern.find(':'));
    const size_t slash = path.rfind('/');
    std::string mask = slash == std::string::npos ? path : path.substr(slash + 1);
    const fs::path folder = pathOf((slash == std::string::npos ? std::string() : path.substr(0, slash)) + drive);
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return std::nullopt;
    // "*.*" takes names without a dot too, as the host's patterns do.
    if (mask.empty() || mask == "*.*")
        mask = "*";
    std::vector<fs::directory_entry> out;
    for (const auto &e : fs::directory_iterator(folder, ec))
        if (::fnmatch(mask.c_str(), e.path().filename().c_str(), FNM_CASEFOLD) == 0 && !e.is_symlink())
            out.push_back(e);
    // The directory iterator promises no order, so sorting makes listings and searches repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// Takes the one-character folders below the root. Drive Z joins them once DIR_READ has written its
// first listing there.
std::vector<std::string> HostFileStore::driveNames() const
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(m_root, ec))
        if (e.is_directory() && e.path().filename().string().size() == 1)
            out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint8_t> HostFileStore::driveRecords() const
{
    std::vector<uint8_t> out;
    for (const auto &d : driveNames()) {
        // Fixed 21-byte record: a blank, the first name at 1, the second at 9, a flag set only for
        // drive A at 17, the number 3 at 18 and the letter at 20.
        std::vector<uint8_t> r(21, 0);
        r[0] = ' ';
        const std::string first = "DRIVE" + d, second = "DISK" + d;
        std::copy(first.begin(), first.end(), r.begin() + 1);
        std::copy(second.begin(), second.end(), r.begin() + 9);
        r[17] = d == "A";
        put16(r, 18, 3);
        r[20] = uint8_t(d[0]);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// Appends a record of variable length: 12 fixed bytes, the name and a zero, so a file named "AB"
// takes 15 bytes. A reader finds the next record only through that zero.
void HostFileStore::appendEntryRecord(std::vector<uint8_t> &out, const fs::directory_entry &e)
{
    const std::string name = e.path().filename().string().substr(0, 255);
    std::vector<uint8_t> r(12, 0);
    r[0] = kindOf(e);
    r[3] = name[0] == '.' ? 0x00 : 0x80; // dot names are the host's hidden entries
    put32(r, 4, dateOf(e.path()));
    std::error_code ec;
    put32(r, 8, e.is_regular_file() ? uint32_t(e.file_size(ec)) : 0);
    r.insert(r.end(), name.begin(), name.end());
    r.push_back(0);
    out.insert(out.end(), r.begin(), r.end());
}

uint8_t HostFileStore::kindOf(const fs::directory_entry &e) { return e.is_directory() ? kFolder : kPlainFile; }

// Works out the reply to one request. handled with no answer set means the host stays silent on
// purpose, while handled false means that the command is not one of these.
HostFileStore::Reply HostFileStore::answer(int16_t command, const std::vector<uint8_t> &q, bool serialLine)
{
    std::lock_guard lock(m_mutex);
    Reply r;
    r.handled = true;
    const auto fault = takeFault(command);
    // These two faults end the request before anything is logged or touched on disk. The others
    // let it go on and are looked at again further down.
    if (fault && (fault->first == Fault::Silence || fault->first == Fault::Mute))
        return r;
    const uint16_t process = u16(q, 0);
    // 258 bytes are the process word and a complete 256-byte name field; a shorter request gets an
    // empty path.
    const fs::path path = q.size() >= 258 ? pathOf(text(q, 2, 256)) : fs::path();
    auto error = [&](int16_t rc, size_t size = 2) {
        r.answer = rcOnly(rc, size);
        return r;
    };
    // A scripted error skips the command's work entirely. The sizes follow the normal answers, 17
    // for OPEN for example. TCP_XFER_NOTIFY is left out because it gets no answer even then.
    if (fault && fault->first == Fault::ErrorCode && command != TCP_XFER_NOTIFY)
        return error(fault->second, command == OPEN || command == APPEND ? 17
                                   : command == FILEEXIST             ? 19
                                   : command == DIR_READ              ? 258
                                   : command == FIND || command == FIND_NEXT ? 2 + kFindRecord
                                                                             : 2);
    switch (command) {
    case CREATE: {
        m_commands.push_back("CREATE " + text(q, 2, 256));
        if (path.empty())
            return error(kBadName);
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        // This value asks for a folder instead of a file. A folder that already exists counts as
        // success, and no file is opened for the process.
        if (u16(q, 266) == 0x4080)
            return error(fs::create_directory(path, ec) || fs::is_directory(path) ? 0 : kIoError);
        // A process holds one file at a time. Without this the new entry would overwrite the old
        // descriptor and leave it open.
        closeFile(process);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return error(kIoError);
        m_open[process] = {path, text(q, 2, 256), fd, true, 0, 0};
        return error(0);
    }
    case OPEN:
    case APPEND: {
        m_commands.push_back((command == OPEN ? "OPEN " : "APPEND ") + text(q, 2, 256));
        if (path.empty() || !fs::exists(path))
            return error(kNotFound, 17);
        closeFile(process);
        // A folder gets descriptor -1: the command still succeeds and returns the folder's record,
        // but a READ on it then fails with kIoError.
        const int fd = fs::is_directory(path) ? -1
                       : ::open(path.c_str(), (command == OPEN ? O_RDONLY : O_WRONLY | O_APPEND) | O_CLOEXEC);
        m_open[process] = {path, text(q, 2, 256), fd, command == APPEND, 0, 0};
        r.answer = fileRecord(0, path, 17);
        return r;
    }
    case FILEEXIST: {
        m_commands.push_back("FILEEXIST " + text(q, 2, 256));
        if (path.empty() || !fs::exists(path))
            return error(kNotFound, 19);
        r.answer = fileRecord(0, path, 19);
        // Bit 0x01 asks for a checksum over the byte count at 258. It fills the last two of the 19
        // bytes.
        if (q.size() > 262 && (q[262] & 0x01))
            put16(*r.answer, 17, checksumOf(path, u32(q, 258)));
        return r;
    }
    case CLOSE: {
        m_commands.push_back("CLOSE " + text(q, 2, 256));
        OpenFile *f = open(process);
        if (!f)
            return error(kNoFile);
        // Copied before closing, because closeFile erases the entry that f points to.
        const fs::path closed = f->path;
        closeFile(process);
        // The date is applied after the last write, which would have moved the modification time
        // again. Zero leaves the file's times alone.
        if (const uint32_t date = u32(q, 258)) {
            const timespec times[2] = {{time_t(date), 0}, {time_t(date), 0}};
            ::utimensat(AT_FDCWD, closed.c_str(), times, 0);
        }
        return error(0);
    }
    case ERASE: {
        m_commands.push_back("ERASE " + text(q, 2, 256));
        std::error_code ec;
        // remove also takes an empty folder. A missing name and a folder with content both end as
        // kNotFound.
        return error(!path.empty() && fs::remove(path, ec) ? 0 : kNotFound);
    }
    case READ: {
        OpenFile *f = open(process);
        if (!f || f->writing)
            return error(kNoFile, 1286);
        // The answer always has the full 1286 bytes, and the count at 4 tells how many are data.
        // At the end of the file that count is 0 with code 0.
        std::vector<uint8_t> a(6 + kBlock, 0);
        const ssize_t n = ::pread(f->fd, a.data() + 6, kBlock, off_t(f->position));
        if (n < 0)
            return error(kIoError, 1286);
        f->position += uint64_t(n);
        const int16_t block = f->nextBlock++;
        // WrongBlock alters only the number reported; the counter and the file position go on as
        // usual.
        put16(a, 2, uint16_t(fault && fault->first == Fault::WrongBlock ? block + 1 : block));
        put16(a, 4, uint16_t(n));
        r.answer = std::move(a);
        return r;
    }
    case WRITE: {
        OpenFile *f = open(process);
        const uint16_t n = u16(q, 4);
        // The last test makes sure the data announced is really in the request, since write below
        // reads straight from it.
        if (!f || !f->writing || n > kBlock || 6u + n > q.size())
            return error(kNoFile, 4);
        // Data lands at the descriptor's own position, in order of arrival. The block number is
        // not used for placing it, only echoed.
        if (::write(f->fd, q.data() + 6, n) != ssize_t(n))
            return error(kIoError, 4);
        const int16_t block = int16_t(u16(q, 2));
        std::vector<uint8_t> a(4, 0);
        put16(a, 2, uint16_t(fault && fault->first == Fault::WrongBlock ? block + 1 : block));
        r.answer = std::move(a);
        return r;
    }
    case READBLOCK: {
        OpenFile *f = open(process);
        const uint32_t offset = u32(q, 4), length = u32(q, 8);
        m_commands.push_back("READBLOCK " + std::to_string(offset) + " " + std::to_string(length));
        if (!f || f->writing)
            return error(kNoFile, 56 + kBlock);
        // The network gets one block per request; a serial line every block of the length.
        uint32_t done = 0;
        // The body runs at least once, so a zero length or an offset past the end still gets an
        // answer. A serial request for 3000 bytes of a long enough file gives 1280 in the answer,
        // then 1280 and 440 in streamed.
        do {
            std::vector<uint8_t> a(56 + kBlock, 0);
            const uint32_t want = std::min<uint32_t>(length - done, kBlock);
            const ssize_t n = ::pread(f->fd, a.data() + 56, want, off_t(offset) + off_t(done));
            // A failure after the first block returns the blocks read so far; only a failure on
            // the first one becomes an error code.
            if (n < 0)
                return r.answer ? r : error(kIoError, a.size());
            if (n == 0 && r.answer)
                break; // the end of the file ends the stream
            put32(a, 4, offset + done);
            put32(a, 8, uint32_t(n));
            put32(a, 12, kBlock);
            if (r.answer)
                r.streamed.push_back(std::move(a));
            else
                r.answer = std::move(a);
            done += uint32_t(n);
        } while (serialLine && done < length);
        // Drops the later half of the follow-up blocks; the first block, held in answer, still
        // goes out.
        if (fault && fault->first == Fault::CutStream)
            r.streamed.resize(r.streamed.size() / 2);
        return r;
    }
    case WRITEBLOCK: {
        OpenFile *f = open(process);
        const uint32_t offset = u32(q, 4), n = u32(q, 8);
        m_commands.push_back("WRITEBLOCK " + std::to_string(n));
        // n is bounded before it is added to 52, so the sum cannot wrap for a huge count.
        if (!f || !f->writing || n > kBlock || 52u + n > q.size())
            return error(kNoFile, 56);
        if (::pwrite(f->fd, q.data() + 52, n, off_t(offset)) != ssize_t(n))
            return error(kIoError, 56);
        std::vector<uint8_t> a(56, 0);
        put32(a, 12, n);
        r.answer = std::move(a);
        return r;
    }
    case TCP_READ: {
        OpenFile *f = open(process);
        if (!f || f->writing)
            return error(kNoFile, 6);
        const uint32_t offset = u32(q, 2), length = u32(q, 6);
        m_commands.push_back("TCP_READ " + std::to_string(offset) + " " + std::to_string(length));
        r.answer = rcOnly(0, 6);
        // The stream gets its own descriptor, so it can still read after the process's file has
        // been closed. pread leaves the shared file position untouched.
        const int fd = ::dup(f->fd);
        const auto how = fault ? std::optional(fault->first) : std::nullopt;
        // Everything is captured by value, because this runs after answer has returned and
        // released the mutex; it must not reach into m_open.
        r.stream = [fd, offset, length, how](Link &link) {
            // Two of the faults stop halfway: of 1000 bytes asked for, 500 are sent.
            const uint32_t cut = how == Fault::CloseMidStream || how == Fault::Stall ? length / 2 : length;
            std::vector<uint8_t> buf(256 * 1024);
            uint64_t done = 0;
            bool closed = false;
            while (done < cut) {
                const size_t want = size_t(std::min<uint64_t>(buf.size(), cut - done));
                const ssize_t n = ::pread(fd, buf.data(), want, off_t(offset + done));
                if (n <= 0 || !link.send({buf.data(), size_t(n)}))
                    break;
                done += uint64_t(n);
                // A notice of the work station stops the stream; the host then closes.
                if (link.notice(0, closed) || closed) {
                    ::close(fd);
                    link.close();
                    return;
                }
            }
            ::close(fd);
            // Sent after the requested bytes, so the receiver gets more than the length it asked
            // for.
            if (how == Fault::ExtraBytes)
                link.send(std::vector<uint8_t>(333, 0xEE));
            if (how == Fault::CloseMidStream) {
                link.close();
            } else if (how == Fault::Stall) {
                // Stall keeps the link open with half the data missing until this wait returns,
                // and closes it only then.
                link.notice(15000, closed);
                link.close();
            }
        };
        return r;
    }
    case TCP_WRITE: {
        OpenFile *f = open(process);
        if (!f || !f->writing)
            return error(kNoFile);
        const uint32_t length = u32(q, 2);
        m_commands.push_back("TCP_WRITE " + std::to_string(length));
        r.answer = rcOnly(0);
        r.rawExpected = length;
        const int fd = f->fd;
        // Holds the process's own descriptor, not a duplicate, so the file must stay open until
        // the last raw bytes have been taken.
        r.rawSink = [fd](std::span<const uint8_t> bytes) { (void)!::write(fd, bytes.data(), bytes.size()); };
        r.rawDone = [] { return rcOnly(0); };
        // Asks for a notice with the scripted code once half of the length has arrived.
        if (fault && fault->first == Fault::NoticeMidWrite)
            r.noticeAfter = {{length / 2, fault->second}};
        return r;
    }
    case TCP_XFER_NOTIFY:
        // Here the first word is logged as a signed code, not used as a process number.
        m_commands.push_back("TCP_XFER_NOTIFY " + std::to_string(int16_t(u16(q, 0))));
        return r; // never answered
    case DIR_READ: {
        const std::string pattern = text(q, 4, 256);
        m_commands.push_back("DIR_READ " + pattern);
        const uint16_t mask = u16(q, 2);
        std::vector<uint8_t> listing;
        if (mask & kDriveMask) {
            listing = driveRecords();
        } else {
            const auto entries = matching(pattern);
            if (!entries) {
                // A host names the folder to go to instead: the session's current one.
                r.answer = rcOnly(kNotFound, 258);
                std::copy(kCurrentFolder.begin(), kCurrentFolder.end(), r.answer->begin() + 2);
                return r;
            }
            if (m_dotEntries && (mask & kFolder))
                for (const char *dots : {".", ".."})
                    appendEntryRecord(listing, fs::directory_entry(pathOf(pattern.substr(0, pattern.rfind('/'))) / dots));
            for (const auto &e : *entries)
                if (mask & kindOf(e))
                    appendEntryRecord(listing, e);
        }
        // The answer carries only the name of a file on drive Z that holds the listing; the
        // records have to be fetched with a separate read. The running number gives each listing
        // its own file.
        const std::string listingName = "LISTING" + std::to_string(++m_listings) + ".DIR:Z";
        const fs::path file = pathOf(listingName);
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        // The temporary stream is destroyed at the end of this statement, so the listing is
        // flushed and closed before its name is returned.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(listing.data()),
                                                    std::streamsize(listing.size()));
        std::vector<uint8_t> a(258, 0);
        std::copy(listingName.begin(), listingName.end(), a.begin() + 2);
        r.answer = std::move(a);
        return r;
    }
    case FIND: {
        const std::string pattern = text(q, 2, 256);
        const uint16_t value = u16(q, 258);
        m_commands.push_back("FIND " + pattern + (value ? " " + std::to_string(value) : std::string()));
        Find f;
        if (value == kFindDrives) {
            f.drives = driveNames();
        } else if (value == kFindCurrent) {
            // The pattern is ignored for this value, as it is for drives.
            f.current = true;
        } else if (const auto entries = matching(pattern)) {
            for (const auto &e : *entries)
                if (value != kFindFolders || kindOf(e) == kFolder)
                    f.entries.push_back(e);
        }
        // Stored first and then advanced in place, so FIND_NEXT goes on after this result. A new
        // FIND discards the process's earlier search, and an unknown folder leaves an empty one
        // that answers kNotFound.
        r.answer = findAnswer(m_finds[process] = std::move(f));
        return r;
    }
    case FIND_NEXT:
        // A process that never sent a FIND gets an empty search here and so the same kNotFound.
        r.answer = findAnswer(m_finds[process]);
        return r;
    // The command text, its length at 20 and its start at 24, is only logged; nothing is executed
    // and the answer reports success.
    case CMD_EXEC: {
        const uint16_t n = u16(q, 20);
        m_commands.push_back("CMD_EXEC " + text(q, 24, n));
        r.answer = rcOnly(0, 8);
        return r;
    }
    default:
        r.handled = false;
        return r;
    }
}

} // namespace sessiontest
