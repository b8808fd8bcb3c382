// The conversion tables, built at compile time from the host's table and the two code pages'
// Unicode positions. A character that the other set lacks becomes "?", as a code page
// conversion without best fit does; "§" and "¶" keep their OEM positions 21 and 20, which the
// host's table relies on for "§".
#include "dbclient/Charset.h"

#include <array>

namespace qdb::charset {
namespace {

using Table = std::array<uint8_t, 256>;

// Host codes 160..255 -> OEM codes; 0..159 map to themselves.
constexpr uint8_t kHostHigh[96] = {
    218, 191, 217, 192, 197, 195, 180, 194, 193, 196, 179, 176, 178, 223, 219, 201,
    187, 188, 200, 206, 204, 185, 203, 202, 205, 186, 32,  32,  32,  32,  32,  32,
    142, 132, 131, 133, 160, 144, 137, 136, 138, 130, 139, 140, 141, 161, 153, 148,
    147, 149, 162, 154, 129, 150, 151, 163, 128, 135, 165, 164, 146, 145, 143, 134,
    166, 168, 173, 155, 156, 157, 158, 159, 172, 171, 167, 21,  248, 253, 32,  32,
    32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,
};

// Unicode positions of codes 128..255; 0 where the code page defines no character.
constexpr char16_t kCp1252High[128] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr uint8_t kMissing = '?';
constexpr uint8_t kOemSection = 21, kOemPilcrow = 20;
constexpr uint8_t kAnsiSection = 0xA7, kAnsiPilcrow = 0xB6;

constexpr Table identityBelow128()
{
    Table t{};
    for (int c = 0; c < 256; ++c)
        t[c] = c < 128 ? uint8_t(c) : kMissing;
    return t;
}

// from[c - 128] and to[] are Unicode positions: a code maps to the code of the same character.
constexpr Table byUnicode(const char16_t (&from)[128], const char16_t (&to)[128])
{
    Table t = identityBelow128();
    for (int c = 0; c < 128; ++c)
        for (int d = 0; d < 128 && from[c]; ++d)
            if (from[c] == to[d])
                t[128 + c] = uint8_t(128 + d);
    return t;
}

constexpr Table makeAnsiToOem()
{
    Table t = byUnicode(kCp1252High, kCp437High);
    t[kAnsiSection] = kOemSection;
    t[kAnsiPilcrow] = kOemPilcrow;
    return t;
}

constexpr Table makeOemToAnsi()
{
    Table t = byUnicode(kCp437High, kCp1252High);
    t[kOemSection] = kAnsiSection;
    t[kOemPilcrow] = kAnsiPilcrow;
    return t;
}

constexpr Table makeHostToOem()
{
    Table t{};
    for (int c = 0; c < 256; ++c)
        t[c] = c < 160 ? uint8_t(c) : kHostHigh[c - 160];
    return t;
}

// The inverse of the host's table where one exists. OEM 223, which host 173 gives, goes back
// as 174, as the server's own table has it; OEM 21 goes to host 235, which gives it.
constexpr Table makeOemToHost()
{
    Table t{};
    for (int c = 0; c < 256; ++c)
        t[c] = c < 128 ? uint8_t(c) : uint8_t(' ');
    t[kOemSection] = 235;
    for (int h = 255; h >= 160; --h)
        if (kHostHigh[h - 160] >= 128)
            t[kHostHigh[h - 160]] = uint8_t(h);
    t[223] = 174;
    return t;
}

constexpr Table compose(const Table &first, const Table &second)
{
    Table t{};
    for (int c = 0; c < 256; ++c)
        t[c] = second[first[c]];
    return t;
}

constexpr Table kAnsiToOem = makeAnsiToOem();
constexpr Table kOemToAnsi = makeOemToAnsi();
constexpr Table kHostToOem = makeHostToOem();
constexpr Table kOemToHost = makeOemToHost();
constexpr Table kAnsiToHost = compose(kAnsiToOem, kOemToHost);
constexpr Table kHostToAnsi = compose(kHostToOem, kOemToAnsi);

static_assert(kOemToHost[142] == 192 && kOemToHost[218] == 160 && kOemToHost[152] == ' ');
static_assert(kOemToHost[223] == 174 && kHostToOem[173] == 223);

} // namespace

std::string toHost(std::string_view ansi)
{
    std::string out(ansi);
    for (char &c : out)
        c = char(kAnsiToHost[uint8_t(c)]);
    return out;
}

void fromHost(std::span<uint8_t> text)
{
    for (uint8_t &c : text)
        c = kHostToAnsi[c];
}

} // namespace qdb::charset
