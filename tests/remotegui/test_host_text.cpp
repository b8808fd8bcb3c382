// Host texts to and from the PC's code pages, through the host tables; the OEM and ANSI steps
// checked against iconv's CP437 and CP1252.
#include <gtest/gtest.h>
#include <iconv.h>

#include "remotegui/HostText.h"
#include "session/HostCharset.h"

namespace remotegui {
namespace {

// Checks the conversion of host texts to the PC and back, in place on a string, through tables
// that the keyboard layout can change. FromHost wraps the direction with more options: it works on
// its own copy, so literals can be passed, and reports through its last argument whether the whole
// text fitted. The fixed byte pairs come first, then the layout's changes, then a sweep of the
// code page steps against iconv.
std::string FromHost(std::string text, size_t bound, bool keepOem, bool lineFeeds, bool *all = nullptr)
{
    const bool r = TextFromHost(text, bound, keepOem, lineFeeds);
    if (all)
        *all = r;
    return text;
}

TEST(HostText, EdgeCasesOfTheConversions)
{
    bool all = false;
    EXPECT_EQ(FromHost("\xE7", 0, false, false), "\x80");
    EXPECT_EQ(FromHost("\xE7", 0, true, false), "\x9F");
    std::string text = "a\r\nb";
    EXPECT_EQ(TextToHost(text, false), "a\rb");
    text = "a\r\nb";
    EXPECT_EQ(TextToHost(text, true), "a\rb");
    text = "\x15";
    EXPECT_EQ(TextToHost(text, false), "\xEB");
    EXPECT_EQ(FromHost("\xEB", 0, true, false), "\x15");
    text = "\x80";
    EXPECT_EQ(TextToHost(text, true), "\xE7");
    // A bound of 0 sets no limit; any other counts one byte more than the text may fill. Bound 1
    // therefore leaves nothing of "abc".
    EXPECT_EQ(FromHost("abc", 1, true, false, &all), "");
    EXPECT_FALSE(all);
    // The carriage return grows to two bytes, so the full result needs 3 + 1 = 4. With 3 the pair
    // is dropped whole and not cut in half.
    EXPECT_EQ(FromHost("x\r", 3, true, true, &all), "x");
    EXPECT_FALSE(all);
    EXPECT_EQ(FromHost("x\r", 4, true, true, &all), "x\r\n");
    EXPECT_TRUE(all);
    EXPECT_EQ(FromHost("", 0, false, false, &all), "");
    EXPECT_TRUE(all);
}

TEST(HostText, TheKeyboardLayoutChangesSixEntries)
{
    session::AdjustCharTablesForKeyboard("US");
    EXPECT_EQ(FromHost("\xE0", 0, true, false), "\xE1");
    std::string pc = "\xE1";
    EXPECT_EQ(TextToHost(pc, false), "\xE0");
    session::AdjustCharTablesForKeyboard("SP");
    EXPECT_EQ(FromHost("\xE0", 0, true, false), "\xA6");
    pc = "\xE1";
    EXPECT_EQ(TextToHost(pc, false), "\x42");
    // The tables are shared by the whole process, so the layout is put back for the tests that
    // follow.
    session::AdjustCharTablesForKeyboard("US");
}

// One byte through iconv, none when iconv has no such character.
std::optional<uint8_t> Iconv(const char *to, const char *from, uint8_t byte)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return std::nullopt;
    char in[1] = {char(byte)}, out[8];
    char *ip = in, *op = out;
    size_t il = 1, ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // The space used up in the buffer is the length of the result; anything but exactly one byte
    // has no counterpart in a single-byte table.
    if (r == size_t(-1) || sizeof out - ol != 1)
        return std::nullopt;
    return uint8_t(out[0]);
}

TEST(HostText, TheCodePageStepsAgreeWithIconv)
{
    session::AdjustCharTablesForKeyboard("US");
    int compared = 0;
    for (int host = 0x20; host < 0x100; ++host) {
        // Host 0xE7 becomes 0x80 here, as the edge cases fix it, while iconv turns its OEM byte
        // 0x9F into 0x83.
        if (host == 0xE7 || host == 0x7F)
            continue;
        const uint8_t oem = session::kHostToPc[host];
        const auto ansi = Iconv("CP1252", "CP437", oem);
        if (!ansi)
            continue;
        EXPECT_EQ(uint8_t(FromHost(std::string(1, char(host)), 0, false, false)[0]), *ansi)
            << "host 0x" << std::hex << host << ", OEM 0x" << int(oem);
        ++compared;
    }
    for (int ansi = 0xA0; ansi < 0x100; ++ansi) {
        const auto oem = Iconv("CP437", "CP1252", uint8_t(ansi));
        if (!oem)
            continue;
        std::string text(1, char(ansi));
        EXPECT_EQ(uint8_t(TextToHost(text, true)[0]), session::kPcToHost[*oem]) << "ANSI 0x" << std::hex << ansi;
        ++compared;
    }
    // Without this floor the test would pass with nothing compared on a system whose iconv lacks
    // these code pages.
    EXPECT_GT(compared, 150);
}

} // namespace
} // namespace remotegui
