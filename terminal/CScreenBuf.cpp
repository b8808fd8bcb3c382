// Cell operations of the screen buffer. Out-of-range positions change nothing.
#include "terminal/CScreenBuf.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace terminal {

namespace {
// Screens taller than this are refused whatever their width.
constexpr uint16_t kMaxScreenRows = 16383;
// The cell array of one screen stays within 64 KB.
constexpr uint32_t kMaxCellBytes = 65535;
} // namespace

// With 80 columns a row takes 160 bytes, so 65535 / 160 allows 409 rows. Above 32767 columns not
// even one row fits and the result is 0. Zero columns skip the division, which leaves only the
// fixed row limit.
uint16_t clampScreenRows(uint16_t cols, uint16_t rows)
{
    uint32_t limit = kMaxScreenRows;
    if (cols)
        limit = std::min<uint32_t>(limit, kMaxCellBytes / (2u * cols));
    return uint16_t(std::min<uint32_t>(rows, limit));
}

bool CScreenBuf::Create(uint16_t cols, uint16_t rows)
{
    rows = clampScreenRows(cols, rows);
    // The trailing parentheses zero the cells, and zero reads as blank. If the allocation fails,
    // the new dimensions are stored all the same, so a null m_cells and not the size marks a
    // buffer without cells.
    m_cells.reset(new (std::nothrow) Cell[size_t(cols) * rows]());
    m_cols = cols;
    m_rows = rows;
    m_top = 0;
    return m_cells != nullptr;
}

// The dimensions survive, so after this valid() tells whether there are cells, not cols() or
// rows().
void CScreenBuf::Free() { m_cells.reset(); }

void CScreenBuf::PutCell(uint16_t col, uint16_t row, Cell cell)
{
    if (m_cells && col < m_cols && row < m_rows)
        rowPtr(row)[col] = cell;
}

Cell CScreenBuf::GetCell(uint16_t col, uint16_t row) const { return GetCellOr(kBlankCell, col, row); }

Cell CScreenBuf::GetCellOr(Cell defaultCell, uint16_t col, uint16_t row) const
{
    if (!m_cells || col >= m_cols || row >= m_rows)
        return defaultCell;
    Cell c = rowPtr(row)[col];
    // A stored 0 gives the caller's default, the same answer as a position outside the screen.
    return c ? c : defaultCell;
}

void CScreenBuf::WriteChars(uint16_t col, uint16_t row, uint16_t attrWord,
                            std::span<const uint8_t> text)
{
    if (!m_cells || col >= m_cols || row >= m_rows)
        return;
    // Text past the end of a row goes on at the start of the next, up to the end of the screen.
    size_t count = std::min<size_t>(text.size(), m_cols - col);
    writeCells(rowPtr(row) + col, attrWord, text.first(count));
    // On an 80 x 24 screen, 100 characters written at column 70 of row 22 put 10 there and 80 in
    // row 23; the last 10 are dropped.
    for (text = text.subspan(count); !text.empty() && ++row < m_rows; text = text.subspan(count)) {
        count = std::min<size_t>(text.size(), m_cols);
        writeCells(rowPtr(row), attrWord, text.first(count));
    }
}

void CScreenBuf::InsertDeleteChar(Cell cell, bool insert, uint16_t col, uint16_t row)
{
    if (!m_cells || col >= m_cols || row >= m_rows)
        return;
    Cell *line = rowPtr(row);
    if (insert) {
        // The ranges overlap, hence memmove. The row's last cell falls off; at the last column the
        // count is 0 and only the new cell is stored.
        std::memmove(line + col + 1, line + col, (m_cols - col - 1) * sizeof(Cell));
        line[col] = cell;
    } else {
        std::memmove(line + col, line + col + 1, (m_cols - col - 1) * sizeof(Cell));
        line[m_cols - 1] = cell;
    }
}

namespace {
// Clips an inclusive rectangle to a cols x rows buffer; false when nothing is left.
bool clip(CellRect &r, uint16_t cols, uint16_t rows)
{
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    // A buffer with no columns or rows gives -1 here, which the final test rejects as empty.
    r.right = std::min(r.right, int(cols) - 1);
    r.bottom = std::min(r.bottom, int(rows) - 1);
    return r.left <= r.right && r.top <= r.bottom;
}
} // namespace

