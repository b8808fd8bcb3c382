// The ANSI <-> OEM steps against glibc's iconv, and the host tables' documented quirks.
#include "dbclient/Charset.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <optional>
#include <string>
#include <vector>

using namespace qdb::charset;

namespace {

// One byte through iconv; nothing when iconv has no mapping for it.
std::optional<uint8_t> iconvByte(const char *to, const char *from, uint8_t byte)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return std::nullopt;
    char in[1] = {char(byte)}, out[8];
    char *ip = in, *op = out;
    size_t il = 1, ol = sizeof out;
    size_t rc = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (rc == size_t(-1) || sizeof out - ol != 1)
        return std::nullopt;
    return uint8_t(out[0]);
}

// What a character becomes on its way to the host and back, one byte at a time.
uint8_t sentByte(int ansi)
{
    return uint8_t(toHost(std::string(1, char(ansi)))[0]);
}

uint8_t receivedByte(int host)
{
    std::vector<uint8_t> text{uint8_t(host)};
    fromHost(text);
    return text[0];
}

TEST(Charset, AnsiCharactersTheOemSetLacksReachTheHostAsQuestionMarks)
{
    int lacking = 0;
    for (int c = 128; c < 256; ++c) {
        if (c == 0xA7 || c == 0xB6) // "§" and "¶" keep their OEM places 21 and 20
            continue;
        if (!iconvByte("CP437", "CP1252", uint8_t(c))) {
            EXPECT_EQ(sentByte(c), '?') << "ANSI code " << c;
            ++lacking;
        } else {
            EXPECT_NE(sentByte(c), '?') << "ANSI code " << c;
        }
    }
    EXPECT_GT(lacking, 20);
}

TEST(Charset, AnsiTextRoundTripsThroughTheHostSet)
{
    // Every ANSI character the OEM set holds (so iconv says) and the host set has a place for
    // comes back unchanged; the host set's missing places arrive as blanks.
    int roundTrips = 0;
    for (int c = 1; c < 256; ++c) {
        auto oem = iconvByte("CP437", "CP1252", uint8_t(c));
        if (!oem || c == 20 || c == 21) // OEM 20 and 21 come back as the pilcrow and section signs
            continue;
        const uint8_t host = sentByte(c);
        if (*oem >= 128 && host == ' ')
            continue; // the host set has no place for this character
        EXPECT_EQ(receivedByte(host), c) << "ANSI code " << c << ", host code " << int(host);
        ++roundTrips;
    }
    EXPECT_GT(roundTrips, 128 + 30);
}

TEST(Charset, HostTableQuirks)
{
    for (int c = 32; c < 127; ++c) {
        EXPECT_EQ(sentByte(c), c) << "ANSI code " << c;
        EXPECT_EQ(receivedByte(c), c) << "host code " << c;
    }
    for (int h : {186, 187, 188, 189, 190, 191, 238, 245, 255})
        EXPECT_EQ(receivedByte(h), ' ') << "host code " << h;
    EXPECT_EQ(sentByte(0xC4), 192) << "A umlaut";
    EXPECT_EQ(receivedByte(192), 0xC4);
    EXPECT_EQ(sentByte(0xA0), ' ') << "OEM 255, a no-break space, has no host place";
}

TEST(Charset, SectionSignTravelsAsHost235)
{
    EXPECT_EQ(toHost("\xA7"), "\xEB");
    std::vector<uint8_t> back {0xEB};
    fromHost(back);
    EXPECT_EQ(back[0], 0xA7);
}

} // namespace
