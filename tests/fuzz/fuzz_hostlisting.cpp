// Fuzz entry of the host's folder listings: the bytes as a DIR_READ listing, read record by
// record and converted for the panes and for matching, and as 800-byte FIND records. Whatever
// the host wrote, the reader stops inside the bytes, and every name it hands on is a name of
// one folder level without its terminator.
#include "transfer/HostListing.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <variant>

namespace {

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_hostlisting: %s does not hold\n", what);
    std::abort();
}

constexpr size_t kFindRecord = 800;

void readListing(std::span<const uint8_t> bytes)
{
    using namespace transfer;
    ListingReader reader(bytes);
    size_t records = 0;
    while (const std::optional<ListingRecord> record = reader.next()) {
        mustHold(++records <= bytes.size() / kDriveRecordSize + bytes.size() / kEntryHeaderSize,
                 "every record takes bytes of the listing");
        if (const auto *entry = std::get_if<EntryRecord>(&*record))
            mustHold(entry->name.size() < kListingNameMax && entry->name.find('\0') == std::string::npos,
                     "an entry's name ends before its terminator");
        for (const NameForm form : {NameForm::Panes, NameForm::Matching}) {
            ListingRecord converted = *record;
            ConvertListingRecord(converted, form);
            MatchListingEntry("DATA:S/SYSTEM.CMD386.*", dirmask::kAll, converted);
            MatchListingEntry("*", dirmask::kHiddenOnly | dirmask::kFiles, converted);
            if (const auto *drive = std::get_if<DriveRecord>(&converted))
                HostDriveText(*drive, form == NameForm::Panes);
            else if (const auto *entry = std::get_if<EntryRecord>(&converted))
                HostFileItemData(entry->kind, entry->size);
        }
    }
}

void readFindRecords(std::span<const uint8_t> bytes)
{
    using namespace transfer;
    for (size_t at = 0; at + kFindRecord <= bytes.size(); at += kFindRecord) {
        const FindRecord record = ParseFindRecord(bytes.subspan(at, kFindRecord));
        mustHold(record.name.size() < kFindRecord, "a FIND name stays inside its record");
        const std::string shown = FindEntryShownName(record.name);
        mustHold(shown.find('/') == std::string::npos, "a FIND entry shows one folder level");
        if (const std::optional<DriveRecord> drive = ParseFindDrive(record))
            HostDriveKind(drive->type), HostDriveText(*drive, true);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    readListing(bytes);
    readFindRecords(bytes);
    return 0;
}
