// Fixed tables of Windows-1252 and code page 437, and the best-fit table into either.
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <span>

namespace platform::codepage {
namespace {

// Windows-1252 0x80-0x9F; 0x00-0x7F and 0xA0-0xFF are the same numbers in Unicode.
constexpr char32_t kAnsi80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Code page 437 0x80-0xFF; 0x00-0x7F read as text are ASCII.
constexpr char32_t kOem80[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// What code page 437 shows on the screen for 0x00-0x1F; 0x7F shows as a house.
constexpr char32_t kOemGlyph00[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};
constexpr char32_t kOemGlyph7F = 0x2302;

struct Substitute {
    char32_t from;
    char32_t to;
};

// Best fit for characters a code page lacks; tried only after the exact character.
constexpr Substitute kBestFit[] = {
    {0x00A0, ' '}, {0x00A6, '|'}, {0x00A8, '"'}, {0x00A9, 'c'}, {0x00AD, '-'}, {0x00AE, 'R'},
    {0x00AF, '-'}, {0x00B3, '3'}, {0x00B4, '\''}, {0x00B8, ','}, {0x00B9, '1'},
    {0x00C0, 'A'}, {0x00C1, 'A'}, {0x00C2, 'A'}, {0x00C3, 'A'}, {0x00C8, 'E'}, {0x00CA, 'E'},
    {0x00CB, 'E'}, {0x00CC, 'I'}, {0x00CD, 'I'}, {0x00CE, 'I'}, {0x00CF, 'I'}, {0x00D0, 'D'},
    {0x00D2, 'O'}, {0x00D3, 'O'}, {0x00D4, 'O'}, {0x00D5, 'O'}, {0x00D7, 'x'}, {0x00D8, 'O'},
    {0x00D9, 'U'}, {0x00DA, 'U'}, {0x00DB, 'U'}, {0x00DD, 'Y'}, {0x00E3, 'a'}, {0x00F0, 'd'},
    {0x00F5, 'o'}, {0x00F8, 'o'}, {0x00FD, 'y'},
    {0x0160, 'S'}, {0x0161, 's'}, {0x0178, 'Y'}, {0x017D, 'Z'}, {0x017E, 'z'},
    {0x02C6, '^'}, {0x02DC, '~'},
    {0x2013, '-'}, {0x2014, '-'}, {0x2018, '\''}, {0x2019, '\''}, {0x201A, ','}, {0x201C, '"'},
    {0x201D, '"'}, {0x201E, '"'}, {0x2026, '.'}, {0x2030, '%'}, {0x2039, '<'}, {0x203A, '>'},
    {0x2219, 0x00B7},
    // Box drawing of code page 437: single and double lines, corners and crossings.
    {0x2500, '-'}, {0x2502, '|'}, {0x250C, '+'}, {0x2510, '+'}, {0x2514, '+'}, {0x2518, '+'},
    {0x251C, '+'}, {0x2524, '+'}, {0x252C, '+'}, {0x2534, '+'}, {0x253C, '+'}, {0x2550, '='},
    {0x2551, '|'}, {0x2552, '+'}, {0x2553, '+'}, {0x2554, '+'}, {0x2555, '+'}, {0x2556, '+'},
    {0x2557, '+'}, {0x2558, '+'}, {0x2559, '+'}, {0x255A, '+'}, {0x255B, '+'}, {0x255C, '+'},
    {0x255D, '+'}, {0x255E, '+'}, {0x255F, '+'}, {0x2560, '+'}, {0x2561, '+'}, {0x2562, '+'},
    {0x2563, '+'}, {0x2564, '+'}, {0x2565, '+'}, {0x2566, '+'}, {0x2567, '+'}, {0x2568, '+'},
    {0x2569, '+'}, {0x256A, '+'}, {0x256B, '+'}, {0x256C, '+'},
};

struct Encoding {
    char32_t from;
    uint8_t byte;
    constexpr bool operator<(const Encoding &o) const { return from < o.from; }
};

template <size_t N>
constexpr bool uniqueKeys(const std::array<Encoding, N> &table)
{
    for (size_t i = 1; i < N; ++i)
        if (!(table[i - 1] < table[i]))
            return false;
    return true;
}

constexpr char32_t ansiCode(uint8_t b)
{
    return b >= 0x80 && b < 0xA0 ? kAnsi80[b - 0x80] : char32_t(b);
}

constexpr char32_t oemCode(uint8_t b)
{
    return b >= 0x80 ? kOem80[b - 0x80] : char32_t(b);
}

// Characters above ASCII, sorted, each with its byte; ASCII is the same in both code pages.
constexpr auto kAnsiEncoding = [] {
    std::array<Encoding, 128> t{};
    for (size_t i = 0; i < 128; ++i)
        t[i] = {ansiCode(uint8_t(0x80 + i)), uint8_t(0x80 + i)};
    std::sort(t.begin(), t.end());
    return t;
}();

constexpr auto kOemEncoding = [] {
    std::array<Encoding, 128 + 31 + 1> t{};
    size_t n = 0;
    for (size_t i = 0; i < 128; ++i)
        t[n++] = {kOem80[i], uint8_t(0x80 + i)};
    for (size_t i = 1; i < 32; ++i)
        t[n++] = {kOemGlyph00[i], uint8_t(i)};
    t[n++] = {kOemGlyph7F, 0x7F};
    std::sort(t.begin(), t.end());
    return t;
}();

static_assert(uniqueKeys(kAnsiEncoding));
static_assert(uniqueKeys(kOemEncoding));
static_assert(std::is_sorted(std::begin(kBestFit), std::end(kBestFit),
                             [](const Substitute &a, const Substitute &b) { return a.from < b.from; }));

template <size_t N>
int exactByte(const std::array<Encoding, N> &table, char32_t c)
{
    if (c < 0x80)
        return int(c);
    auto it = std::lower_bound(table.begin(), table.end(), Encoding{c, 0});
    return it != table.end() && it->from == c ? it->byte : -1;
}

template <size_t N>
uint8_t encode(const std::array<Encoding, N> &table, char32_t c)
{
    if (int b = exactByte(table, c); b >= 0)
        return uint8_t(b);
    auto fit = std::lower_bound(std::begin(kBestFit), std::end(kBestFit), c,
                                [](const Substitute &s, char32_t v) { return s.from < v; });
    if (fit != std::end(kBestFit) && fit->from == c)
        if (int b = exactByte(table, fit->to); b >= 0)
            return uint8_t(b);
    return '?';
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else {
        // Every character of both code pages lies in the Basic Multilingual Plane.
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

template <typename Decode>
std::string bytesToUtf8(std::string_view in, Decode decode)
{
    std::string out;
    out.reserve(in.size() * 2);
    for (char ch : in)
        appendUtf8(out, decode(uint8_t(ch)));
    return out;
}

constexpr char32_t kMalformed = 0xFFFFFFFF;

// Decodes one character at in[pos] and advances pos. A malformed sequence (bad lead byte,
// missing continuation, overlong form, surrogate, beyond U+10FFFF) yields kMalformed and skips
// only its first byte, so the bytes after it are read afresh.
char32_t nextUtf8(std::string_view in, size_t &pos)
{
    uint8_t lead = uint8_t(in[pos++]);
    if (lead < 0x80)
        return lead;
    size_t extra;
    char32_t c;
    char32_t lowest;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, c = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, c = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, c = lead & 0x07, lowest = 0x10000;
    } else {
        return kMalformed;
    }
    if (in.size() - pos < extra)
        return kMalformed;
    for (size_t i = 0; i < extra; ++i) {
        uint8_t b = uint8_t(in[pos + i]);
        if ((b & 0xC0) != 0x80)
            return kMalformed;
        c = c << 6 | (b & 0x3F);
    }
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return kMalformed;
    pos += extra;
    return c;
}

template <typename Encode>
std::string utf8ToBytes(std::string_view in, Encode encode)
{
    std::string out;
    out.reserve(in.size());
    for (size_t pos = 0; pos < in.size();) {
        char32_t c = nextUtf8(in, pos);
        out += char(c == kMalformed ? '?' : encode(c));
    }
    return out;
}

} // namespace

char32_t ansiToUnicode(uint8_t byte) { return ansiCode(byte); }
char32_t oemToUnicode(uint8_t byte) { return oemCode(byte); }

char32_t oemGlyph(uint8_t byte)
{
    if (byte < 0x20)
        return kOemGlyph00[byte];
    return byte == 0x7F ? kOemGlyph7F : oemCode(byte);
}

uint8_t unicodeToAnsi(char32_t c) { return encode(kAnsiEncoding, c); }
uint8_t unicodeToOem(char32_t c) { return encode(kOemEncoding, c); }

std::string ansiToUtf8(std::string_view ansi) { return bytesToUtf8(ansi, ansiToUnicode); }
std::string oemToUtf8(std::string_view oem) { return bytesToUtf8(oem, oemToUnicode); }
std::string oemGlyphsToUtf8(std::string_view oem) { return bytesToUtf8(oem, oemGlyph); }
std::string utf8ToAnsi(std::string_view utf8) { return utf8ToBytes(utf8, unicodeToAnsi); }
std::string utf8ToOem(std::string_view utf8) { return utf8ToBytes(utf8, unicodeToOem); }

std::string ansiToOem(std::string_view ansi)
{
    std::string out(ansi.size(), '\0');
    std::transform(ansi.begin(), ansi.end(), out.begin(),
                   [](char ch) { return char(unicodeToOem(ansiToUnicode(uint8_t(ch)))); });
    return out;
}

std::string oemToAnsi(std::string_view oem)
{
    std::string out(oem.size(), '\0');
    std::transform(oem.begin(), oem.end(), out.begin(),
                   [](char ch) { return char(unicodeToAnsi(oemToUnicode(uint8_t(ch)))); });
    return out;
}

} // namespace platform::codepage
