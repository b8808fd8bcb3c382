// Link-encryption frames: layouts checked against openssl, reassembly from reads split at
// every position, bad headers closing the link, and the send queue over a sink that takes
// bytes piecemeal or fails.
#include "crypt_test_support.h"

#include "session/crypt/CSimpleEncript.h"
#include "session/crypt/algorithm_ciphers.h"
#include "session/crypt/link_algorithm.h"

#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace session::crypt;
using namespace crypt_test;

namespace {

std::vector<uint8_t> keyMaterial()
{
    std::vector<uint8_t> m(64);
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = uint8_t(0x9d * i + 0x41);
    return m;
}

std::vector<uint8_t> sample(size_t n, uint8_t seed = 1)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 31 + seed);
    return v;
}

std::unique_ptr<CSimpleEncript> link(uint16_t algorithm, const std::vector<uint8_t> &key = keyMaterial())
{
    auto e = std::make_unique<CSimpleEncript>();
    EXPECT_TRUE(e->SelectAlgorithm(algorithm).ok());
    EXPECT_TRUE(e->SetKey(key).ok());
    e->SetEncrypting(true);
    return e;
}

std::vector<uint8_t> frames(CSimpleEncript &e, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(e.Encrypt(data, out).ok());
    return out;
}

std::vector<uint8_t> receiveAll(CSimpleEncript &e, std::span<const uint8_t> raw)
{
    std::vector<uint8_t> out(raw.size() + 64);
    long n = e.DecriptBuf(raw, out);
    EXPECT_GE(n, 0) << e.linkError().message();
    out.resize(size_t(std::max(n, 0L)));
    return out;
}

std::string hexOf(const std::vector<uint8_t> &m, size_t from) // the host-order key text of 8 bytes
{
    return toHex(reverseEachBlock(std::vector<uint8_t>(m.begin() + long(from), m.begin() + long(from + 8))));
}

const std::vector<std::string> kLegacy = {"-provider", "legacy", "-provider", "default"};

} // namespace

