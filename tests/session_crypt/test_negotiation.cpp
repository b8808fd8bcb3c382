// The ENCRYPT exchange: request layout and scrambling, the judging of the host's answers,
// and whole negotiations against a scripted host that reads the key from the request.
#include "crypt_test_support.h"

#include "session/crypt/encrypt_negotiation.h"
#include "session/crypt/link_algorithm.h"

#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace session::crypt;
using namespace crypt_test;
using Action = EncryptNegotiation::Action;

namespace {

std::vector<uint8_t> answer(int16_t rc, uint16_t algorithm)
{
    std::vector<uint8_t> a;
    platform::LeWriter w(a);
    w.u16(uint16_t(rc));
    w.u16(algorithm);
    return a;
}

// What the host does with a request: take the seed, unscramble, read the key block.
std::vector<uint8_t> unscrambledKeyBlock(const std::vector<uint8_t> &request)
{
    std::vector<uint8_t> block = request;
    const uint8_t seed[2] = {request[6], request[7]};
    for (size_t i = 8; i < block.size(); ++i)
        block[i] ^= seed[i & 1];
    return block;
}

} // namespace

TEST(EncryptRequest, CarriesTheScrambledKeyBlock)
{
    CSimpleEncript link;
    ASSERT_TRUE(link.SelectAlgorithm(kAlgorithmAes256).ok());
    std::vector<uint8_t> request;
    ASSERT_TRUE(CommonEncriptSetup(EncryptKind::AskAlgorithm, &link, request).ok());
    ASSERT_EQ(request.size(), kEncryptRequestSize);
    EXPECT_EQ(platform::loadLe16(&request[0]), 0xFFFF);
    EXPECT_EQ(platform::loadLe16(&request[2]), 1);
    EXPECT_EQ(platform::loadLe16(&request[4]), kAlgorithmAes256);
    EXPECT_NE(platform::loadLe16(&request[6]), 0); // the seed
    const auto block = unscrambledKeyBlock(request);
    EXPECT_EQ(block[8], 64);
    EXPECT_EQ(toHex({block.begin() + 9, block.begin() + 73}), toHex({link.key().begin(), link.key().end()}));

    // Without an encryption object the request is all zeros.
    ASSERT_TRUE(CommonEncriptSetup(EncryptKind::Start, nullptr, request).ok());
    EXPECT_EQ(request, std::vector<uint8_t>(kEncryptRequestSize, 0));
}

TEST(EncryptRequest, ScramblerUsesTheSeedItFindsOrMakesOne)
{
    std::vector<uint8_t> src = {0x34, 0x12, 0x00, 0x00, 0xff, 0x0f, 0x55};
    std::vector<uint8_t> dst(src.size());
    ScrambleKeyBlock(src, dst);
    EXPECT_EQ(toHex(dst), "3412" "3412" "cb1d" "61");

    std::vector<uint8_t> zeroSeed(10, 0), out(10);
    ScrambleKeyBlock(zeroSeed, out);
    const uint16_t seed = platform::loadLe16(zeroSeed.data());
    EXPECT_NE(seed, 0);
    EXPECT_EQ(platform::loadLe16(out.data()), seed);
    for (size_t i = 2; i < out.size(); ++i)
        EXPECT_EQ(out[i], uint8_t(i & 1 ? seed >> 8 : seed));
}

TEST(EncryptAnswer, ShortAnswerIsAnError)
{
    EncryptAnswer a;
    const std::vector<uint8_t> three = {0, 0, 3};
    Status s = parseEncryptAnswer(three, a);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("3 bytes"), std::string::npos);
    ASSERT_TRUE(parseEncryptAnswer(answer(-4, 0x8002), a).ok());
    EXPECT_EQ(a.rc, -4);
    EXPECT_EQ(a.algorithm, 0x8002);
}

TEST(EncryptAnswer, JudgedByTheRules)
{
    struct Case {
        uint16_t offered;
        int16_t rc;
        uint16_t host;
        bool keyFileNamed;
        bool accepted;
        int message;
    };
    const Case cases[] = {
        {3, 0, 3, false, true, 0},
        {3, 0, 2, false, true, 0},                       // lower: the question comes later
        {3, 0, 0, false, false, kMsgEncryptRefused},     // none while one was offered
        {3, 0, 4, false, false, kMsgEncryptRefused},     // more than offered
        {3, -4, 3, false, false, kMsgUnsupported},
        {0x8003, -4, 0x8003, true, false, kMsgUnsupportedKeyFile},
        {0x8003, -2, 3, true, false, kMsgKeyFileRefused},
        {0x8003, -2, 3, false, false, kMsgEncryptRefused},
        {3, 1, 2, false, false, kMsgEncryptRefused},     // a refusal, whatever the algorithm
        {3, 7, 2, false, true, 0},                       // another rc with a different algorithm
        {3, 7, 3, false, false, kMsgEncryptRefused},
        {0x8003, 0, 0x8003, true, true, 0},
        {3, 0, 0x8003, false, false, kMsgEncryptRefused}, // whole words: the key-file bit counts
    };
    for (const auto &c : cases) {
        auto j = judgeAlgorithmAnswer(c.offered, {c.rc, c.host}, c.keyFileNamed);
        EXPECT_EQ(j.accepted, c.accepted) << c.offered << " " << c.rc << " " << c.host;
        EXPECT_EQ(j.message, c.message) << c.offered << " " << c.rc << " " << c.host;
    }
}

