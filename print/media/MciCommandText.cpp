/*
 * Cuts a command text into words and, for typed commands, lifts the file name out of them. Both
 * public functions go through words(), but they differ on an unclosed quote: splitMciWords gives
 * an empty list, parseTypedCommand gives none.
 */
#include "print/media/MciCommandText.h"

#include "print/media/MediaText.h"

namespace media {

namespace {

std::optional<std::vector<std::string>> words(std::string_view text)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        // A quote counts only where a word begins; inside a word it is an ordinary character. Two
        // quotes in a row give an empty word.
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            out.emplace_back(text.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        out.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

std::string join(const std::vector<std::string> &w, size_t skip)
{
    std::string s;
    for (size_t i = 0; i < w.size(); ++i) {
        if (i == skip)
            continue;
        if (!s.empty())
            s += ' ';
        s += w[i];
    }
    return s;
}

} // namespace

std::vector<std::string> splitMciWords(std::string_view text) { return words(text).value_or(std::vector<std::string>{}); }

std::optional<MciCommand> parseTypedCommand(std::string_view typed)
{
    const auto w = words(typed);
    if (!w || w->empty())
        return std::nullopt;
    // `at` is the index of the file word, npos when there is none. For open "my song.wav" alias x
    // it is 1, leaving the text "open alias x" and the element my song.wav.
    size_t at = std::string::npos;
    if (sameIgnoringCase((*w)[0], "open") && w->size() > 1 && !sameIgnoringCase((*w)[1], "new"))
        at = 1;
    else if (sameIgnoringCase((*w)[0], "save") && w->size() > 2)
        at = 2;
    if (at == std::string::npos)
        return MciCommand{join(*w, std::string::npos), {}};
    return MciCommand{join(*w, at), (*w)[at]};
}

} // namespace media
