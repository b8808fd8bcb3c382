/*
 * Turns one host text into an item in a single pass from left to right. Codes fill the item's
 * fields wherever they stand in the text, and what lies between them is gathered, converted as a
 * whole and only then split into up to three texts.
 */
#include "remotegui/ItemText.h"

#include <cctype>
#include <cstdlib>

namespace remotegui {

namespace {

// The number after a code, with the base its prefix gives (0x, a leading 0, else decimal).
// The scan goes on after what was read and one separator: hexadecimal digits must not stay
// in the text.
uint32_t readNumber(const std::string &work, size_t &at)
{
    const char *start = work.c_str() + at;
    char *end = nullptr;
    const long value = std::strtol(start, &end, 0);
    // In "0x1F Name" the number ends at the blank, which is dropped, so the text goes on at 'N'.
    // Without digits nothing is read, the value is 0 and one character is still skipped.
    at += size_t(end - start);
    if (at < work.size())
        ++at;
    return uint32_t(value);
}

// Only the first and the last return split: "A\rB\rC\rD" gives "A", "B\rC" and "D". An empty part
// is stored as no text, not as an empty one.
void splitAtReturns(const std::string &text, HostItem &item)
{
    auto part = [](std::string s) { return s.empty() ? std::nullopt : std::optional<std::string>(std::move(s)); };
    const size_t first = text.find('\r');
    if (first == std::string::npos) {
        item.text = part(text);
        return;
    }
    const size_t last = text.rfind('\r');
    item.text = part(text.substr(0, first));
    if (first == last) {
        item.text2 = part(text.substr(first + 1));
        return;
    }
    item.text2 = part(text.substr(first + 1, last - first - 1));
    item.text3 = part(text.substr(last + 1));
}

} // namespace

std::optional<HostItem> ParseItemText(std::string_view text, const std::array<uint8_t, 18> *trailer,
                                      const ItemTextConversion &convert)
{
    if (text.empty())
        return std::nullopt;
    const std::string work(text);
    HostItem item;
    std::string plain;
    size_t at = 0;
    while (at < work.size()) {
        const size_t hash = work.find('#', at);
        // A '#' at the very end has no code after it and is dropped; the text before it is kept.
        if (hash == std::string::npos || hash + 1 >= work.size()) {
            plain += work.substr(at, hash == std::string::npos ? std::string::npos : hash - at);
            break;
        }
        plain += work.substr(at, hash - at);
        // Steps past the code character at once; a number, if the code takes one, is read from
        // here.
        at = hash + 2;
        switch (std::toupper(static_cast<unsigned char>(work[hash + 1]))) {
        case '+': item.level = readNumber(work, at); break;
        case '-':
            item.level = readNumber(work, at);
            // Flags are combined with OR throughout, so several codes add up, while a repeated
            // level or id replaces the earlier one.
            item.flags |= 2;
            break;
        case 'C': item.id = readNumber(work, at); break;
        case 'F': item.flags |= readNumber(work, at); break;
        case 'I':
            // A 'C' directly after the 'I' selects the other picture field. Numbers are stored
            // plus one because 0 means none: "#I0" gives image 1.
            if (at < work.size() && std::toupper(static_cast<unsigned char>(work[at])) == 'C') {
                ++at;
                item.selectedImage = int32_t(readNumber(work, at)) + 1;
            } else {
                item.image = int32_t(readNumber(work, at)) + 1;
            }
            break;
        case 'S': item.flags |= kItemSeparator; break;
        case '#': break;
        // For "#Xy" the scan resumes at 'X', so "Xy" stays in the text.
        default: at = hash + 1; break; // only the '#' goes
        }
    }
    if (!plain.empty() && convert)
        convert(plain);
    splitAtReturns(plain, item);
    if (trailer)
        item.fileRecord = *trailer;
    item.filled = true;
    return item;
}

} // namespace remotegui
