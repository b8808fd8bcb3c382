/*
 * Turns the raw bytes of host listings and FIND answers into records, and these into the names and
 * texts the panes show. ReadListingFile loads a listing and ListingReader steps through it,
 * handing out records still in host bytes. ConvertListingRecord then changes a record in place,
 * while MatchListingEntry converts a copy of its own and so expects an unconverted record. FIND
 * answers go another way: ParseFindRecord takes fields from fixed places, and ParseFindDrive or
 * FindEntryShownName takes the name apart.
 */
#include "transfer/HostListing.h"

#include "platform/bytes.h"
#include "session/HostCharset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace transfer {

namespace {

constexpr uint8_t kDriveMarker = 0x20;
constexpr size_t kDriveNameSize = 8;
constexpr size_t kFindKindAt = 272, kFindSizeAt = 280, kFindRecordSize = 800;

// A field that fills its whole width has no zero byte; all of it is taken then.
std::string fixedText(std::span<const uint8_t> b)
{
    const auto end = std::find(b.begin(), b.end(), uint8_t(0));
    return std::string(b.begin(), end);
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}

} // namespace

// The first byte decides: 0x20 starts a drive record, anything else is read as an entry. m_at
// moves only past a complete record, and once m_broken is set each later call gives none.
std::optional<ListingRecord> ListingReader::next()
{
    if (m_broken || m_at >= m_bytes.size())
        return std::nullopt;
    const auto rest = m_bytes.subspan(m_at);
    if (rest[0] == kDriveMarker) {
        if (rest.size() < kDriveRecordSize)
            return m_broken = true, std::nullopt;
        // The fields fill the record exactly: 1 + 8 + 8 + 1 + 2 + 1 = 21 bytes.
        platform::LeReader r(rest.first(kDriveRecordSize));
        r.skip(1);
        DriveRecord d;
        d.firstName = fixedText(r.bytes(kDriveNameSize));
        d.secondName = fixedText(r.bytes(kDriveNameSize));
        d.current = r.u8() != 0;
        d.type = r.u16();
        d.letter = char(r.u8());
        m_at += kDriveRecordSize;
        return d;
    }
    // Even an empty name needs its terminator, hence the one byte beyond the header.
    if (rest.size() < kEntryHeaderSize + 1)
        return m_broken = true, std::nullopt;
    platform::LeReader r(rest);
    EntryRecord e;
    e.kind = r.u8();
    r.skip(2);
    e.flags = r.u8();
    r.skip(4); // the entry's time: not used by the work station
    e.size = r.u32();
    // The search for the terminator stays within the buffer and within 256 bytes, so a name has at
    // most 255 characters.
    const auto name = rest.subspan(kEntryHeaderSize, std::min(kListingNameMax, rest.size() - kEntryHeaderSize));
    const auto end = std::find(name.begin(), name.end(), uint8_t(0));
    if (end == name.end())
        return m_broken = true, std::nullopt;
    e.name.assign(name.begin(), end);
    // Entries have no fixed length: one named "AB" takes 12 + 2 + 1 = 15 bytes, and the next
    // record starts right there.
    m_at += kEntryHeaderSize + e.name.size() + 1;
    return e;
}

std::optional<std::vector<uint8_t>> ReadListingFile(const std::string &path, std::string *error)
{
    auto fail = [&](const std::string &why) {
        if (error)
            *error = "listing file " + path + ": " + why;
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(std::strerror(errno));
    struct stat st{};
    // The checks are made on the open descriptor, so they hold for the very file that is read
    // below, whatever happens to the path meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > kListingFileMax) {
        ::close(fd);
        return fail("not a plain file of at most " + std::to_string(kListingFileMax) + " bytes");
    }
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t got = 0;
    // One read may bring less than was asked for, so reading goes on until the size is reached or
    // nothing more comes.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    // The file may have shrunk since fstat; without this the tail would be zeros that read like
    // records.
    bytes.resize(got);
    return bytes;
}

bool MaskAccepts(uint16_t mask, uint8_t kindBits)
{
    // The hidden bit overrides the rest of the mask: with mask 0x3F a kind of 0x11 is taken, but
    // 0x10 is not, though they share bit 0x10.
    if (mask & kind::kHidden)
        return kindBits & kind::kHidden;
    return (mask & kindBits) != 0;
}

