// The terminal's history of rows; see ScrollbackHistory.h.
#include "terminal/ScrollbackHistory.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace terminal {

// Keeps copies of screen rows in m_rows, oldest at the front, and drops from the front to stay
// within m_capacity. Rows enter through push, which pushScreen calls for each row it keeps.
// Reading uses one line numbering: history rows first, then the live screen's rows from
// m_rows.size() on. compose and both searches fetch their lines through lineCells, which hides
// where a line is stored.
void ScrollbackHistory::setCapacity(size_t lines)
{
    m_capacity = std::min(lines, kMaxLines);
    while (m_rows.size() > m_capacity)
        m_rows.pop_front();
}

void ScrollbackHistory::push(const CScreenBuf &cells, uint16_t row)
{
    // With a capacity of 0 the size test below would hold for an empty deque and pop from it.
    if (m_capacity == 0 || row >= cells.rows())
        return;
    std::vector<Cell> copy(cells.cols());
    for (uint16_t col = 0; col < cells.cols(); ++col)
        copy[col] = cells.GetCellOr(kBlankCell, col, row);
    if (m_rows.size() == m_capacity)
        m_rows.pop_front();
    m_rows.push_back(std::move(copy));
}

void ScrollbackHistory::pushScreen(const CScreenBuf &cells, uint16_t rows, Cell blank)
{
    // Stays -1 for a blank screen, so nothing is pushed.
    int last = -1;
    for (int row = 0; row < int(rows) && row < int(cells.rows()); ++row)
        for (uint16_t col = 0; col < cells.cols(); ++col)
            if (uint8_t c = uint8_t(cells.GetCellOr(blank, col, uint16_t(row))); c != ' ' && c != 0) {
                last = row;
                // Leaves only the column loop, so last ends as the lowest row with text; blank
                // rows above it are kept.
                break;
            }
    for (int row = 0; row <= last; ++row)
        push(cells, uint16_t(row));
}

std::vector<Cell> ScrollbackHistory::lineCells(const CScreenBuf &live, size_t line) const
{
    // A stored row keeps the width it was pushed with, which may differ from the live screen's.
    if (line < m_rows.size())
        return m_rows[line];
    std::vector<Cell> cells(live.cols());
    const uint16_t row = uint16_t(line - m_rows.size());
    for (uint16_t col = 0; col < live.cols(); ++col)
        cells[col] = live.GetCellOr(kBlankCell, col, row);
    return cells;
}

void ScrollbackHistory::compose(const CScreenBuf &live, uint16_t liveRows, size_t back, CScreenBuf &out) const
{
    if (out.cols() != live.cols() || out.rows() != live.rows())
        out.Create(live.cols(), live.rows());
    // Without this limit the subtraction below would wrap around.
    back = std::min(back, m_rows.size());
    const size_t first = m_rows.size() - back;
    for (uint16_t row = 0; row < live.rows(); ++row) {
        const bool screenRow = row < liveRows;
        const std::vector<Cell> cells =
            screenRow ? lineCells(live, first + row) : lineCells(live, m_rows.size() + row);
        // Narrower history rows are padded with blanks, wider ones cut.
        for (uint16_t col = 0; col < live.cols(); ++col)
            out.PutCell(col, row, col < cells.size() ? cells[col] : kBlankCell);
    }
}

namespace {
char lowerChar(char c) { return char(std::tolower(uint8_t(c))); }

std::string lowered(std::string_view text)
{
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), lowerChar);
    return s;
}
} // namespace

std::optional<int> ScrollbackHistory::findIn(const CScreenBuf &live, size_t line, std::string_view lowerText) const
{
    std::string chars;
    // One character is added per cell, so the offset found is the column. The text must already be
    // lower case.
    for (Cell cell : lineCells(live, line))
        chars.push_back(uint8_t(cell) ? lowerChar(char(uint8_t(cell))) : ' ');
    if (const size_t at = chars.find(lowerText); at != std::string::npos)
        return int(at);
    return std::nullopt;
}

std::optional<ScrollbackHistory::Found> ScrollbackHistory::findBackwards(const CScreenBuf &live, uint16_t liveRows,
                                                                         std::string_view text, size_t before) const
{
    // An empty text would match at column 0 of any line.
    if (text.empty())
        return std::nullopt;
    const std::string wanted = lowered(text);
    for (size_t line = std::min(before, m_rows.size() + liveRows); line-- > 0;)
        if (const auto col = findIn(live, line, wanted))
            return Found{line, *col};
    return std::nullopt;
}

std::optional<ScrollbackHistory::Found> ScrollbackHistory::findForwards(const CScreenBuf &live, uint16_t liveRows,
                                                                        std::string_view text, size_t from) const
{
    if (text.empty())
        return std::nullopt;
    const std::string wanted = lowered(text);
    // from itself is searched, so continuing after a hit needs its line plus one.
    for (size_t line = from; line < m_rows.size() + liveRows; ++line)
        if (const auto col = findIn(live, line, wanted))
            return Found{line, *col};
    return std::nullopt;
}

} // namespace terminal
