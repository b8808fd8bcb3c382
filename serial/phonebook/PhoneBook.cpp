/*
 * Turns the bytes of a phone book file into a PhoneBook and back, and compares phone numbers.
 * Loading reads the file under a size limit and parses the header, then the devices, then the
 * entries; the header's check and counts are tested before any record is read. Saving lays out the
 * same fields in the same order, with the version deciding how many widths are written and whether
 * an entry carries its last three numbers. checkWord serves both directions, so a change to the
 * header's layout has to reach parsePhoneBook, serialize and checkWord together.
 */
#include "serial/phonebook/PhoneBook.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/atomicfile.h"
#include "platform/paths.h"

namespace serial::phonebook {

namespace {

// Sane limits, far above any real book, so a damaged count cannot make us allocate without end.
constexpr std::size_t kMaxFileBytes = 16u << 20;
constexpr std::size_t kMaxText = 4096;
constexpr std::size_t kMaxConfig = 64u << 10;
constexpr std::uint32_t kMaxWidths = 64;
// The smallest device record is its two lengths, the smallest entry its four strings' lengths
// and two numbers.
constexpr std::size_t kMinDeviceBytes = 8;
constexpr std::size_t kMinEntryBytes = 24;

// Folds both halves into one word, so 0x00010002 gives 0x0003.
std::uint16_t xorDword(std::uint32_t v) { return std::uint16_t(v ^ (v >> 16)); }

// XOR of the header's 16-bit words up to the check; a sound header XORs to 0 with its check.
std::uint16_t checkWord(const PhoneBookHeader &h, std::uint32_t widthCount, std::uint32_t deviceCount,
                        std::uint32_t entryCount)
{
    // Version 200 with two widths of 0, no devices, one entry and zeros elsewhere gives 0xC8 ^
    // 0x02 ^ 0x01 = 0xCB. The counts come in as parameters because the header structure does not
    // hold them.
    std::uint16_t x = h.version ^ xorDword(widthCount);
    for (std::uint32_t w : h.widths)
        x ^= xorDword(w);
    for (std::uint32_t v : {deviceCount, h.reservedA, entryCount, h.currentDevice, h.reservedB, h.currentEntry})
        x ^= xorDword(v);
    return x;
}

void checkCount(const CExtFile &f, std::uint32_t count, std::size_t minBytes, const char *what)
{
    // Dividing avoids the overflow that count * minBytes could have. With 100 bytes left and 24
    // per entry at most 4 entries fit, so a count of 5 fails before the loop starts.
    if (count > f.left() / minBytes)
        f.fail(std::to_string(count) + " " + what + " cannot fit in the " + std::to_string(f.left())
               + " bytes left");
}

CDialEntry readEntry(CExtFile &f, std::uint16_t version)
{
    const std::size_t start = f.position();
    CDialEntry e;
    e.name = f.ReadStr("an entry's name", kMaxText);
    e.phone = f.ReadStr("an entry's phone number", kMaxText);
    e.deviceName = f.ReadStr("an entry's device name", kMaxText);
    e.areaCode = f.ReadStr("an entry's area code", kMaxText);
    e.countryCode = std::int32_t(f.ReadDword("an entry's country code"));
    e.useCountryCode = f.ReadDword("an entry's country code flag");
    // Older entries end here, and the remaining fields keep their defaults.
    if (version < kPhoneBookVersion)
        return e;
    e.recordLength = f.ReadDword("an entry's record length");
    e.qcom = f.ReadDword("an entry's QCOM flag");
    e.reserved = f.ReadDword("an entry's reserved value");
    // A newer program may append fields: skip to the end of the record.
    const std::size_t used = f.position() - start;
    // The length counts from the start of the name's own length field. A record of 60 bytes of
    // which 50 were read skips 10; a length of 50 or less skips nothing and is accepted, and the
    // next record starts where reading stopped.
    if (e.recordLength > used)
        f.Skip(e.recordLength - used, "the rest of an entry's record");
    return e;
}

void writeEntry(CExtFile &f, const CDialEntry &e, std::uint16_t version)
{
    const std::size_t start = f.bytes().size();
    f.WriteStr(e.name);
    f.WriteStr(e.phone);
    f.WriteStr(e.deviceName);
    f.WriteStr(e.areaCode);
    f.WriteDword(std::uint32_t(e.countryCode));
    f.WriteDword(e.useCountryCode);
    if (version < kPhoneBookVersion)
        return;
    // The record's length is not known until its last field is written, so a 0 holds its place and
    // is patched afterwards. The length is measured here; e.recordLength is not consulted.
    const std::size_t lengthAt = f.bytes().size();
    f.WriteDword(0);
    f.WriteDword(e.qcom);
    f.WriteDword(e.reserved);
    f.PatchDword(lengthAt, std::uint32_t(f.bytes().size() - start));
}

} // namespace

int ComparePhones(std::string_view a, std::string_view b)
{
    // The walk follows a: its blanks are passed over, and a blank of b is passed over only
    // while a still has a character to match. So a blank after b's last digit stays, and
    // "1234" differs from "1234 " while "1234 " equals "1234", as stored entries compare.
    auto lower = [](char c) { return int(uint8_t(std::tolower(static_cast<unsigned char>(c)))); };
    size_t i = 0, j = 0;
    while (i < a.size()) {
        if (a[i] == ' ') {
            ++i;
            continue;
        }
        if (j < b.size() && b[j] == ' ') {
            ++j;
            continue;
        }
        if (j >= b.size() || lower(a[i]) != lower(b[j]))
            break;
        ++i, ++j;
    }
    // The end of a string counts as 0, so a number that is the beginning of another sorts before
    // it: "12" against "123" gives 0 - 51 = -51.
    const int left = i < a.size() ? lower(a[i]) : 0, right = j < b.size() ? lower(b[j]) : 0;
    return left - right;
}

std::filesystem::path defaultPhoneBook()
{
    return platform::paths::userDataDir() / "QWS_Phones.dat";
}

PhoneBook parsePhoneBook(const std::string &name, const std::string &bytes)
{
    CExtFile f(name, bytes);
    PhoneBook book;
    PhoneBookHeader &h = book.header;
    h.version = f.ReadWord("the version");
    const std::uint32_t widthCount = f.ReadDword("the number of column widths");
    if (widthCount > kMaxWidths)
        f.fail(std::to_string(widthCount) + " column widths, more than " + std::to_string(kMaxWidths));
    // Widths past the fifth are dropped; their low words still count in the check.
    std::uint32_t extra = 0;
    // The header starts with five default widths, which have to go before those of the file are
    // appended.
    h.widths.clear();
    for (std::uint32_t i = 0; i < widthCount; ++i) {
        const std::uint32_t w = f.ReadDword("a column width");
        if (i < kWrittenWidths)
            h.widths.push_back(w);
        else
            extra ^= w;
    }
    const std::uint32_t deviceCount = f.ReadDword("the device count");
    h.reservedA = f.ReadDword("the header");
    const std::uint32_t entryCount = f.ReadDword("the entry count");
    h.currentDevice = f.ReadDword("the current device");
    h.reservedB = f.ReadDword("the header");
    h.currentEntry = f.ReadDword("the current entry");
    const std::uint16_t check = f.ReadWord("the header's check");
    // Tested before the check, so that a newer book is reported as newer even if its header is
    // laid out differently and the check would fail.
    if (h.version > kPhoneBookVersion)
        throw NewerPhoneBookError("The phone book \"" + name + "\" has format " + std::to_string(h.version)
                                  + "; this program reads formats up to "
                                  + std::to_string(kPhoneBookVersion) + ".");
    // checkWord sees the kept widths, while widthCount is the count from the file. XORing in the
    // dropped widths and the stored check leaves 0 for a sound header.
    if ((checkWord(h, widthCount, deviceCount, entryCount) ^ std::uint16_t(extra) ^ check) != 0)
        f.fail("the header's check does not match");

    checkCount(f, deviceCount, kMinDeviceBytes, "device records");
    for (std::uint32_t i = 0; i < deviceCount; ++i) {
        DeviceRecord d;
        d.name = f.ReadStr("a device name", kMaxText);
        d.config = f.ReadStr("a device configuration", kMaxConfig);
        book.devices.push_back(std::move(d));
    }
    checkCount(f, entryCount, kMinEntryBytes, "entries");
    for (std::uint32_t i = 0; i < entryCount; ++i)
        book.entries.push_back(readEntry(f, h.version));
    // An index past the end becomes 0 instead of making the book unreadable. With no devices it is
    // 0 as well, so a user of currentDevice still has to compare it with the size of the list; the
    // same goes for currentEntry.
    if (h.currentDevice >= deviceCount)
        h.currentDevice = 0;
    if (h.currentEntry >= entryCount)
        h.currentEntry = 0;
    return book;
}

namespace {

std::string serialize(const PhoneBook &book, std::uint16_t version, std::size_t widthCount)
{
    // Works on a copy, so the caller's book keeps its version and widths. Resizing cuts surplus
    // widths or adds zeros: five widths become the first two in a backup.
    PhoneBookHeader h = book.header;
    h.version = version;
    h.widths.resize(widthCount, 0);
    const auto deviceCount = std::uint32_t(book.devices.size());
    const auto entryCount = std::uint32_t(book.entries.size());

    CExtFile f("");
    f.WriteWord(h.version);
    f.WriteDword(std::uint32_t(h.widths.size()));
    for (std::uint32_t w : h.widths)
        f.WriteDword(w);
    for (std::uint32_t v : {deviceCount, h.reservedA, entryCount, h.currentDevice, h.reservedB, h.currentEntry})
        f.WriteDword(v);
    // Has to use the changed version and the resized widths, since these are what the reader will
    // find in front of the check.
    f.WriteWord(checkWord(h, std::uint32_t(h.widths.size()), deviceCount, entryCount));
    for (const DeviceRecord &d : book.devices) {
        f.WriteStr(d.name);
        f.WriteStr(d.config);
    }
    for (const CDialEntry &e : book.entries)
        writeEntry(f, e, version);
    return f.bytes();
}

} // namespace

std::string serializePhoneBook(const PhoneBook &book, std::uint16_t version)
{
    // The version passed in decides the format, not the one in the book's header, so a book read
    // in an old format is written in the current one by default. serializeBackup goes by the
    // header instead.
    return serialize(book, version, version >= kPhoneBookVersion ? kWrittenWidths : kBackupWidths);
}

std::string serializeBackup(const PhoneBook &book)
{
    return serialize(book, book.header.version, kBackupWidths);
}

PhoneBook loadPhoneBook(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // Failing to open is harmless only when the file does not exist. An existing book that
        // cannot be opened must throw, because an empty book returned in its place could later be
        // saved over it.
        std::error_code ec;
        if (!std::filesystem::exists(file, ec))
            return {};
        throw PhoneBookError("The phone book \"" + file.string() + "\" cannot be opened.");
    }
    std::string bytes;
    char buf[65536];
    // The last read usually comes up short and sets the fail state although it delivered bytes;
    // gcount() lets those through before the loop ends.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.append(buf, std::size_t(in.gcount()));
        // Checked while reading, so an oversized file is given up early and not first held in
        // memory whole.
        if (bytes.size() > kMaxFileBytes)
            throw PhoneBookError("The phone book \"" + file.string() + "\" is larger than "
                                 + std::to_string(kMaxFileBytes >> 20) + " MiB.");
    }
    if (in.bad())
        throw PhoneBookError("The phone book \"" + file.string() + "\" cannot be read.");
    if (bytes.empty())
        return {};
    return parsePhoneBook(file.string(), bytes);
}

void savePhoneBook(const std::filesystem::path &file, const PhoneBook &book, std::uint16_t version)
{
    platform::saveFileAtomically(file, serializePhoneBook(book, version), platform::SavedMode::OwnerOnly);
}

} // namespace serial::phonebook
