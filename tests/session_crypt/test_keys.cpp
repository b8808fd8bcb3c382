// Link keys: generated, given and key-file keys, the key block read back the way the host
// reads it, damaged key files as clear errors, and the host's name of a key file.
#include "crypt_test_support.h"

#include "session/crypt/CSimpleEncript.h"
#include "session/crypt/link_algorithm.h"
#include "session/crypt/stream_frame_cipher.h"

#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace session::crypt;
using namespace crypt_test;
namespace fs = std::filesystem;

namespace {

// The key block as the host reads it.
struct HostKeyBlock {
    uint16_t mark = 0, algorithm = 0;
    uint8_t keyLength = 0;
    std::vector<uint8_t> key;
    uint32_t fileSize = 0, checksum = 0, offset = 0, maskLength = 0;
    std::string fileName;
    std::vector<uint8_t> mask;
};

HostKeyBlock readKeyBlock(const std::vector<uint8_t> &b)
{
    platform::LeReader r(b);
    HostKeyBlock k;
    k.mark = r.u16();
    r.skip(2);
    k.algorithm = r.u16();
    r.skip(2);
    k.keyLength = r.u8();
    if (!(k.algorithm & kAlgorithmKeyFileBit)) {
        auto key = r.bytes(k.keyLength);
        k.key.assign(key.begin(), key.end());
        return k;
    }
    k.fileSize = r.u32();
    k.checksum = r.u32();
    k.offset = r.u32();
    k.maskLength = r.u32();
    while (uint8_t c = r.u8())
        k.fileName += char(c);
    auto mask = r.bytes(k.maskLength);
    k.mask.assign(mask.begin(), mask.end());
    EXPECT_TRUE(r.ok());
    return k;
}

class KeyFiles : public testing::Test {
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
    static std::vector<uint8_t> pattern(size_t n)
    {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = uint8_t(i * 71 + 13);
        return v;
    }
    // The checksum computed the plain way: every byte into its place of a 32-bit word.
    static uint32_t xorOfWords(const std::vector<uint8_t> &bytes)
    {
        uint32_t x = 0;
        for (size_t i = 0; i < bytes.size(); ++i)
            x ^= uint32_t(bytes[i]) << (8 * (i % 4));
        return x;
    }
    std::vector<uint8_t> block(const CSimpleEncript &e)
    {
        std::vector<uint8_t> b(kKeyBlockSize, 0);
        platform::storeLe16(&b[2], 0x1234);
        platform::storeLe16(&b[6], 0x5678);
        EXPECT_TRUE(e.BuildKeyBlock(b).ok());
        EXPECT_EQ(platform::loadLe16(&b[2]), 0x1234); // left as they were
        EXPECT_EQ(platform::loadLe16(&b[6]), 0x5678);
        return b;
    }
    fs::path dir;
};

LinkKeySettings settings()
{
    LinkKeySettings s;
    s.clientId = {1, 2, 3, 4, 5, 6};
    s.keyText = "SECRETKEYTEXT";
    s.hostKeyPath = "/Orvex/Encrypt:S";
    return s;
}

} // namespace

TEST_F(KeyFiles, GeneratedKeysTravelInTheKeyBlock)
{
    CSimpleEncript e(settings());
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmTripleDes).ok());
    ASSERT_EQ(e.key().size(), 64u);
    auto k = readKeyBlock(block(e));
    EXPECT_EQ(k.mark, 0xFFFF);
    EXPECT_EQ(k.algorithm, kAlgorithmTripleDes);
    EXPECT_EQ(k.keyLength, 64);
    EXPECT_EQ(toHex(k.key), toHex({e.key().begin(), e.key().end()}));

    // A generated key is replaced at a change of algorithm; algorithm 1 gets the start block.
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmQwsXe).ok());
    ASSERT_EQ(e.key().size(), 18u);
    EXPECT_EQ(toHex({e.key().begin() + 4, e.key().end()}), "010203040506" + toHex(fromHex("5345435245544b45")));
}

TEST_F(KeyFiles, GivenKeyIsKeptAcrossAlgorithms)
{
    CSimpleEncript e;
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmDes).ok());
    auto given = pattern(64);
    ASSERT_TRUE(e.SetKey(given).ok());
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmAes256).ok());
    EXPECT_EQ(toHex({e.key().begin(), e.key().end()}), toHex(given));
}

TEST_F(KeyFiles, KeyBlockRefusesAKeyOf255Bytes)
{
    CSimpleEncript e;
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmDes).ok());
    ASSERT_TRUE(e.SetKey(pattern(255)).ok());
    std::vector<uint8_t> b(kKeyBlockSize);
    Status s = e.BuildKeyBlock(b);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("key length 255"), std::string::npos) << s.message();
    std::vector<uint8_t> small(100);
    ASSERT_TRUE(e.SetKey(pattern(254)).ok());
    EXPECT_FALSE(e.BuildKeyBlock(small).ok());
    EXPECT_TRUE(e.BuildKeyBlock(b).ok());
}