TEST(LinkFrames, BlockFramesMatchOpensslWithTheKeyPositions)
{
    const auto m = keyMaterial();
    struct Case {
        uint16_t algorithm;
        size_t block;
        std::vector<std::string> openssl; // cipher and keys as openssl takes them
        bool reversed;                    // DES family: the host's byte order per block
    };
    std::vector<std::string> des = kLegacy;
    des.insert(des.end(), {"-des-cbc", "-K", hexOf(m, 4), "-iv", hexOf(m, 22)});
    const Case cases[] = {
        {kAlgorithmDes, 8, des, true},
        {kAlgorithmTripleDes, 8,
         {"-des-ede3-cbc", "-K", hexOf(m, 3) + hexOf(m, 27) + hexOf(m, 14), "-iv", hexOf(m, 51)}, true},
        {kAlgorithmAes256, 16,
         {"-aes-256-ecb", "-K",
          toHex({m.begin() + 51, m.begin() + 59}) + toHex({m.begin() + 3, m.begin() + 11}) +
              toHex({m.begin() + 27, m.begin() + 35}) + toHex({m.begin() + 14, m.begin() + 22})},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(GetEncrAlgorithmName(c.algorithm));
        auto e = link(c.algorithm);
        const auto data = sample(100);
        const auto f = frames(*e, data);
        const size_t padded = (100 + c.block - 1) / c.block * c.block;
        ASSERT_EQ(f.size(), 4 + padded);
        EXPECT_EQ(platform::loadLe16(&f[0]), 100);
        EXPECT_EQ(platform::loadLe16(&f[2]), padded);

        auto plain = data;
        plain.resize(padded, 0);
        auto peer = opensslEnc(c.openssl, c.reversed ? reverseEachBlock(plain) : plain);
        if (c.reversed)
            peer = reverseEachBlock(peer);
        EXPECT_EQ(toHex(std::vector<uint8_t>(f.begin() + 4, f.end())), toHex(peer));
        // The chain restarts in every frame: the same data twice gives the same frame.
        EXPECT_EQ(frames(*e, data), f);
    }
}

TEST(LinkFrames, StreamFrameFollowsTheKeyAndCounterRule)
{
    const auto key = sample(23, 9);
    auto e = link(kAlgorithmQwsXe, key);
    const auto data = sample(40);
    const auto f = frames(*e, data);
    ASSERT_EQ(f.size(), 3 + data.size());
    const uint8_t s = f[0];
    std::vector<uint8_t> plainFrame = {uint8_t(data.size()), 0};
    plainFrame.insert(plainFrame.end(), data.begin(), data.end());
    for (size_t j = 0; j < plainFrame.size(); ++j)
        EXPECT_EQ(f[1 + j], plainFrame[j] ^ key[(s % key.size() + j) % key.size()] ^ uint8_t(s + j)) << j;
}

TEST(LinkFrames, LongDataIsCutIntoFramesTheReceiverTakes)
{
    for (uint16_t a : {kAlgorithmQwsXe, kAlgorithmDes, kAlgorithmAes256}) {
        SCOPED_TRACE(GetEncrAlgorithmName(a));
        auto e = link(a);
        const auto data = sample(70000);
        EXPECT_EQ(receiveAll(*e, frames(*e, data)), data);
    }
}

TEST(LinkFrames, FramesSplitAtEveryPositionAreReassembled)
{
    for (uint16_t a : {kAlgorithmQwsXe, kAlgorithmDes, kAlgorithmTripleDes, kAlgorithmAes256}) {
        SCOPED_TRACE(GetEncrAlgorithmName(a));
        auto tx = link(a);
        const auto first = sample(21, 3), second = sample(5, 7);
        auto wire = frames(*tx, first);
        const size_t firstLength = wire.size();
        auto more = frames(*tx, second);
        wire.insert(wire.end(), more.begin(), more.end());
        auto both = first;
        both.insert(both.end(), second.begin(), second.end());

        for (size_t cut = 0; cut <= wire.size(); ++cut) {
            auto rx = link(a);
            auto head = receiveAll(*rx, std::span(wire).first(cut));
            // Nothing of a frame comes out before the whole frame is there.
            if (a != kAlgorithmQwsXe) {
                EXPECT_EQ(head.size(), cut < firstLength ? 0 : cut < wire.size() ? first.size() : both.size()) << cut;
            }
            auto tail = receiveAll(*rx, std::span(wire).subspan(cut));
            head.insert(head.end(), tail.begin(), tail.end());
            EXPECT_EQ(head, both) << "cut at " << cut;
            EXPECT_FALSE(rx->midFrame());
        }
    }
}

TEST(LinkFrames, BlockFrameInThreeReadsComesOutAfterTheThird)
{
    auto tx = link(kAlgorithmTripleDes), rx = link(kAlgorithmTripleDes);
    const auto data = sample(30);
    const auto f = frames(*tx, data);
    std::span<const uint8_t> wire(f);
    EXPECT_TRUE(receiveAll(*rx, wire.first(2)).empty());
    EXPECT_EQ(rx->GetFrameLength(), 0u); // header not complete yet
    EXPECT_TRUE(receiveAll(*rx, wire.subspan(2, 5)).empty());
    EXPECT_EQ(rx->GetFrameLength(), 4u + 32u);
    EXPECT_EQ(receiveAll(*rx, wire.subspan(7)), data);
    EXPECT_EQ(rx->GetFrameLength(), 0u);
}

TEST(LinkFrames, BadHeadersCloseTheLink)
{
    struct Case {
        uint16_t algorithm;
        uint16_t n, p;
        const char *says;
    };
    const Case cases[] = {
        {kAlgorithmDes, 100, 40000, "exceeds the 32768-byte frame buffer"},
        {kAlgorithmTripleDes, 10, 12, "not a multiple of the 8-byte block"},
        {kAlgorithmAes256, 10, 24, "not a multiple of the 16-byte block"},
        {kAlgorithmDes, 20, 16, "shorter than the data"},
        {kAlgorithmAes256, 65535, 65535, "exceeds the 32768-byte frame buffer"},
    };
    for (const auto &c : cases) {
        auto rx = link(c.algorithm);
        std::vector<uint8_t> wire(4 + 64);
        platform::storeLe16(&wire[0], c.n);
        platform::storeLe16(&wire[2], c.p);
        std::vector<uint8_t> out(128);
        EXPECT_EQ(rx->DecriptBuf(wire, out), -1);
        EXPECT_NE(rx->linkError().message().find(c.says), std::string::npos) << rx->linkError().message();
        EXPECT_NE(rx->linkError().message().find("p=" + std::to_string(c.p)), std::string::npos);
        // The stream is out of step: nothing more is taken from it.
        EXPECT_EQ(rx->DecriptBuf(frames(*link(c.algorithm), sample(8)), out), -1);
    }
}

TEST(LinkFrames, GarbageIsRefusedOrDecodedNeverOverrun)
{
    // Whatever arrives, the receiver either decodes it or stops with an error.
    uint32_t state = 12345;
    auto next = [&] { return state = state * 1103515245 + 12345; };
    for (uint16_t a : {kAlgorithmQwsXe, kAlgorithmDes, kAlgorithmTripleDes, kAlgorithmAes256}) {
        for (int run = 0; run < 20; ++run) {
            auto rx = link(a);
            std::vector<uint8_t> out(4096);
            for (int read = 0; read < 20; ++read) {
                std::vector<uint8_t> raw(next() % 3000);
                for (auto &b : raw)
                    b = uint8_t(next() >> 16);
                if (rx->DecriptBuf(raw, out) < 0)
                    break;
            }
        }
    }
}

TEST(LinkFrames, StreamFrameLongerThanAllowedClosesTheLink)
{
    const auto key = sample(16);
    auto rx = link(kAlgorithmQwsXe, key);
    const uint8_t s = 200;
    const uint16_t n = 65533;
    std::vector<uint8_t> wire = {s, uint8_t(uint8_t(n) ^ key[(s % 16) % 16] ^ s),
                                 uint8_t(uint8_t(n >> 8) ^ key[(s % 16 + 1) % 16] ^ uint8_t(s + 1))};
    std::vector<uint8_t> out(16);
    EXPECT_EQ(rx->DecriptBuf(wire, out), -1);
    EXPECT_NE(rx->linkError().message().find("frame length 65533"), std::string::npos) << rx->linkError().message();
}

TEST(LinkFrames, WhatDoesNotFitTheCallersBufferWaits)
{
    auto tx = link(kAlgorithmQwsXe), rx = link(kAlgorithmQwsXe);
    ASSERT_TRUE(tx->SetKey(rx->key()).ok());
    const auto data = sample(30);
    std::vector<uint8_t> out(10), got;
    EXPECT_EQ(rx->DecriptBuf(frames(*tx, data), out), 10);
    got.insert(got.end(), out.begin(), out.end());
    EXPECT_EQ(rx->waitingBytes(), 20u);
    // A read of nothing still delivers what waits, before any new bytes.
    EXPECT_EQ(rx->DecriptBuf({}, out), 10);
    got.insert(got.end(), out.begin(), out.end());
    EXPECT_EQ(rx->DecriptBuf({}, out), 10);
    got.insert(got.end(), out.begin(), out.end());
    EXPECT_EQ(got, data);
    EXPECT_EQ(rx->waitingBytes(), 0u);
}

TEST(LinkFrames, PlainModePassesBytesThrough)
{
    CSimpleEncript plain;
    const auto data = sample(12);
    std::vector<uint8_t> out(12);
    EXPECT_EQ(plain.DecriptBuf(data, out), 12);
    EXPECT_EQ(out, data);
}

TEST(LinkFrames, BytesReadIntoTheCallersBufferAreDecryptedThere)
{
    for (bool encrypting : {false, true}) {
        auto tx = link(kAlgorithmDes), rx = link(kAlgorithmDes);
        rx->SetEncrypting(encrypting);
        const auto first = sample(20, 1), second = sample(20, 2);
        auto wire1 = encrypting ? frames(*tx, first) : first;
        auto wire2 = encrypting ? frames(*tx, second) : second;
        // A small buffer leaves bytes waiting; the next read lands in the same buffer.
        const long cut = 12;
        std::vector<uint8_t> buf(wire1.begin(), wire1.begin() + cut), got;
        long n = rx->DecriptBuf(buf, std::span(buf).first(8));
        ASSERT_GE(n, 0);
        got.insert(got.end(), buf.begin(), buf.begin() + n);
        std::vector<uint8_t> rest(wire1.begin() + cut, wire1.end());
        rest.insert(rest.end(), wire2.begin(), wire2.end());
        buf.assign(rest.begin(), rest.end());
        buf.resize(std::max(buf.size(), size_t(64)));
        n = rx->DecriptBuf(std::span(buf).first(rest.size()), buf);
        ASSERT_GE(n, 0);
        got.insert(got.end(), buf.begin(), buf.begin() + n);
        auto both = first;
        both.insert(both.end(), second.begin(), second.end());
        EXPECT_EQ(got, both) << (encrypting ? "encrypting" : "plain");
    }
}

TEST(LinkFrames, WaitingBytesAreBounded)
{
    CSimpleEncript plain;
    const std::vector<uint8_t> chunk(1u << 20, 0x55);
    long result = 0;
    for (size_t i = 0; i <= kMaxWaitingPlain / chunk.size() && result >= 0; ++i)
        result = plain.DecriptBuf(chunk, {});
    EXPECT_EQ(result, -1);
    EXPECT_NE(plain.linkError().message().find("not enough room for decrypted data"), std::string::npos);
}

TEST(LinkFrames, UnknownAlgorithmIsAnError)
{
    CSimpleEncript e;
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmDes).ok());
    for (uint16_t bad : {0, 5, 99, 0x8007}) {
        Status s = e.SelectAlgorithm(bad);
        EXPECT_FALSE(s.ok()) << bad;
        EXPECT_NE(s.message().find("unknown algorithm " + std::to_string(bad & 0x7fff)), std::string::npos);
        EXPECT_EQ(e.algorithm(), kAlgorithmDes);
    }
    std::unique_ptr<FrameCipher> c;
    EXPECT_FALSE(makeFrameCipher(7, keyMaterial(), c).ok());
}

