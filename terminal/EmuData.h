// EMUDATA, the 4010-byte parameter block the engine fills for each emulation command.
// The fields that carried pointers (texts, the escape-data payload) carry handles: numbers that
// the block itself maps to the texts and payload it owns, so a copied or posted block stays whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"

namespace terminal {

class EmuData {
public:
    static constexpr size_t kSize = 4010;

    uint8_t &operator[](size_t i) { return m_bytes[i]; }
    uint8_t operator[](size_t i) const { return m_bytes[i]; }
    std::array<uint8_t, kSize> &bytes() { return m_bytes; }
    const std::array<uint8_t, kSize> &bytes() const { return m_bytes; }

    uint16_t u16(size_t at) const { return platform::loadLe16(&m_bytes[at]); }
    uint32_t u32(size_t at) const { return platform::loadLe32(&m_bytes[at]); }
    void setU16(size_t at, uint16_t v) { platform::storeLe16(&m_bytes[at], v); }
    void setU32(size_t at, uint32_t v) { platform::storeLe32(&m_bytes[at], v); }

    // Stores a copy of the text and returns its handle (never 0).
    uint32_t addText(std::string_view text)
    {
        m_texts.emplace_back(text);
        return uint32_t(m_texts.size());
    }
    // The text a 32-bit field names; empty for 0 or an unknown handle.
    std::string_view text(uint32_t handle) const
    {
        return handle && handle <= m_texts.size() ? std::string_view(m_texts[handle - 1]) : std::string_view();
    }
    // The text whose handle lies in the 32-bit field at `at`.
    std::string_view textAt(size_t at) const { return text(u32(at)); }

    // The escape-data payload; its handle in bytes 12-15 is kPayloadHandle, 0 without payload.
    static constexpr uint32_t kPayloadHandle = 1;
    std::vector<uint8_t> &payload() { return m_payload; }
    const std::vector<uint8_t> &payload() const { return m_payload; }

    // What the engine clears when a sequence begins: bytes 0-9 and 12-15; what they named goes
    // with clearNamed().
    void clearSequenceBytes()
    {
        std::memset(m_bytes.data(), 0, 10);
        std::memset(m_bytes.data() + 12, 0, 4);
    }
    // The texts and the payload, which only the collectors of strings and escape data fill.
    void clearNamed()
    {
        m_texts.clear();
        m_payload.clear();
    }

private:
    std::array<uint8_t, kSize> m_bytes{};
    std::vector<std::string> m_texts;
    std::vector<uint8_t> m_payload;
};

} // namespace terminal
