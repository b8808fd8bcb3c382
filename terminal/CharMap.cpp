// The built character map and its activation.
#include "terminal/CharMap.h"

namespace terminal {

namespace {

constexpr uint32_t slot(unsigned n, unsigned code) { return kMapSlot | n << 8 | code; }

// Symbol-font codes of the Greek letters and signs 224-252.
constexpr uint8_t kSymbolCodes[29] = {0x61, 0x62, 0x47, 0x70, 0xE5, 0x73, 0x6D, 0x67, 0x46, 0x71,
                                      0x57, 0x64, 0xA5, 0xC6, 0x65, 0xC7, 0xBA, 0xB1, 0xB3, 0xA3,
                                      0xF3, 0xF5, 0xB8, 0xBB, 0xB0, 0xB7, 0xD7, 0xD6, 0x68};

struct HandDrawn {
    uint8_t code;
    SemigrOp op;
};
constexpr HandDrawn kHandDrawn[] = {
    {179, VERT}, {180, RI},   {185, DRI},  {186, DVER}, {187, DURC}, {188, DLRC}, {191, URC},
    {192, LLC},  {193, DI},   {194, UI},   {195, LI},   {196, HORZ}, {197, FWI},  {200, DLLC},
    {201, DULC}, {202, DDI},  {203, DUI},  {204, DLI},  {205, DHRZ}, {206, DWFI}, {217, LRC},
    {218, ULC},  {176, RULC}, {177, RURC}, {178, RLRC}, {219, RLLC},
};

constexpr bool isSlot7(unsigned c)
{
    return c == 169 || (c >= 181 && c <= 184) || c == 189 || c == 190 || c == 198 || c == 199 ||
           (c >= 207 && c <= 216) || (c >= 220 && c <= 223);
}

// The map's fixed entry that no activation touches.
constexpr unsigned kNeverMapped = 225;

} // namespace

void BuildCharMap(CharMap &map)
{
    map.fill(0);
    for (unsigned c : {0u, 127u, 255u})
        map[c] = slot(0, 0x20);
    map[1] = slot(4, 0xA9);
    map[2] = slot(4, 0xAE);
    for (unsigned c = 3; c <= 31; ++c)
        if (c != 15 && c != 30)
            map[c] = slot(1, c);
    map[15] = slot(5, 0x80);
    map[30] = slot(6, 0xFD);
    for (unsigned c : {152u, 166u, 167u})
        map[c] = slot(8, c);
    for (unsigned c = 155; c <= 158; ++c)
        map[c] = slot(3, c);
    for (unsigned c = 0; c < 256; ++c)
        if (isSlot7(c))
            map[c] = slot(7, c);
    for (unsigned c = 224; c <= 252; ++c)
        map[c] = slot(2, kSymbolCodes[c - 224]);
    map[253] = slot(6, 253);
    map[254] = slot(6, 254);
    for (const HandDrawn &h : kHandDrawn)
        map[h.code] = kMapHandDrawn | h.op;
    map[196] |= kMapHorizontalRun;
    map[205] |= kMapHorizontalRun;
}

CharMap BuildCharMap()
{
    CharMap map;
    BuildCharMap(map);
    return map;
}

void ActivateCharMap(CharMap &map, bool handDrawing, bool controls)
{
    const uint32_t mask = (handDrawing ? kMapHandDrawn : 0) | (controls ? kMapSlot : 0);
    for (uint32_t &entry : map) {
        entry &= ~kMapActive;
        if (entry & mask)
            entry |= kMapActive;
        else if (entry & kMapMissing)
            entry = kMapMissingBlank;
    }
    map[kNeverMapped] &= ~kMapActive;
}

void SetHandDrawnSemigr(CharMap &map, bool on)
{
    for (uint32_t &entry : map)
        if (entry & kMapHandDrawn)
            entry = on ? entry | kMapActive : entry & ~kMapActive;
}

} // namespace terminal
