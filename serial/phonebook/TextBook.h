// The import of the text phone books of two earlier terminal programs: one entry per line,
// the word DIAL, the name in double quotes and the number in double quotes, in the OEM code
// page.
#pragma once

#include "serial/phonebook/BookEdit.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace serial::phonebook {

// A text book larger than this is no phone book.
inline constexpr std::size_t kMaxTextBookBytes = 1u << 20;

struct TextBookLine {
    std::string name, phone; // ANSI
};

// The lines that name an entry; the others are skipped, each with its reason in `skipped`.
std::vector<TextBookLine> ReadTextBook(std::string_view text, std::vector<std::string> *skipped = nullptr);

// What the user answers for one imported entry (the dial dialog in its import mode).
enum class ImportChoice { Accept, AcceptAll, Skip, Abort };

class ImportHost : public BookQuestions {
public:
    // The entry may be edited before it is accepted.
    virtual ImportChoice confirm(CDialEntry &entry) = 0;
};

struct ImportOutcome {
    std::size_t added = 0;
    bool lastAdded = false; // the last line handled gave an entry
};

// Imports the text book into `book`: the first entry takes the book's current device, country
// code -1 and the country code flag; each later one starts as a copy of the one before with
// its own name and number. An entry the book refuses asks whether to stop (555). The end says
// how many were added (556) or that none was (558). A file that is missing, empty, too large
// or unreadable is told (473) and nothing is added.
ImportOutcome ImportTextBook(PhoneBook &book, const std::filesystem::path &textFile, const std::string &bookName,
                             ImportHost &host);

// The first of the old programs' books that exists: "quorterm/quorterm.cfg", then
// "orvexter/phones.cfg" in the user's home folder (where the old programs' drives C: and D:
// both lead).
std::optional<std::filesystem::path> FindOldTextBook();

} // namespace serial::phonebook