namespace {

// A host that reads the key from the start request and answers through its own link.
struct ScriptedHost {
    CSimpleEncript link;

    std::vector<uint8_t> startAnswer(const std::vector<uint8_t> &request, int16_t rc)
    {
        EXPECT_EQ(platform::loadLe16(&request[2]), 2); // kind: start
        const auto block = unscrambledKeyBlock(request);
        EXPECT_TRUE(link.SelectAlgorithm(platform::loadLe16(&block[4])).ok());
        EXPECT_TRUE(link.SetKey({block.begin() + 9, block.begin() + 9 + block[8]}).ok());
        link.SetEncrypting(true);
        std::vector<uint8_t> frame;
        EXPECT_TRUE(link.Encrypt(answer(rc, 0), frame).ok());
        return frame;
    }
};

// Runs the start exchange and feeds the answer through the work station's link as the
// packet layer will: raw bytes in, decrypted bytes out.
Action finishStart(EncryptNegotiation &n, CSimpleEncript &link, ScriptedHost &host, int16_t rc)
{
    const auto request = n.request();
    EXPECT_EQ(n.onStartSent(true), Action::SendRequest);
    EXPECT_TRUE(link.IsEncrypting());
    const auto raw = host.startAnswer(request, rc);
    std::vector<uint8_t> plain(64);
    const long got = link.DecriptBuf(raw, plain);
    EXPECT_EQ(got, 4);
    plain.resize(size_t(std::max(got, 0L)));
    return n.onAnswer(plain);
}

} // namespace

TEST(EncryptNegotiation, HostAcceptingAtOnceStartsEncryption)
{
    CSimpleEncript link;
    ScriptedHost host;
    EncryptNegotiation n(link, kAlgorithmTripleDes);
    ASSERT_EQ(n.start(), Action::SendRequest);
    EXPECT_EQ(platform::loadLe16(&n.request()[2]), 1);
    ASSERT_EQ(n.onAnswer(answer(0, kAlgorithmTripleDes)), Action::SendStartRequest);
    EXPECT_FALSE(link.IsEncrypting()); // the start request itself leaves in plain
    ASSERT_EQ(finishStart(n, link, host, 0), Action::Succeeded);
    EXPECT_EQ(n.word(), kAlgorithmTripleDes);
    EXPECT_TRUE(link.IsEncrypting());
}

TEST(EncryptNegotiation, LowerAlgorithmIsOfferedAgainWhenTheUserAgrees)
{
    CSimpleEncript link;
    ScriptedHost host;
    EncryptNegotiation n(link, kAlgorithmAes256);
    ASSERT_EQ(n.start(), Action::SendRequest);
    ASSERT_EQ(n.onAnswer(answer(0, kAlgorithmDes)), Action::AskUser);
    EXPECT_EQ(n.question(), kMsgLowerAlgorithm);
    ASSERT_EQ(n.onUserAnswer(true), Action::SendRequest);
    EXPECT_EQ(n.offeredWord(), kAlgorithmDes);
    EXPECT_EQ(link.algorithm(), kAlgorithmDes);
    ASSERT_EQ(n.onAnswer(answer(0, kAlgorithmDes)), Action::SendStartRequest);
    ASSERT_EQ(finishStart(n, link, host, 0), Action::Succeeded);
    EXPECT_EQ(n.word(), kAlgorithmDes);

    CSimpleEncript other;
    EncryptNegotiation refused(other, kAlgorithmAes256);
    ASSERT_EQ(refused.start(), Action::SendRequest);
    ASSERT_EQ(refused.onAnswer(answer(0, kAlgorithmDes)), Action::AskUser);
    EXPECT_EQ(refused.onUserAnswer(false), Action::Failed);
    EXPECT_TRUE(refused.cancelled());
}

TEST(EncryptNegotiation, RefusalLetsTheUserGoOnUnencryptedOrStop)
{
    for (bool yes : {true, false}) {
        CSimpleEncript link;
        EncryptNegotiation n(link, kAlgorithmDes);
        ASSERT_EQ(n.start(), Action::SendRequest);
        ASSERT_EQ(n.onAnswer(answer(1, kAlgorithmDes)), Action::AskUser);
        EXPECT_EQ(n.question(), kMsgEncryptRefused);
        EXPECT_EQ(n.onUserAnswer(yes), yes ? Action::ContinueUnencrypted : Action::Failed);
        EXPECT_EQ(n.cancelled(), !yes);
        EXPECT_FALSE(link.IsEncrypting());
    }
    // Unsupported (-4) has only an OK button, and ends the attempt.
    CSimpleEncript link;
    EncryptNegotiation n(link, kAlgorithmDes);
    ASSERT_EQ(n.start(), Action::SendRequest);
    ASSERT_EQ(n.onAnswer(answer(-4, kAlgorithmDes)), Action::AskUser);
    EXPECT_EQ(n.question(), kMsgUnsupported);
    EXPECT_EQ(n.onUserAnswer(true), Action::Failed);
    EXPECT_TRUE(n.cancelled());
}

