// The phone book file "QWS_Phones.dat": header, device records and entries, loaded whole and
// saved whole (temporary file, sync, rename), so a broken save never leaves half a book.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "serial/phonebook/CExtFile.h"

namespace serial::phonebook {

// The format this program writes; entries of older books carry no record length or QCOM flag.
inline constexpr std::uint16_t kPhoneBookVersion = 200;
// Column widths written: five in the current format, two in a backup in an older format.
inline constexpr std::size_t kWrittenWidths = 5;
inline constexpr std::size_t kBackupWidths = 2;

// A modem by name with the configuration bytes its driver keeps; the book only stores them.
struct DeviceRecord {
    std::string name;
    std::string config;
};

struct CDialEntry {
    std::string name;
    std::string phone;
    std::string deviceName; // the configuration lives in the device record of that name
    std::string areaCode;
    std::int32_t countryCode = -1;
    std::uint32_t useCountryCode = 1;
    std::uint32_t recordLength = 0; // as last read or written
    std::uint32_t qcom = 0;
    std::uint32_t reserved = 0;
};

struct PhoneBookHeader {
    std::uint16_t version = kPhoneBookVersion;
    std::vector<std::uint32_t> widths = std::vector<std::uint32_t>(kWrittenWidths, 0); // at most five are kept
    std::uint32_t reservedA = 0;
    std::uint32_t currentDevice = 0;
    std::uint32_t reservedB = 0;
    std::uint32_t currentEntry = 0;
};

struct PhoneBook {
    PhoneBookHeader header;
    std::vector<DeviceRecord> devices;
    std::vector<CDialEntry> entries;
};

// A book written by a newer program: it is neither loaded nor ever written back.
class NewerPhoneBookError : public PhoneBookError {
public:
    using PhoneBookError::PhoneBookError;
};

// <0, 0, >0 like strcmp, letter case and blanks ignored on both sides alike, so "12 34",
// "1234" and "1234 " are one number whichever comes first.
int ComparePhones(std::string_view a, std::string_view b);

// userDataDir()/"QWS_Phones.dat".
std::filesystem::path defaultPhoneBook();

// Throws PhoneBookError (or NewerPhoneBookError) for a book that cannot be read whole.
PhoneBook parsePhoneBook(const std::string &name, const std::string &bytes);
std::string serializePhoneBook(const PhoneBook &book, std::uint16_t version = kPhoneBookVersion);
// The book in the format it was read in (its header's version), with two column widths.
std::string serializeBackup(const PhoneBook &book);

// A missing or empty file gives an empty book; the file is only read.
PhoneBook loadPhoneBook(const std::filesystem::path &file);
// Mode 0600; throws platform::FileSaveError.
void savePhoneBook(const std::filesystem::path &file, const PhoneBook &book,
                   std::uint16_t version = kPhoneBookVersion);

} // namespace serial::phonebook
