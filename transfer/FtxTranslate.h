// Text translation of file transfers between the PC's character set and line ends (CR LF)
// and the host's (its own table, CR), and the transfer checksum: the XOR of the 16-bit
// little-endian words of the bytes as they travel to the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace transfer {

// 0: bytes copied unchanged; 1: DOS text (OEM code page); 2: Windows text (ANSI code page).
enum class TranslateMode : uint8_t { None = 0, Dos = 1, Windows = 2 };

struct ToHostBlock {
    size_t consumed = 0; // source bytes used (the block ends early at the output limit)
    size_t written = 0;  // host bytes produced (or counted, without a destination)
    size_t dropped = 0;  // source bytes that produce nothing
};

// One PC block to host bytes. dst may be null (count only) and must hold src.size() bytes
// otherwise; limit 0 means no output limit. carry is the CR seen at the end of the previous
// block (used only by the CR-keeping form). keepCR picks the older translation: CR LF becomes
// CR, a lone CR or LF passes; the default drops every CR and turns each LF into CR.
ToHostBlock TranslateToHost(std::span<const uint8_t> src, uint8_t *dst, TranslateMode mode, size_t limit,
                            bool &carry, bool keepCR);

// One host block to PC bytes; dst must hold twice the input (each CR gains a LF). The count
// of bytes written.
size_t TranslateHostBuffer(std::span<const uint8_t> host, uint8_t *dst, TranslateMode mode);

class TransferChecksum {
public:
    void add(std::span<const uint8_t> bytes);
    // The sum so far, a pending odd byte taken as a word whose high byte is 0.
    uint16_t value() const { return m_hasOdd ? uint16_t(m_sum ^ m_odd) : m_sum; }

private:
    uint16_t m_sum = 0;
    uint8_t m_odd = 0;
    bool m_hasOdd = false;
};

} // namespace transfer
