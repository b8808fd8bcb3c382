// Table-driven DES: the S-boxes and P are folded into eight 64-entry SP tables built at
// compile time from the standard's tables; the initial and final permutations are done with
// bit swaps, and triple DES skips the inner FP/IP pairs, which cancel.
#include "session/crypt/des.h"

#include "session/crypt/secret_memory.h"

#include "platform/bytes.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace session::crypt {

DesKeySchedule::~DesKeySchedule() { wipeObject(words); }
namespace {

// FIPS 46-3 tables, 1-based bit numbers as printed in the standard.
constexpr uint8_t kPc1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                              26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr uint8_t kRotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// The eight S-boxes, four rows of sixteen each.
constexpr uint8_t kS[8][64] = {
    {14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7,
       0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8,
       4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0,
      15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13},
    {15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10,
       3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5,
       0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15,
      13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9},
    {10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8,
      13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1,
      13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7,
       1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12},
    { 7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15,
      13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9,
      10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4,
       3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14},
    { 2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9,
      14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6,
       4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14,
      11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3},
    {12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11,
      10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8,
       9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6,
       4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13},
    { 4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1,
      13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6,
       1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2,
       6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12},
    {13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7,
       1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2,
       7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8,
       2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11},
};

// The four weak and twelve semi-weak keys as the standard prints them (bit 1 first), which
// is exactly the host's little-endian reading of the key bytes.
constexpr uint64_t kWeakKeys[16] = {
    0x0101010101010101, 0xFEFEFEFEFEFEFEFE, 0xE0E0E0E0F1F1F1F1, 0x1F1F1F1F0E0E0E0E,
    0x011F011F010E010E, 0x1F011F010E010E01, 0x01E001E001F101F1, 0xE001E001F101F101,
    0x01FE01FE01FE01FE, 0xFE01FE01FE01FE01, 0x1FE01FE00EF10EF1, 0xE01FE01FF10EF10E,
    0x1FFE1FFE0EFE0EFE, 0xFE1FFE1FFE0EFE0E, 0xE0FEE0FEF1FEF1FE, 0xFEE0FEE0FEF1FEF1};
constexpr uint64_t kParityBits = 0x0101010101010101;

// SP[k][x]: S-box k+1 of the six bits x (first E bit most significant), put through P and
// rotated left by one, the position the round function works in.
using SpTables = std::array<std::array<uint32_t, 64>, 8>;
constexpr SpTables makeSpTables()
{
    SpTables sp{};
    for (int box = 0; box < 8; ++box) {
        for (int x = 0; x < 64; ++x) {
            int row = (x >> 4 & 2) | (x & 1);
            int col = x >> 1 & 15;
            uint32_t s = uint32_t(kS[box][row * 16 + col]) << (28 - 4 * box);
            uint32_t p = 0;
            for (int i = 0; i < 32; ++i)
                if (s >> (32 - kP[i]) & 1)
                    p |= 1u << (31 - i);
            sp[box][x] = std::rotl(p, 1);
        }
    }
    return sp;
}
constexpr SpTables kSp = makeSpTables();

inline uint32_t feistel(uint32_t r, const uint32_t *k)
{
    uint32_t w = std::rotr(r, 4) ^ k[0];
    uint32_t f = kSp[6][w & 0x3f] | kSp[4][w >> 8 & 0x3f] | kSp[2][w >> 16 & 0x3f] | kSp[0][w >> 24 & 0x3f];
    w = r ^ k[1];
    return f | kSp[7][w & 0x3f] | kSp[5][w >> 8 & 0x3f] | kSp[3][w >> 16 & 0x3f] | kSp[1][w >> 24 & 0x3f];
}

// The 16 rounds on halves already through the initial permutation; leaves them unswapped,
// so the caller swaps once (or feeds them straight into the next DES of triple DES).
template <bool Decrypt>
inline void rounds(uint32_t &l, uint32_t &r, const DesKeySchedule &ks)
{
    const uint32_t *k = ks.words.data();
    for (int i = 0; i < 16; i += 2) {
        l ^= feistel(r, k + 2 * (Decrypt ? 15 - i : i));
        r ^= feistel(l, k + 2 * (Decrypt ? 14 - i : i + 1));
    }
}

inline void swapMasked(uint32_t &a, uint32_t &b, int shift, uint32_t mask)
{
    uint32_t t = ((a >> shift) ^ b) & mask;
    b ^= t;
    a ^= t << shift;
}

inline void initialPermutation(uint32_t &l, uint32_t &r)
{
    swapMasked(l, r, 4, 0x0f0f0f0f);
    swapMasked(l, r, 16, 0x0000ffff);
    swapMasked(r, l, 2, 0x33333333);
    swapMasked(r, l, 8, 0x00ff00ff);
    r = std::rotl(r, 1);
    uint32_t t = (l ^ r) & 0xaaaaaaaa;
    l ^= t;
    r ^= t;
    l = std::rotl(l, 1);
}

inline void finalPermutation(uint32_t &l, uint32_t &r)
{
    r = std::rotr(r, 1);
    uint32_t t = (l ^ r) & 0xaaaaaaaa;
    l ^= t;
    r ^= t;
    l = std::rotr(l, 1);
    swapMasked(l, r, 8, 0x00ff00ff);
    swapMasked(l, r, 2, 0x33333333);
    swapMasked(r, l, 16, 0x0000ffff);
    swapMasked(r, l, 4, 0x0f0f0f0f);
}

// A block as the standard sees it: bit 1 is the top bit of byte 7, so the left half is the
// little-endian word of bytes 4-7.
struct Halves {
    uint32_t l, r;
};
inline Halves load(const uint8_t *b) { return {platform::loadLe32(b + 4), platform::loadLe32(b)}; }
inline void store(uint8_t *b, Halves h)
{
    platform::storeLe32(b + 4, h.l);
    platform::storeLe32(b, h.r);
}
inline Halves split(uint64_t v) { return {uint32_t(v >> 32), uint32_t(v)}; }

template <bool Decrypt>
inline Halves des(const DesKeySchedule &ks, Halves in)
{
    initialPermutation(in.l, in.r);
    rounds<Decrypt>(in.l, in.r, ks);
    finalPermutation(in.l, in.r);
    return {in.r, in.l};
}

template <bool Decrypt>
inline Halves tripleDes(const TripleDesKeySchedules &ks, Halves in)
{
    const DesKeySchedule &a = Decrypt ? ks.third : ks.first;
    const DesKeySchedule &c = Decrypt ? ks.first : ks.third;
    initialPermutation(in.l, in.r);
    rounds<Decrypt>(in.l, in.r, a);
    rounds<!Decrypt>(in.r, in.l, ks.second);
    rounds<Decrypt>(in.l, in.r, c);
    finalPermutation(in.l, in.r);
    return {in.r, in.l};
}

void requireWholeBlocks(std::span<uint8_t> buf)
{
    if (buf.size() % 8 != 0)
        throw std::invalid_argument("DES CBC: buffer of " + std::to_string(buf.size()) +
                                    " bytes is not a whole number of 8-byte blocks");
}

template <typename Cipher>
void cbcEncrypt(Cipher cipher, uint64_t iv, std::span<uint8_t> buf)
{
    requireWholeBlocks(buf);
    Halves chain = split(iv);
    for (size_t off = 0; off < buf.size(); off += 8) {
        Halves b = load(&buf[off]);
        chain = cipher({b.l ^ chain.l, b.r ^ chain.r});
        store(&buf[off], chain);
    }
}

template <typename Cipher>
void cbcDecrypt(Cipher cipher, uint64_t iv, std::span<uint8_t> buf)
{
    requireWholeBlocks(buf);
    Halves chain = split(iv);
    for (size_t off = 0; off < buf.size(); off += 8) {
        Halves c = load(&buf[off]);
        Halves p = cipher(c);
        store(&buf[off], {p.l ^ chain.l, p.r ^ chain.r});
        chain = c;
    }
}

} // namespace

