// Small program-wide helpers the other subsystems call: heap buffers that grow, byte order
// reversal, 16-bit flag words, text comparison, the list of strings with its archive form and
// the box for a failed system call. Buffers are byte vectors: the size the callers record is
// the vector's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Makes the buffer hold at least wanted bytes; a buffer that is smaller is given up and a new
// zero-filled one taken (its contents are not kept; GrowBuffer keeps them). wanted 0 frees it.
// The fill count, when given, becomes 0. False only when the memory cannot be had.
bool EnsureBuffer(std::vector<uint8_t> &buffer, size_t wanted, size_t *fill = nullptr);
// Enlarges the buffer to at least newSize, keeping its bytes; the new ones are zero.
std::span<uint8_t> GrowBuffer(std::vector<uint8_t> &buffer, size_t newSize);
void FreeBuffer(std::vector<uint8_t> &buffer, size_t *fill = nullptr);

void ReverseBytes(std::span<uint8_t> bytes);
inline bool IsSet16(uint32_t value) { return (value & 0xFFFF) != 0; }
// Case-sensitive.
inline bool IsStrDifferent(std::string_view a, std::string_view b) { return a != b; }

// Shows "<action> - <name>" (the action alone without a name) with the system's text of the
// calling thread's last error (errno) in a message box.
void ReportLastError(std::string_view action, std::string_view name = {});

// A list of texts in the archive form of its class: a 32-bit little-endian count, then each
// text with the archive's length prefix (one byte below 0xFF; else 0xFF and 16 bits below
// 0xFFFE; else 0xFF, 0xFFFF and 32 bits) and its bytes. A stored wide text (the prefix
// 0xFF 0xFFFE, then the length in characters) is read as UTF-16 and kept in Windows-1252.
class CStrList {
public:
    // A list read from outside is refused beyond these.
    static constexpr uint32_t kMaxStrings = 65536;
    static constexpr uint32_t kMaxStringLength = 1u << 20;

    void AddString(std::string text) { m_strings.push_back(std::move(text)); }
    void RemoveAllStrings() { m_strings.clear(); }
    const std::vector<std::string> &strings() const { return m_strings; }
    size_t GetCount() const { return m_strings.size(); }

    std::vector<uint8_t> Store() const;
    // Replaces the list with the one in bytes; throws std::runtime_error naming the count or
    // length that does not fit what arrived (the list is then left as it was).
    void Load(std::span<const uint8_t> bytes);

private:
    std::vector<std::string> m_strings;
};

} // namespace app
