#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <optional>

using namespace platform::codepage;

namespace {

// One byte through the C library's iconv: the independent reading of each code page.
std::optional<std::string> iconvToUtf8(const char *codePage, uint8_t byte)
{
    iconv_t cd = ::iconv_open("UTF-8", codePage);
    if (cd == iconv_t(-1))
        return std::nullopt;
    char in[1] = {char(byte)};
    char out[8];
    char *inp = in, *outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    size_t rc = ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
    ::iconv_close(cd);
    if (rc == size_t(-1))
        return std::nullopt;
    return std::string(out, outp);
}

std::string byteText(uint8_t b) { return std::string(1, char(b)); }

} // namespace

TEST(CodePage, OemTextReadingAgreesWithIconvForEveryByte)
{
    ASSERT_TRUE(iconvToUtf8("CP437", 'A')) << "iconv has no CP437";
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(oemToUtf8(byteText(uint8_t(b))), iconvToUtf8("CP437", uint8_t(b))) << "byte " << b;
}

TEST(CodePage, AnsiAgreesWithIconvWhereWindows1252DefinesTheByte)
{
    ASSERT_TRUE(iconvToUtf8("WINDOWS-1252", 'A')) << "iconv has no WINDOWS-1252";
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        auto peer = iconvToUtf8("WINDOWS-1252", uint8_t(b));
        std::string ours = ansiToUtf8(byteText(uint8_t(b)));
        if (peer) {
            EXPECT_EQ(ours, *peer) << "byte " << b;
        } else {
            // iconv refuses the five holes; we read them as the C1 control of the same number.
            ++undefined;
            EXPECT_EQ(ansiToUnicode(uint8_t(b)), char32_t(b)) << "byte " << b;
        }
    }
    EXPECT_EQ(undefined, 5);
}

TEST(CodePage, EveryByteSurvivesARoundTripThroughUtf8)
{
    for (int b = 0; b < 256; ++b) {
        std::string one = byteText(uint8_t(b));
        EXPECT_EQ(utf8ToAnsi(ansiToUtf8(one)), one) << "ANSI byte " << b;
        EXPECT_EQ(utf8ToOem(oemToUtf8(one)), one) << "OEM byte " << b;
        EXPECT_EQ(utf8ToOem(oemGlyphsToUtf8(one)), one) << "OEM glyph of byte " << b;
    }
}

TEST(CodePage, GlyphReadingShowsTheScreenCharactersOfTheControlBytes)
{
    std::string controls;
    for (int b = 1; b < 0x20; ++b)
        controls += char(b);
    controls += '\x7F';
    EXPECT_EQ(oemGlyphsToUtf8(controls), "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂");
    // Elsewhere both readings agree; NUL stays NUL.
    EXPECT_EQ(oemGlyph(0x00), U'\0');
    for (int b = 0x20; b < 256; ++b) {
        if (b != 0x7F) {
            EXPECT_EQ(oemGlyph(uint8_t(b)), oemToUnicode(uint8_t(b))) << "byte " << b;
        }
    }
}

struct FitCase {
    const char *utf8;
    std::string ansi;
    std::string oem;
};

TEST(CodePage, CharactersACodePageLacksTakeTheBestFitOrAQuestionMark)
{
    const FitCase cases[] = {
        {"Ä", "\xC4", "\x8E"},                   // in both
        {"À la Ø", "\xC0 la \xD8", "A la O"},   // accents OEM lacks
        {"“quoted” – …", "\x93quoted\x94 \x96 \x85", "\"quoted\" - ."},
        {"€", "\x80", "?"},
        {"§¶•", "\xA7\xB6\x95", "\x15\x14\x07"}, // OEM keeps them as its glyph bytes
        {"╔═╗║", "+=+|", "\xC9\xCD\xBB\xBA"},
        {"░α≥", "???", "\xB0\xE0\xF2"},
        {"日本", "??", "??"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
        EXPECT_EQ(utf8ToOem(c.utf8), c.oem) << c.utf8;
    }
}

TEST(CodePage, CharToOemAndOemToCharGoThroughTheSameTables)
{
    EXPECT_EQ(ansiToOem("\xC4rger \xE9t\xE9 \xC0 \x80 \xA7"), "\x8Erger \x82t\x82 A ? \x15");
    EXPECT_EQ(oemToAnsi("\x8Erger \x82t\x82 \xDA\xC4\xBF \xB0 \xE1"), "\xC4rger \xE9t\xE9 +-+ ? \xDF");
    // Control bytes read as text stay controls in ANSI.
    EXPECT_EQ(oemToAnsi(std::string("\x00\x01\x1B\x7F", 4)), std::string("\x00\x01\x1B\x7F", 4));
}

TEST(CodePage, MalformedUtf8BecomesQuestionMarksWithoutEatingWhatFollows)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a\xC3", "a?"},              // cut off
        {"\xC3(b", "?(b"},            // continuation missing
        {"\xC0\xAFx", "??x"},         // overlong '/'
        {"\xED\xA0\x80y", "???y"},    // surrogate
        {"\xF4\x90\x80\x80z", "????z"}, // beyond U+10FFFF
        {"\x80\xBF", "??"},           // stray continuations
        {"\xF0\x9F\x98\x80!", "?!"},  // valid, but in neither code page
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(utf8ToOem(in), out) << in;
}
