// The one screen selection of the program: selection mode, its owner window, the anchor and
// the rectangle spanned with the cursor, and the text a copy puts on the clipboard. Outside
// selection mode a window may mark text with the mouse, as X terminals do: a run of cells in
// reading order, or with Alt a rectangle; marking holds no output back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "terminal/CScreenBuf.h"

namespace terminal {

class ScreenSelection {
public:
    struct Point {
        int col, row;
    };

    static ScreenSelection &process();

    bool selectMode() const { return m_mode; }
    bool exists() const { return m_rect.has_value(); }
    const void *owner() const { return m_owner; }
    bool ownedBy(const void *window) const { return m_mode && m_owner == window; }
    bool markedBy(const void *window) const { return !m_mode && m_owner == window && m_rect; }
    // The cells to repaint: the rectangle, or the rows a run spans.
    const CellRect *rect() const { return m_rect ? &*m_rect : nullptr; }
    bool contains(int col, int row) const;

    // Selection mode on for a window; the window saves and restores its own cursor.
    void begin(const void *window);
    void end();
    void clear() { m_rect.reset(); }
    // Spans the rectangle from the anchor (the cursor, when nothing was selected) to the cursor;
    // returns the old rectangle so both can be repainted.
    std::optional<CellRect> extendTo(Point cursor, Point anchorIfNew);
    void selectAll(const void *window, uint16_t cols, uint16_t rows);
    // The mouse's marking from one cell to another (either order), a run or a rectangle; ends
    // selection mode. Returns the cells marked before, so both can be repainted.
    std::optional<CellRect> mark(const void *window, Point from, Point to, bool rectangle);
    // The marked or selected text: a rectangle's rows, or a run from its first cell to its last.
    std::string text(const CScreenBuf &cells, bool keepTrailingSpaces) const;

private:
    bool m_mode = false;
    bool m_run = false;            // a mouse run rather than a rectangle
    Point m_first{0, 0}, m_last{0, 0}; // a run's ends in reading order
    const void *m_owner = nullptr;
    Point m_anchor{0, 0};
    std::optional<CellRect> m_rect;
};

// The OEM text of a rectangle of cells: a zero character reads as a space, each row ends in
// CR LF, trailing spaces go unless kept.
std::string selectionText(const CScreenBuf &cells, CellRect rect, bool keepTrailingSpaces);

// The columns of the word under a cell (letters, digits and the characters of paths, mail and
// web addresses); the cell alone when it holds none of them.
std::pair<int, int> wordAt(const CScreenBuf &cells, int col, int row);

// A copy's text as the X selection carries it: lines end in a line feed, the last one in none.
std::string primaryText(std::string copyText);

} // namespace terminal