TEST(LinkFrames, KeyTooShortForABlockCipherIsAnError)
{
    CSimpleEncript e;
    ASSERT_TRUE(e.SelectAlgorithm(kAlgorithmAes256).ok());
    Status s = e.SetKey(sample(40));
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("key of 40 bytes"), std::string::npos) << s.message();
    std::vector<uint8_t> out;
    EXPECT_FALSE(e.Encrypt(sample(5), out).ok());
}

namespace {

// A socket stand-in: takes at most `chunk` bytes per write, refuses (would block) after
// `capacity` bytes until drained, or fails with an error after `failAfter` bytes.
class RecordingSink : public RawSink {
public:
    size_t chunk = SIZE_MAX, capacity = SIZE_MAX, failAfter = SIZE_MAX;
    std::vector<uint8_t> written;
    std::vector<int> options;

    SinkResult write(std::span<const uint8_t> bytes, int sendOption) override
    {
        options.push_back(sendOption);
        if (written.size() >= failAfter)
            return {0, EPIPE};
        size_t n = std::min({bytes.size(), chunk, capacity - std::min(capacity, written.size())});
        written.insert(written.end(), bytes.begin(), bytes.begin() + long(n));
        return {n, 0};
    }
};

} // namespace

TEST(LinkSend, PartialWritesAreFinished)
{
    auto tx = link(kAlgorithmAes256), rx = link(kAlgorithmAes256);
    RecordingSink sink;
    sink.chunk = 7;
    sink.capacity = 50;
    tx->SetSocket(&sink);
    const auto data = sample(300);
    EXPECT_EQ(tx->Send(data, 3), 300);
    EXPECT_TRUE(tx->hasPendingOutput());
    EXPECT_EQ(sink.written.size(), 50u);
    // A second send queues behind the first, in order.
    const auto data2 = sample(20, 5);
    EXPECT_EQ(tx->Send(data2, 3), 20);
    sink.capacity = SIZE_MAX;
    EXPECT_TRUE(tx->flushPending().ok());
    EXPECT_FALSE(tx->hasPendingOutput());
    EXPECT_EQ(sink.options.back(), 3);
    auto both = data;
    both.insert(both.end(), data2.begin(), data2.end());
    EXPECT_EQ(receiveAll(*rx, sink.written), both);
}

