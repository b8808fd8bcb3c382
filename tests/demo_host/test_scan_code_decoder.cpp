// The demo host's keyboard decoder. The kernel numbers its base keys by their set-1 make codes,
// so the expected codes come from <linux/input-event-codes.h>, not from our own tables.
#include "ScanCodeDecoder.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using demohost::ScanCodeDecoder;

constexpr int kBreak = 0x80, kE0 = 0xE0;

std::string codes(std::initializer_list<int> bytes)
{
    std::string out;
    for (const int b : bytes)
        out += char(b);
    return out;
}
std::string make(int key) { return std::string(1, char(key)); }
std::string brk(int key) { return std::string(1, char(key | 0x80)); }
std::string held(int modifier, const std::string &keys) { return make(modifier) + keys + brk(modifier); }

struct KeyCase {
    int key;
    char plain, shifted;
};

// The US layout's typing keys, by the kernel's names.
constexpr KeyCase kTypingKeys[] = {
    {KEY_1, '1', '!'}, {KEY_2, '2', '@'}, {KEY_3, '3', '#'}, {KEY_4, '4', '$'}, {KEY_5, '5', '%'},
    {KEY_6, '6', '^'}, {KEY_7, '7', '&'}, {KEY_8, '8', '*'}, {KEY_9, '9', '('}, {KEY_0, '0', ')'},
    {KEY_MINUS, '-', '_'}, {KEY_EQUAL, '=', '+'}, {KEY_LEFTBRACE, '[', '{'}, {KEY_RIGHTBRACE, ']', '}'},
    {KEY_SEMICOLON, ';', ':'}, {KEY_APOSTROPHE, '\'', '"'}, {KEY_GRAVE, '`', '~'}, {KEY_BACKSLASH, '\\', '|'},
    {KEY_COMMA, ',', '<'}, {KEY_DOT, '.', '>'}, {KEY_SLASH, '/', '?'}, {KEY_SPACE, ' ', ' '},
    {KEY_Q, 'q', 'Q'}, {KEY_W, 'w', 'W'}, {KEY_E, 'e', 'E'}, {KEY_R, 'r', 'R'}, {KEY_T, 't', 'T'},
    {KEY_Y, 'y', 'Y'}, {KEY_U, 'u', 'U'}, {KEY_I, 'i', 'I'}, {KEY_O, 'o', 'O'}, {KEY_P, 'p', 'P'},
    {KEY_A, 'a', 'A'}, {KEY_S, 's', 'S'}, {KEY_D, 'd', 'D'}, {KEY_F, 'f', 'F'}, {KEY_G, 'g', 'G'},
    {KEY_H, 'h', 'H'}, {KEY_J, 'j', 'J'}, {KEY_K, 'k', 'K'}, {KEY_L, 'l', 'L'}, {KEY_Z, 'z', 'Z'},
    {KEY_X, 'x', 'X'}, {KEY_C, 'c', 'C'}, {KEY_V, 'v', 'V'}, {KEY_B, 'b', 'B'}, {KEY_N, 'n', 'N'},
    {KEY_M, 'm', 'M'}, {KEY_ENTER, '\r', '\r'}, {KEY_BACKSPACE, '\b', '\b'}, {KEY_TAB, '\t', '\t'},
    {KEY_ESC, '\x1B', '\x1B'}, {KEY_KPASTERISK, '*', '*'}, {KEY_KPMINUS, '-', '-'}, {KEY_KPPLUS, '+', '+'},
};

TEST(ScanCodeDecoder, EachTypingKeyTypesItsCharacterPlainAndWithEitherShift)
{
    for (const KeyCase &k : kTypingKeys) {
        SCOPED_TRACE(k.key);
        ScanCodeDecoder keyboard;
        EXPECT_EQ(keyboard.Decode(make(k.key)), std::string(1, k.plain));
        EXPECT_EQ(keyboard.Decode(held(KEY_LEFTSHIFT, make(k.key))), std::string(1, k.shifted));
        EXPECT_EQ(keyboard.Decode(held(KEY_RIGHTSHIFT, make(k.key))), std::string(1, k.shifted));
        // Only the make types: a keyboard's own break code of the key adds nothing.
        EXPECT_EQ(keyboard.Decode(make(k.key) + brk(k.key)), std::string(1, k.plain));
    }
}

