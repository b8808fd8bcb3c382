// Strips of BMP rows read from their place in the file as the encoder asks for them.
#include "picvert/bmp_strip_reader.h"

#include <algorithm>

namespace picvert {
namespace {

// Large enough that reads stay few, small enough to stay in cache.
constexpr size_t kStripBytes = 1 << 20;

} // namespace

BmpStripReader::BmpStripReader(const InputFile &file, const BmpInfo &info)
    : m_file(file), m_info(info),
      m_stripRows(uint32_t(std::clamp<size_t>(kStripBytes / info.stride, 1, info.rows))),
      m_strip(size_t(m_stripRows) * info.stride)
{
}

const uint8_t *BmpStripReader::row(uint32_t y)
{
    if (y < m_first || y >= m_first + m_count) {
        m_first = y;
        m_count = std::min(m_stripRows, m_info.rows - y);
        // Bottom-up, the strip's last picture row comes first in the file.
        uint32_t firstInFile = m_info.topDown() ? y : y + m_count - 1;
        m_file.readAt(m_info.rowOffset(firstInFile),
                      std::span<uint8_t>(m_strip).first(size_t(m_count) * m_info.stride));
    }
    uint32_t index = m_info.topDown() ? y - m_first : m_first + m_count - 1 - y;
    return &m_strip[size_t(index) * m_info.stride];
}

} // namespace picvert