TEST_F(KeyFiles, KeyFileKeyIsMaskedAndDescribedInTheKeyBlock)
{
    const auto contents = pattern(1001); // a last word of one byte
    const fs::path file = write("MYKEYS.QEF", contents);
    CSimpleEncript e(settings());
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmAes256).ok());
    ASSERT_TRUE(e.LoadKeysFile(file).ok());
    EXPECT_TRUE(e.IsKeyFileInUse());
    EXPECT_EQ(e.GetHostKeyFileName(false), "/Orvex/Encrypt/MYKEYS.QEF:S");

    auto k = readKeyBlock(block(e));
    EXPECT_EQ(k.algorithm, kAlgorithmAes256 | kAlgorithmKeyFileBit);
    EXPECT_EQ(k.keyLength, 64);
    EXPECT_EQ(k.fileSize, 1001u);
    EXPECT_EQ(k.checksum, xorOfWords(contents));
    EXPECT_LE(k.offset, 1001u - 64u);
    EXPECT_EQ(k.maskLength, 64u);
    EXPECT_EQ(k.fileName, "/Orvex/Encrypt/MYKEYS.QEF:S");
    // The host unmasks the file's bytes at the offset and gets the link's key.
    std::vector<uint8_t> hostKey(64);
    for (size_t i = 0; i < 64; ++i)
        hostKey[i] = contents[k.offset + i] ^ k.mask[i];
    EXPECT_EQ(toHex(hostKey), toHex({e.key().begin(), e.key().end()}));

    // Suppressed, the key file is not in use and the key travels itself.
    e.SuppressKeyFile(true);
    auto plainBlock = readKeyBlock(block(e));
    EXPECT_EQ(plainBlock.algorithm, kAlgorithmAes256);
    EXPECT_EQ(toHex(plainBlock.key), toHex(hostKey));
}

TEST_F(KeyFiles, HostNameIsConvertedToTheHostCharacterSet)
{
    LinkKeySettings s;
    s.hostKeyPath = "/K";
    s.textToHost = [](std::string_view t) { return "[" + std::string(t) + "]"; };
    CSimpleEncript e(s);
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmDes).ok());
    EXPECT_EQ(e.GetHostKeyFileName(true), ""); // no key file in use
    ASSERT_TRUE(e.LoadKeysFile(write("x.qef", pattern(64))).ok());
    EXPECT_EQ(e.GetHostKeyFileName(false), "/K/x.qef");
    EXPECT_EQ(e.GetHostKeyFileName(true), "[/K/x.qef]");
    EXPECT_EQ(readKeyBlock(block(e)).fileName, "[/K/x.qef]");
}

TEST_F(KeyFiles, HostNameTooLongForTheKeyBlockIsRefused)
{
    const fs::path file = write(std::string(180, 'K'), pattern(64));
    CSimpleEncript e(settings());
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmDes).ok());
    ASSERT_TRUE(e.LoadKeysFile(file).ok());
    std::vector<uint8_t> b(kKeyBlockSize);
    Status s = e.BuildKeyBlock(b);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("does not fit"), std::string::npos) << s.message();
}

TEST_F(KeyFiles, KeyFileOfExactly64BytesGivesOffsetZero)
{
    const auto contents = pattern(64);
    CSimpleEncript e;
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmDes).ok());
    ASSERT_TRUE(e.LoadKeysFile(write("k64", contents)).ok());
    EXPECT_EQ(readKeyBlock(block(e)).offset, 0u);
}

// The encryption tests: a made key may stay all zeros, and the user may pick a key file's offset.
TEST_F(KeyFiles, TheEncryptionTestsMayZeroTheKeyAndChooseTheOffset)
{
    LinkKeySettings s = settings();
    int zeroQuestions = 0;
    bool zero = true;
    s.useZeroKey = [&] { return ++zeroQuestions, zero; };
    std::vector<std::pair<uint64_t, uint32_t>> offered;
    std::optional<uint32_t> typed = 1000;
    s.chooseKeyOffset = [&](const std::string &, uint64_t size, uint32_t offset) {
        offered.push_back({size, offset});
        return typed;
    };
    CSimpleEncript e(s);
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmDes).ok());
    EXPECT_EQ(toHex({e.key().begin(), e.key().end()}), std::string(128, '0'));
    zero = false;
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmAes256).ok());
    EXPECT_NE(toHex({e.key().begin(), e.key().end()}), std::string(128, '0'));
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmQwsXe).ok());
    EXPECT_EQ(zeroQuestions, 2) << "the start block of algorithm 1 is never zeroed";

    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmDes).ok());
    const auto contents = pattern(4096);
    const fs::path file = write("offset", contents);
    ASSERT_TRUE(e.LoadKeysFile(file).ok());
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].first, 4096u);
    EXPECT_EQ(readKeyBlock(block(e)).offset, 1000u);
    typed = 999999; // past the end: the last 64 bytes
    ASSERT_TRUE(e.LoadKeysFile(file).ok());
    EXPECT_EQ(readKeyBlock(block(e)).offset, 4096u - 64u);
    typed.reset(); // cancelled: the random offset stays
    ASSERT_TRUE(e.LoadKeysFile(file).ok());
    EXPECT_EQ(readKeyBlock(block(e)).offset, offered.back().second);
}

