// The phone book's bytes, field by field and little-endian. Reading never goes past the bytes
// that are there: every length is checked against what is left and against a cap first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace serial::phonebook {

// The text says what is wrong with which book.
class PhoneBookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CExtFile {
public:
    // Reading: over the whole content of a file, named in errors.
    CExtFile(std::string name, std::string bytes) : m_name(std::move(name)), m_bytes(std::move(bytes)) {}
    // Writing: an empty buffer that grows.
    explicit CExtFile(std::string name) : m_name(std::move(name)) {}

    const std::string &name() const { return m_name; }
    const std::string &bytes() const { return m_bytes; }
    std::size_t position() const { return m_pos; }
    std::size_t left() const { return m_bytes.size() - m_pos; }

    std::uint16_t ReadWord(const char *what);
    std::uint32_t ReadDword(const char *what);
    // A string: a 32-bit length, then that many bytes, at most cap of them.
    std::string ReadStr(const char *what, std::size_t cap);
    void Skip(std::size_t count, const char *what);

    void WriteWord(std::uint16_t value);
    void WriteDword(std::uint32_t value);
    void WriteStr(std::string_view text);
    void PatchDword(std::size_t at, std::uint32_t value);

    [[noreturn]] void fail(const std::string &why) const;

private:
    void need(std::size_t count, const char *what) const;

    std::string m_name;
    std::string m_bytes;
    std::size_t m_pos = 0;
};

} // namespace serial::phonebook