void CScreenBuf::PutRect(const Cell *source, CellRect rect)
{
    if (!m_cells || !clip(rect, m_cols, m_rows))
        return;
    size_t width = size_t(rect.right - rect.left + 1);
    // Each row goes through rowPtr because a turned ring can put neighbouring screen rows at
    // opposite ends of the storage.
    for (int row = rect.top; row <= rect.bottom; ++row, source += width)
        std::memcpy(rowPtr(uint16_t(row)) + rect.left, source, width * sizeof(Cell));
}

Cell *CScreenBuf::GetRect(Cell *destination, CellRect rect) const
{
    if (!m_cells || !clip(rect, m_cols, m_rows))
        return nullptr;
    // The output is packed to the clipped width, so a rectangle reaching past the edge yields
    // shorter rows than asked for. Cells are copied raw: a stored 0 stays 0.
    size_t width = size_t(rect.right - rect.left + 1);
    Cell *out = destination;
    for (int row = rect.top; row <= rect.bottom; ++row, out += width)
        std::memcpy(out, rowPtr(uint16_t(row)) + rect.left, width * sizeof(Cell));
    return destination;
}

void CScreenBuf::unturn()
{
    if (m_top == 0)
        return;
    Cell *cells = m_cells.get();
    // With m_top 3 and 80 columns, cell 240 moves to the front and the three rows before it go to
    // the end. The screen reads the same afterwards.
    std::rotate(cells, cells + size_t(m_top) * m_cols, cells + cellCount());
    m_top = 0;
}

uint16_t CScreenBuf::rowLimit(bool excludeLastRow) const
{
    // Without the test on m_rows, an empty buffer would wrap to 65535 rows.
    return excludeLastRow && m_rows ? uint16_t(m_rows - 1) : m_rows;
}

void CScreenBuf::SwapInvertAttrs(unsigned flags, bool excludeLastRow)
{
    if (!m_cells)
        return;
    // The loop below walks storage in order and stops before the last row, which is the screen's
    // last row only when the ring is unturned.
    unturn();
    size_t n = size_t(rowLimit(excludeLastRow)) * m_cols;
    for (size_t i = 0; i < n; ++i) {
        Cell c = readable(m_cells[i]);
        // Exchanges bits 8-10 with bits 12-14 and keeps bits 11 and 15: 0x1F41 becomes 0x7941.
        if (flags & 1)
            c = Cell((c & 0x88FF) | (c & 0x0700) << 4 | (c & 0x7000) >> 4);
        if (flags & 2)
            c ^= 0x0800;
        m_cells[i] = c;
    }
}

void CScreenBuf::CopyFrom(const CScreenBuf &other)
{
    // Buffers of different size are left alone. Since the storage is copied as it lies, m_top must
    // come along or the rows would appear shifted.
    if (m_cells && other.m_cells && other.m_cols == m_cols && other.m_rows == m_rows) {
        std::memcpy(m_cells.get(), other.m_cells.get(), cellCount() * sizeof(Cell));
        m_top = other.m_top;
    }
}

bool CScreenBuf::Clone(const CScreenBuf &other)
{
    // Create drops the old cells first, so a failed clone leaves this buffer without contents,
    // unlike a failed Resize.
    if (!Create(other.m_cols, other.m_rows))
        return false;
    CopyFrom(other);
    return true;
}

bool CScreenBuf::Resize(uint16_t cols, uint16_t rows, Cell fill, bool keepLastRow)
{
    rows = clampScreenRows(cols, rows);
    if (m_cells && cols == m_cols && rows == m_rows)
        return true;
    // The new array is obtained before any member changes, so on failure the old screen remains
    // whole.
    std::unique_ptr<Cell[]> fresh(new (std::nothrow) Cell[size_t(cols) * rows]);
    if (!fresh)
        return false;
    std::fill_n(fresh.get(), size_t(cols) * rows, fill);
    if (m_cells) {
        uint16_t copyCols = std::min(m_cols, cols);
        // With keepLastRow the bottom row is moved separately to the new bottom. Going from 25 to
        // 43 rows, rows 0 to 23 stay, row 24 becomes row 42 and the rows between hold the fill
        // cell.
        int copyRows = std::min(m_rows, rows) - (keepLastRow ? 1 : 0);
        for (int r = 0; r < copyRows; ++r)
            for (uint16_t c = 0; c < copyCols; ++c)
                fresh[size_t(r) * cols + c] = GetCell(c, uint16_t(r));
        if (keepLastRow && rows && m_rows)
            for (uint16_t c = 0; c < copyCols; ++c)
                fresh[size_t(rows - 1) * cols + c] = GetCell(c, uint16_t(m_rows - 1));
    }
    m_cells = std::move(fresh);
    m_cols = cols;
    m_rows = rows;
    // GetCell has already resolved the old ring, so the new rows lie in screen order.
    m_top = 0;
    return true;
}

