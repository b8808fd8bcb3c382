// The host's folder listings: the records of a DIR_READ listing file (drives and entries,
// back to back in the host character set) and the 800-byte FIND records, read field by field,
// converted for the panes or for matching, and the texts the panes show for them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace transfer {

// Entry kind bits of a listing or FIND record.
namespace kind {
inline constexpr uint8_t kHidden = 0x01, kFile = 0x10, kDirectory = 0x40, kLibrary = 0x80;
}
// DIR_READ masks and the reader masks built on them.
namespace dirmask {
inline constexpr uint16_t kFiles = 0x10, kFolders = 0xC0, kAll = 0xF0, kDrives = 0x20, kHiddenOnly = 0x01,
                          kFindFiles = 0x3F;
}
// FIND search values.
namespace findvalue {
inline constexpr uint16_t kAny = 0, kFiles = 1, kExists = 2, kDrives = 4, kFolders = 6, kCurrentFolder = 7;
}

inline constexpr size_t kDriveRecordSize = 21;
inline constexpr size_t kEntryHeaderSize = 12;
inline constexpr size_t kListingNameMax = 256; // with its terminator
// A listing file larger than this is refused: no host folder needs it, and it is read whole.
inline constexpr size_t kListingFileMax = 64u << 20;

struct DriveRecord {
    std::string firstName, secondName; // host bytes, or PC text once converted
    bool current = false;
    uint16_t type = 0;
    char letter = 0;
};

struct EntryRecord {
    uint8_t kind = 0;
    uint8_t flags = 0; // bit 7: shown also when hidden files are not
    uint32_t size = 0;
    std::string name;
    bool shownWhenHiddenOff() const { return flags & 0x80; }
};

using ListingRecord = std::variant<DriveRecord, EntryRecord>;

// Reads the records of a listing held in memory (the serial link's data buffer, or a listing
// file read whole). A cut record, or a name without its terminator within 256 bytes, ends the
// reading: what came before stays.
class ListingReader {
public:
    explicit ListingReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    std::optional<ListingRecord> next();
    // True when the reading stopped at a cut or broken record rather than at the end.
    bool broken() const { return m_broken; }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
    bool m_broken = false;
};

// Reads a local listing file whole (never through a link); none when it cannot be read or is
// larger than kListingFileMax.
std::optional<std::vector<uint8_t>> ReadListingFile(const std::string &path, std::string *error = nullptr);

// A record is taken when (mask AND kind) is not zero; a mask with bit 0x01 takes only records
// whose bit 0x01 is set.
bool MaskAccepts(uint16_t mask, uint8_t kind);

enum class NameForm { Panes, Matching };
// Host bytes to PC text (the host table with '$' as '_', then OEM to ANSI); the entry name is
// cut at its first ':' and loses a trailing '.'; for the panes a library entry named a.b.c
// shows as c.
void ConvertListingRecord(ListingRecord &record, NameForm form);

// The record matches the pattern's last name (without the drive suffix), ignoring case; a
// pattern holding "system.cmd386." also matches the same name under "system.cmd32".
bool MatchListingEntry(const std::string &pattern, uint16_t mask, const ListingRecord &record);

// The fields of a FIND answer's 800-byte record that the work station reads.
struct FindRecord {
    std::string name; // as the host gave it: it may hold the path and the drive suffix
    uint8_t kind = 0;
    uint32_t size = 0;
};
FindRecord ParseFindRecord(std::span<const uint8_t> record);
// In drive mode the name holds the letter and the comma-separated second name, first name and
// type; none when it names no drive.
std::optional<DriveRecord> ParseFindDrive(const FindRecord &record);
// The name a FIND entry shows in the panes: after the last '/', cut at the last ':', without a
// trailing '.', and of a name with more than one '.' the part after the last one.
std::string FindEntryShownName(const std::string &name);

// The drive kind of the drive combo's item data (the drive bitmap): 2 removable, 3 fixed,
// 5 CD-ROM, 6 RAM disk.
int HostDriveKind(uint16_t type);
// ":s    FIRST [SECOND]", or without the brackets when the second name is empty (unless
// brackets is set, as the FIND drive list has them).
std::string HostDriveText(const DriveRecord &drive, bool brackets = false);

// The item data of a host file list entry: the size for files, kind << 16 for a folder.
uint32_t HostFileItemData(uint8_t kind, uint32_t size);

} // namespace transfer
