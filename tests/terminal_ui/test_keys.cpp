// Scan codes: the key tables against the kernel's key codes (whose base keys carry their
// set-1 make codes), and the keyboard logic's bytes for the keys and typed characters.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "UiTestSupport.h"
#include "terminal/ScanCodeKeyboard.h"
#include "terminal/ScanCodes.h"
#include "terminal/ui/QtKeys.h"

using namespace terminal;
using terminal::ui::qtKeyCode;

namespace {

using Bytes = std::vector<uint8_t>;

// One physical key and the code it must get. Qt gives the main block and the keypad the same key
// value, so the keypad flag tells them apart: Qt::Key_7 alone is KEY_7 (8), with the flag it is
// KEY_KP7 (71, or 0x47).
struct KernelKey {
    int qtKey;
    bool keypad;
    int kernel;
};
// Every key whose set-1 make code the kernel number gives (the base block).
const KernelKey kKernelKeys[] = {
    {Qt::Key_Escape, false, KEY_ESC}, {Qt::Key_1, false, KEY_1}, {Qt::Key_2, false, KEY_2},
    {Qt::Key_3, false, KEY_3}, {Qt::Key_4, false, KEY_4}, {Qt::Key_5, false, KEY_5},
    {Qt::Key_6, false, KEY_6}, {Qt::Key_7, false, KEY_7}, {Qt::Key_8, false, KEY_8},
    {Qt::Key_9, false, KEY_9}, {Qt::Key_0, false, KEY_0}, {Qt::Key_Minus, false, KEY_MINUS},
    {Qt::Key_Equal, false, KEY_EQUAL}, {Qt::Key_Backspace, false, KEY_BACKSPACE},
    {Qt::Key_Tab, false, KEY_TAB}, {Qt::Key_Q, false, KEY_Q}, {Qt::Key_W, false, KEY_W},
    {Qt::Key_E, false, KEY_E}, {Qt::Key_R, false, KEY_R}, {Qt::Key_T, false, KEY_T},
    {Qt::Key_Y, false, KEY_Y}, {Qt::Key_U, false, KEY_U}, {Qt::Key_I, false, KEY_I},
    {Qt::Key_O, false, KEY_O}, {Qt::Key_P, false, KEY_P}, {Qt::Key_BracketLeft, false, KEY_LEFTBRACE},
    {Qt::Key_BracketRight, false, KEY_RIGHTBRACE}, {Qt::Key_Return, false, KEY_ENTER},
    {Qt::Key_Control, false, KEY_LEFTCTRL}, {Qt::Key_A, false, KEY_A}, {Qt::Key_S, false, KEY_S},
    {Qt::Key_D, false, KEY_D}, {Qt::Key_F, false, KEY_F}, {Qt::Key_G, false, KEY_G},
    {Qt::Key_H, false, KEY_H}, {Qt::Key_J, false, KEY_J}, {Qt::Key_K, false, KEY_K},
    {Qt::Key_L, false, KEY_L}, {Qt::Key_Semicolon, false, KEY_SEMICOLON},
    {Qt::Key_Apostrophe, false, KEY_APOSTROPHE}, {Qt::Key_QuoteLeft, false, KEY_GRAVE},
    {Qt::Key_Shift, false, KEY_LEFTSHIFT}, {Qt::Key_Backslash, false, KEY_BACKSLASH},
    {Qt::Key_Z, false, KEY_Z}, {Qt::Key_X, false, KEY_X}, {Qt::Key_C, false, KEY_C},
    {Qt::Key_V, false, KEY_V}, {Qt::Key_B, false, KEY_B}, {Qt::Key_N, false, KEY_N},
    {Qt::Key_M, false, KEY_M}, {Qt::Key_Comma, false, KEY_COMMA}, {Qt::Key_Period, false, KEY_DOT},
    {Qt::Key_Slash, false, KEY_SLASH}, {Qt::Key_Asterisk, true, KEY_KPASTERISK},
    {Qt::Key_Alt, false, KEY_LEFTALT}, {Qt::Key_Space, false, KEY_SPACE},
    {Qt::Key_CapsLock, false, KEY_CAPSLOCK}, {Qt::Key_F1, false, KEY_F1}, {Qt::Key_F2, false, KEY_F2},
    {Qt::Key_F3, false, KEY_F3}, {Qt::Key_F4, false, KEY_F4}, {Qt::Key_F5, false, KEY_F5},
    {Qt::Key_F6, false, KEY_F6}, {Qt::Key_F7, false, KEY_F7}, {Qt::Key_F8, false, KEY_F8},
    {Qt::Key_F9, false, KEY_F9}, {Qt::Key_F10, false, KEY_F10}, {Qt::Key_NumLock, false, KEY_NUMLOCK},
    {Qt::Key_ScrollLock, false, KEY_SCROLLLOCK}, {Qt::Key_7, true, KEY_KP7}, {Qt::Key_8, true, KEY_KP8},
    {Qt::Key_9, true, KEY_KP9}, {Qt::Key_Minus, true, KEY_KPMINUS}, {Qt::Key_4, true, KEY_KP4},
    {Qt::Key_5, true, KEY_KP5}, {Qt::Key_6, true, KEY_KP6}, {Qt::Key_Plus, true, KEY_KPPLUS},
    {Qt::Key_1, true, KEY_KP1}, {Qt::Key_2, true, KEY_KP2}, {Qt::Key_3, true, KEY_KP3},
    {Qt::Key_0, true, KEY_KP0}, {Qt::Key_Period, true, KEY_KPDOT},
    {Qt::Key_F11, false, KEY_F11}, {Qt::Key_F12, false, KEY_F12},
};

TEST(ScanCodes, BaseKeysCarryTheKernelsNumbers)
{
    for (const KernelKey &k : kKernelKeys) {
        // The keypad flag travels as Qt's modifier, the only thing by which the lookup can choose
        // between two keys of equal value.
        const auto code = qtKeyCode(k.qtKey, k.keypad ? Qt::KeypadModifier : Qt::NoModifier);
        // ASSERT leaves the whole test at the first key without a code, so the result is never
        // read when empty; the EXPECT lines below report a wrong code and let the loop go on.
        ASSERT_TRUE(code) << "Qt key 0x" << std::hex << k.qtKey;
        EXPECT_EQ(code->scan, k.kernel) << "Qt key 0x" << std::hex << k.qtKey;
        EXPECT_FALSE(code->extended) << "Qt key 0x" << std::hex << k.qtKey;
        // The native road gives the same code for the same key.
        const auto native = terminal::ui::evdevKeyCode(unsigned(k.kernel));
        ASSERT_TRUE(native);
        EXPECT_EQ(native->scan, k.kernel);
    }
}

TEST(ScanCodes, GreyKeysShareTheKeypadCodesAndAreExtended)
{
    struct Grey {
        int qtKey;
        int kernel; // the kernel numbers grey keys apart; set 1 uses the keypad code with E0
        uint8_t scan;
    };
    // The kernel's number and the scan code differ for these keys: KEY_HOME is 102, but Home goes
    // as 0x47 (71), the code of keypad 7, marked extended.
    const Grey grey[] = {
        {Qt::Key_Home, KEY_HOME, 0x47}, {Qt::Key_Up, KEY_UP, 0x48}, {Qt::Key_PageUp, KEY_PAGEUP, 0x49},
        {Qt::Key_Left, KEY_LEFT, 0x4B}, {Qt::Key_Right, KEY_RIGHT, 0x4D}, {Qt::Key_End, KEY_END, 0x4F},
        {Qt::Key_Down, KEY_DOWN, 0x50}, {Qt::Key_PageDown, KEY_PAGEDOWN, 0x51},
        {Qt::Key_Insert, KEY_INSERT, 0x52}, {Qt::Key_Delete, KEY_DELETE, 0x53},
    };
    for (const Grey &g : grey) {
        const auto code = qtKeyCode(g.qtKey, Qt::NoModifier);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->scan, g.scan);
        EXPECT_TRUE(code->extended);
        // This check gets the scan code without the extended flag, so it answers the same for
        // keypad 7 as for Home; a caller that must tell them apart has to look at the flag as
        // well.
        EXPECT_TRUE(keys::isGreyNavigation(code->scan));
        const auto native = terminal::ui::evdevKeyCode(unsigned(g.kernel));
        ASSERT_TRUE(native);
        EXPECT_EQ(native->scan, g.scan);
        EXPECT_TRUE(native->extended);
        // The keypad key of the same code is not extended.
        const auto keypad = qtKeyCode(g.qtKey, Qt::KeypadModifier);
        ASSERT_TRUE(keypad);
        EXPECT_EQ(keypad->scan, g.scan);
        EXPECT_FALSE(keypad->extended);
    }
}

