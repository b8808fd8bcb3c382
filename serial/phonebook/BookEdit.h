// What the phone book dialogs do to a book in memory: entries compared, found, added under a
// unique name, devices looked up and renamed, the book saved in this program's format after
// the user agreed to convert an older one, and the backup.
#pragma once

#include "serial/phonebook/PhoneBook.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace serial::phonebook {

// The user's part: Yes/No questions and messages.
class BookQuestions {
public:
    virtual ~BookQuestions() = default;
    virtual bool ask(const std::string &text) = 0;
    virtual void tell(const std::string &text) = 0;
};

// Names and area codes without regard to case, numbers by ComparePhones, the numbers and flags
// (the country code flag as set or not) exactly, device names without regard to case.
bool IsEqual(const CDialEntry &a, const CDialEntry &b);

// The first entry that matches each part given (empty: not looked at). With `report`, an entry
// of the same name and another number is told about (544) and counts as found, when both a
// name and a number were given and the device (if given) matches.
const CDialEntry *FindEntry(const PhoneBook &book, std::string_view name, std::string_view phone,
                            std::string_view device, const std::string &bookName, BookQuestions *report = nullptr);

// Adds the entry at the end (or first). Refused, with the reason told: no number (549), the
// same name and number there already (553), or a name made unique ("Home_1") that the user does
// not accept (552). An empty name becomes text 543.
bool AddEntry(PhoneBook &book, CDialEntry entry, bool atEnd, const std::string &bookName, BookQuestions &q);

// The device record of that name (letter case ignored), or null.
DeviceRecord *FindDevice(PhoneBook &book, std::string_view name);
// Every entry of the old device name (letter case ignored) takes the new one.
void ApplyDeviceToEntries(PhoneBook &book, std::string_view oldName, std::string_view newName);

// Saves the book in this program's format. A book of an older format that holds entries is
// converted only when the user agrees (619), and first copied as it is (618) to the file that
// `chooseBackup` gives (none: no copy). False when the user kept the old book; a write error
// throws platform::FileSaveError.
bool SaveAgenda(const std::filesystem::path &file, PhoneBook &book, BookQuestions &q,
                const std::function<std::optional<std::filesystem::path>()> &chooseBackup);
// The book as it is, in its own format with two column widths.
void BackupPhoneBook(const std::filesystem::path &file, const PhoneBook &book);

} // namespace serial::phonebook
