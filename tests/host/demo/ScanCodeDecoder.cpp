// The set-1 decoding of the demo host's keyboard; see ScanCodeDecoder.h.
#include "ScanCodeDecoder.h"

#include <algorithm>
#include <array>

namespace demohost {

namespace {

constexpr uint8_t kExtendedPrefix = 0xE0, kPausePrefix = 0xE1, kBreakBit = 0x80;
// A Pause key sends E1 1D 45 E1 9D C5: each E1 prefix takes the two bytes after it.
constexpr unsigned kPauseTail = 2;

enum : uint8_t {
    kEnterCode = 0x1C, kLeftCtrl = 0x1D, kLeftShift = 0x2A, kSlashCode = 0x35, kRightShift = 0x36, kLeftAlt = 0x38,
    kCapsLock = 0x3A, kNumLock = 0x45, kKeypadFirst = 0x47, kKeypadLast = 0x53,
};

struct KeyChars {
    char plain = 0, shifted = 0;
};

// The characters of the main block by make code (US layout); 0 where a key types none.
constexpr std::array<KeyChars, 0x3A> kMainBlock = [] {
    std::array<KeyChars, 0x3A> t{};
    auto row = [&t](uint8_t first, std::string_view plain, std::string_view shifted) {
        for (size_t i = 0; i < plain.size(); ++i)
            t[first + i] = {plain[i], shifted[i]};
    };
    t[0x01] = {0x1B, 0x1B};                           // Esc
    row(0x02, "1234567890-=", "!@#$%^&*()_+");
    t[0x0E] = {0x08, 0x08};                           // Backspace
    t[0x0F] = {0x09, 0x09};                           // Tab
    row(0x10, "qwertyuiop[]", "QWERTYUIOP{}");
    t[0x1C] = {0x0D, 0x0D};                           // Enter
    row(0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~");
    row(0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?");
    t[0x37] = {'*', '*'};                             // keypad *
    t[0x39] = {' ', ' '};
    return t;
}();

// The keypad from 7 to the decimal point: its digit with Num Lock on, its own sign in any case.
constexpr std::string_view kKeypadDigits = "789-456+1230.";
constexpr std::string_view kKeypadSigns = "   -   +     ";

} // namespace

std::string ScanCodeDecoder::Decode(std::string_view codes)
{
    m_out.clear();
    for (const char c : codes) {
        const uint8_t b = uint8_t(c);
        if (m_skip) {
            --m_skip;
        } else if (b == kPausePrefix) {
            m_skip = kPauseTail;
            m_extended = false;
        } else if (b == kExtendedPrefix) {
            m_extended = true;
        } else {
            key(uint8_t(b & ~kBreakBit), (b & kBreakBit) != 0);
            m_extended = false;
        }
    }
    return m_out;
}

void ScanCodeDecoder::key(uint8_t code, bool released)
{
    const bool down = !released;
    switch (code) {
    case kLeftShift:
        // E0 2A and E0 AA are the fake shifts a keyboard wraps around grey keys: not a Shift.
        if (!m_extended)
            m_leftShift = down;
        return;
    case kRightShift:
        if (!m_extended)
            m_rightShift = down;
        return;
    case kLeftCtrl:
        m_ctrl = down;
        return;
    case kLeftAlt:
        if (m_extended)
            return; // AltGr types nothing on a US layout
        m_alt = down;
        if (down) {
            m_altNumber = -1;
        } else if (m_altNumber > 0) {
            m_out += char(m_altNumber);
            m_altNumber = -1;
        }
        return;
    case kCapsLock:
        if (down)
            m_capsLock = !m_capsLock;
        return;
    case kNumLock:
        if (down && !m_extended)
            m_numLock = !m_numLock;
        return;
    default:
        break;
    }
    if (released)
        return;

    if (m_extended) {
        // Of the grey keys only the keypad's Enter and divide type characters.
        if (code == kEnterCode)
            m_out += '\r';
        else if (code == kSlashCode)
            m_out += '/';
        return;
    }
    if (code >= kKeypadFirst && code <= kKeypadLast) {
        const size_t i = code - kKeypadFirst;
        typeKeypad(kKeypadDigits[i], code);
        return;
    }
    if (code >= kMainBlock.size())
        return; // function keys and the rest type nothing
    const KeyChars chars = kMainBlock[code];
    if (!chars.plain)
        return;
    const bool letter = chars.plain >= 'a' && chars.plain <= 'z';
    const bool shift = m_leftShift || m_rightShift;
    char c = (shift != (letter && m_capsLock)) ? chars.shifted : chars.plain;
    if (m_ctrl && letter)
        c = char(chars.plain & 0x1F);
    m_out += c;
}

void ScanCodeDecoder::typeKeypad(char digit, uint8_t code)
{
    const bool isDigit = digit >= '0' && digit <= '9';
    if (m_alt) {
        // Alt held: the digits build the decimal code of one character, typed when Alt goes up.
        if (isDigit)
            m_altNumber = (std::max(m_altNumber, 0) * 10 + (digit - '0')) % 256; // a PC keeps the low byte
        return;
    }
    const char sign = kKeypadSigns[code - kKeypadFirst];
    if (sign != ' ')
        m_out += sign;
    else if (m_numLock && !(m_leftShift || m_rightShift))
        m_out += digit;
}

} // namespace demohost
