/*
 * Recognises columns in plain item texts and cuts the texts along them. DetectTextColumns takes
 * candidate positions from the longest text and keeps them only if the other texts line up; the
 * layout it returns is what FitsTextColumns and CutColumns work from. The remaining functions deal
 * with single pieces and headers: GuessAlignment reads an alignment from a piece's blanks,
 * TrimPiece strips blanks to suit it, and ParseHeaderText splits column names. Positions are byte
 * offsets into the text, in ascending order.
 */
#include "remotegui/ListColumns.h"

#include <algorithm>

namespace remotegui {

namespace {

// Both ends are inclusive, so a run of one character has first equal to last.
struct Run {
    size_t first, last;
};

// Runs of the separator or of '+' in a text; leading separators and a run that reaches the
// end do not count. A blank alone is the space between two words, not a column's end.
std::vector<Run> separatorRuns(std::string_view text, char separator)
{
    std::vector<Run> runs;
    size_t i = 0;
    while (i < text.size() && text[i] == separator)
        ++i;
    while (i < text.size()) {
        const char c = text[i];
        if (c != separator && c != '+') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < text.size() && text[j + 1] == c)
            ++j;
        const bool wordSpace = c == ' ' && j == i;
        // In "ab  cd e" with a blank as separator, the run 2 to 3 counts and the single blank at 6
        // does not.
        if (j + 1 < text.size() && !wordSpace)
            runs.push_back({i, j});
        i = j + 1;
    }
    return runs;
}

// The position must lie inside the text. '+' and '-' pass as well, so that rule lines drawn across
// the columns fit the layout.
bool holdsSeparator(std::string_view text, size_t at, char separator)
{
    const char c = text[at];
    return c == separator || c == '+' || c == '-';
}

// Every text holds a separator at each position (or at its run's first character, which the
// position then moves to); a text that ends before a position passes from there on.
bool lineUp(const ItemList &list, std::vector<size_t> &positions, const std::vector<size_t> &alternatives,
            char separator)
{
    for (const std::optional<HostItem> &item : list.items) {
        if (!item || !item->text)
            continue;
        const std::string &t = *item->text;
        for (size_t k = 0; k < positions.size(); ++k) {
            // Positions ascend, so the ones after this lie past the end too.
            if (positions[k] >= t.size())
                break;
            if (holdsSeparator(t, positions[k], separator))
                continue;
            if (alternatives[k] != positions[k] && alternatives[k] < t.size() &&
                holdsSeparator(t, alternatives[k], separator)) {
                // With "ab  cd" the position is 3; "ab cde" has a 'c' there but a blank at 2, so
                // the position moves to 2 for the texts that follow. Runs do not overlap, so the
                // order of the positions is kept.
                positions[k] = alternatives[k];
                continue;
            }
            return false;
        }
    }
    return true;
}

const std::string *textOf(const ItemList &list, size_t i)
{
    const HostItem *item = list.at(i);
    return item && item->text ? &*item->text : nullptr;
}

} // namespace

bool FitsTextColumns(std::string_view text, const TextColumns &layout)
{
    for (size_t position : layout.positions) {
        if (position >= text.size())
            return true;
        if (!holdsSeparator(text, position, layout.separator))
            return false;
    }
    return true;
}

bool IsRuleLine(std::string_view text, char separator)
{
    // An empty text is no rule, but one made only of blanks is.
    return !text.empty() && std::all_of(text.begin(), text.end(), [separator](char c) {
        return c == '-' || c == '+' || c == ' ' || c == separator;
    });
}