TEST(EncryptNegotiation, UnknownKeyFileIsAskedForAgainWithTheKeyItself)
{
    const auto dir = std::filesystem::path(ORVEXWS_TEST_ROOT) / "test_session_crypt" / "negotiation";
    std::filesystem::create_directories(dir);
    const auto file = dir / "K.QEF";
    ASSERT_TRUE(NewKeyFile(file).ok());

    LinkKeySettings settings;
    settings.hostKeyPath = "/Orvex/Encrypt";
    CSimpleEncript link(settings);
    ScriptedHost host;
    ASSERT_TRUE(link.SelectAlgorithm(kAlgorithmTripleDes).ok());
    ASSERT_TRUE(link.LoadKeysFile(file).ok());
    EncryptNegotiation n(link, kAlgorithmTripleDes | kAlgorithmKeyFileBit);
    ASSERT_EQ(n.start(), Action::SendRequest);
    EXPECT_EQ(n.offeredWord(), kAlgorithmTripleDes | kAlgorithmKeyFileBit);
    ASSERT_EQ(n.onAnswer(answer(-2, kAlgorithmTripleDes)), Action::AskUser);
    EXPECT_EQ(n.question(), kMsgKeyFileRefused);
    ASSERT_EQ(n.onUserAnswer(true), Action::SendRequest);
    EXPECT_FALSE(link.IsKeyFileInUse());
    EXPECT_EQ(n.offeredWord(), kAlgorithmTripleDes); // the key itself travels now
    ASSERT_EQ(n.onAnswer(answer(0, kAlgorithmTripleDes)), Action::SendStartRequest);
    ASSERT_EQ(finishStart(n, link, host, 0), Action::Succeeded);
    EXPECT_EQ(n.word(), kAlgorithmTripleDes);
}

TEST(EncryptNegotiation, AcceptedKeyFileIsReportedInTheWord)
{
    const auto dir = std::filesystem::path(ORVEXWS_TEST_ROOT) / "test_session_crypt" / "negotiation";
    std::filesystem::create_directories(dir);
    const auto file = dir / "K2.QEF";
    ASSERT_TRUE(NewKeyFile(file).ok());
    CSimpleEncript link;
    ASSERT_TRUE(link.SelectAlgorithm(kAlgorithmDes).ok());
    ASSERT_TRUE(link.LoadKeysFile(file).ok());
    EncryptNegotiation n(link, kAlgorithmDes);
    ASSERT_EQ(n.start(), Action::SendRequest);
    ASSERT_EQ(n.onAnswer(answer(0, kAlgorithmDes | kAlgorithmKeyFileBit)), Action::SendStartRequest);
    ASSERT_EQ(n.onStartSent(true), Action::SendRequest);
    std::vector<uint8_t> frame;
    ASSERT_TRUE(link.Encrypt(answer(0, 0), frame).ok()); // the host holds the same file
    CSimpleEncript rx;
    ASSERT_TRUE(rx.SelectAlgorithm(kAlgorithmDes).ok());
    ASSERT_TRUE(rx.SetKey(link.key()).ok());
    rx.SetEncrypting(true);
    std::vector<uint8_t> plain(8);
    ASSERT_EQ(rx.DecriptBuf(frame, plain), 4);
    plain.resize(4);
    ASSERT_EQ(n.onAnswer(plain), Action::Succeeded);
    EXPECT_EQ(n.word(), kAlgorithmDes | kAlgorithmKeyFileBit);
}

TEST(EncryptNegotiation, FailedStartReturnsTheLinkToPlain)
{
    CSimpleEncript link;
    ScriptedHost host;
    EncryptNegotiation n(link, kAlgorithmAes256);
    ASSERT_EQ(n.start(), Action::SendRequest);
    ASSERT_EQ(n.onAnswer(answer(0, kAlgorithmAes256)), Action::SendStartRequest);
    EXPECT_EQ(finishStart(n, link, host, 3), Action::Failed);
    EXPECT_FALSE(link.IsEncrypting());
    EXPECT_NE(n.error().message().find("rc 3"), std::string::npos) << n.error().message();

    CSimpleEncript silent;
    EncryptNegotiation m(silent, kAlgorithmDes);
    ASSERT_EQ(m.start(), Action::SendRequest);
    EXPECT_EQ(m.onAnswer({}), Action::Failed);
    EXPECT_FALSE(m.cancelled());

    CSimpleEncript none;
    EXPECT_EQ(EncryptNegotiation(none, 0).start(), Action::Failed);
}