bool isDesWeakKey(uint64_t key)
{
    for (uint64_t weak : kWeakKeys)
        if ((key & ~kParityBits) == (weak & ~kParityBits))
            return true;
    return false;
}

DesKeySchedule makeDesKeySchedule(uint64_t key)
{
    key &= ~kParityBits;
    if (isDesWeakKey(key))
        key ^= kDesWeakKeyTweak;

    auto bit = [](uint64_t v, int n) { return uint32_t(v >> (64 - n) & 1); }; // n is 1-based
    uint32_t c = 0, d = 0; // the two 28-bit halves after PC-1, bit 1 of each at bit 27
    for (int i = 0; i < 28; ++i) {
        c |= bit(key, kPc1[i]) << (27 - i);
        d |= bit(key, kPc1[i + 28]) << (27 - i);
    }

    DesKeySchedule ks;
    for (int round = 0; round < 16; ++round) {
        auto rotate = [&](uint32_t h) { return (h << kRotations[round] | h >> (28 - kRotations[round])) & 0x0fffffff; };
        c = rotate(c);
        d = rotate(d);
        uint64_t cd = uint64_t(c) << 28 | d; // bit 1 of the 56 at bit 55
        uint8_t group[8] = {};
        for (int i = 0; i < 48; ++i)
            group[i / 6] = uint8_t(group[i / 6] << 1 | (cd >> (56 - kPc2[i]) & 1));
        // The odd-numbered S-box groups go with the rotated half-word, the even ones with
        // the plain one (see feistel()).
        ks.words[2 * round] = uint32_t(group[0]) << 24 | uint32_t(group[2]) << 16 | uint32_t(group[4]) << 8 | group[6];
        ks.words[2 * round + 1] = uint32_t(group[1]) << 24 | uint32_t(group[3]) << 16 | uint32_t(group[5]) << 8 | group[7];
    }
    return ks;
}

TripleDesKeySchedules makeTripleDesKeySchedules(uint64_t first, uint64_t second, uint64_t third)
{
    return {makeDesKeySchedule(first), makeDesKeySchedule(second), makeDesKeySchedule(third)};
}

void desCbcEncrypt(const DesKeySchedule &ks, uint64_t iv, std::span<uint8_t> buf)
{
    cbcEncrypt([&](Halves h) { return des<false>(ks, h); }, iv, buf);
}

void desCbcDecrypt(const DesKeySchedule &ks, uint64_t iv, std::span<uint8_t> buf)
{
    cbcDecrypt([&](Halves h) { return des<true>(ks, h); }, iv, buf);
}

void tripleDesCbcEncrypt(const TripleDesKeySchedules &ks, uint64_t iv, std::span<uint8_t> buf)
{
    cbcEncrypt([&](Halves h) { return tripleDes<false>(ks, h); }, iv, buf);
}

void tripleDesCbcDecrypt(const TripleDesKeySchedules &ks, uint64_t iv, std::span<uint8_t> buf)
{
    cbcDecrypt([&](Halves h) { return tripleDes<true>(ks, h); }, iv, buf);
}

} // namespace session::crypt