TEST(LinkSend, FailedWriteIsReportedAndBreaksTheLink)
{
    auto tx = link(kAlgorithmDes);
    RecordingSink sink;
    sink.chunk = 10;
    sink.failAfter = 10;
    tx->SetSocket(&sink);
    EXPECT_EQ(tx->Send(sample(100)), -1);
    EXPECT_NE(tx->linkError().message().find("write failed with 98 bytes unsent"), std::string::npos)
        << tx->linkError().message();
    // Half a frame went out; nothing may follow it on this link.
    EXPECT_EQ(tx->Send(sample(5)), -1);
    EXPECT_EQ(sink.written.size(), 10u);
}

TEST(LinkSend, QueueBehindAStalledSocketIsBounded)
{
    CSimpleEncript plain;
    RecordingSink sink;
    sink.capacity = 0; // never takes a byte
    plain.SetSocket(&sink);
    const std::vector<uint8_t> chunk(1u << 20, 0x55);
    long result = 0;
    for (size_t i = 0; i <= kMaxPendingOutput / chunk.size() && result >= 0; ++i)
        result = plain.Send(chunk);
    EXPECT_EQ(result, -1);
    EXPECT_NE(plain.linkError().message().find("exceed the limit"), std::string::npos) << plain.linkError().message();
}

TEST(LinkSend, NoSocketMeansNoSend)
{
    auto tx = link(kAlgorithmDes);
    EXPECT_EQ(tx->Send(sample(5)), -1);
}