// Google Test builds a new fixture for each test, so no held modifier or recorded byte passes from
// one test to the next. Within a test the state does carry over.
class Keyboard : public ::testing::Test {
protected:
    // Declared before the keyboard, which is constructed with it: members are built in this order
    // and destroyed in reverse.
    uitest::RecordingHost host;
    ScanCodeKeyboard keyboard{host};

    // Packs a key message: the scan code and the flag bits share the last field, so key(0x4D,
    // true) carries 0x4D together with kFlagExtended.
    static KeyMessage key(uint8_t sc, bool extended = false, uint8_t vk = 0, uint16_t repeat = 1,
                          bool altContext = false)
    {
        return {vk, repeat,
                sc | (extended ? keys::kFlagExtended : 0u) | (altContext ? keys::kFlagAltContext : 0u)};
    }
    // Empties the record as it hands it over, so each check sees just the bytes sent since the
    // last call.
    Bytes take()
    {
        Bytes b = host.sent;
        host.sent.clear();
        return b;
    }
};

TEST_F(Keyboard, KeysAndTheirBreaks)
{
    struct Case {
        const char *name;
        std::vector<std::pair<bool, KeyMessage>> presses; // down?, key
        Bytes down, up;
    };
    // A break code is the make code with 0x80 added: right arrow 0x4D ends as 0xCD, with its E0
    // prefix repeated. Pause sends its makes and breaks together on the press, leaving nothing for
    // the release. Keypad Enter is marked extended but goes without E0.
    const Case cases[] = {
        {"Shift+A", {{true, key(0x2A)}, {true, key(0x1E)}}, {0x2A, 0x1E}, {}},
        {"right arrow", {{true, key(0x4D, true)}}, {0xE0, 0x4D}, {0xE0, 0xCD}},
        {"Pause", {{true, key(0x45, false, keys::VK_PAUSE)}}, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
        {"keypad Enter", {{true, key(0x1C, true)}}, {0x1C}, {}},
        {"keypad 7", {{true, key(0x47, false, keys::VK_NUMPAD0 + 7)}}, {0x47}, {}},
    };
    for (const Case &c : cases) {
        for (auto &[down, k] : c.presses)
            keyboard.OnKeyDown(k);
        EXPECT_EQ(take(), c.down) << c.name;
        // Releases run in reverse, so A comes up while Shift is still down, as in ordinary typing.
        // Every key is released before the next case, because all cases share one keyboard.
        for (auto it = c.presses.rbegin(); it != c.presses.rend(); ++it)
            keyboard.OnKeyUp(it->second);
        const Bytes up = take();
        if (std::string(c.name) == "Shift+A")
            EXPECT_EQ(up, (Bytes{0xAA})) << c.name; // A has no break code; Shift has
        else
            EXPECT_EQ(up, c.up) << c.name;
    }
}

TEST_F(Keyboard, CtrlIsHeldBackUntilTheNextKey)
{
    // Ctrl alone may be the start of AltGr, which arrives as Ctrl followed by right Alt, so it
    // stays unsent until the next key settles which it is.
    keyboard.OnKeyDown(key(0x1D));
    EXPECT_TRUE(take().empty());
    keyboard.OnKeyDown(key(0x2E)); // C
    EXPECT_EQ(take(), (Bytes{0x1D, 0x2E}));
    keyboard.OnKeyUp(key(0x2E));
    keyboard.OnKeyUp(key(0x1D));
    // Only Ctrl's break (0x1D + 0x80) appears; releasing C added nothing.
    EXPECT_EQ(take(), (Bytes{0x9D}));
}

TEST_F(Keyboard, AltGrIsRightAltWithoutCtrl)
{
    keyboard.OnKeyDown(key(0x1D));
    keyboard.OnKeyDown(key(0x38, true, 0, 1, true));
    // The held Ctrl is dropped: its 0x1D does not appear before right Alt.
    EXPECT_EQ(take(), (Bytes{0xE0, 0x38}));
    EXPECT_EQ(keyboard.keyState(), ScanCodeKeyboard::KeyState::AltGrDown);
    // The keyboard releases the Ctrl it invented first, then right Alt, which adds nothing.
    keyboard.OnKeyUp(key(0x1D));
    // The Ctrl release already sends right Alt's break, then Ctrl's. The AltGrReleased state
    // remembers this, so that the later Alt release sends no second break.
    EXPECT_EQ(take(), (Bytes{0xE0, 0xB8, 0x9D}));
    EXPECT_EQ(keyboard.keyState(), ScanCodeKeyboard::KeyState::AltGrReleased);
    keyboard.OnKeyUp(key(0x38, true, 0, 1, true));
    EXPECT_EQ(take(), Bytes{});
    EXPECT_EQ(keyboard.keyState(), ScanCodeKeyboard::KeyState::Idle);
}

TEST_F(Keyboard, HeldKeyStopsAt512Bytes)
{
    // 300 repeats of the two-byte E0 4D would make 600 bytes; the limit cuts them to 512, the room
    // of 256 pairs.
    keyboard.OnKeyDown(key(0x4D, true, 0, 300));
    EXPECT_EQ(take().size(), 512u);
}

TEST_F(Keyboard, LockKeysGoAsLightsNotScanCodes)
{
    keyboard.OnKeyDown(key(0x3A));
    keyboard.OnKeyUp(key(0x3A));
    EXPECT_TRUE(take().empty());
    // One update for press and release together, not one for each.
    EXPECT_EQ(host.lightsUpdates, 1);
}

TEST_F(Keyboard, NothingGoesOutOfflineOrWhilePasting)
{
    host.connected = false;
    keyboard.OnKeyDown(key(0x1E));
    // Connected again, so that pasting alone has to stop the second press.
    host.connected = true;
    host.pasting = true;
    keyboard.OnKeyDown(key(0x1E));
    EXPECT_TRUE(take().empty());
}

TEST_F(Keyboard, F10IsTheOneSystemKeySent)
{
    // The return value says whether the keyboard took the key; false leaves it to the caller.
    EXPECT_TRUE(keyboard.OnSysKeyDown(key(0x44, false, keys::VK_F10)));
    EXPECT_EQ(take(), (Bytes{0x44}));
    EXPECT_FALSE(keyboard.OnSysKeyDown(key(0x1E))); // Alt+A goes to the menus
    EXPECT_TRUE(take().empty());
}

TEST_F(Keyboard, ModifierReleaseComesBeforeTheQueuedKey)
{
    keyboard.SetModifierResetPending(true);
    keyboard.OnKeyDown(key(0x1E));
    // These are the breaks of Shift (0x2A), Ctrl (0x1D) and Alt (0x38), sent though none was
    // pressed here. The key itself waits in the host's queue instead of following them directly.
    EXPECT_EQ(take(), (Bytes{0xAA, 0x9D, 0xB8}));
    EXPECT_EQ(host.queued, (Bytes{0x1E}));
}

TEST_F(Keyboard, TypedCharacters)
{
    struct Case {
        uint8_t c;
        Bytes keys;
    };
    // Carriage return is 13, so it types as Ctrl with the 13th letter, M (0x32). Alt-keypad
    // entries spell the decimal code between Alt's make and break: 95 is keypad 9 (0x49), then 5
    // (0x4C). Digits and letters get no break codes.
    const Case cases[] = {
        {'a', {0x1E}},
        {'A', {0x2A, 0x1E, 0xAA}},
        {'\r', {0x1D, 0x32, 0x9D}},            // control characters type as Ctrl + letter
        {0x1B, {0x38, 0x50, 0x47, 0xB8}},      // ESC: Alt-keypad 2 7
        {0x82, {0x38, 0x50, 0x52, 0x4F, 0xB8}}, // e acute: host code 0xC9 = Alt-keypad 2 0 1
        {'_', {0x38, 0x49, 0x4C, 0xB8}},        // 95 goes by Alt-keypad
    };
    for (const Case &c : cases) {
        keyboard.SimulateKbd(c.c);
        // The cast makes the stream print a number; a uint8_t would come out as a character.
        EXPECT_EQ(take(), c.keys) << "character 0x" << std::hex << int(c.c);
    }
    EXPECT_FALSE(host.pasting); // the pasting state held while typing is given back
}

TEST(TypingTable, UpperHalfAsTheHostReadsIt)
{
    // This entry is why 0x82 is typed as 2 0 1 above: 0xC9 is 201. A plain ASCII letter such as
    // 0x41 maps to itself.
    EXPECT_EQ(keys::kTypingTable[0x82], 0xC9);
    EXPECT_EQ(keys::kTypingTable[0x41], 0x41);
    // Code 0xC4 falls back to the ASCII hyphen, and 0xFE below to a space.
    EXPECT_EQ(keys::kTypingTable[0xC4], 0x2D);
    EXPECT_EQ(keys::kTypingTable[0xE1], 0xE1);
    EXPECT_EQ(keys::kTypingTable[0xF8], 0xEC);
    EXPECT_EQ(keys::kTypingTable[0xFD], 0xED);
    EXPECT_EQ(keys::kTypingTable[0xFE], 0x20);
}

} // namespace
