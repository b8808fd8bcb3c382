// The encryption file tool's conversions: frame layout of an encrypted file, round trips,
// cut files reported as failures, and files that cannot be opened.
#include "session/crypt/encrypt_file_tool.h"
#include "session/crypt/link_algorithm.h"

#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace session::crypt;
namespace fs = std::filesystem;

namespace {

class FileTool : public testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(ORVEXWS_TEST_ROOT) / "test_session_crypt" /
              testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    fs::path write(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    static std::vector<uint8_t> read(const fs::path &p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::unique_ptr<CSimpleEncript> tool(uint16_t algorithm)
    {
        std::vector<uint8_t> key;
        EXPECT_TRUE(makeToolKey("tool key", key).ok());
        auto e = std::make_unique<CSimpleEncript>();
        EXPECT_TRUE(e->SelectAlgorithm(algorithm).ok());
        EXPECT_TRUE(e->SetKey(key).ok());
        return e;
    }
    static std::vector<uint8_t> sample(size_t n)
    {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = uint8_t(i * 37 + i / 256);
        return v;
    }
    fs::path dir;
};

} // namespace

TEST_F(FileTool, DesFileIsFramesOf1024BytePieces)
{
    const auto original = sample(2500);
    const fs::path src = write("plain.bin", original), enc = dir / "enc.bin", dec = dir / "dec.bin";
    ConvertResult r = ConvertFile(src, enc, *tool(kAlgorithmDes), true);
    ASSERT_TRUE(r.status.ok()) << r.message;
    EXPECT_EQ(r.bytesRead, 2500u);
    EXPECT_NE(r.message.find("ENCRYPTION"), std::string::npos);
    EXPECT_NE(r.message.find("(2500 bytes)"), std::string::npos);

    const auto frames = read(enc);
    ASSERT_EQ(frames.size(), 2516u);
    const size_t headers[3][2] = {{1024, 1024}, {1024, 1024}, {452, 456}};
    size_t off = 0;
    for (const auto &h : headers) {
        EXPECT_EQ(platform::loadLe16(&frames[off]), h[0]);
        EXPECT_EQ(platform::loadLe16(&frames[off + 2]), h[1]);
        off += 4 + h[1];
    }

    r = ConvertFile(enc, dec, *tool(kAlgorithmDes), false);
    ASSERT_TRUE(r.status.ok()) << r.message;
    EXPECT_EQ(read(dec), original);
}

TEST_F(FileTool, EveryAlgorithmRoundTrips)
{
    const auto original = sample(5000);
    for (uint16_t a : {kAlgorithmQwsXe, kAlgorithmTripleDes, kAlgorithmAes256}) {
        const fs::path src = write("p", original), enc = dir / "e", dec = dir / "d";
        ASSERT_TRUE(ConvertFile(src, enc, *tool(a), true).status.ok());
        ASSERT_TRUE(ConvertFile(enc, dec, *tool(a), false).status.ok());
        EXPECT_EQ(read(dec), original) << GetEncrAlgorithmName(a);
    }
}

TEST_F(FileTool, CutFileIsNoSuccessAndWritesNoTarget)
{
    for (uint16_t a : {kAlgorithmQwsXe, kAlgorithmDes}) {
        SCOPED_TRACE(GetEncrAlgorithmName(a));
        const fs::path src = write("p", sample(3000)), enc = dir / "e", dec = dir / "d";
        ASSERT_TRUE(ConvertFile(src, enc, *tool(a), true).status.ok());
        for (size_t cut : {size_t(1), size_t(5), size_t(100)}) {
            auto frames = read(enc);
            frames.resize(frames.size() - cut);
            const fs::path cutFile = write("cut", frames);
            ConvertResult r = ConvertFile(cutFile, dec, *tool(a), false);
            EXPECT_FALSE(r.status.ok()) << cut;
            EXPECT_NE(r.message.find("ends inside a frame"), std::string::npos) << r.message;
            EXPECT_FALSE(fs::exists(dec));
        }
    }
}

TEST_F(FileTool, FilesThatCannotBeOpenedAreNamed)
{
    const fs::path empty = write("empty", {});
    ConvertResult r = ConvertFile(empty, dir / "t", *tool(kAlgorithmDes), true);
    EXPECT_EQ(r.message, "Error trying to open source file '" + empty.string() + "'");
    r = ConvertFile(dir / "missing", dir / "t", *tool(kAlgorithmDes), true);
    EXPECT_FALSE(r.status.ok());

    const fs::path target = dir / "no-folder" / "t";
    r = ConvertFile(write("src", sample(10)), target, *tool(kAlgorithmDes), true);
    EXPECT_EQ(r.message, "Error trying to open target file '" + target.string() + "'");
}

TEST_F(FileTool, DamagedEncryptedFileIsReported)
{
    std::vector<uint8_t> bad(100, 0);
    platform::storeLe16(&bad[0], 50);
    platform::storeLe16(&bad[2], 50); // not a multiple of 8
    ConvertResult r = ConvertFile(write("bad", bad), dir / "t", *tool(kAlgorithmDes), false);
    EXPECT_FALSE(r.status.ok());
    EXPECT_NE(r.message.find("not a multiple of the 8-byte block"), std::string::npos) << r.message;
}

TEST(ToolKey, TextThenTextXorIndex)
{
    std::vector<uint8_t> key;
    ASSERT_TRUE(makeToolKey("abc", key).ok());
    ASSERT_EQ(key.size(), 256u);
    EXPECT_EQ(std::string(key.begin(), key.begin() + 3), "abc");
    EXPECT_EQ(key[3], 'a' ^ 3);
    EXPECT_EQ(key[4], 'b' ^ 4);
    EXPECT_EQ(key[255], 'a' ^ 255);
    EXPECT_FALSE(makeToolKey("", key).ok());
    EXPECT_FALSE(makeToolKey(std::string(256, 'x'), key).ok());
    EXPECT_TRUE(makeToolKey(std::string(255, 'x'), key).ok());
}
