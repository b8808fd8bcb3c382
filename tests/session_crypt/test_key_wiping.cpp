// Freed memory never holds key material. This executable replaces the global operator new and
// delete, and while a case watches, every block freed is searched for the case's secrets before
// it goes back to the heap.
#include "session/crypt/CSimpleEncript.h"
#include "session/crypt/des.h"
#include "session/crypt/encrypt_negotiation.h"
#include "session/crypt/link_algorithm.h"

#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

namespace {

constexpr size_t kNeedle = 16;
constexpr size_t kMaxNeedles = 4;
std::atomic<bool> g_watching{false};
std::array<std::array<uint8_t, kNeedle>, kMaxNeedles> g_needles{};
size_t g_needleCount = 0;
std::atomic<int> g_found{0};

void inspect(const void *block, size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed) || size < kNeedle)
        return;
    for (size_t i = 0; i < g_needleCount; ++i)
        if (::memmem(block, size, g_needles[i].data(), kNeedle))
            ++g_found;
}

// Both deletes of what this new took from malloc: GCC pairs the one with the other only
// through free.
void release(void *p) noexcept
{
    if (p)
        inspect(p, ::malloc_usable_size(p));
    std::free(p);
}

} // namespace

void *operator new(size_t n)
{
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { release(p); }
void operator delete(void *p, size_t) noexcept { release(p); }

namespace {

using namespace session::crypt;

// Watches the frees of its life for the given secrets.
class FreedMemoryWatch {
public:
    explicit FreedMemoryWatch(std::initializer_list<std::array<uint8_t, kNeedle>> secrets)
    {
        g_needleCount = 0;
        for (const auto &s : secrets)
            g_needles[g_needleCount++] = s;
        g_found = 0;
        g_watching = true;
    }
    ~FreedMemoryWatch() { g_watching = false; }
    int found() const { return g_found; }
};

std::array<uint8_t, kNeedle> first16(std::span<const uint8_t> bytes)
{
    std::array<uint8_t, kNeedle> a{};
    std::memcpy(a.data(), bytes.data(), kNeedle);
    return a;
}

// Key material of one repeated 8-byte pattern: every cipher's key (the AES key is four pieces
// of it, the DES keys are single pieces) is then made of the same bytes.
std::vector<uint8_t> patternKey(size_t length)
{
    const uint8_t piece[8] = {0x3B, 0xC4, 0x5D, 0xE6, 0x7F, 0x91, 0xA2, 0xB3};
    std::vector<uint8_t> key(length);
    for (size_t i = 0; i < length; ++i)
        key[i] = piece[i % 8];
    return key;
}

std::array<uint8_t, kNeedle> desRoundKeys(std::span<const uint8_t> key)
{
    const DesKeySchedule ks = makeDesKeySchedule(platform::loadLe64(key.data()));
    std::array<uint8_t, kNeedle> a{};
    std::memcpy(a.data(), ks.words.data(), kNeedle);
    return a;
}

struct NullSink : RawSink {
    SinkResult write(std::span<const uint8_t> bytes, int) override { return {bytes.size(), 0}; }
};

TEST(KeyWiping, CipherObjectsAndTheLinkLeaveNoKeyInFreedMemory)
{
    const std::vector<uint8_t> key = patternKey(64);
    for (const uint16_t algorithm : {kAlgorithmQwsXe, kAlgorithmDes, kAlgorithmTripleDes, kAlgorithmAes256}) {
        SCOPED_TRACE(algorithm);
        FreedMemoryWatch watch{first16(key), desRoundKeys(key)};
        {
            NullSink sink;
            CSimpleEncript link;
            link.SetSocket(&sink);
            ASSERT_TRUE(link.SelectAlgorithm(algorithm));
            ASSERT_TRUE(link.SetKey(key));
            link.SetEncrypting(true);
            const uint8_t typed[] = {0x1E, 0x9E};
            ASSERT_EQ(link.Send(typed), 2);
            // A second key and cipher in place of the first free the first ones.
            ASSERT_TRUE(link.SetKey(key));
            ASSERT_TRUE(link.SelectAlgorithm(algorithm, true));
        }
        EXPECT_EQ(watch.found(), 0);
    }
}

TEST(KeyWiping, TheEncryptRequestLeavesNoKeyBlockInFreedMemory)
{
    CSimpleEncript link;
    ASSERT_TRUE(link.SelectAlgorithm(kAlgorithmAes256));
    auto n = std::make_unique<EncryptNegotiation>(link, kAlgorithmAes256);
    ASSERT_EQ(n->start(), EncryptNegotiation::Action::SendRequest);
    // The request's key block, scrambled as it travels.
    const auto scrambled = first16(std::span(n->request()).subspan(kScrambledFrom + 8));
    FreedMemoryWatch watch{scrambled, first16(link.key())};
    n.reset();
    EXPECT_EQ(watch.found(), 0);
}

TEST(KeyWiping, AProcessHoldingKeysWritesNoCoreFile)
{
    CSimpleEncript link;
    rlimit core{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &core), 0);
    EXPECT_EQ(core.rlim_cur, 0u);
    EXPECT_EQ(core.rlim_max, 0u);
}

} // namespace
