// AES key expansion and the portable engine: four 256-entry round tables for each
// direction, built at compile time from the S-box, which itself is computed from GF(2^8).
#include "session/crypt/aes.h"

#include "session/crypt/aes_ni.h"
#include "session/crypt/secret_memory.h"

#include "platform/bytes.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace session::crypt {

AesContext::~AesContext()
{
    wipeObject(encKeys);
    wipeObject(decKeys);
}
namespace {

constexpr uint8_t xtime(uint8_t a) { return uint8_t(a << 1 ^ (a & 0x80 ? 0x1b : 0)); }
constexpr uint8_t gmul(uint8_t a, uint8_t b)
{
    uint8_t p = 0;
    for (; b; b >>= 1, a = xtime(a))
        if (b & 1)
            p ^= a;
    return p;
}

struct SBoxes {
    std::array<uint8_t, 256> fwd{}, inv{};
};
constexpr SBoxes makeSBoxes()
{
    SBoxes s;
    for (int x = 0; x < 256; ++x) {
        // The multiplicative inverse is x^254 in GF(2^8) (0 for 0), by square and multiply.
        uint8_t b = 1;
        for (uint8_t base = uint8_t(x), e = 254; e; e >>= 1, base = gmul(base, base))
            if (e & 1)
                b = gmul(b, base);
        uint8_t v = uint8_t(b ^ std::rotl(b, 1) ^ std::rotl(b, 2) ^ std::rotl(b, 3) ^ std::rotl(b, 4) ^ 0x63);
        s.fwd[size_t(x)] = v;
        s.inv[v] = uint8_t(x);
    }
    return s;
}
constexpr SBoxes kSBox = makeSBoxes();

constexpr uint32_t column(uint8_t r0, uint8_t r1, uint8_t r2, uint8_t r3)
{
    return uint32_t(r0) | uint32_t(r1) << 8 | uint32_t(r2) << 16 | uint32_t(r3) << 24;
}

// table[r][x]: the MixColumns (InvMixColumns) column that the byte x of row r contributes,
// after the S-box (inverse S-box); row r's table is row 0's rotated by r bytes.
using RoundTables = std::array<std::array<uint32_t, 256>, 4>;
constexpr RoundTables makeTables(bool inverse)
{
    RoundTables t{};
    for (int x = 0; x < 256; ++x) {
        uint8_t s = inverse ? kSBox.inv[size_t(x)] : kSBox.fwd[size_t(x)];
        uint32_t c = inverse ? column(gmul(s, 14), gmul(s, 9), gmul(s, 13), gmul(s, 11))
                             : column(gmul(s, 2), s, s, gmul(s, 3));
        for (int r = 0; r < 4; ++r)
            t[size_t(r)][size_t(x)] = std::rotl(c, 8 * r);
    }
    return t;
}
constexpr RoundTables kEncTables = makeTables(false);
constexpr RoundTables kDecTables = makeTables(true);

inline uint8_t byteOf(uint32_t w, int i) { return uint8_t(w >> (8 * i)); }

uint32_t subWord(uint32_t w)
{
    return column(kSBox.fwd[byteOf(w, 0)], kSBox.fwd[byteOf(w, 1)], kSBox.fwd[byteOf(w, 2)], kSBox.fwd[byteOf(w, 3)]);
}

uint32_t invMixColumn(uint32_t w)
{
    uint8_t a[4] = {byteOf(w, 0), byteOf(w, 1), byteOf(w, 2), byteOf(w, 3)};
    uint8_t o[4];
    for (int r = 0; r < 4; ++r)
        o[r] = gmul(a[r], 14) ^ gmul(a[(r + 1) % 4], 11) ^ gmul(a[(r + 2) % 4], 13) ^ gmul(a[(r + 3) % 4], 9);
    return column(o[0], o[1], o[2], o[3]);
}

int roundsOf(const AesContext &ctx) { return int(ctx.keyLength / 4 + 6); }

// One block through the table engine. Decryption reads the columns in the inverse
// ShiftRows order: source column (c - r) for row r, where encryption reads (c + r).
template <bool Decrypt>
void portableBlock(const AesContext &ctx, uint8_t *out, const uint8_t *in)
{
    const uint32_t *rk = Decrypt ? ctx.decKeys.data() : ctx.encKeys.data();
    const RoundTables &t = Decrypt ? kDecTables : kEncTables;
    const auto &sbox = Decrypt ? kSBox.inv : kSBox.fwd;
    constexpr int shift[4] = {0, Decrypt ? 3 : 1, 2, Decrypt ? 1 : 3};
    const int rounds = roundsOf(ctx);

    uint32_t s[4], n[4];
    for (int c = 0; c < 4; ++c)
        s[c] = platform::loadLe32(in + 4 * c) ^ rk[c];
    for (int round = 1; round < rounds; ++round) {
        rk += 4;
        for (int c = 0; c < 4; ++c)
            n[c] = t[0][byteOf(s[c], 0)] ^ t[1][byteOf(s[(c + shift[1]) % 4], 1)] ^
                   t[2][byteOf(s[(c + shift[2]) % 4], 2)] ^ t[3][byteOf(s[(c + shift[3]) % 4], 3)] ^ rk[c];
        for (int c = 0; c < 4; ++c)
            s[c] = n[c];
    }
    rk += 4;
    for (int c = 0; c < 4; ++c) {
        uint32_t w = column(sbox[byteOf(s[c], 0)], sbox[byteOf(s[(c + shift[1]) % 4], 1)],
                            sbox[byteOf(s[(c + shift[2]) % 4], 2)], sbox[byteOf(s[(c + shift[3]) % 4], 3)]);
        platform::storeLe32(out + 4 * c, w ^ rk[c]);
    }
}

template <bool Decrypt>
void runBuffer(const AesContext &ctx, std::span<uint8_t> dst, std::span<const uint8_t> src)
{
    if (dst.size() != src.size())
        throw std::invalid_argument("AES: destination of " + std::to_string(dst.size()) +
                                    " bytes for a source of " + std::to_string(src.size()));
    if (src.size() % 16 != 0 || ctx.keyLength == 0)
        return;
    const size_t blocks = src.size() / 16;
    if (ctx.hardware) {
        auto *run = Decrypt ? aesni::decryptBlocks : aesni::encryptBlocks;
        run(Decrypt ? ctx.decKeys.data() : ctx.encKeys.data(), roundsOf(ctx), dst.data(), src.data(), blocks);
        return;
    }
    for (size_t i = 0; i < blocks; ++i)
        portableBlock<Decrypt>(ctx, &dst[16 * i], &src[16 * i]);
}

} // namespace

