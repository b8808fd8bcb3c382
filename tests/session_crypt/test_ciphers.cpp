// DES, triple DES and AES against the published known answers and against openssl, in
// the host's byte order (each DES block and key reversed against the standard's).
#include "crypt_test_support.h"

#include "session/crypt/aes.h"
#include "session/crypt/des.h"

#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace session::crypt;
using namespace crypt_test;

namespace {

// The standard's key text is bit 1 first, which is the host's little-endian key number. One
// block in CBC from a zero vector is the block cipher itself.
uint64_t desKey(std::string_view hex) { return std::stoull(std::string(hex), nullptr, 16); }

std::vector<uint8_t> desEncryptStandardOrder(uint64_t key, std::string_view plainHex)
{
    auto block = reverseEachBlock(fromHex(plainHex));
    desCbcEncrypt(makeDesKeySchedule(key), 0, std::span<uint8_t>(block.data(), 8));
    return reverseEachBlock(block);
}

struct DesVector {
    const char *key, *plain, *cipher;
};
// SP 800-20: variable-key and permutation known answers (plain text 0) and the substitution
// table known answers; and the textbook example of FIPS 46 tutorials.
constexpr DesVector kDesVectors[] = {
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
    {"2001010101010101", "0000000000000000", "7AD16FFB79C45926"},
    {"1001010101010101", "0000000000000000", "D3746294CA6A6CF3"},
    {"0801010101010101", "0000000000000000", "809F5F873C1FD761"},
    {"0401010101010101", "0000000000000000", "C02FAFFEC989D1FC"},
    {"0201010101010101", "0000000000000000", "4615AA1D33E72F10"},
    {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"1007103489988020", "0000000000000000", "0C0CC00C83EA48FD"},
    {"10071034C8980120", "0000000000000000", "83BC8EF3A6570183"},
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
    {"07A1133E4A0B2686", "0248D43806F67172", "868EBB51CAB4599A"},
    {"3849674C2602319E", "51454B582DDF440A", "7178876E01F19B2A"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "AF37FB421F8C4095"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "86A560F10EC6D85B"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "0CD3DA020021DC09"},
    {"43297FAD38E373FE", "762514B829BF486A", "EA676B2CB7DB2B7A"},
    {"07A7137045DA2A16", "3BDD119049372802", "DFD64A815CAF1A0F"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "5C513C9C4886C088"},
    {"37D06BB516CB7546", "164D5E404F275232", "0A2AEEAE3FF4AB77"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "EF1BF03E5DFA575A"},
    {"584023641ABA6176", "004BD6EF09176062", "88BF0DB6D70DEE56"},
    {"025816164629B007", "480D39006EE762F2", "A1F9915541020B56"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "6FBF1CAFCFFD0556"},
    {"4FB05E1515AB73A7", "072D43A077075292", "2F22E49BAB7CA1AC"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "5A6B612CC26CCE4A"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "5F4C038ED12B2E41"},
    {"1C587F1C13924FEF", "305532286D6F295A", "63FAC0D034D9F793"},
};

const std::vector<std::string> kLegacy = {"-provider", "legacy", "-provider", "default"};

} // namespace

TEST(Des, KnownAnswersInTheHostByteOrder)
{
    for (const auto &v : kDesVectors) {
        EXPECT_EQ(toHex(desEncryptStandardOrder(desKey(v.key), v.plain)), toHex(fromHex(v.cipher))) << v.key;
        auto block = reverseEachBlock(fromHex(v.cipher));
        desCbcDecrypt(makeDesKeySchedule(desKey(v.key)), 0, std::span<uint8_t>(block.data(), 8));
        EXPECT_EQ(toHex(reverseEachBlock(block)), toHex(fromHex(v.plain))) << v.key;
    }
}

TEST(Des, BlockIsStandardDesOfTheReversedBytes)
{
    // Our block b0..b7 with key k0..k7 equals openssl's DES of b7..b0 with k7..k0, reversed.
    std::vector<uint8_t> data(64);
    std::iota(data.begin(), data.end(), uint8_t(0x31));
    const uint64_t key = 0x8a3f12c47e5b9d20;
    auto ours = data;
    auto ks = makeDesKeySchedule(key);
    for (size_t i = 0; i < ours.size(); i += 8)
        desCbcEncrypt(ks, 0, std::span<uint8_t>(&ours[i], 8));
    auto args = kLegacy;
    args.insert(args.end(), {"-des-ecb", "-K", "8a3f12c47e5b9d20"});
    EXPECT_EQ(toHex(reverseEachBlock(opensslEnc(args, reverseEachBlock(data)))), toHex(ours));
}

