// The one screen selection of the program: selection mode, its owner window, the anchor and
// the rectangle spanned with the cursor, and the text a copy puts on the clipboard.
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

private:
    bool m_mode = false;
    const void *m_owner = nullptr;
    Point m_anchor{0, 0};
    std::optional<CellRect> m_rect;
};

// The OEM text of a rectangle of cells: a zero character reads as a space, each row ends in
// CR LF, trailing spaces go unless kept.
std::string selectionText(const CScreenBuf &cells, CellRect rect, bool keepTrailingSpaces);

} // namespace terminal