TEST(ScanCodeDecoder, KeypadDigitsFollowNumLockAndShift)
{
    const std::pair<int, char> keypad[] = {
        {KEY_KP0, '0'}, {KEY_KP1, '1'}, {KEY_KP2, '2'}, {KEY_KP3, '3'}, {KEY_KP4, '4'}, {KEY_KP5, '5'},
        {KEY_KP6, '6'}, {KEY_KP7, '7'}, {KEY_KP8, '8'}, {KEY_KP9, '9'}, {KEY_KPDOT, '.'},
    };
    for (const auto &[key, digit] : keypad) {
        SCOPED_TRACE(key);
        ScanCodeDecoder keyboard;
        EXPECT_EQ(keyboard.Decode(make(key)), std::string(1, digit)) << "Num Lock starts on";
        // Shift turns the keypad to its cursor keys, which type nothing; so does Num Lock off.
        EXPECT_EQ(keyboard.Decode(held(KEY_LEFTSHIFT, make(key))), "");
        EXPECT_EQ(keyboard.Decode(make(KEY_NUMLOCK) + brk(KEY_NUMLOCK) + make(key)), "");
        EXPECT_EQ(keyboard.Decode(make(KEY_NUMLOCK) + make(key)), std::string(1, digit));
    }
}

TEST(ScanCodeDecoder, ExtendedKeysAreTheGreyBlockAndTheKeypadsEnterAndDivide)
{
    ScanCodeDecoder keyboard;
    EXPECT_EQ(keyboard.Decode(codes({kE0, KEY_ENTER})), "\r");
    EXPECT_EQ(keyboard.Decode(codes({kE0, KEY_SLASH})), "/");
    // The grey cursor keys share their codes with the keypad digits and type nothing.
    for (const int key : {KEY_KP7, KEY_KP8, KEY_KP9, KEY_KP4, KEY_KP6, KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP0, KEY_KPDOT})
        EXPECT_EQ(keyboard.Decode(codes({kE0, key, kE0, key | 0x80})), "") << key;
    // Right Ctrl and right Alt are the same modifiers behind E0; a keyboard's fake shift
    // around a grey key (E0 2A ... E0 AA) is no Shift.
    EXPECT_EQ(keyboard.Decode(codes({kE0, KEY_LEFTCTRL, KEY_C, kE0, KEY_LEFTCTRL | 0x80, KEY_C})),
              "\x03"
              "c");
    EXPECT_EQ(keyboard.Decode(codes({kE0, KEY_LEFTSHIFT, kE0, KEY_KP8, kE0, KEY_LEFTSHIFT | 0x80,
                               KEY_A})),
              "a");
}

TEST(ScanCodeDecoder, ShiftAndCapsLockStates)
{
    ScanCodeDecoder keyboard;
    // Shift stays down across reads until its break arrives.
    EXPECT_EQ(keyboard.Decode(make(KEY_LEFTSHIFT) + make(KEY_D)), "D");
    EXPECT_EQ(keyboard.Decode(make(KEY_E) + make(KEY_1)), "E!");
    EXPECT_EQ(keyboard.Decode(brk(KEY_LEFTSHIFT) + make(KEY_M)), "m");
    // Both shifts are their own keys: releasing one leaves the other down.
    EXPECT_EQ(keyboard.Decode(make(KEY_LEFTSHIFT) + make(KEY_RIGHTSHIFT) + brk(KEY_LEFTSHIFT) + make(KEY_O)), "O");
    EXPECT_EQ(keyboard.Decode(brk(KEY_RIGHTSHIFT) + make(KEY_O)), "o");
    // Caps Lock toggles on its make and shifts letters only; Shift undoes it for letters.
    EXPECT_EQ(keyboard.Decode(make(KEY_CAPSLOCK) + brk(KEY_CAPSLOCK) + make(KEY_A) + make(KEY_1)), "A1");
    EXPECT_EQ(keyboard.Decode(held(KEY_LEFTSHIFT, make(KEY_A) + make(KEY_1))), "a!");
    EXPECT_EQ(keyboard.Decode(make(KEY_CAPSLOCK) + brk(KEY_CAPSLOCK) + make(KEY_A)), "a");
}

