/*
 * Imports entries from a quoted text file into a phone book and looks for such a file in the home
 * folder. ImportTextBook reads the file whole, lets ReadTextBook pick out names and numbers, and
 * offers the host an entry per line before AddEntry puts it into the book. Answers given for one
 * line carry over to the next through the previous entry and the accept-all flag.
 */
#include "serial/phonebook/TextBook.h"

#include "serial/phonebook/PhoneBookStrings.h"

#include "platform/codepage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace serial::phonebook {

std::vector<TextBookLine> ReadTextBook(std::string_view text, std::vector<std::string> *skipped)
{
    std::vector<TextBookLine> lines;
    auto skip = [&](std::string_view line, const char *why) {
        if (skipped)
            skipped->push_back(std::string(why) + ": " + std::string(line));
    };
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its line feed; start then moves past the end of the text and the
        // loop stops.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        // Blank lines are passed over without being reported as skipped.
        if (first == std::string_view::npos)
            continue;
        const std::string_view body = line.substr(first);
        if (!body.starts_with("DIAL")) {
            skip(line, "not a DIAL line");
            continue;
        }
        const size_t q1 = body.find('"'), q2 = q1 == std::string_view::npos ? q1 : body.find('"', q1 + 1);
        if (q2 == std::string_view::npos) {
            skip(line, "no name in double quotes");
            continue;
        }
        // The search goes on after the closing quote of the name, so whatever stands between the
        // two quoted fields is ignored.
        const size_t q3 = body.find('"', q2 + 1), q4 = q3 == std::string_view::npos ? q3 : body.find('"', q3 + 1);
        if (q4 == std::string_view::npos) {
            skip(line, "no phone number in double quotes");
            continue;
        }
        // For DIAL "Bob" "555" the quotes are at 5, 9, 11 and 15, so the name is 3 characters from
        // 6 and the number 3 characters from 12. Positions count from the first character that is
        // not a blank or tab.
        lines.push_back({platform::codepage::oemToAnsi(body.substr(q1 + 1, q2 - q1 - 1)),
                         platform::codepage::oemToAnsi(body.substr(q3 + 1, q4 - q3 - 1))});
    }
    return lines;
}

namespace {

// The file whole, or the reason it cannot be had.
std::optional<std::string> readText(const std::filesystem::path &file, std::string &why)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        why = ec.message();
        return std::nullopt;
    }
    // The size is tested before the string is allocated, so a huge file costs no memory.
    if (size == 0 || size > kMaxTextBookBytes) {
        why = size == 0 ? "the file is empty" : "the file is larger than a phone book can be";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text(size, '\0');
    if (!in || !in.read(text.data(), std::streamsize(size))) {
        // A file that became shorter since its size was taken fails the read without an errno of
        // its own; EIO then supplies a reason when errno is 0.
        why = std::strerror(errno ? errno : EIO);
        return std::nullopt;
    }
    return text;
}

} // namespace

ImportOutcome ImportTextBook(PhoneBook &book, const std::filesystem::path &textFile, const std::string &bookName,
                             ImportHost &host)
{
    ImportOutcome outcome;
    std::string why;
    const auto text = readText(textFile, why);
    if (!text) {
        host.tell(PhoneBookText(kTextBookNotOpened, {textFile.string(), why}));
        return outcome;
    }
    std::optional<CDialEntry> previous;
    bool acceptAll = false;
    for (const TextBookLine &line : ReadTextBook(*text)) {
        CDialEntry entry;
        if (previous) {
            entry = *previous;
        } else if (book.header.currentDevice < book.devices.size()) {
            entry.deviceName = book.devices[book.header.currentDevice].name;
        }
        entry.name = line.name;
        entry.phone = line.phone;
        // confirm() may change the entry in place, and the changed entry is what gets added. After
        // AcceptAll the host is no longer asked.
        const ImportChoice choice = acceptAll ? ImportChoice::AcceptAll : host.confirm(entry);
        if (choice == ImportChoice::Abort)
            break;
        // Reset after the test for Abort, so an abort leaves lastAdded as the line before set it,
        // while a skipped line clears it.
        outcome.lastAdded = false;
        if (choice == ImportChoice::Skip)
            continue;
        acceptAll = acceptAll || choice == ImportChoice::AcceptAll;
        // Taken before AddEntry, so the next line copies this entry even if the book refuses it. A
        // skipped entry never becomes the pattern.
        previous = entry;
        if (AddEntry(book, entry, true, bookName, host)) {
            ++outcome.added;
            outcome.lastAdded = true;
        } else if (host.ask(PhoneBookText(kStopImport, {textFile.string(), bookName}))) {
            break;
        }
    }
    if (outcome.added > 0)
        host.tell(PhoneBookText(kImported, {std::to_string(outcome.added), textFile.string(), bookName}));
    else
        host.tell(PhoneBookText(kNothingImported, {textFile.string(), bookName}));
    return outcome;
}

std::optional<std::filesystem::path> FindOldTextBook()
{
    const char *home = std::getenv("HOME");
    if (!home || !*home)
        return std::nullopt;
    // The order decides when both files exist. The error code makes an unreadable path count as
    // absent instead of throwing.
    for (const char *name : {"quorterm/quorterm.cfg", "orvexter/phones.cfg"}) {
        const std::filesystem::path p = std::filesystem::path(home) / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec))
            return p;
    }
    return std::nullopt;
}

} // namespace serial::phonebook
