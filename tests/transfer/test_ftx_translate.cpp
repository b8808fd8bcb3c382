// Text translation and the transfer checksum against the byte sequences they must give.
#include "transfer/FtxTranslate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace transfer;

std::vector<uint8_t> bytes(const std::string &s) { return {s.begin(), s.end()}; }

struct Translated {
    std::string out;
    size_t dropped;
};
// The output buffer is only as long as the input, so this holds for translation to the host, where
// line ends shrink or stay and text does not grow. The caller owns carry, and the same variable
// must go into the call for the following block.
Translated toHost(const std::string &in, TranslateMode mode, bool keepCR, bool &carry)
{
    std::vector<uint8_t> out(in.size());
    const auto src = bytes(in);
    const ToHostBlock b = TranslateToHost(src, out.data(), mode, 0, carry, keepCR);
    return {std::string(out.begin(), out.begin() + long(b.written)), b.dropped};
}

TEST(FtxTranslate, LineEndsToTheHost)
{
    struct Case {
        bool keepCR;
        const char *in, *out;
        size_t dropped;
    };
    // Without keepCR each CR is dropped and each LF becomes the host's CR, so seven bytes give
    // five and two count as dropped. With keepCR the CRs stay, only the LF right after a CR is
    // dropped, and the last LF, which follows a letter, passes unchanged.
    const Case cases[] = {
        {false, "A\r\nB\rC\n", "A\rBC\r", 2},
        {true, "A\r\nB\rC\n", "A\rB\rC\n", 1},
        {false, "", "", 0},
    };
    for (const Case &c : cases) {
        bool carry = false;
        const Translated t = toHost(c.in, TranslateMode::Dos, c.keepCR, carry);
        EXPECT_EQ(t.out, c.out) << c.in;
        EXPECT_EQ(t.dropped, c.dropped);
    }
}

TEST(FtxTranslate, KeptCarriageReturnJoinsALineFeedOfTheNextBlock)
{
    bool carry = false;
    EXPECT_EQ(toHost("x\r", TranslateMode::Dos, true, carry).out, "x\r");
    EXPECT_TRUE(carry);
    const Translated next = toHost("\ny", TranslateMode::Dos, true, carry);
    EXPECT_EQ(next.out, "y");
    EXPECT_EQ(next.dropped, 1u);
}

TEST(FtxTranslate, EuroSignAndUpperHalfBothWays)
{
    bool carry = false;
    // ANSI euro to the host's own place and back; ANSI 'é' (0xE9) is OEM 0x82, host 0xC9.
    EXPECT_EQ(toHost("\x80\xE9", TranslateMode::Windows, false, carry).out, "\xE7\xC9");
    EXPECT_EQ(toHost("\x82", TranslateMode::Dos, false, carry).out, "\xC9");
    const auto host = bytes("\xE7\xC9\r");
    // Twice the input length, because in this direction each CR grows to two bytes.
    std::vector<uint8_t> out(2 * host.size());
    const size_t n = TranslateHostBuffer(host, out.data(), TranslateMode::Windows);
    EXPECT_EQ(std::string(out.begin(), out.begin() + long(n)), "\x80\xE9\r\n") << "a host CR becomes CR LF";
    const auto lf = bytes("\n");
    EXPECT_EQ(TranslateHostBuffer(lf, out.data(), TranslateMode::Dos), 1u) << "a host LF stays one byte";
}

TEST(FtxTranslate, ChecksumIsTheXorOfLittleEndianWords)
{
    struct Case {
        std::vector<std::string> pieces;
        uint16_t sum;
    };
    // For "abc" the words are 0x6261 and, from the odd last byte, 0x0063; their XOR is 0x6202. How
    // the bytes are cut into pieces must not change the sum, and an empty piece must not flush a
    // waiting byte.
    const Case cases[] = {
        {{}, 0},
        {{"a"}, 0x0061},
        {{"abc"}, 0x6202},
        {{"a", "bc"}, 0x6202}, // an odd byte waits for the next piece
        {{"ab", "", "c"}, 0x6202},
    };
    for (const Case &c : cases) {
        TransferChecksum sum;
        for (const auto &p : c.pieces)
            sum.add(bytes(p));
        EXPECT_EQ(sum.value(), c.sum);
    }
}

} // namespace
