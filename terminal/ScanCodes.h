// The PC keyboard as the host knows it: set-1 scan codes of the keys the terminal sends, the
// typing translation of characters the program types for the user, and the US key of each
// ASCII character for that typing. Pure data; ScanCodeKeyboard turns keys into these bytes.
#pragma once

#include <array>
#include <cstdint>

namespace terminal::keys {

// Set-1 make codes the keyboard logic tests for; a break code is the make code | 0x80.
inline constexpr uint8_t kEsc = 0x01, kEnter = 0x1C, kCtrl = 0x1D, kLeftShift = 0x2A,
                         kRightShift = 0x36, kAlt = 0x38, kCapsLock = 0x3A, kF1 = 0x3B,
                         kF10 = 0x44, kNumLock = 0x45, kScrollLock = 0x46, kF11 = 0x57,
                         kF12 = 0x58;
inline constexpr uint8_t kBreak = 0x80;
inline constexpr uint8_t kExtended = 0xE0;

// Windows virtual keys the key messages carry and the logic tests for.
inline constexpr uint8_t VK_PAUSE = 0x13, VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69,
                         VK_DIVIDE = 0x6F, VK_F10 = 0x79, VK_ODD = 0xFF;

// Key message flags: the scan code in the low byte.
inline constexpr uint32_t kFlagExtended = 0x100, kFlagAltContext = 0x2000;

// Pause has no break code; a PC keyboard sends this one sequence on press.
inline constexpr std::array<uint8_t, 6> kPauseSequence{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
// Print Screen as the PC keyboard sends it, make and break at once.
inline constexpr std::array<uint8_t, 8> kPrintScreenSequence{0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA};
// Breaks of Left Shift, Ctrl and Alt, so the host forgets modifiers held when focus left.
inline constexpr std::array<uint8_t, 3> kModifierRelease{0xAA, 0x9D, 0xB8};

// A key message's output never grows past this, however long the key is held.
inline constexpr size_t kMaxKeyOutput = 512;

// Keypad keys 0-9, the road of Alt-keypad typing.
inline constexpr std::array<uint8_t, 10> kKeypadDigit{0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                       0x4C, 0x4D, 0x47, 0x48, 0x49};

// Keys that share their scan code with a keypad key and carry the E0 prefix when extended.
constexpr bool isGreyNavigation(uint8_t sc)
{
    return (sc >= 0x47 && sc <= 0x49) || sc == 0x4B || sc == 0x4D || (sc >= 0x4F && sc <= 0x53);
}
constexpr bool isLockKey(uint8_t sc) { return sc == kCapsLock || sc == kNumLock || sc == kScrollLock; }
// Keys whose release the host is told of.
constexpr bool hasBreakCode(uint8_t sc)
{
    return sc == kAlt || isLockKey(sc) || sc == kCtrl || sc == kRightShift || sc == kLeftShift;
}

// The byte typed for each character: the upper half of the PC set becomes the host's codes.
inline constexpr std::array<uint8_t, 256> kTypingTable = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned i = 0; i < 0x80; ++i)
        t[i] = uint8_t(i);
    constexpr uint8_t upper[0x80] = {
        0xD8, 0xD4, 0xC9, 0xC2, 0xC1, 0xC3, 0xDF, 0xD9, 0xC7, 0xC6, 0xC8, 0xCA, 0xCB, 0xCC, 0xC0, 0xDE,
        0xC5, 0xDD, 0xDC, 0xD0, 0xCF, 0xD1, 0xD5, 0xD6, 0xEA, 0xCE, 0xD3, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
        0xC4, 0xCD, 0xD2, 0xD7, 0xDB, 0xDA, 0xE0, 0xEA, 0xE1, 0x2B, 0x2B, 0xE9, 0xE8, 0xE2, 0x22, 0x22,
        0xAB, 0xAC, 0xAC, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
        0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2B, 0x2B,
        0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
        0x61, 0xE1, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
        0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xEC, 0x20, 0x20, 0x20, 0x20, 0xED, 0x20, 0x20,
    };
    for (unsigned i = 0; i < 0x80; ++i)
        t[0x80 + i] = upper[i];
    return t;
}();

// The key that types a character on the US layout, as OemKeyScan answers: the scan code in the
// low byte and the shift states in the NT family's bits; -1 when no key types it.
inline constexpr int32_t kKeyScanShift = 0x10000, kKeyScanCtrl = 0x20000, kKeyScanAlt = 0x40000;
inline constexpr std::array<int32_t, 256> kOemKeyScan = [] {
    std::array<int32_t, 256> t{};
    for (auto &v : t)
        v = -1;
    struct Key {
        char plain, shifted;
        uint8_t sc;
    };
    constexpr Key keys[] = {
        {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
        {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
        {'-', '_', 0x0C}, {'=', '+', 0x0D}, {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
        {'r', 'R', 0x13}, {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
        {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
        {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
        {'j', 'J', 0x24}, {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
        {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
        {'v', 'V', 0x2F}, {'b', 'B', 0x30}, {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
        {'.', '>', 0x34}, {'/', '?', 0x35},
    };
    for (const Key &k : keys) {
        t[uint8_t(k.plain)] = k.sc;
        t[uint8_t(k.shifted)] = kKeyScanShift | k.sc;
    }
    t[' '] = 0x39;
    return t;
}();

} // namespace terminal::keys
