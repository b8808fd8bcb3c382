// Fuzz entry of the phone book reader. Any bytes are a book or a PhoneBookError; a book that
// was read must write out and read back the same, through the disk as well. The same bytes as
// an old text book give only names and numbers that were between double quotes.
#include "FuzzFiles.h"

#include "serial/phonebook/PhoneBook.h"
#include "serial/phonebook/TextBook.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace serial::phonebook;

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_phonebook: %s does not hold\n", what);
    std::abort();
}

bool sameEntry(const CDialEntry &a, const CDialEntry &b)
{
    return a.name == b.name && a.phone == b.phone && a.deviceName == b.deviceName && a.areaCode == b.areaCode
           && a.countryCode == b.countryCode && a.useCountryCode == b.useCountryCode && a.qcom == b.qcom
           && a.reserved == b.reserved;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const TextBookLine &line : ReadTextBook(std::string_view(reinterpret_cast<const char *>(data), size)))
        mustHold(line.name.find('"') == std::string::npos && line.phone.find('"') == std::string::npos,
                 "a text book's name and number hold no double quote");
    PhoneBook book;
    try {
        book = parsePhoneBook("fuzz", std::string(reinterpret_cast<const char *>(data), size));
    } catch (const PhoneBookError &) {
        return 0;
    }
    const auto file = fuzz::scratchFile("fuzz.dat");
    savePhoneBook(file, book);
    const PhoneBook again = loadPhoneBook(file);
    mustHold(again.devices.size() == book.devices.size(), "the device records read back");
    for (size_t i = 0; i < book.devices.size(); ++i)
        mustHold(again.devices[i].name == book.devices[i].name && again.devices[i].config == book.devices[i].config,
                 "a device record reads back the same");
    mustHold(again.entries.size() == book.entries.size(), "the entries read back");
    for (size_t i = 0; i < book.entries.size(); ++i)
        mustHold(sameEntry(again.entries[i], book.entries[i]), "an entry reads back the same");
    mustHold(serializePhoneBook(again) == serializePhoneBook(book), "a saved book saves the same again");
    return 0;
}