void ConvertListingRecord(ListingRecord &record, NameForm form)
{
    if (auto *d = std::get_if<DriveRecord>(&record)) {
        d->firstName = session::hostToAnsi(d->firstName, true);
        d->secondName = session::hostToAnsi(d->secondName, true);
        return;
    }
    auto &e = std::get<EntryRecord>(record);
    std::string name = session::hostToAnsi(e.name, true);
    name = name.substr(0, name.find(':'));
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    // Runs after the trailing '.' is gone, so that "a.b.c." shows as "c" and not as nothing.
    // Matching keeps the full name, since patterns are compared with all of it.
    if (form == NameForm::Panes && (e.kind & kind::kLibrary) && std::count(name.begin(), name.end(), '.') > 1)
        name = name.substr(name.rfind('.') + 1);
    e.name = std::move(name);
}

bool MatchListingEntry(const std::string &pattern, uint16_t mask, const ListingRecord &record)
{
    const auto *entry = std::get_if<EntryRecord>(&record);
    if (!entry || !MaskAccepts(mask, entry->kind))
        return false;
    ListingRecord converted = record;
    ConvertListingRecord(converted, NameForm::Matching);
    const std::string &name = std::get<EntryRecord>(converted).name;
    std::string wanted = pattern.substr(0, pattern.find(':'));
    // The listing names the entries of the pattern's folder, so only its last name can match.
    if (const size_t slash = wanted.rfind('/'); slash != std::string::npos)
        wanted.erase(0, slash + 1);
    if (equalNoCase(wanted, name))
        return true;
    // The host keeps its 386 command programs under the 32-bit library's name.
    if (wanted.find("system.cmd386.") != std::string::npos)
        return equalNoCase("system.cmd32" + wanted.substr(wanted.rfind('.')), name);
    return false;
}

FindRecord ParseFindRecord(std::span<const uint8_t> record)
{
    FindRecord f;
    // A short record gives empty fields, and ParseFindDrive turns an empty name down.
    if (record.size() < kFindRecordSize)
        return f;
    f.name = fixedText(record.first(kFindKindAt));
    f.kind = record[kFindKindAt];
    f.size = platform::loadLe32(&record[kFindSizeAt]);
    return f;
}

std::optional<DriveRecord> ParseFindDrive(const FindRecord &record)
{
    if (record.name.empty())
        return std::nullopt;
    std::vector<std::string> fields;
    size_t at = 0;
    while (true) {
        const size_t comma = record.name.find(',', at);
        // For the last field comma is npos and the count is huge; substr then stops at the end of
        // the text. "S,SYS,DISK1,3" gives letter S, second name SYS, first name DISK1 and type 3;
        // fields that are not there keep their defaults.
        fields.push_back(record.name.substr(at, comma - at));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    DriveRecord d;
    d.letter = record.name[0];
    if (fields.size() > 1)
        d.secondName = fields[1].substr(0, kDriveNameSize);
    if (fields.size() > 2)
        d.firstName = fields[2].substr(0, kDriveNameSize);
    if (fields.size() > 3)
        d.type = uint16_t(std::strtoul(fields[3].c_str(), nullptr, 10));
    return d;
}

std::string FindEntryShownName(const std::string &name)
{
    // Without a '/' rfind gives npos, and npos + 1 is 0, so the whole name stays. "/a/b.c.d:S"
    // becomes "b.c.d" and in the end "d".
    std::string shown = name.substr(name.rfind('/') + 1);
    shown = shown.substr(0, shown.rfind(':'));
    if (!shown.empty() && shown.back() == '.')
        shown.pop_back();
    if (std::count(shown.begin(), shown.end(), '.') > 1)
        shown = shown.substr(shown.rfind('.') + 1);
    return shown;
}

int HostDriveKind(uint16_t type)
{
    switch (type) {
    case 2:
        return 2;
    case 3:
        return 6;
    case 4:
    case 5:
        return 5;
    // A type not listed above counts as a fixed drive.
    default:
        return 3;
    }
}

std::string HostDriveText(const DriveRecord &drive, bool brackets)
{
    char text[64];
    const char letter = char(std::tolower(uint8_t(drive.letter)));
    // The first name is set to the right in eight places: "FIRST" gets three blanks before it.
    if (brackets || !drive.secondName.empty())
        std::snprintf(text, sizeof text, ":%c %8s [%s]", letter, drive.firstName.c_str(), drive.secondName.c_str());
    else
        std::snprintf(text, sizeof text, ":%c %8s", letter, drive.firstName.c_str());
    return text;
}

uint32_t HostFileItemData(uint8_t kindBits, uint32_t size)
{
    // The directory bit is tested first, so an entry with both bits counts as a directory: 0x40 <<
    // 16 is 0x400000.
    if (kindBits & kind::kDirectory)
        return uint32_t(kind::kDirectory) << 16;
    if (kindBits & kind::kLibrary)
        return uint32_t(kind::kLibrary) << 16;
    return size;
}

} // namespace transfer
