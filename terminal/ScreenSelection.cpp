// The screen selection and its copy text.
#include "terminal/ScreenSelection.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

namespace terminal {

// Holds the program's single selection, shared by every window, where a set m_rect means that
// something is selected. Selection mode goes through begin, extendTo and selectAll and spans a
// rectangle; mark sets a mouse selection, either a rectangle or a run in reading order. m_run
// tells contains and text which shape to use: a rectangle is read from m_rect, a run from m_first
// and m_last, with m_rect then giving its rows. Copied text is built row by row in rowText.
ScreenSelection &ScreenSelection::process()
{
    static ScreenSelection selection;
    return selection;
}

namespace {

bool before(ScreenSelection::Point a, ScreenSelection::Point b) { return a.row < b.row || (a.row == b.row && a.col < b.col); }

std::string rowText(const CScreenBuf &cells, int row, int left, int right, bool keepTrailingSpaces)
{
    std::string text;
    for (int col = left; col <= right; ++col) {
        // The low byte of a cell is its character; the rest is dropped here.
        const uint8_t c = uint8_t(cells.GetCellOr(kBlankCell, uint16_t(col), uint16_t(row)));
        text.push_back(c ? char(c) : ' ');
    }
    if (!keepTrailingSpaces)
        text.resize(text.find_last_not_of(' ') + 1); // npos + 1 is 0: a blank row is empty
    return text;
}

bool isWordChar(uint8_t c)
{
    // Code page 437 keeps its letters from 0x80 to 0xA5.
    static constexpr std::string_view kWordPunctuation = "-./_~:@?&=%+#";
    // c is unsigned, so codes from 0x80 up never reach isalnum as negative values.
    return std::isalnum(c) || (c >= 0x80 && c <= 0xA5) || kWordPunctuation.find(char(c)) != std::string_view::npos;
}

} // namespace

bool ScreenSelection::contains(int col, int row) const
{
    if (!m_rect || row < m_rect->top || row > m_rect->bottom)
        return false;
    // A run from column 70 of row 2 to column 5 of row 4 holds all of row 3, but column 6 of row 4
    // is outside.
    if (m_run)
        return !before({col, row}, m_first) && !before(m_last, {col, row});
    return col >= m_rect->left && col <= m_rect->right;
}

void ScreenSelection::begin(const void *window)
{
    // Tested before m_mode is set: a repeated begin keeps the rectangle already spanned in
    // selection mode.
    if (!m_mode)
        m_rect.reset(); // the mouse's marking gives way
    m_mode = true;
    m_run = false;
    m_owner = window;
}

void ScreenSelection::end()
{
    m_mode = false;
    m_run = false;
    m_owner = nullptr;
    m_rect.reset();
}

std::optional<CellRect> ScreenSelection::mark(const void *window, Point from, Point to, bool rectangle)
{
    const std::optional<CellRect> old = m_rect;
    m_mode = false;
    m_owner = window;
    m_run = !rectangle;
    // The swap orders the rows; a rectangle's columns may still be reversed, hence min and max
    // below.
    if (before(to, from))
        std::swap(from, to);
    m_first = from;
    m_last = to;
    if (m_run && from.row != to.row) // the rows between are marked whole
        m_rect = CellRect{0, from.row, std::numeric_limits<uint16_t>::max(), to.row};
    else
        m_rect = CellRect{std::min(from.col, to.col), from.row, std::max(from.col, to.col), to.row};
    return old;
}

std::string ScreenSelection::text(const CScreenBuf &cells, bool keepTrailingSpaces) const
{
    if (!m_rect)
        return {};
    if (!m_run)
        return selectionText(cells, *m_rect, keepTrailingSpaces);
    std::string text;
    for (int row = m_first.row; row <= m_last.row; ++row) {
        // On 80 columns, a run from (70, 2) to (5, 4) copies columns 70-79, 0-79 and 0-5.
        const int left = row == m_first.row ? m_first.col : 0;
        const int right = row == m_last.row ? m_last.col : int(cells.cols()) - 1;
        text += rowText(cells, row, left, right, keepTrailingSpaces) + "\r\n";
    }
    return text;
}

std::optional<CellRect> ScreenSelection::extendTo(Point cursor, Point anchorIfNew)
{
    const std::optional<CellRect> old = m_rect;
    // The anchor stays fixed while a rectangle exists; after clear or end the next call takes a
    // new one.
    if (!m_rect)
        m_anchor = anchorIfNew;
    m_rect = CellRect{std::min(m_anchor.col, cursor.col), std::min(m_anchor.row, cursor.row),
                      std::max(m_anchor.col, cursor.col), std::max(m_anchor.row, cursor.row)};
    return old;
}

void ScreenSelection::selectAll(const void *window, uint16_t cols, uint16_t rows)
{
    // begin comes first because it may drop m_rect.
    begin(window);
    m_anchor = {0, 0};
    m_rect = CellRect{0, 0, cols - 1, rows - 1};
}

std::string selectionText(const CScreenBuf &cells, CellRect rect, bool keepTrailingSpaces)
{
    std::string text;
    for (int row = rect.top; row <= rect.bottom; ++row)
        text += rowText(cells, row, rect.left, rect.right, keepTrailingSpaces) + "\r\n";
    return text;
}

std::pair<int, int> wordAt(const CScreenBuf &cells, int col, int row)
{
    const auto at = [&](int c) { return uint8_t(cells.GetCellOr(kBlankCell, uint16_t(c), uint16_t(row))); };
    if (!isWordChar(at(col)))
        return {col, col};
    int first = col, last = col;
    // The word stops at the row's edges and never continues on a neighbouring row.
    while (first > 0 && isWordChar(at(first - 1)))
        --first;
    while (last + 1 < int(cells.cols()) && isWordChar(at(last + 1)))
        ++last;
    return {first, last};
}

std::string primaryText(std::string copyText)
{
    std::string out;
    // Only a CR directly before an LF is dropped, and only one final LF: "a\r\n\r\n" becomes
    // "a\n".
    for (size_t i = 0; i < copyText.size(); ++i)
        if (!(copyText[i] == '\r' && i + 1 < copyText.size() && copyText[i + 1] == '\n'))
            out.push_back(copyText[i]);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace terminal
