/*
 * Searches and changes a phone book in memory and writes it to disk. Names match without regard to
 * case and numbers through ComparePhones. AddEntry first uses FindEntry to refuse a real duplicate
 * and then gives the entry a name no other has. Questions and messages go through BookQuestions,
 * and a No to a new name or to the conversion ends the operation with false. Edits stay in memory
 * until SaveAgenda writes the book.
 */
#include "serial/phonebook/BookEdit.h"

#include "serial/phonebook/PhoneBookStrings.h"

#include "platform/atomicfile.h"

#include <algorithm>
#include <cctype>

namespace serial::phonebook {
namespace {

// Compares byte by byte. The casts are needed because tolower is undefined for negative char
// values.
bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool hasName(const PhoneBook &book, std::string_view name)
{
    return std::any_of(book.entries.begin(), book.entries.end(), [&](const CDialEntry &e) { return sameText(e.name, name); });
}

// The version this program's books are converted to, as the questions name it.
constexpr std::string_view kProgramVersion = "3.00.15";

} // namespace

bool IsEqual(const CDialEntry &a, const CDialEntry &b)
{
    // The flag is compared as set or not, so 1 and 2 count as equal.
    return sameText(a.name, b.name) && ComparePhones(a.phone, b.phone) == 0 && sameText(a.areaCode, b.areaCode) &&
           a.countryCode == b.countryCode && a.qcom == b.qcom && a.reserved == b.reserved &&
           (a.useCountryCode != 0) == (b.useCountryCode != 0) && sameText(a.deviceName, b.deviceName);
}

const CDialEntry *FindEntry(const PhoneBook &book, std::string_view name, std::string_view phone, std::string_view device,
                            const std::string &bookName, BookQuestions *report)
{
    // The result points into book.entries, so adding or removing entries can leave it dangling.
    // With name, number and device all empty, the first entry matches.
    for (const CDialEntry &e : book.entries) {
        if (!device.empty() && !sameText(e.deviceName, device))
            continue;
        if (!name.empty() && !sameText(e.name, name))
            continue;
        if (phone.empty() || ComparePhones(e.phone, phone) == 0)
            return &e;
        if (report && !name.empty()) {
            report->tell(PhoneBookText(kSameNameOtherPhone, {bookName, e.name, e.phone, phone}));
            return &e;
        }
    }
    return nullptr;
}

bool AddEntry(PhoneBook &book, CDialEntry entry, bool atEnd, const std::string &bookName, BookQuestions &q)
{
    if (entry.phone.empty()) {
        q.tell(PhoneBookText(kEntryWithoutPhone, {entry.name, entry.phone}));
        return false;
    }
    // Named before the search, so that a second unnamed entry with the same number is found as a
    // duplicate.
    if (entry.name.empty())
        entry.name = PhoneBookText(kUnnamedEntry);
    // Without a report, an entry of the same name and another number is not found here; it goes on
    // to the renaming below.
    if (FindEntry(book, entry.name, entry.phone, {}, bookName)) {
        q.tell(PhoneBookText(kEntryExists, {entry.name, entry.phone, bookName}));
        return false;
    }
    // With "Home" and "home_1" in the book, a new "Home" with another number tries "Home_1", which
    // is taken whatever its case, and becomes "Home_2".
    std::string name = entry.name;
    for (unsigned n = 1; hasName(book, name); ++n)
        name = entry.name + "_" + std::to_string(n);
    if (name != entry.name) {
        if (!q.ask(PhoneBookText(kEntryRenamed, {bookName, entry.name, name})))
            return false;
        entry.name = name;
    }
    if (atEnd)
        book.entries.push_back(std::move(entry));
    else
        book.entries.insert(book.entries.begin(), std::move(entry));
    return true;
}

DeviceRecord *FindDevice(PhoneBook &book, std::string_view name)
{
    for (DeviceRecord &d : book.devices)
        if (sameText(d.name, name))
            return &d;
    return nullptr;
}

// Neither view may point into an entry's deviceName, since the loop overwrites those strings. The
// device record itself is not renamed here.
void ApplyDeviceToEntries(PhoneBook &book, std::string_view oldName, std::string_view newName)
{
    for (CDialEntry &e : book.entries)
        if (sameText(e.deviceName, oldName))
            e.deviceName = std::string(newName);
}

bool SaveAgenda(const std::filesystem::path &file, PhoneBook &book, BookQuestions &q,
                const std::function<std::optional<std::filesystem::path>()> &chooseBackup)
{
    const std::string name = file.string();
    // An empty book, or one whose version is 0, is saved without a question.
    if (book.header.version != 0 && book.header.version < kPhoneBookVersion && !book.entries.empty()) {
        if (!q.ask(PhoneBookText(kConvertOldBook, {name, kProgramVersion})))
            return false;
        // The copy is made while the header still has the old version. Declining it, or choosing
        // no file, does not stop the conversion.
        if (q.ask(PhoneBookText(kBackupFirst, {name, std::to_string(kPhoneBookVersion), kProgramVersion})))
            if (const auto copy = chooseBackup())
                BackupPhoneBook(*copy, book);
    }
    savePhoneBook(file, book);
    // Raised only after the save: if that throws, the book still counts as old and the next
    // attempt asks again.
    book.header.version = kPhoneBookVersion;
    return true;
}

void BackupPhoneBook(const std::filesystem::path &file, const PhoneBook &book)
{
    platform::saveFileAtomically(file, serializeBackup(book), platform::SavedMode::OwnerOnly);
}

} // namespace serial::phonebook
