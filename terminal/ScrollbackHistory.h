// The rows the screen lost at its top (scrolled off, or cleared away), kept for the user to
// look back at: the oldest go once the history holds its size. A screen's view into the
// history is composed here too, as is the search through it.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "terminal/CScreenBuf.h"

namespace terminal {

class ScrollbackHistory {
public:
    // The settings' default; a size of 0 keeps nothing.
    static constexpr size_t kDefaultLines = 1000, kMaxLines = 100000;

    explicit ScrollbackHistory(size_t lines = kDefaultLines) : m_capacity(std::min(lines, kMaxLines)) {}

    void setCapacity(size_t lines);
    size_t capacity() const { return m_capacity; }
    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    void clear() { m_rows.clear(); }

    // Keeps a copy of the row's cells.
    void push(const CScreenBuf &cells, uint16_t row);
    // Keeps the rows of a screen about to be cleared, up to its last row that is not blank.
    void pushScreen(const CScreenBuf &cells, uint16_t rows, Cell blank);
    // Row i, 0 the oldest, as wide as the screen was.
    const std::vector<Cell> &row(size_t i) const { return m_rows[i]; }

    // The screen scrolled back by that many rows: history rows above, then the live screen's
    // first rows; rows past liveRows (the status line) stay as the live screen has them.
    void compose(const CScreenBuf &live, uint16_t liveRows, size_t back, CScreenBuf &out) const;

    struct Found {
        size_t line; // in the history followed by the live screen's rows
        int col;
    };
    // The nearest line before `before` (searching backwards) that holds the text, ignoring the
    // case of letters.
    std::optional<Found> findBackwards(const CScreenBuf &live, uint16_t liveRows, std::string_view text,
                                       size_t before) const;
    // The nearest line from `from` on (searching forwards) that holds the text.
    std::optional<Found> findForwards(const CScreenBuf &live, uint16_t liveRows, std::string_view text,
                                      size_t from) const;

private:
    // Where the line holds the lower-case text, ignoring the case of its letters.
    std::optional<int> findIn(const CScreenBuf &live, size_t line, std::string_view lowerText) const;
    std::vector<Cell> lineCells(const CScreenBuf &live, size_t line) const;

    size_t m_capacity;
    std::deque<std::vector<Cell>> m_rows;
};

} // namespace terminal
