// Little-endian readers and writers for every wire and file layout.
// Records are read and written field by field, never by copying structs; a read past the end
// of what arrived fails instead of overrunning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline uint16_t loadLe16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t loadLe32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t loadLe64(const uint8_t *p) { return loadLe32(p) | uint64_t(loadLe32(p + 4)) << 32; }

inline void storeLe16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void storeLe32(uint8_t *p, uint32_t v)
{
    storeLe16(p, uint16_t(v));
    storeLe16(p + 2, uint16_t(v >> 16));
}
inline void storeLe64(uint8_t *p, uint64_t v)
{
    storeLe32(p, uint32_t(v));
    storeLe32(p + 4, uint32_t(v >> 32));
}

// Reads fields in order from a span. Once a read runs past the end the reader is failed:
// every later read returns zero and ok() stays false, so a caller checks once at the end.
class LeReader {
public:
    explicit LeReader(std::span<const uint8_t> data) : m_data(data) {}

    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }
    size_t remaining() const { return m_data.size() - m_pos; }

    uint8_t u8() { return take(1) ? m_data[m_pos - 1] : 0; }
    uint16_t u16() { return take(2) ? loadLe16(&m_data[m_pos - 2]) : 0; }
    uint32_t u32() { return take(4) ? loadLe32(&m_data[m_pos - 4]) : 0; }
    uint64_t u64() { return take(8) ? loadLe64(&m_data[m_pos - 8]) : 0; }
    int16_t i16() { return int16_t(u16()); }
    int32_t i32() { return int32_t(u32()); }

    // The next n bytes, or an empty span when fewer arrived.
    std::span<const uint8_t> bytes(size_t n)
    {
        if (!take(n))
            return {};
        return m_data.subspan(m_pos - n, n);
    }
    // A fixed-size text field: the bytes up to the first zero, at most n.
    std::string text(size_t n)
    {
        auto b = bytes(n);
        size_t len = 0;
        while (len < b.size() && b[len] != 0)
            ++len;
        return std::string(reinterpret_cast<const char *>(b.data()), len);
    }
    void skip(size_t n) { take(n); }
    void seek(size_t pos)
    {
        if (pos > m_data.size())
            m_ok = false;
        else
            m_pos = pos;
    }

private:
    bool take(size_t n)
    {
        if (!m_ok || n > m_data.size() - m_pos) {
            m_ok = false;
            return false;
        }
        m_pos += n;
        return true;
    }

    std::span<const uint8_t> m_data;
    size_t m_pos = 0;
    bool m_ok = true;
};

// Appends fields to a byte vector. Every field grows it by one resize: GCC 12 loses track of a
// vector that push_back and insert have sized and warns of overflows that cannot happen.
class LeWriter {
public:
    explicit LeWriter(std::vector<uint8_t> &out) : m_out(out) {}

    void u8(uint8_t v) { *grow(1) = v; }
    void u16(uint16_t v) { storeLe16(grow(2), v); }
    void u32(uint32_t v) { storeLe32(grow(4), v); }
    void u64(uint64_t v) { storeLe64(grow(8), v); }
    void bytes(std::span<const uint8_t> b)
    {
        if (!b.empty())
            std::memcpy(grow(b.size()), b.data(), b.size());
    }
    void zeros(size_t n) { grow(n); }
    // A fixed-size text field, cut to n bytes and padded with zeros.
    void text(std::string_view s, size_t n)
    {
        size_t len = s.size() < n ? s.size() : n;
        uint8_t *p = grow(n);
        std::memcpy(p, s.data(), len);
        std::memset(p + len, 0, n - len);
    }

private:
    uint8_t *grow(size_t n)
    {
        m_out.resize(m_out.size() + n);
        return m_out.data() + m_out.size() - n;
    }

    std::vector<uint8_t> &m_out;
};

} // namespace platform
