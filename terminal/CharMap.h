// The character map of the text renderer: for each of the 256 host characters whether it is
// written with the main font, with another font at a code of its own (a font slot), or drawn
// by hand (box lines and shades), and the eight font slots the map refers to.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace terminal {

inline constexpr uint32_t kMapActive = 0x80000000, kMapSlot = 0x40000000,
                          kMapHandDrawn = 0x20000000, kMapMissing = 0x10000000,
                          kMapHorizontalRun = 0x08000000;
// An active blank in slot 0: what a character the font lacks is shown as.
inline constexpr uint32_t kMapMissingBlank = kMapActive | kMapSlot | 0x20;

using CharMap = std::array<uint32_t, 256>;

constexpr unsigned mapSlot(uint32_t entry) { return (entry >> 8) & 0x0F; }
constexpr uint8_t mapCode(uint32_t entry) { return uint8_t(entry); }

// The drawing operations of the hand-drawn characters (the low byte of their entries).
enum SemigrOp : uint8_t {
    VERT = 1, RI, DRI, DVER, DURC, DLRC, URC, LLC, DI, UI, LI, HORZ, FWI, DLLC, DULC, DDI, DUI,
    DLI, DHRZ, DWFI, LRC, ULC, RULC, RURC, RLRC, RLLC,
};
inline constexpr int kSemigrOpCount = 26;

struct FontSlotDef {
    unsigned slot;
    std::string_view face;
    uint32_t value; // the measuring mask of the slot's font
};
inline constexpr std::array<FontSlotDef, 8> kFontSlots{{
    {1, "Terminal", 0x40000100},
    {2, "Symbol", 0x40000200},
    {3, "Terminal", 0x40000300},
    {4, "Times New Roman", 0x40000400},
    {5, "Courier New", 0x40000500},
    {6, "Terminal", 0x40000600},
    {7, "Terminal", 0x40000700},
    {8, "Terminal", 0x40000800},
}};

// The built map, every active bit clear.
CharMap BuildCharMap();
void BuildCharMap(CharMap &map);

// Marks the entries that go through the map: hand-drawn ones when hand-drawing takes part
// (the "SemiGR Mapping" option, and left alignment under a formatter), font-slot ones with
// "Controls Mapping"; characters the font lacks become blanks.
void ActivateCharMap(CharMap &map, bool handDrawing, bool controls);
void SetHandDrawnSemigr(CharMap &map, bool on);

} // namespace terminal
