// Strips of a bottom-up BMP written at their place in the file as they are decoded.
#include "picvert/bmp_strip_writer.h"

#include <algorithm>

namespace picvert {
namespace {

// Large enough that writes stay few, small enough to stay in cache.
constexpr size_t kStripBytes = 1 << 20;

} // namespace

BmpStripWriter::BmpStripWriter(const char *path, std::span<const uint8_t> headers, uint32_t rows,
                               uint32_t stride)
    : m_rowsOffset(headers.size()), m_rows(rows), m_stride(stride),
      m_stripRows(uint32_t(std::clamp<size_t>(kStripBytes / stride, 1, rows))),
      m_strip(size_t(m_stripRows) * stride, 0)
{
    if (path) {
        m_file.emplace(path);
        m_file->writeAt(0, headers);
    }
}

uint32_t BmpStripWriter::stripEnd() const { return std::min(m_stripStart + m_stripRows, m_rows); }

uint8_t *BmpStripWriter::row(uint32_t y)
{
    if (y >= stripEnd()) {
        writeStrip();
        m_stripStart = y;
    }
    return &m_strip[size_t(stripEnd() - 1 - y) * m_stride];
}

void BmpStripWriter::writeStrip()
{
    if (!m_file)
        return;
    // The picture's rows up to stripEnd() are the file's last ones, stored bottom-up.
    size_t count = stripEnd() - m_stripStart;
    m_file->writeAt(m_rowsOffset + uint64_t(m_rows - stripEnd()) * m_stride,
                    std::span<const uint8_t>(m_strip).first(count * m_stride));
}

void BmpStripWriter::finish()
{
    writeStrip();
    if (m_file)
        m_file->close();
}

} // namespace picvert
