// The character cells of one terminal screen: 16-bit cells (character in the low byte,
// attribute in the high byte), rows after rows. The rows form a ring: scrolling the whole screen
// moves its first row instead of the cells. The buffer does no drawing; its users repaint what
// they changed. A stored 0 reads as the blank cell, so a new buffer reads blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace terminal {

using Cell = uint16_t;

inline constexpr Cell kBlankCell = 0x0F20;

// The array must fit in 64 KB of cells' bytes, and no screen is taller than 16383 rows.
uint16_t clampScreenRows(uint16_t cols, uint16_t rows);

struct CellRect {
    int left, top, right, bottom; // inclusive
};

class CScreenBuf {
public:
    CScreenBuf() = default;
    CScreenBuf(uint16_t cols, uint16_t rows) { Create(cols, rows); }
    CScreenBuf(const CScreenBuf &) = delete;
    CScreenBuf &operator=(const CScreenBuf &) = delete;

    bool Create(uint16_t cols, uint16_t rows);
    void Free();

    uint16_t cols() const { return m_cols; }
    uint16_t rows() const { return m_rows; }
    bool valid() const { return m_cells != nullptr; }
    size_t cellCount() const { return size_t(m_cols) * m_rows; }

    void PutCell(uint16_t col, uint16_t row, Cell cell);
    Cell GetCell(uint16_t col, uint16_t row) const;
    Cell GetCellOr(Cell defaultCell, uint16_t col, uint16_t row) const;
    // attrWord is the attribute already in the high byte (attr << 8).
    void WriteChars(uint16_t col, uint16_t row, uint16_t attrWord, std::span<const uint8_t> text);
    // WriteChars for text the caller keeps within one row: col + text.size() <= cols(), row < rows().
    void WriteInRow(uint16_t col, uint16_t row, uint16_t attrWord, std::span<const uint8_t> text)
    {
        if (m_cells)
            writeCells(rowPtr(row) + col, attrWord, text);
    }
    void InsertDeleteChar(Cell cell, bool insert, uint16_t col, uint16_t row);
    // Copies a packed width x height block into the rectangle, clipped to the buffer.
    void PutRect(const Cell *source, CellRect rect);
    // The reverse of PutRect; null when the clipped rectangle is empty.
    Cell *GetRect(Cell *destination, CellRect rect) const;
    void SwapInvertAttrs(unsigned flags, bool excludeLastRow);
    void CopyFrom(const CScreenBuf &other);
    bool Clone(const CScreenBuf &other);
    bool Resize(uint16_t cols, uint16_t rows, Cell fill, bool keepLastRow);
    void ReplaceMasked(Cell newCell, bool excludeLastRow, uint16_t mask);
    void FillRectUpTo(uint16_t col, uint16_t row, uint16_t width, uint16_t height, Cell cell,
                      uint16_t rowLimit);
    void FillRect(uint16_t col, uint16_t row, uint16_t width, uint16_t height, Cell cell);
    void ClearToEnd(uint16_t col, uint16_t row, bool excludeLastRow, Cell cell);
    void ScrollLines(Cell cell, bool deleteLine, uint16_t row, bool excludeLastRow);

private:
    // The storage row of a screen row.
    size_t storedRow(uint16_t row) const
    {
        const size_t r = size_t(row) + m_top;
        return r >= m_rows ? r - m_rows : r;
    }
    Cell *rowPtr(uint16_t row) { return m_cells.get() + storedRow(row) * m_cols; }
    const Cell *rowPtr(uint16_t row) const { return m_cells.get() + storedRow(row) * m_cols; }
    // Turns the ring so that the screen's first row is stored first: rows after rows again.
    void unturn();
    uint16_t rowLimit(bool excludeLastRow) const;
    static Cell readable(Cell c) { return c ? c : kBlankCell; }
    // Characters of one row in one attribute.
    static void writeCells(Cell *out, uint16_t attrWord, std::span<const uint8_t> text)
    {
        for (size_t i = 0; i < text.size(); ++i)
            out[i] = Cell(attrWord | text[i]);
    }

    std::unique_ptr<Cell[]> m_cells;
    uint16_t m_cols = 0;
    uint16_t m_rows = 0;
    uint16_t m_top = 0; // storage row of the screen's first row
};

} // namespace terminal
