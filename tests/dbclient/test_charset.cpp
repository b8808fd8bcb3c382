// The ANSI <-> OEM steps against glibc's iconv, and the host tables' documented quirks.
#include "dbclient/Charset.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <optional>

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

TEST(Charset, AnsiToOemAgreesWithIconv)
{
    int compared = 0;
    for (int c = 0; c < 256; ++c) {
        auto expected = iconvByte("CP437", "CP1252", uint8_t(c));
        if (!expected)
            continue;
        EXPECT_EQ(ansiToOem()[c], *expected) << "ANSI code " << c;
        ++compared;
    }
    EXPECT_GT(compared, 128 + 40);
}

TEST(Charset, OemToAnsiAgreesWithIconv)
{
    int compared = 0;
    for (int c = 0; c < 256; ++c) {
        auto expected = iconvByte("CP1252", "CP437", uint8_t(c));
        if (!expected || c == 20 || c == 21) // glibc keeps 20 and 21 as control codes
            continue;
        EXPECT_EQ(oemToAnsi()[c], *expected) << "OEM code " << c;
        ++compared;
    }
    EXPECT_GT(compared, 128 + 40);
}

TEST(Charset, AnsiTextRoundTripsThroughTheHostSet)
{
    // Every ANSI character the OEM set holds and the host set reaches comes back unchanged.
    int roundTrips = 0;
    for (int c = 1; c < 256; ++c) {
        auto oem = iconvByte("CP437", "CP1252", uint8_t(c));
        if (!oem || c == 20 || c == 21) // OEM 20 and 21 come back as the pilcrow and section signs
            continue;
        uint8_t host = oemToHost()[*oem];
        if (*oem >= 128 && (host == ' ' || hostToOem()[host] != *oem))
            continue; // the host set has no place for this character
        std::string sent = toHost(std::string(1, char(c)));
        std::vector<uint8_t> back(sent.begin(), sent.end());
        fromHost(back);
        EXPECT_EQ(back[0], c) << "ANSI code " << c;
        ++roundTrips;
    }
    EXPECT_GT(roundTrips, 128 + 30);
}

TEST(Charset, HostTableQuirks)
{
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ(oemToHost()[c], c == 21 ? 235 : c) << "OEM code " << c;
    EXPECT_EQ(hostToOem()[235], 21);
    for (int h : {186, 187, 188, 189, 190, 191, 238, 245, 255})
        EXPECT_EQ(hostToOem()[h], ' ') << "host code " << h;
    EXPECT_EQ(hostToOem()[173], 223);
    EXPECT_EQ(oemToHost()[223], 174);
    EXPECT_EQ(oemToHost()[142], 192);
    EXPECT_EQ(oemToHost()[218], 160);
    EXPECT_EQ(oemToHost()[152], ' ');
}

TEST(Charset, SectionSignTravelsAsHost235)
{
    EXPECT_EQ(toHost("\xA7"), "\xEB");
    std::vector<uint8_t> back {0xEB};
    fromHost(back);
    EXPECT_EQ(back[0], 0xA7);
}

} // namespace