TEST(ScanCodeDecoder, CtrlLettersAreControlCharacters)
{
    ScanCodeDecoder keyboard;
    EXPECT_EQ(keyboard.Decode(held(KEY_LEFTCTRL, make(KEY_A) + make(KEY_Z))), "\x01\x1A");
    EXPECT_EQ(keyboard.Decode(held(KEY_LEFTCTRL, held(KEY_LEFTSHIFT, make(KEY_H)))), "\x08");
    EXPECT_EQ(keyboard.Decode(make(KEY_A)), "a");
}

TEST(ScanCodeDecoder, AltKeypadNumbersTypeTheirCharacterWhenAltGoesUp)
{
    ScanCodeDecoder keyboard;
    // Alt 2 0 1, as a paste types a character that no key produces.
    EXPECT_EQ(keyboard.Decode(make(KEY_LEFTALT) + make(KEY_KP2) + make(KEY_KP0)), "");
    EXPECT_EQ(keyboard.Decode(make(KEY_KP1) + brk(KEY_LEFTALT)), "\xC9");
    EXPECT_EQ(keyboard.Decode(held(KEY_LEFTALT, make(KEY_KP2) + make(KEY_KP7))), "\x1B");
    // A number past 255 keeps its low byte; Alt alone, or the release of modifiers the work
    // station sends when it gets the focus back, types nothing.
    EXPECT_EQ(keyboard.Decode(held(KEY_LEFTALT, make(KEY_KP3) + make(KEY_KP2) + make(KEY_KP1))), "A");
    EXPECT_EQ(keyboard.Decode(make(KEY_LEFTALT) + brk(KEY_LEFTALT)), "");
    EXPECT_EQ(keyboard.Decode(brk(KEY_LEFTSHIFT) + brk(KEY_LEFTCTRL) + brk(KEY_LEFTALT) + make(KEY_B)), "b");
    // AltGr (right Alt) is no Alt-keypad Alt.
    EXPECT_EQ(keyboard.Decode(codes({kE0, KEY_LEFTALT, KEY_KP5, kE0, KEY_LEFTALT | 0x80})), "5");
}

TEST(ScanCodeDecoder, PrefixesCutBetweenReadsContinue)
{
    ScanCodeDecoder keyboard;
    EXPECT_EQ(keyboard.Decode(codes({kE0})), "");
    EXPECT_EQ(keyboard.Decode(make(KEY_ENTER)), "\r");
    // Pause is E1 1D 45 E1 9D C5: neither a Ctrl nor a Num Lock, whatever the cut.
    const std::string pause = "\xE1\x1D\x45\xE1\x9D\xC5";
    for (size_t cut = 0; cut <= pause.size(); ++cut) {
        SCOPED_TRACE(cut);
        ScanCodeDecoder k;
        const std::string first = k.Decode(pause.substr(0, cut));
        EXPECT_EQ(first + k.Decode(pause.substr(cut) + make(KEY_KP7) + make(KEY_A)), "7a");
    }
}

TEST(ScanCodeDecoder, KeysThatTypeNothing)
{
    ScanCodeDecoder keyboard;
    for (const int key : {KEY_F1, KEY_F5, KEY_F10, KEY_F11, KEY_F12, KEY_SCROLLLOCK, 0x00, 0x7F})
        EXPECT_EQ(keyboard.Decode(make(key) + brk(key)), "") << key;
    EXPECT_EQ(keyboard.Decode(codes({kBreak})), "");
}

} // namespace