TEST_F(KeyFiles, StreamCipherUsesTheFirst16BytesOfAKeyFileKey)
{
    CSimpleEncript e;
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmQwsXe).ok());
    ASSERT_TRUE(e.LoadKeysFile(write("k", pattern(500))).ok());
    ASSERT_EQ(e.key().size(), 16u);
    e.SetEncrypting(true);
    std::vector<uint8_t> data(50, 0x42), wire, plain;
    ASSERT_TRUE(e.Encrypt(data, wire).ok());
    StreamFrameCipher host(e.key());
    ASSERT_TRUE(host.decrypt(wire, plain).ok());
    EXPECT_EQ(plain, data);

    // A key file loaded under a block cipher keeps 64 bytes until algorithm 1 is chosen.
    CSimpleEncript b;
    ASSERT_TRUE(b.SelectAlgorithm(kAlgorithmDes).ok());
    ASSERT_TRUE(b.LoadKeysFile(write("k2", pattern(500))).ok());
    ASSERT_EQ(b.key().size(), 64u);
    ASSERT_TRUE(b.SelectAlgorithm(kAlgorithmQwsXe).ok());
    EXPECT_EQ(b.key().size(), 16u);
}

TEST_F(KeyFiles, TwoObjectsGetTheirOwnMasks)
{
    const fs::path file = write("shared.qef", pattern(10240));
    CSimpleEncript a, b;
    ASSERT_TRUE(a.SelectAlgorithm(kAlgorithmDes).ok());
    ASSERT_TRUE(b.SelectAlgorithm(kAlgorithmDes).ok());
    ASSERT_TRUE(a.LoadKeyFromFile(file, 100).ok());
    ASSERT_TRUE(b.LoadKeyFromFile(file, 100).ok());
    auto ka = readKeyBlock(block(a)), kb = readKeyBlock(block(b));
    EXPECT_EQ(ka.offset, 100u);
    EXPECT_NE(ka.mask, kb.mask);
    EXPECT_NE(toHex({a.key().begin(), a.key().end()}), toHex({b.key().begin(), b.key().end()}));
}

TEST_F(KeyFiles, DamagedKeyFilesAreClearErrorsAndLeaveTheKey)
{
    struct Case {
        const char *name;
        size_t size; // SIZE_MAX: no file at all
        const char *says;
    };
    const Case cases[] = {
        {"missing.qef", SIZE_MAX, "cannot be opened"},
        {"empty.qef", 0, "holds 0 bytes, fewer than the 64 of a key"},
        {"short.qef", 63, "holds 63 bytes, fewer than the 64 of a key"},
    };
    for (const auto &c : cases) {
        CSimpleEncript e;
        ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmTripleDes).ok());
        const std::vector<uint8_t> before(e.key().begin(), e.key().end());
        fs::path p = c.size == SIZE_MAX ? dir / c.name : write(c.name, pattern(c.size));
        Status s = e.LoadKeysFile(p);
        EXPECT_FALSE(s.ok()) << c.name;
        EXPECT_NE(s.message().find(c.says), std::string::npos) << s.message();
        EXPECT_NE(s.message().find(c.name), std::string::npos) << s.message();
        EXPECT_EQ(std::vector<uint8_t>(e.key().begin(), e.key().end()), before);
        EXPECT_FALSE(e.IsKeyFileInUse());
    }
    CSimpleEncript e;
    EXPECT_FALSE(e.LoadKeysFile({}).ok());
}

TEST_F(KeyFiles, NewKeyFileIsRandomPrivateAndReadable)
{
    const fs::path p = dir / "new.qef";
    ASSERT_TRUE(NewKeyFile(p).ok());
    EXPECT_EQ(fs::file_size(p), kNewKeyFileSize);
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    CSimpleEncript e;
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmAes256).ok());
    EXPECT_TRUE(e.LoadKeysFile(p).ok());
    // Making it again replaces it whole.
    ASSERT_TRUE(NewKeyFile(p).ok());
    EXPECT_EQ(fs::file_size(p), kNewKeyFileSize);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_FALSE(NewKeyFile(dir / "no-such-folder" / "k.qef").ok());
}

TEST(HostKeyFileName, BuiltFromTheHostPathAndTheLocalName)
{
    struct Case {
        const char *local, *host, *expected;
    };
    const Case cases[] = {
        {"/home/u/keys/MYKEYS.QEF", "/Orvex/Encrypt:S", "/Orvex/Encrypt/MYKEYS.QEF:S"},
        {"/home/u/keys/MYKEYS.QEF", "/Orvex/Encrypt/", "/Orvex/Encrypt/MYKEYS.QEF"},
        {"MYKEYS.QEF", "/keys:", "/keys/MYKEYS.QEF"},
        {"/k/a.qef", "", "/a.qef"},
        {"", "/Orvex/Encrypt:S", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildHostKeyFileName(c.local, c.host), c.expected) << c.local << " | " << c.host;

}
