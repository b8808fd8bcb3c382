// The tables of the resource script: icon names, the event names and codes, the accelerator key
// names, and the flag keywords of dialog statements, shared by the readers and the writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace designer {

struct NamedValue {
    std::string_view name;
    uint32_t code;
};

inline constexpr size_t kIconNameCount = 416;
extern const std::array<std::string_view, kIconNameCount> kIconNames;
// The place of an icon name in the list (without regard to case), -1 when it is not there.
int iconIndex(std::string_view name);
// The name at an index, empty when the index is outside the list.
std::string_view iconName(int index);

bool equalsNoCase(std::string_view a, std::string_view b);

// The events an item can hold; the codes are those the remote GUI reports for live controls.
inline constexpr NamedValue kEvents[] = {
    {"wEVENT_Change", 0x44}, {"wEVENT_Click", 0x21}, {"wEVENT_Context", 0x22},
    {"wEVENT_GotFocus", 0x41}, {"wEVENT_KeyDown", 0x12}, {"wEVENT_KeyPress", 0x18},
    {"wEVENT_KeyScan", 0x11}, {"wEVENT_KeyUp", 0x14}, {"wEVENT_LostFocus", 0x48},
    {"wEVENT_MciEnd", 0x100}, {"wEVENT_Resize", 0x31}, {"wEVENT_Scroll", 0x81},
    {"wEVENT_Terminate", 0x42}, {"wEVENT_Timer", 0x101},
};
// 0 for a name that is not an event (compared without regard to case).
int eventCode(std::string_view name);
std::string_view eventName(uint32_t code);

// Key codes of menu accelerators above the character range and the names the writer uses.
inline constexpr NamedValue kAcceleratorNames[] = {
    {"ESC", 0x100}, {"Up", 0x101}, {"Down", 0x102}, {"Left", 0x103}, {"Right", 0x104},
    {"Home", 0x105}, {"End", 0x106}, {"PgUp", 0x107}, {"PgDown", 0x108}, {"Tab", 0x109},
    {"BkSp", 0x10A}, {"Ins", 0x10B}, {"Del", 0x10C}, {"F1", 0x10D}, {"F2", 0x10E},
    {"F3", 0x10F}, {"F4", 0x110}, {"F5", 0x111}, {"F6", 0x112}, {"F7", 0x113}, {"F8", 0x114},
    {"F9", 0x115}, {"F10", 0x116}, {"F11", 0x117}, {"F12", 0x118}, {"F13", 0x119},
    {"F14", 0x11A}, {"F15", 0x11B}, {"F16", 0x11C}, {"Enter", 0x14D},
};
// The name of a key code (digits, letters and the table above), empty when it has none.
std::string_view acceleratorName(uint32_t key);

// Style words of a dialog's STYLE statement that the form keeps.
inline constexpr uint32_t kWsMaximize = 0x10000;
inline constexpr uint32_t kWsMinimize = 0x20000;
inline constexpr uint32_t kDsCenter = 0x800;

// Keywords of the EDITTEXT style list, in the order the writer emits them.
inline constexpr NamedValue kTextBoxFlags[] = {
    {"ES_MULTILINE", 0x1}, {"ES_PASSWORD", 0x2}, {"ES_HSCROLL", 0x4}, {"ES_VSCROLL", 0x8},
    {"ES_READONLY", 0x10}, {"ES_NEWLINE", 0x20}, {"ES_WHITE", 0x40}, {"ES_UPPERCASE", 0x80},
    {"ES_LOWERCASE", 0x100}, {"ES_NOECHO", 0x200}, {"ES_CALCULATOR", 0x400},
    {"ES_FILE", 0x800}, {"ES_FOLDER", 0x1000}, {"ES_CUSTOM", 0x2000},
};

// Text-box flags of the script and the edit styles (ES_MULTILINE, ES_PASSWORD ...) that stand
// for them.
inline constexpr struct {
    uint32_t flag, style;
} kTextBoxStyles[] = {
    {0x1, 0x4}, {0x2, 0x20}, {0x10, 0x800}, {0x8, 0x40}, {0x4, 0x80}, {0x20, 0x1000},
    {0x80, 0x8}, {0x100, 0x10},
};

// Date-time flags: each of the first seven sets one bit in the low byte and the same bit in the
// second byte. The writer emits them in this order, DTS_DATE for either of its bits.
inline constexpr NamedValue kDateFlags[] = {
    {"DTS_DATE", 0x202}, {"DTS_TIME", 0x404}, {"DTS_UPDOWN", 0x101},
    {"DTS_DROPCALENDAR", 0x1010}, {"DTS_CHECKBOX", 0x808}, {"DTS_CHECKED", 0x4040},
    {"DTS_TIME24H", 0x2020}, {"DTS_AUTORESIZE", 0x10000},
};

inline constexpr NamedValue kBannerFlags[] = {
    {"BS_BANNER_LEFT", 0x1}, {"BS_BANNER_TOP", 0x2}, {"BS_BANNER_RIGHT", 0x4},
    {"BS_BANNER_BOTTOM", 0x8}, {"BS_BANNER_FILL_FLAT", 0x10},
    {"BS_BANNER_FILL_GRADIENT", 0x20}, {"BS_BANNER_FILL_TEXTURE", 0x40},
    {"BS_BANNER_ICON_LEFT", 0x100}, {"BS_BANNER_ICON_RIGHT", 0x200},
    {"BS_BANNER_ICON_VCENTER", 0x400}, {"BS_BANNER_ICON_TOP", 0x800},
    {"BS_BANNER_ICON_BOTTOM", 0x1000},
};

// Push-button options; each is recognised by all bits of its value (they share 0x800000).
inline constexpr NamedValue kCaptionAlign[] = {{"PB_CLEFT", 0x820000}, {"PB_CRIGHT", 0x810000}};
inline constexpr NamedValue kIconAlign[] = {{"PB_ILEFT", 0x880000}, {"PB_IRIGHT", 0x840000}};
inline constexpr uint32_t kPbCRight = 0x810000;
inline constexpr uint32_t kPbCLeft = 0x820000;
inline constexpr uint32_t kPbIRight = 0x840000;
inline constexpr uint32_t kPbILeft = 0x880000;
inline constexpr uint32_t kDefaultButton = 0x2;

inline bool hasAll(uint32_t flags, uint32_t bits) { return (flags & bits) == bits; }

// Flags of menu items.
inline constexpr uint32_t kMenuDisabled = 0x200000;
inline constexpr uint32_t kMenuChecked = 0x400000;
inline constexpr uint32_t kMenuRadio = 0x800000;
inline constexpr uint32_t kMenuSeparatorBit = 0x8000000;
inline constexpr uint32_t kMenuSeparator = 0x8200000;
inline constexpr uint32_t kMenuHidden = 0x20000000;
inline constexpr uint32_t kKeyShift = 0x1000;
inline constexpr uint32_t kKeyCtrl = 0x2000;
inline constexpr uint32_t kKeyAlt = 0x4000;
inline constexpr uint32_t kKeyCodeMask = 0xFFF;

} // namespace designer