TEST(Des, ParityBitsAreIgnored)
{
    std::vector<uint8_t> a(8, 0x5c), b(8, 0x5c);
    desCbcEncrypt(makeDesKeySchedule(0x133457799BBCDFF1), 0, std::span<uint8_t>(a.data(), 8));
    desCbcEncrypt(makeDesKeySchedule(0x133457799BBCDFF1 ^ 0x0101010101010101), 0, std::span<uint8_t>(b.data(), 8));
    EXPECT_EQ(a, b);
}

TEST(Des, WeakKeysAreAlteredBeforeUse)
{
    // All sixteen weak and semi-weak keys, written as the standard prints them.
    const char *weak[] = {"0101010101010101", "FEFEFEFEFEFEFEFE", "E0E0E0E0F1F1F1F1", "1F1F1F1F0E0E0E0E",
                          "011F011F010E010E", "1F011F010E010E01", "01E001E001F101F1", "E001E001F101F101",
                          "01FE01FE01FE01FE", "FE01FE01FE01FE01", "1FE01FE00EF10EF1", "E01FE01FF10EF10E",
                          "1FFE1FFE0EFE0EFE", "FE1FFE1FFE0EFE0E", "E0FEE0FEF1FEF1FE", "FEE0FEE0FEF1FEF1"};
    const std::vector<uint8_t> plain = fromHex("0123456789ABCDEF");
    for (const char *hex : weak) {
        const uint64_t key = desKey(hex);
        ASSERT_TRUE(isDesWeakKey(key)) << hex;
        ASSERT_TRUE(isDesWeakKey(key ^ 0x0101010101010101)) << hex << " with other parity";
        // The tweak must not lead to another weak key.
        ASSERT_FALSE(isDesWeakKey(key ^ kDesWeakKeyTweak)) << hex;

        auto args = kLegacy;
        args.insert(args.end(), {"-des-ecb", "-K", hex});
        auto plainDes = opensslEnc(args, plain);
        auto ours = desEncryptStandardOrder(key, "0123456789ABCDEF");
        EXPECT_NE(ours, plainDes) << hex;
        // ... and the alteration is exactly the XOR with the fixed constant.
        EXPECT_EQ(ours, desEncryptStandardOrder(key ^ kDesWeakKeyTweak, "0123456789ABCDEF")) << hex;
    }
    // A byte string of all 0x01 is the weak key whichever way it is read.
    EXPECT_TRUE(isDesWeakKey(platform::loadLe64(std::vector<uint8_t>(8, 0x01).data())));
    EXPECT_FALSE(isDesWeakKey(desKey("133457799BBCDFF1")));
}

TEST(TripleDes, Sp80067Example)
{
    // SP 800-67 appendix B: three keys, "The qufck brown fox jump" in ECB.
    const auto schedules = makeTripleDesKeySchedules(desKey("0123456789ABCDEF"), desKey("23456789ABCDEF01"),
                                                     desKey("456789ABCDEF0123"));
    auto buf = reverseEachBlock(fromHex("5468652071756663 6B2062726F776E20 666F78206A756D70"));
    // CBC with a zero vector on one block at a time is ECB.
    for (size_t i = 0; i < buf.size(); i += 8)
        tripleDesCbcEncrypt(schedules, 0, std::span(buf).subspan(i, 8));
    EXPECT_EQ(toHex(reverseEachBlock(buf)), "a826fd8ce53b855fcce21c8112256fe668d5c05dd9b6b900");
    for (size_t i = 0; i < buf.size(); i += 8)
        tripleDesCbcDecrypt(schedules, 0, std::span(buf).subspan(i, 8));
    EXPECT_EQ(toHex(reverseEachBlock(buf)), "5468652071756663" "6b2062726f776e20" "666f78206a756d70");
}

TEST(TripleDes, CbcMatchesOpenssl)
{
    std::vector<uint8_t> data(1024);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + 3);
    const char *k1 = "9e4c21f0a7b35d68", *k2 = "13579bdf02468ace", *k3 = "f1e2d3c4b5a69788";
    const char *iv = "0a1b2c3d4e5f6071";
    const auto schedules = makeTripleDesKeySchedules(desKey(k1), desKey(k2), desKey(k3));

    auto ours = data;
    tripleDesCbcEncrypt(schedules, desKey(iv), ours);
    // Reversal commutes with the byte-wise XOR of CBC, so the whole chain is openssl's of
    // the reversed blocks with reversed keys and vector.
    auto peer = opensslEnc({"-des-ede3-cbc", "-K", std::string(k1) + k2 + k3, "-iv", iv}, reverseEachBlock(data));
    EXPECT_EQ(toHex(reverseEachBlock(peer)), toHex(ours));

    tripleDesCbcDecrypt(schedules, desKey(iv), ours);
    EXPECT_EQ(ours, data);
}