bool aesHardwareAvailable()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse2");
    }();
    return has;
}

int aesSetKey(AesContext &ctx, std::span<const uint8_t> key, AesEngine engine)
{
    if (key.size() != 16 && key.size() != 24 && key.size() != 32) {
        ctx.flags |= kAesBadKeyLength;
        return kAesErrorBadKeyLength;
    }
    ctx.flags &= ~kAesBadKeyLength;
    ctx.keyLength = uint32_t(key.size());
    const int nk = int(key.size() / 4);
    const int rounds = roundsOf(ctx);
    const int words = 4 * (rounds + 1);

    uint32_t *w = ctx.encKeys.data();
    for (int i = 0; i < nk; ++i)
        w[i] = platform::loadLe32(&key[size_t(4 * i)]);
    uint8_t rcon = 1;
    for (int i = nk; i < words; ++i) {
        uint32_t t = w[i - 1];
        if (i % nk == 0) {
            t = subWord(std::rotr(t, 8)) ^ rcon; // RotWord moves byte 1 to byte 0
            rcon = xtime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            t = subWord(t);
        }
        w[i] = w[i - nk] ^ t;
    }

    uint32_t *d = ctx.decKeys.data();
    for (int round = 0; round <= rounds; ++round) {
        for (int c = 0; c < 4; ++c) {
            uint32_t k = w[4 * (rounds - round) + c];
            d[4 * round + c] = round == 0 || round == rounds ? k : invMixColumn(k);
        }
    }
    ctx.hardware = engine == AesEngine::Best && aesHardwareAvailable();
    return 0;
}

void aesEncryptBuffer(const AesContext &ctx, std::span<uint8_t> dst, std::span<const uint8_t> src)
{
    runBuffer<false>(ctx, dst, src);
}

void aesDecryptBuffer(const AesContext &ctx, std::span<uint8_t> dst, std::span<const uint8_t> src)
{
    runBuffer<true>(ctx, dst, src);
}

} // namespace session::crypt
