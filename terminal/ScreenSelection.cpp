// The screen selection and its copy text.
#include "terminal/ScreenSelection.h"

#include <algorithm>

namespace terminal {

ScreenSelection &ScreenSelection::process()
{
    static ScreenSelection selection;
    return selection;
}

bool ScreenSelection::contains(int col, int row) const
{
    return m_rect && col >= m_rect->left && col <= m_rect->right && row >= m_rect->top &&
           row <= m_rect->bottom;
}

void ScreenSelection::begin(const void *window)
{
    m_mode = true;
    m_owner = window;
}

void ScreenSelection::end()
{
    m_mode = false;
    m_owner = nullptr;
    m_rect.reset();
}

std::optional<CellRect> ScreenSelection::extendTo(Point cursor, Point anchorIfNew)
{
    const std::optional<CellRect> old = m_rect;
    if (!m_rect)
        m_anchor = anchorIfNew;
    m_rect = CellRect{std::min(m_anchor.col, cursor.col), std::min(m_anchor.row, cursor.row),
                      std::max(m_anchor.col, cursor.col), std::max(m_anchor.row, cursor.row)};
    return old;
}

void ScreenSelection::selectAll(const void *window, uint16_t cols, uint16_t rows)
{
    begin(window);
    m_anchor = {0, 0};
    m_rect = CellRect{0, 0, cols - 1, rows - 1};
}

std::string selectionText(const CScreenBuf &cells, CellRect rect, bool keepTrailingSpaces)
{
    std::string text;
    for (int row = rect.top; row <= rect.bottom; ++row) {
        const size_t rowStart = text.size();
        for (int col = rect.left; col <= rect.right; ++col) {
            const uint8_t c = uint8_t(cells.GetCellOr(kBlankCell, uint16_t(col), uint16_t(row)));
            text.push_back(c ? char(c) : ' ');
        }
        if (!keepTrailingSpaces) {
            const size_t last = text.find_last_not_of(' ');
            text.resize(last == std::string::npos || last < rowStart ? rowStart : last + 1);
        }
        text += "\r\n";
    }
    return text;
}

} // namespace terminal
