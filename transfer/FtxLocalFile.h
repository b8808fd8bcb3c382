// The local side of one transfer. A received file is written beside its target under a
// temporary name and takes the target's name only when the transfer ends well; a resumed one
// is continued in place and cut back to its old length when the transfer fails. Nothing is
// opened through a symbolic link. Failures give the transfer's local error codes (100 + the
// cause: 2 not found, 3 bad path, 4 too many files, 5 access denied, 8 folder full,
// 9 bad seek, 10 I/O error, 11 sharing violation, 13 disk full).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace transfer {

inline constexpr uint16_t kLocalErrorBase = 100;

struct LocalStatus {
    uint64_t size = 0;
    int64_t modified = 0; // seconds since 1970
};

// The status of a plain file (a link is not followed and counts as missing).
std::optional<LocalStatus> StatLocal(const std::filesystem::path &file);
uint16_t LocalErrorOf(int errnoValue);

class LocalFile {
public:
    LocalFile() = default;
    ~LocalFile();
    LocalFile(const LocalFile &) = delete;
    LocalFile &operator=(const LocalFile &) = delete;

    bool openRead(const std::filesystem::path &file);
    // For a new target: a temporary file beside it (its folders made first). For resume: the
    // target itself, positioned at its end.
    bool openReceive(const std::filesystem::path &target, bool resume);

    bool isOpen() const { return m_fd >= 0; }
    // Bytes read (0 at the end), or -1 with error() set.
    long read(std::span<uint8_t> into);
    // A received file's written bytes go to the disk while later ones arrive, so that closing
    // it waits only for the last of them.
    bool write(std::span<const uint8_t> bytes);
    bool seek(uint64_t position);
    // Ends the file: a received one takes its target's name. Then closed.
    bool close();
    // Ends a failed receive: the temporary file is removed, a resumed target cut back.
    void discard();

    uint16_t error() const { return m_error; }

private:
    bool fail(int errnoValue);
    void startWriteback();
    int m_fd = -1;
    uint16_t m_error = 0;
    bool m_receiving = false, m_resumed = false;
    uint64_t m_resumeFrom = 0;
    // Where the next write lands, and the start of what was written since write-out began last.
    uint64_t m_writeAt = 0, m_writebackFrom = 0;
    std::filesystem::path m_target, m_temporary;
};

// Sets the modification (and access) time of a file to a host date; when the time read back
// is more than 60 seconds off, the current time instead. Linux keeps no settable creation
// time, so only these two are set.
bool SetFileDate(const std::filesystem::path &file, int64_t hostDate);
// A host date that cannot be a file's (negative, before 1980) becomes the current time.
int64_t ValidateTimeStamp(int64_t date);
// The host date equals the modification time, or equals the creation (status change) time
// while the modification time is at most one second away.
bool MatchesFileTime(int64_t hostDate, const std::filesystem::path &file);

} // namespace transfer
