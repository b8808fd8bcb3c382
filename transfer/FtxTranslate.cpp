// The per-byte tables are built once from the host's two tables and the code pages.
#include "transfer/FtxTranslate.h"

#include "session/HostCharset.h"

#include "platform/codepage.h"

#include <array>
#include <string>

namespace transfer {
namespace {

constexpr uint8_t CR = 0x0D, LF = 0x0A;
// The euro sign of the ANSI page has no OEM equivalent; the host keeps a place of its own.
constexpr uint8_t kAnsiEuro = 0x80, kHostEuro = 0xE7;

struct Tables {
    std::array<uint8_t, 256> toHost[3];
    std::array<uint8_t, 256> fromHost[3];
    Tables()
    {
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, char(b));
            toHost[0][b] = fromHost[0][b] = uint8_t(b);
            toHost[1][b] = session::kPcToHost[b];
            fromHost[1][b] = session::kHostToPc[b];
            toHost[2][b] = b == kAnsiEuro ? kHostEuro : session::kPcToHost[uint8_t(platform::codepage::ansiToOem(one)[0])];
            fromHost[2][b] = b == kHostEuro ? kAnsiEuro
                                            : uint8_t(platform::codepage::oemToAnsi(std::string(1, char(session::kHostToPc[b])))[0]);
        }
    }
};

const Tables &tables()
{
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
        if (limit != 0 && r.written >= limit)
            break;
        uint8_t b = src[r.consumed];
        if (keepCR) {
            if (b == LF && carry) {
                carry = false;
                ++r.dropped;
                continue;
            }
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
