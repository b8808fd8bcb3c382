// The per-byte tables are built once from the host's two tables and, for Windows text, the
// host's byte conversions through the code pages (the euro sign included).
#include "transfer/FtxTranslate.h"

#include "session/HostCharset.h"

#include <array>

namespace transfer {
namespace {

constexpr uint8_t CR = 0x0D, LF = 0x0A;

// The first index is the numeric TranslateMode, so the rows must keep the order of that enum; row
// 0 maps each byte to itself.
struct Tables {
    std::array<uint8_t, 256> toHost[3];
    std::array<uint8_t, 256> fromHost[3];
    Tables()
    {
        for (int b = 0; b < 256; ++b) {
            toHost[0][b] = fromHost[0][b] = uint8_t(b);
            toHost[1][b] = session::kPcToHost[b];
            fromHost[1][b] = session::kHostToPc[b];
            toHost[2][b] = session::AnsiByteToHost(uint8_t(b));
            fromHost[2][b] = session::HostByteToAnsi(uint8_t(b));
        }
    }
};

const Tables &tables()
{
    // Built on the first call and shared afterwards; the language guarantees a single construction
    // even with several threads.
    static const Tables t;
    return t;
}

} // namespace

ToHostBlock TranslateToHost(std::span<const uint8_t> src, uint8_t *dst, TranslateMode mode, size_t limit, bool &carry,
                            bool keepCR)
{
    const auto &table = tables().toHost[size_t(mode)];
    ToHostBlock r;
    for (; r.consumed < src.size(); ++r.consumed) {
        // Tested before a byte is looked at, so consumed stops right behind the last byte that was
        // used and the caller can go on from there.
        if (limit != 0 && r.written >= limit)
            break;
        uint8_t b = src[r.consumed];
        if (keepCR) {
            if (b == LF && carry) {
                carry = false;
                ++r.dropped;
                continue;
            }
            // Outlives the call through the reference: a block ending in CR sets it, and a LF
            // opening the next block is then dropped.
            carry = b == CR;
        } else if (b == CR) {
            ++r.dropped;
            continue;
        } else if (b == LF) {
            b = CR;
        }
        if (dst)
            dst[r.written] = table[b];
        ++r.written;
    }
    return r;
}

size_t TranslateHostBuffer(std::span<const uint8_t> host, uint8_t *dst, TranslateMode mode)
{
    const auto &table = tables().fromHost[size_t(mode)];
    const uint8_t lineFeed = session::kHostToPc[LF];
    size_t n = 0;
    for (const uint8_t h : host) {
        dst[n++] = table[h];
        if (h == CR)
            dst[n++] = lineFeed;
    }
    return n;
}

void TransferChecksum::add(std::span<const uint8_t> bytes)
{
    size_t i = 0;
    // Joins the odd byte left by the last call, so the split into blocks does not matter: 01, then
    // 02 03 gives the word 0x0201 with 03 pending, and value() returns 0x0202.
    if (m_hasOdd && !bytes.empty()) {
        m_sum ^= uint16_t(m_odd | bytes[0] << 8);
        m_hasOdd = false;
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2)
        m_sum ^= uint16_t(bytes[i] | bytes[i + 1] << 8);
    if (i < bytes.size()) {
        m_odd = bytes[i];
        m_hasOdd = true;
    }
}

} // namespace transfer
