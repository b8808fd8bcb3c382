// Reads the rows of a BMP file in the order an encoder wants them, top first, one strip at a
// time, so a large picture never needs a buffer of its own.
#pragma once

#include "picvert/bmp_format.h"
#include "picvert/file_io.h"

#include <cstdint>
#include <vector>

namespace picvert {

class BmpStripReader {
public:
    // info must be the checked headers of the file, with uncompressed rows.
    BmpStripReader(const InputFile &file, const BmpInfo &info);

    // The stored bytes of the picture's row y, counted from the top; valid until the next call.
    const uint8_t *row(uint32_t y);

private:
    const InputFile &m_file;
    const BmpInfo &m_info;
    uint32_t m_stripRows;
    uint32_t m_first = 0; // the picture's first row in the strip held
    uint32_t m_count = 0; // rows held
    std::vector<uint8_t> m_strip; // the rows in file order
};

} // namespace picvert