TEST(Des, CbcMatchesOpenssl)
{
    std::vector<uint8_t> data(256);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(255 - i);
    auto ks = makeDesKeySchedule(desKey("3b1f5e7a9c2d4f60"));
    auto ours = data;
    desCbcEncrypt(ks, desKey("8877665544332211"), ours);
    auto args = kLegacy;
    args.insert(args.end(), {"-des-cbc", "-K", "3b1f5e7a9c2d4f60", "-iv", "8877665544332211"});
    EXPECT_EQ(toHex(reverseEachBlock(opensslEnc(args, reverseEachBlock(data)))), toHex(ours));
    desCbcDecrypt(ks, desKey("8877665544332211"), ours);
    EXPECT_EQ(ours, data);
}

TEST(Des, RaggedBufferIsRefused)
{
    std::vector<uint8_t> buf(12);
    EXPECT_THROW(desCbcEncrypt(makeDesKeySchedule(1), 0, buf), std::invalid_argument);
}

// Both AES engines must give the same answers; the hardware one only where the processor has it.
class AesEngines : public testing::TestWithParam<AesEngine> {
protected:
    void SetUp() override
    {
        if (GetParam() == AesEngine::Best && !aesHardwareAvailable())
            GTEST_SKIP() << "no AES instructions on this processor";
    }
    AesContext keyed(std::string_view keyHex)
    {
        AesContext ctx;
        auto key = fromHex(keyHex);
        EXPECT_EQ(aesSetKey(ctx, key, GetParam()), 0);
        EXPECT_EQ(ctx.hardware, GetParam() == AesEngine::Best);
        return ctx;
    }
};

TEST_P(AesEngines, Fips197AndSp80038aKnownAnswers)
{
    struct Vector {
        const char *key, *plain, *cipher;
    };
    const Vector vectors[] = {
        // FIPS 197 appendices B, C.1, C.2 and C.3.
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
         "8ea2b7ca516745bfeafc49904b496089"},
        // SP 800-38A F.1.5, ECB-AES256, four blocks.
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
         "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
         "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
         "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
    };
    for (const auto &v : vectors) {
        AesContext ctx = keyed(v.key);
        auto plain = fromHex(v.plain);
        std::vector<uint8_t> out(plain.size());
        aesEncryptBuffer(ctx, out, plain);
        EXPECT_EQ(toHex(out), v.cipher) << v.key;
        aesDecryptBuffer(ctx, out, out);
        EXPECT_EQ(toHex(out), v.plain) << v.key;
    }
}

TEST_P(AesEngines, LongBuffersMatchOpenssl)
{
    // 21 blocks: the eight-block lanes of the hardware engine and a tail.
    std::vector<uint8_t> data(21 * 16);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 13 + 5);
    const char *key = "c0ffee00112233445566778899aabbccddeeff0123456789abcdef0f1e2d3c4b";
    AesContext ctx = keyed(key);
    std::vector<uint8_t> out(data.size());
    aesEncryptBuffer(ctx, out, data);
    EXPECT_EQ(toHex(out), toHex(opensslEnc({"-aes-256-ecb", "-K", key}, data)));
    aesDecryptBuffer(ctx, out, out);
    EXPECT_EQ(out, data);
}

TEST_P(AesEngines, BufferNotAWholeNumberOfBlocksIsLeftUntouched)
{
    AesContext ctx = keyed("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    std::vector<uint8_t> buf(20, 0xab);
    aesEncryptBuffer(ctx, buf, buf);
    EXPECT_EQ(buf, std::vector<uint8_t>(20, 0xab));
    aesDecryptBuffer(ctx, buf, buf);
    EXPECT_EQ(buf, std::vector<uint8_t>(20, 0xab));
}

INSTANTIATE_TEST_SUITE_P(Engines, AesEngines, testing::Values(AesEngine::Portable, AesEngine::Best),
                         [](const auto &param) { return param.param == AesEngine::Best ? "Hardware" : "Portable"; });

TEST(Aes, KeyOfABadLengthIsRefused)
{
    AesContext ctx;
    std::vector<uint8_t> key(20);
    EXPECT_EQ(aesSetKey(ctx, key), kAesErrorBadKeyLength);
    EXPECT_EQ(ctx.flags & kAesBadKeyLength, kAesBadKeyLength);
    // Without a key nothing is encrypted.
    std::vector<uint8_t> buf(16, 0x11);
    aesEncryptBuffer(ctx, buf, buf);
    EXPECT_EQ(buf, std::vector<uint8_t>(16, 0x11));
}
