// AES-NI rounds, eight blocks at a time so the pipelined AES unit stays busy, then one by
// one for the rest. The round keys lie in memory in the byte order the instructions expect.
#include "session/crypt/aes_ni.h"

#include <immintrin.h>

#define ORVEX_AESNI __attribute__((target("aes,sse2")))

namespace session::crypt::aesni {
namespace {

constexpr size_t kLanes = 8;

ORVEX_AESNI inline __m128i roundKey(const uint32_t *rk, int r)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(rk + 4 * r));
}

template <bool Decrypt>
ORVEX_AESNI inline __m128i step(__m128i b, __m128i k)
{
    return Decrypt ? _mm_aesdec_si128(b, k) : _mm_aesenc_si128(b, k);
}

template <bool Decrypt>
ORVEX_AESNI inline __m128i last(__m128i b, __m128i k)
{
    return Decrypt ? _mm_aesdeclast_si128(b, k) : _mm_aesenclast_si128(b, k);
}

template <bool Decrypt>
ORVEX_AESNI void run(const uint32_t *rk, int rounds, uint8_t *dst, const uint8_t *src, size_t blocks)
{
    auto *in = reinterpret_cast<const __m128i *>(src);
    auto *out = reinterpret_cast<__m128i *>(dst);
    size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        __m128i b[kLanes];
        const __m128i k0 = roundKey(rk, 0);
        for (size_t j = 0; j < kLanes; ++j)
            b[j] = _mm_xor_si128(_mm_loadu_si128(in + i + j), k0);
        for (int r = 1; r < rounds; ++r) {
            const __m128i k = roundKey(rk, r);
            for (size_t j = 0; j < kLanes; ++j)
                b[j] = step<Decrypt>(b[j], k);
        }
        const __m128i kl = roundKey(rk, rounds);
        for (size_t j = 0; j < kLanes; ++j)
            _mm_storeu_si128(out + i + j, last<Decrypt>(b[j], kl));
    }
    for (; i < blocks; ++i) {
        __m128i b = _mm_xor_si128(_mm_loadu_si128(in + i), roundKey(rk, 0));
        for (int r = 1; r < rounds; ++r)
            b = step<Decrypt>(b, roundKey(rk, r));
        _mm_storeu_si128(out + i, last<Decrypt>(b, roundKey(rk, rounds)));
    }
}

} // namespace

ORVEX_AESNI void encryptBlocks(const uint32_t *roundKeys, int rounds, uint8_t *dst, const uint8_t *src, size_t blocks)
{
    run<false>(roundKeys, rounds, dst, src, blocks);
}

ORVEX_AESNI void decryptBlocks(const uint32_t *roundKeys, int rounds, uint8_t *dst, const uint8_t *src, size_t blocks)
{
    run<true>(roundKeys, rounds, dst, src, blocks);
}

} // namespace session::crypt::aesni
