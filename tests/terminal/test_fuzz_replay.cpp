// Replays the fuzzer's seed corpus, and a few hundred generated inputs, through the fuzz entry's
// checks in the ordinary test build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// What the fuzz entry checks after each run; empty when every promise held.
std::string terminalFuzzViolation(const uint8_t *data, size_t size);

TEST(FuzzReplay, SeedCorpus)
{
    size_t seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(ORVEXWS_FUZZ_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(terminalFuzzViolation(bytes.data(), bytes.size()), "") << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 4u);
}

TEST(FuzzReplay, GeneratedSequences)
{
    // Bytes drawn mostly from the ones that begin or continue sequences.
    const uint8_t alphabet[] = {0x1B, '=', '-', 'G', 'c', 'E', 'D', 'K', 'L', 'Y', '{', '\r', ',',
                                0xFD, 0xF7, 0x57, 0x00, 0x0A, 0x14, 'd', '#', 'r', 'z', 0x80, 0xFF};
    std::mt19937 rng(7);
    std::vector<uint8_t> input;
    for (int round = 0; round < 300; ++round) {
        input.assign({uint8_t(rng() & 0xFE), uint8_t(rng())});
        size_t n = rng() % 300;
        for (size_t i = 0; i < n; ++i)
            input.push_back(rng() % 4 ? alphabet[rng() % sizeof alphabet] : uint8_t(rng()));
        EXPECT_EQ(terminalFuzzViolation(input.data(), input.size()), "") << "round " << round;
    }
}
