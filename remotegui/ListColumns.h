// Columns a host list box shows: found in the texts of its items (runs of a separator
// character at the same places in every text, a header row in square brackets or over a
// rule line, rule lines), or named by a header label above the list. No widgets.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remotegui/ItemList.h"

namespace remotegui {

// The separator character of column texts (a broken bar in the ANSI set); blanks serve when
// the longest text has none.
inline constexpr char kColumnSeparator = char(0xA6);

enum class ColumnAlign { Left, Centre, Right };

struct ListColumn {
    ColumnAlign align = ColumnAlign::Left;
    bool fixed = false; // the alignment is settled, no longer guessed
    std::optional<std::string> name;
};

struct TextColumns {
    char separator = ' ';
    // Where each column but the last ends in the texts.
    std::vector<size_t> positions;
    bool header = false;     // the first item is the header row
    bool headerRule = false; // the second item is a rule line under it
    bool bottomRule = false; // the last item is a rule line
    std::vector<ListColumn> columns;
};

// The columns the item texts line up in; none when they do not.
std::optional<TextColumns> DetectTextColumns(const ItemList &list);

// Whether one more text lines up with the columns where they are.
bool FitsTextColumns(std::string_view text, const TextColumns &layout);

// Whether a text is all rule characters ('-', '+', blanks, the separator).
bool IsRuleLine(std::string_view text, char separator);

// The pieces of a text between the separator positions (a '+' at a position is passed over).
std::vector<std::string> CutColumns(std::string_view text, const TextColumns &layout);

// The piece's alignment unless its column is settled already (see the list's rules).
void GuessAlignment(std::string_view piece, ListColumn &column);

// A header label's text split at runs of blanks and '/': the names, only when there are
// exactly as many as columns.
std::optional<std::vector<std::string>> ParseHeaderText(std::string_view text, size_t columns);

// Blanks off the right, and off the left too unless the column is left-aligned.
std::string TrimPiece(std::string_view piece, ColumnAlign align);

} // namespace remotegui
