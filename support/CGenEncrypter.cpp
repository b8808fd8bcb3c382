// Block scrambler; see CGenEncrypter.h.
#include "support/CGenEncrypter.h"

#include "platform/bytes.h"

#include <chrono>
#include <random>

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kScrambledFrom = 4;

uint16_t newKey()
{
    static thread_local std::minstd_rand rng{std::random_device{}()};
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return uint16_t(rng() ^ uint64_t(ticks));
}

// The step is its own inverse.
uint8_t scramble(uint8_t byte, size_t offset, uint16_t key)
{
    return byte ^ uint8_t(offset % 2 == 0 ? key : key >> 8);
}

} // namespace

std::vector<uint8_t> CGenEncrypter::SimpleEncrypt(std::span<const uint8_t> data)
{
    if (data.empty() || data.size() > UINT32_MAX)
        return {};
    const uint16_t key = newKey();
    std::vector<uint8_t> block;
    block.reserve(kHeaderSize + data.size());
    platform::LeWriter w(block);
    w.u16(key);
    w.u16(0);
    w.u32(uint32_t(data.size()));
    w.bytes(data);
    for (size_t i = kScrambledFrom; i < block.size(); ++i)
        block[i] = scramble(block[i], i, key);
    return block;
}

std::optional<std::vector<uint8_t>> CGenEncrypter::SimpleDecrypt(std::span<const uint8_t> block)
{
    if (block.size() < kHeaderSize)
        return std::nullopt;
    const uint16_t key = platform::loadLe16(block.data());
    uint8_t lengthField[4];
    for (size_t i = 0; i < 4; ++i)
        lengthField[i] = scramble(block[kScrambledFrom + i], kScrambledFrom + i, key);
    const uint32_t n = platform::loadLe32(lengthField);
    if (n > block.size() - kHeaderSize)
        return std::nullopt;
    std::vector<uint8_t> plain(n);
    for (size_t i = 0; i < n; ++i)
        plain[i] = scramble(block[kHeaderSize + i], kHeaderSize + i, key);
    return plain;
}
