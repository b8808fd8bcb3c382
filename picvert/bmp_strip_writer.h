// Writes a bottom-up BMP file while the decoder hands over its rows top first, one strip at
// a time, so a large picture never needs a buffer of its own.
#pragma once

#include "picvert/file_io.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace picvert {

class BmpStripWriter {
public:
    // headers are the bytes before the rows. Without a path the rows are decoded and dropped.
    BmpStripWriter(const char *path, std::span<const uint8_t> headers, uint32_t rows,
                   uint32_t stride);

    // Where the picture's row y goes; rows come top first, one at a time. Padding stays zero.
    uint8_t *row(uint32_t y);
    // Writes the last strip and closes the file.
    void finish();

private:
    void writeStrip();
    uint32_t stripEnd() const;

    std::optional<OutputFile> m_file;
    uint64_t m_rowsOffset;
    uint32_t m_rows;
    uint32_t m_stride;
    uint32_t m_stripRows;
    uint32_t m_stripStart = 0; // the picture's first row in the strip being filled
    std::vector<uint8_t> m_strip; // the strip's rows in file order: bottom row first
};

} // namespace picvert