std::optional<TextColumns> DetectTextColumns(const ItemList &list)
{
    const std::string *longest = nullptr;
    for (const std::optional<HostItem> &item : list.items)
        if (item && item->text && (!longest || item->text->size() > longest->size()))
            longest = &*item->text;
    if (!longest)
        return std::nullopt;
    TextColumns layout;
    std::vector<Run> runs;
    // Blanks are tried only if the column separator gives no run in the longest text.
    for (char separator : {kColumnSeparator, ' '}) {
        runs = separatorRuns(*longest, separator);
        layout.separator = separator;
        if (!runs.empty())
            break;
    }
    if (runs.empty())
        return std::nullopt;
    std::vector<size_t> alternatives;
    for (const Run &run : runs) {
        // The end of a run is preferred, which leaves padding with the column on its left: "ab
        // cd" is cut into "ab " and "cd".
        layout.positions.push_back(run.last);
        alternatives.push_back(run.first);
    }
    if (!lineUp(list, layout.positions, alternatives, layout.separator))
        return std::nullopt;
    // A longest text was found, so the list is not empty and size() - 1 cannot wrap.
    const std::string *first = textOf(list, 0), *second = textOf(list, 1), *last = textOf(list, list.size() - 1);
    layout.header = first && !first->empty() && (*first)[0] == '[';
    // Without a leading '[' the first text counts as a header only if a rule line follows it; then
    // both flags are set together.
    if (second && !layout.header)
        layout.header = layout.headerRule = IsRuleLine(*second, layout.separator);
    else if (second)
        layout.bottomRule = IsRuleLine(*second, layout.separator);
    // With more than two items the last text decides about the bottom rule, replacing what the
    // second one gave. With two items the second has already been judged above.
    if (last && list.size() > 2)
        layout.bottomRule = IsRuleLine(*last, layout.separator);
    layout.columns.resize(layout.positions.size() + 1);
    return layout;
}

// Gives one piece more than there are positions, whatever the text's length. With positions 2 and
// 5, "ab cd" gives "ab", "cd" and an empty piece.
std::vector<std::string> CutColumns(std::string_view text, const TextColumns &layout)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t p : layout.positions) {
        if (start >= text.size()) {
            pieces.emplace_back();
            continue;
        }
        const size_t end = std::min(p, text.size());
        pieces.emplace_back(text.substr(start, end - start));
        // The separator itself is shown in no column.
        start = end + 1;
    }
    pieces.emplace_back(start < text.size() ? text.substr(start) : std::string_view());
    return pieces;
}

// Once an alignment is fixed, later pieces no longer change it. Empty and all-blank pieces leave
// the column as it is.
void GuessAlignment(std::string_view piece, ListColumn &column)
{
    if (column.fixed)
        return;
    const size_t n = piece.size();
    // For an all-blank piece the search finds nothing and the minimum is n, which the tests below
    // use to rule it out.
    const size_t lead = std::min(n, piece.find_first_not_of(' '));
    const size_t trail = lead == n ? n : n - 1 - piece.find_last_not_of(' ');
    if (lead > 0 && lead < n) {
        // "  ab " has 2 and 1 blanks, a gap of 1, and is centred; "   ab" has 3 and 0 and goes
        // right.
        const size_t gap = lead > trail ? lead - trail : trail - lead;
        if (gap <= 1)
            column.align = ColumnAlign::Centre, column.fixed = true;
        else if (lead > 1)
            column.align = ColumnAlign::Right, column.fixed = true;
    } else if (lead == 0 && trail > 0) {
        column.align = ColumnAlign::Left;
        // One trailing blank suggests left but leaves it open for a later piece; two or more
        // settle it.
        column.fixed = trail > 1 && trail < n;
    }
}

// Blanks and slashes in any mix separate names, so "Name / Size" gives two. A count other than the
// number of columns rejects the whole header.
std::optional<std::vector<std::string>> ParseHeaderText(std::string_view text, size_t columns)
{
    std::vector<std::string> names;
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = text.find_first_not_of(" /", i);
        if (start == std::string_view::npos)
            break;
        const size_t end = std::min(text.size(), text.find_first_of(" /", start));
        names.emplace_back(text.substr(start, end - start));
        i = end;
    }
    if (names.size() != columns)
        return std::nullopt;
    return names;
}

std::string TrimPiece(std::string_view piece, ColumnAlign align)
{
    const size_t last = piece.find_last_not_of(' ');
    if (last == std::string_view::npos)
        return {};
    piece = piece.substr(0, last + 1);
    // Left-aligned pieces keep their leading blanks as indentation: "  ab " becomes "  ab" there
    // and "ab" otherwise.
    if (align != ColumnAlign::Left)
        piece.remove_prefix(std::min(piece.size(), piece.find_first_not_of(' ')));
    return std::string(piece);
}

} // namespace remotegui
