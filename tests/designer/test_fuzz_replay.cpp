// Replays the fuzz corpus through the fuzz entry, so the g++ build with its sanitizers runs
// what the fuzzer starts from.
#include <filesystem>

#include <gtest/gtest.h>

#include "DesignerTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

TEST(FuzzReplay, Corpus)
{
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(ORVEXWS_DESIGNER_FUZZ_CORPUS)) {
        std::string bytes = designer_test::readFile(entry.path());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        ++count;
    }
    EXPECT_GT(count, 0);
}