void CScreenBuf::ReplaceMasked(Cell newCell, bool excludeLastRow, uint16_t mask)
{
    if (!m_cells)
        return;
    unturn();
    size_t n = size_t(rowLimit(excludeLastRow)) * m_cols;
    // One common bit with the mask is enough. A stored 0 is tested as the blank cell 0x0F20, so a
    // mask of 0x0F00 matches it too.
    for (size_t i = 0; i < n; ++i)
        if (readable(m_cells[i]) & mask)
            m_cells[i] = newCell;
}

void CScreenBuf::FillRectUpTo(uint16_t col, uint16_t row, uint16_t width, uint16_t height,
                              Cell cell, uint16_t rowLimit)
{
    if (!m_cells)
        return;
    // The sums are 32-bit because column 10 plus width 65535 would wrap in 16 bits and leave the
    // rectangle almost empty.
    uint32_t endCol = std::min<uint32_t>(uint32_t(col) + width, m_cols);
    uint32_t endRow = std::min<uint32_t>({uint32_t(row) + height, rowLimit, m_rows});
    // A start right of the screen would hand std::fill a range whose end lies before its
    // beginning.
    if (col >= endCol)
        return;
    for (uint32_t r = row; r < endRow; ++r)
        std::fill(rowPtr(uint16_t(r)) + col, rowPtr(uint16_t(r)) + endCol, cell);
}

void CScreenBuf::FillRect(uint16_t col, uint16_t row, uint16_t width, uint16_t height, Cell cell)
{
    FillRectUpTo(col, row, width, height, cell, m_rows);
}

void CScreenBuf::ClearToEnd(uint16_t col, uint16_t row, bool excludeLastRow, Cell cell)
{
    uint16_t limit = rowLimit(excludeLastRow);
    if (row >= limit)
        return;
    // A start inside a row clears the rest of that row first, then whole rows follow. From column
    // 10 of row 5 with limit 24, that is row 5 from column 10 and then rows 6 to 23.
    if (col > 0) {
        FillRectUpTo(col, row, m_cols, 1, cell, limit);
        ++row;
    }
    FillRectUpTo(0, row, m_cols, uint16_t(limit - std::min(row, limit)), cell, limit);
}

void CScreenBuf::ScrollLines(Cell cell, bool deleteLine, uint16_t row, bool excludeLastRow)
{
    uint16_t limit = rowLimit(excludeLastRow);
    if (!m_cells || row >= limit)
        return;
    const size_t rowBytes = size_t(m_cols) * sizeof(Cell);
    if (row == 0 && limit == m_rows) {
        // The whole screen: the ring turns by one row.
        if (deleteLine) {
            // The top must move before the fill: the old first row is then the screen's last, and
            // rowPtr finds it there to be overwritten.
            m_top = uint16_t(storedRow(1));
            std::fill_n(rowPtr(uint16_t(limit - 1)), m_cols, cell);
        } else {
            // The old last row becomes the first; with 24 rows and m_top 0, the new top is storage
            // row 23.
            m_top = uint16_t(storedRow(uint16_t(m_rows - 1)));
            std::fill_n(rowPtr(0), m_cols, cell);
        }
        return;
    }
    if (deleteLine) {
        // Turning the ring would also move the rows outside the region, so here cells are copied.
        // Going downwards reads each row before it is overwritten.
        for (uint16_t r = row; r + 1 < limit; ++r)
            std::memcpy(rowPtr(r), rowPtr(uint16_t(r + 1)), rowBytes);
        std::fill_n(rowPtr(uint16_t(limit - 1)), m_cols, cell);
    } else {
        // Inserting goes from the bottom up for the same reason; the other way round, one row
        // would be repeated down the region.
        for (uint16_t r = uint16_t(limit - 1); r > row; --r)
            std::memcpy(rowPtr(r), rowPtr(uint16_t(r - 1)), rowBytes);
        std::fill_n(rowPtr(row), m_cols, cell);
    }
}

} // namespace terminal
