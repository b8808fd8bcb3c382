/*
 * Moves integers and strings between a byte buffer and variables. Reads take bytes at m_pos and
 * advance it once need() has passed, so an error names the offset reached so far. Writes append at
 * the end and leave m_pos alone, and PatchDword overwrites a value that became known later.
 */
#include "serial/phonebook/CExtFile.h"

namespace serial::phonebook {

void CExtFile::fail(const std::string &why) const
{
    throw PhoneBookError("The phone book \"" + m_name + "\" is damaged: " + why
                         + " (at byte " + std::to_string(m_pos) + ").");
}

void CExtFile::need(std::size_t count, const char *what) const
{
    // Comparing with left() rather than adding count to m_pos keeps a huge count from wrapping
    // around and passing.
    if (count > left())
        fail(std::string(what) + " needs " + std::to_string(count) + " bytes, only "
             + std::to_string(left()) + " are left");
}

std::uint16_t CExtFile::ReadWord(const char *what)
{
    need(2, what);
    const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.data() + m_pos);
    m_pos += 2;
    // Low byte first: the bytes 34 12 give 0x1234.
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t CExtFile::ReadDword(const char *what)
{
    need(4, what);
    const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.data() + m_pos);
    m_pos += 4;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
           | std::uint32_t(p[3]) << 24;
}

std::string CExtFile::ReadStr(const char *what, std::size_t cap)
{
    const std::uint32_t length = ReadDword(what);
    if (length > cap)
        fail(std::string(what) + " is " + std::to_string(length) + " bytes long, more than "
             + std::to_string(cap));
    need(length, what);
    std::string text = m_bytes.substr(m_pos, length);
    m_pos += length;
    return text;
}

void CExtFile::Skip(std::size_t count, const char *what)
{
    need(count, what);
    m_pos += count;
}

void CExtFile::WriteWord(std::uint16_t value)
{
    m_bytes.push_back(char(value & 0xFF));
    m_bytes.push_back(char(value >> 8));
}

void CExtFile::WriteDword(std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        m_bytes.push_back(char((value >> shift) & 0xFF));
}

void CExtFile::WriteStr(std::string_view text)
{
    WriteDword(static_cast<std::uint32_t>(text.size()));
    m_bytes.append(text);
}

// The four bytes from at on must have been appended before, because operator[] neither checks the
// index nor grows the string.
void CExtFile::PatchDword(std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace serial::phonebook
