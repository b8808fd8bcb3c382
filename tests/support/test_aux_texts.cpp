// Text helpers and formats: values out of key texts, stored numbers, sizes and versions.
#include "support/AuxFormat.h"
#include "support/AuxStrings.h"
#include "support/UserLocale.h"

#include <gtest/gtest.h>

TEST(AuxTexts, ExtractFromStrFindsWholeKeysOnly)
{
    struct Case { const char *text, *key; bool found; const char *value; };
    const Case cases[] = {
        {"NAME=a, IP=b, PORT=1", "IP=", true, "b"},
        {"NAME=a, IP=b, PORT=1", "PORT=", true, "1"},
        {"ZIP=28001, IP=10.0.0.1", "IP=", true, "10.0.0.1"},
        {"ZIP=28001", "IP=", false, ""},
        {"C:\\NAME=host, IP=x", "NAME=", true, "host"},
        {"IP= spaced ,x", "IP=", true, " spaced "},
        {"IP=", "IP=", true, ""},
        {"NAME=a", "", false, ""},
        {"name=a", "NAME=", false, ""},
    };
    for (const Case &c : cases) {
        std::string out = "stale";
        EXPECT_EQ(ExtractFromStr(c.text, c.key, out), c.found) << c.text << " / " << c.key;
        EXPECT_EQ(out, c.value) << c.text << " / " << c.key;
    }
}

TEST(AuxTexts, StoredNumbersAreDecimalUnlessMarkedHexadecimal)
{
    struct Case { const char *text; uint32_t value; };
    const Case cases[] = {
        {"010", 10},   {"0x10", 16}, {"0X1F6", 502}, {"502", 502},         {"", 0},
        {"abc", 0},    {" 42,", 42}, {"7.5", 7},     {"99999999999", UINT32_MAX}, {"0x", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadStoredNumber(c.text), c.value) << c.text;
}

TEST(AuxFormats, FormatSizeChoosesTheUnitByTheReference)
{
    const std::string s(1, support::locale::decimalSeparator());
    struct Case { uint64_t value, reference; bool decimals; const char *unit; std::string out; };
    const Case cases[] = {
        {1000, 0, true, "bytes", "1000 bytes"},
        {1024, 0, true, "bytes", "1024 bytes"},
        {1025, 0, true, "bytes", "1" + s + "0 Kbytes"},
        {1536, 0, true, "bytes", "1" + s + "5 Kbytes"},
        // Tenths of the K itself: 1124 is 1.09 K and 2047 is 1.99 K.
        {1124, 0, true, "bytes", "1" + s + "0 Kbytes"},
        {2047, 0, true, "bytes", "1" + s + "9 Kbytes"},
        {1536, 0, false, "bytes", "1 Kbytes"},
        {3 * 1048576 + 524288, 0, true, "bytes", "3" + s + "500 Mbytes"},
        {3 * 1048576 + 524288, 0, false, "bytes", "3 Mbytes"},
        {512, 4096, true, "bytes", "0" + s + "5 Kbytes"},
        {5 * 1048576, 0, false, "", "5 "},
        {100, 0, false, "bps", "100 bps"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatSize(c.unit, c.value, c.reference, c.decimals), c.out) << c.value;
}

TEST(AuxFormats, FmtVersionStrReadsBothEncodings)
{
    std::string out;
    EXPECT_EQ(FmtVersionStr(305, out), "3.05.00");
    EXPECT_EQ(FmtVersionStr(30512, out), "3.05.12");
    EXPECT_EQ(FmtVersionStr(9999, out), "99.99.00");
}

TEST(AuxFormats, FmtDateStrFollowsTheDateOrder)
{
    struct tm t {};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 15;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::string out;
    const bool dayFirst = support::locale::dayBeforeMonth();
    EXPECT_EQ(FmtDateStr(mktime(&t), out, true), dayFirst ? "15/12/2026" : "12/15/2026");
    EXPECT_EQ(FmtDateStr(mktime(&t), out, false), dayFirst ? "15/12" : "12/15");
}
