// Replays a fuzz entry's seed corpus, and inputs made by mutating it, in the ordinary sanitized
// build: every reader stays under the tests even where clang's libFuzzer is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// An entry that needs a set-up made once (libFuzzer calls it before the first input) defines it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace fuzz {
// The entry's seed corpus folder, written for each replay executable (CMakeLists.txt), so that
// this file is compiled once for all entries.
extern const char kReplayCorpus[];
} // namespace fuzz

namespace {

class EntrySetUp final : public ::testing::Environment {
    void SetUp() override
    {
        if (!LLVMFuzzerInitialize)
            return;
        int argc = 0;
        char **argv = nullptr;
        LLVMFuzzerInitialize(&argc, &argv);
    }
};
::testing::Environment *const kEntrySetUp = ::testing::AddGlobalTestEnvironment(new EntrySetUp);

std::vector<std::vector<uint8_t>> seeds()
{
    std::vector<std::vector<uint8_t>> all;
    for (const auto &entry : std::filesystem::directory_iterator(fuzz::kReplayCorpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        all.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

TEST(FuzzReplay, SeedCorpus)
{
    const auto all = seeds();
    ASSERT_FALSE(all.empty()) << "no seeds in " << fuzz::kReplayCorpus;
    for (const auto &bytes : all)
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
}

// Flipped, dropped, repeated and cut bytes of each seed, from a fixed seed of the generator.
TEST(FuzzReplay, MutatedSeeds)
{
    std::mt19937 rng(11);
    for (const auto &seed : seeds()) {
        for (int round = 0; round < 40; ++round) {
            std::vector<uint8_t> input = seed;
            const int edits = 1 + int(rng() % 8);
            for (int e = 0; e < edits && !input.empty(); ++e) {
                const size_t at = rng() % input.size();
                switch (rng() % 4) {
                case 0: input[at] ^= uint8_t(1u << (rng() % 8)); break;
                case 1: input.erase(input.begin() + long(at)); break;
                case 2: input.insert(input.begin() + long(at), input[at]); break;
                default: input.resize(at + 1); break;
                }
            }
            LLVMFuzzerTestOneInput(input.data(), input.size());
        }
    }
}

} // namespace
