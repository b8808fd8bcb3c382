// The phone-book entry a modem profile dials: the part of it the profile stores and compares.
// The phone book itself belongs to the serial and modem subsystem.
#pragma once

#include <string>

namespace session::profile {

struct DialEntry {
    std::string name, phone, device;

    bool IsEqual(const DialEntry &other) const { return *this == other; }
    bool operator==(const DialEntry &) const = default;
};

// An entry chosen in a phone book, with the book's file.
struct DialEntryChoice {
    DialEntry entry;
    std::string phoneBook;
};

} // namespace session::profile
