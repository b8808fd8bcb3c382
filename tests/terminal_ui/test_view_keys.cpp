// The view's keyboard through its key events, as the platform delivers them: Alt as a system
// key, AltGr's release order, and the native scan code before the key's meaning.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <map>

#include "UiTestSupport.h"
#include "terminal/ui/COrvexwsView.h"

using terminal::ui::COrvexwsView;

namespace {

using Bytes = std::vector<uint8_t>;

// The platforms' native scan codes: the kernel's key code + 8 (xcb, Wayland); 0 for none.
constexpr quint32 native(int kernel) { return quint32(kernel + 8); }

class ViewKeys : public ::testing::Test {
protected:
    struct Application {
        Application() { uitest::ensureApplication(); }
    } application; // before the view

    void press(int key, Qt::KeyboardModifiers modifiers, quint32 nativeCode = 0, const QString &text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, nativeCode, 0, 0, text);
        QCoreApplication::sendEvent(&view, &event);
    }
    void release(int key, Qt::KeyboardModifiers modifiers, quint32 nativeCode = 0)
    {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers, nativeCode, 0, 0);
        QCoreApplication::sendEvent(&view, &event);
    }
    Bytes take()
    {
        Bytes b = host.sent;
        host.sent.clear();
        return b;
    }

    uitest::RecordingHost host;
    COrvexwsView view{host};
};

TEST_F(ViewKeys, AltAloneAndAltFSendNothingWhateverTheModifiersSay)
{
    // Platforms report a key's modifiers as after the event or as before it: both are Alt alone.
    for (bool after : {true, false}) {
        const Qt::KeyboardModifiers onPress = after ? Qt::AltModifier : Qt::NoModifier;
        const Qt::KeyboardModifiers onRelease = after ? Qt::NoModifier : Qt::AltModifier;
        press(Qt::Key_Alt, onPress);
        release(Qt::Key_Alt, onRelease);
        EXPECT_EQ(take(), Bytes{}) << (after ? "after" : "before");

        press(Qt::Key_Alt, onPress);
        press(Qt::Key_F, Qt::AltModifier);
        release(Qt::Key_F, Qt::AltModifier);
        release(Qt::Key_Alt, onRelease);
        EXPECT_EQ(take(), Bytes{}) << (after ? "after" : "before");

        // Ctrl+Alt+Delete's Alt is no system key: its make and breaks go out.
        press(Qt::Key_Control, Qt::ControlModifier);
        press(Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
        release(Qt::Key_Alt, after ? Qt::ControlModifier : Qt::ControlModifier | Qt::AltModifier);
        release(Qt::Key_Control, after ? Qt::NoModifier : Qt::ControlModifier);
        EXPECT_EQ(take(), (Bytes{0x1D, 0x38, 0xE0, 0xB8, 0x9D})) << (after ? "after" : "before");
    }
}

TEST_F(ViewKeys, AltGrIsRightAltAloneAndItsReleaseHasAMake)
{
    for (quint32 nativeCode : {native(KEY_RIGHTALT), quint32(0)}) {
        press(Qt::Key_AltGr, Qt::GroupSwitchModifier, nativeCode);
        EXPECT_EQ(take(), (Bytes{0xE0, 0x38})) << nativeCode;
        release(Qt::Key_AltGr, Qt::NoModifier, nativeCode);
        // Right Alt's break, then the Ctrl break of the keyboard's invented left Ctrl.
        EXPECT_EQ(take(), (Bytes{0xE0, 0xB8, 0x9D})) << nativeCode;
    }
}

TEST_F(ViewKeys, LockKeysReadTheLightsOnPressAndRelease)
{
    // X locks on the press and unlocks on the release; either may be the change.
    press(Qt::Key_CapsLock, Qt::NoModifier, native(KEY_CAPSLOCK));
    EXPECT_EQ(host.lightsUpdates, 1);
    release(Qt::Key_CapsLock, Qt::NoModifier, native(KEY_CAPSLOCK));
    EXPECT_EQ(host.lightsUpdates, 2);
    EXPECT_EQ(take(), Bytes{}) << "no scan code of the key itself";
}

// The keys of a 105-key keyboard (US layout) but its modifiers and lock keys: the Qt key
// plain and shifted, and the set-1 make codes they send. Where the key's meaning cannot tell
// which key it was, the road without a native code sends the key that types that meaning.
struct BoardKey {
    int kernel;
    int plain, shifted; // Qt keys; 0: no shifted symbol
    Bytes make;
    Bytes byMeaning = {}; // when it differs
    bool keypad = false;
};

const BoardKey kBoard[] = {
    {KEY_ESC, Qt::Key_Escape, 0, {0x01}}, {KEY_1, Qt::Key_1, Qt::Key_Exclam, {0x02}},
    {KEY_2, Qt::Key_2, Qt::Key_At, {0x03}}, {KEY_3, Qt::Key_3, Qt::Key_NumberSign, {0x04}},
    {KEY_4, Qt::Key_4, Qt::Key_Dollar, {0x05}}, {KEY_5, Qt::Key_5, Qt::Key_Percent, {0x06}},
    {KEY_6, Qt::Key_6, Qt::Key_AsciiCircum, {0x07}}, {KEY_7, Qt::Key_7, Qt::Key_Ampersand, {0x08}},
    {KEY_8, Qt::Key_8, Qt::Key_Asterisk, {0x09}}, {KEY_9, Qt::Key_9, Qt::Key_ParenLeft, {0x0A}},
    {KEY_0, Qt::Key_0, Qt::Key_ParenRight, {0x0B}}, {KEY_MINUS, Qt::Key_Minus, Qt::Key_Underscore, {0x0C}},
    {KEY_EQUAL, Qt::Key_Equal, Qt::Key_Plus, {0x0D}}, {KEY_BACKSPACE, Qt::Key_Backspace, 0, {0x0E}},
    {KEY_TAB, Qt::Key_Tab, Qt::Key_Backtab, {0x0F}}, {KEY_Q, Qt::Key_Q, Qt::Key_Q, {0x10}},
    {KEY_W, Qt::Key_W, Qt::Key_W, {0x11}}, {KEY_E, Qt::Key_E, Qt::Key_E, {0x12}},
    {KEY_R, Qt::Key_R, Qt::Key_R, {0x13}}, {KEY_T, Qt::Key_T, Qt::Key_T, {0x14}},
    {KEY_Y, Qt::Key_Y, Qt::Key_Y, {0x15}}, {KEY_U, Qt::Key_U, Qt::Key_U, {0x16}},
    {KEY_I, Qt::Key_I, Qt::Key_I, {0x17}}, {KEY_O, Qt::Key_O, Qt::Key_O, {0x18}},
    {KEY_P, Qt::Key_P, Qt::Key_P, {0x19}}, {KEY_LEFTBRACE, Qt::Key_BracketLeft, Qt::Key_BraceLeft, {0x1A}},
    {KEY_RIGHTBRACE, Qt::Key_BracketRight, Qt::Key_BraceRight, {0x1B}}, {KEY_ENTER, Qt::Key_Return, 0, {0x1C}},
    {KEY_A, Qt::Key_A, Qt::Key_A, {0x1E}}, {KEY_S, Qt::Key_S, Qt::Key_S, {0x1F}},
    {KEY_D, Qt::Key_D, Qt::Key_D, {0x20}}, {KEY_F, Qt::Key_F, Qt::Key_F, {0x21}},
    {KEY_G, Qt::Key_G, Qt::Key_G, {0x22}}, {KEY_H, Qt::Key_H, Qt::Key_H, {0x23}},
    {KEY_J, Qt::Key_J, Qt::Key_J, {0x24}}, {KEY_K, Qt::Key_K, Qt::Key_K, {0x25}},
    {KEY_L, Qt::Key_L, Qt::Key_L, {0x26}}, {KEY_SEMICOLON, Qt::Key_Semicolon, Qt::Key_Colon, {0x27}},
    {KEY_APOSTROPHE, Qt::Key_Apostrophe, Qt::Key_QuoteDbl, {0x28}},
    {KEY_GRAVE, Qt::Key_QuoteLeft, Qt::Key_AsciiTilde, {0x29}},
    {KEY_BACKSLASH, Qt::Key_Backslash, Qt::Key_Bar, {0x2B}}, {KEY_Z, Qt::Key_Z, Qt::Key_Z, {0x2C}},
    {KEY_X, Qt::Key_X, Qt::Key_X, {0x2D}}, {KEY_C, Qt::Key_C, Qt::Key_C, {0x2E}},
    {KEY_V, Qt::Key_V, Qt::Key_V, {0x2F}}, {KEY_B, Qt::Key_B, Qt::Key_B, {0x30}},
    {KEY_N, Qt::Key_N, Qt::Key_N, {0x31}}, {KEY_M, Qt::Key_M, Qt::Key_M, {0x32}},
    {KEY_COMMA, Qt::Key_Comma, Qt::Key_Less, {0x33}}, {KEY_DOT, Qt::Key_Period, Qt::Key_Greater, {0x34}},
    {KEY_SLASH, Qt::Key_Slash, Qt::Key_Question, {0x35}}, {KEY_SPACE, Qt::Key_Space, 0, {0x39}},
    {KEY_102ND, Qt::Key_Less, 0, {0x56}, {0x33}},
    {KEY_F1, Qt::Key_F1, 0, {0x3B}}, {KEY_F2, Qt::Key_F2, 0, {0x3C}}, {KEY_F3, Qt::Key_F3, 0, {0x3D}},
    {KEY_F4, Qt::Key_F4, 0, {0x3E}}, {KEY_F5, Qt::Key_F5, 0, {0x3F}}, {KEY_F6, Qt::Key_F6, 0, {0x40}},
    {KEY_F7, Qt::Key_F7, 0, {0x41}}, {KEY_F8, Qt::Key_F8, 0, {0x42}}, {KEY_F9, Qt::Key_F9, 0, {0x43}},
    {KEY_F10, Qt::Key_F10, 0, {0x44}}, {KEY_F11, Qt::Key_F11, 0, {0x57}}, {KEY_F12, Qt::Key_F12, 0, {0x58}},
    {KEY_PAUSE, Qt::Key_Pause, 0, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
    {KEY_INSERT, Qt::Key_Insert, 0, {0xE0, 0x52}}, {KEY_HOME, Qt::Key_Home, 0, {0xE0, 0x47}},
    {KEY_PAGEUP, Qt::Key_PageUp, 0, {0xE0, 0x49}}, {KEY_DELETE, Qt::Key_Delete, 0, {0xE0, 0x53}},
    {KEY_END, Qt::Key_End, 0, {0xE0, 0x4F}}, {KEY_PAGEDOWN, Qt::Key_PageDown, 0, {0xE0, 0x51}},
    {KEY_UP, Qt::Key_Up, 0, {0xE0, 0x48}}, {KEY_LEFT, Qt::Key_Left, 0, {0xE0, 0x4B}},
    {KEY_DOWN, Qt::Key_Down, 0, {0xE0, 0x50}}, {KEY_RIGHT, Qt::Key_Right, 0, {0xE0, 0x4D}},
    {KEY_LEFTMETA, Qt::Key_Super_L, 0, {0x5B}}, {KEY_RIGHTMETA, Qt::Key_Super_R, 0, {0x5C}},
    {KEY_COMPOSE, Qt::Key_Menu, 0, {0x5D}},
    // The keypad with Num Lock on (plain) and off (shifted: the navigation key it is then).
    {KEY_KP7, Qt::Key_7, Qt::Key_Home, {0x47}, {}, true}, {KEY_KP8, Qt::Key_8, Qt::Key_Up, {0x48}, {}, true},
    {KEY_KP9, Qt::Key_9, Qt::Key_PageUp, {0x49}, {}, true}, {KEY_KP4, Qt::Key_4, Qt::Key_Left, {0x4B}, {}, true},
    {KEY_KP5, Qt::Key_5, Qt::Key_Clear, {0x4C}, {}, true}, {KEY_KP6, Qt::Key_6, Qt::Key_Right, {0x4D}, {}, true},
    {KEY_KP1, Qt::Key_1, Qt::Key_End, {0x4F}, {}, true}, {KEY_KP2, Qt::Key_2, Qt::Key_Down, {0x50}, {}, true},
    {KEY_KP3, Qt::Key_3, Qt::Key_PageDown, {0x51}, {}, true}, {KEY_KP0, Qt::Key_0, Qt::Key_Insert, {0x52}, {}, true},
    {KEY_KPDOT, Qt::Key_Period, Qt::Key_Delete, {0x53}, {}, true},
    {KEY_KPSLASH, Qt::Key_Slash, 0, {0x35}, {}, true}, // typed as "/"
    {KEY_KPASTERISK, Qt::Key_Asterisk, 0, {0x37}, {}, true},
    {KEY_KPMINUS, Qt::Key_Minus, 0, {0x4A}, {}, true}, {KEY_KPPLUS, Qt::Key_Plus, 0, {0x4E}, {}, true},
    {KEY_KPENTER, Qt::Key_Enter, 0, {0x1C}, {}, true},
};

TEST_F(ViewKeys, EveryKeyOfTheBoardWithAndWithoutANativeCode)
{
    auto cat = [](Bytes a, const Bytes &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    for (const BoardKey &k : kBoard) {
        const Qt::KeyboardModifiers pad = k.keypad ? Qt::KeypadModifier : Qt::NoModifier;
        for (bool hasNative : {true, false}) {
            const quint32 code = hasNative ? native(k.kernel) : 0;
            const Bytes make = hasNative || k.byMeaning.empty() ? k.make : k.byMeaning;
            const std::string what = std::to_string(k.kernel) + (hasNative ? " native" : " by meaning");
            auto modified = [&](int modifierKey, int kernelModifier, Qt::KeyboardModifiers held, int key) {
                press(modifierKey, held, hasNative ? native(kernelModifier) : 0);
                press(key, held | pad, code);
                const Bytes sent = take();
                release(key, held | pad, code);
                release(modifierKey, Qt::NoModifier, hasNative ? native(kernelModifier) : 0);
                take();
                return sent;
            };

            press(k.plain, pad, code);
            EXPECT_EQ(take(), make) << what << " plain";
            release(k.plain, pad, code);
            take();
            if (k.shifted) {
                EXPECT_EQ(modified(Qt::Key_Shift, KEY_LEFTSHIFT, Qt::ShiftModifier, k.shifted),
                          cat({0x2A}, make)) << what << " shifted";
            }
            // F10 is a system key even under Ctrl: it goes out, the Ctrl stays held back.
            EXPECT_EQ(modified(Qt::Key_Control, KEY_LEFTCTRL, Qt::ControlModifier, k.plain),
                      k.kernel == KEY_F10 ? make : cat({0x1D}, make)) << what << " Ctrl";
            // Alt makes system keys of all but F10.
            EXPECT_EQ(modified(Qt::Key_Alt, KEY_LEFTALT, Qt::AltModifier, k.plain),
                      k.kernel == KEY_F10 ? make : Bytes{}) << what << " Alt";
            EXPECT_EQ(modified(Qt::Key_AltGr, KEY_RIGHTALT, Qt::GroupSwitchModifier, k.plain),
                      cat({0xE0, 0x38}, make)) << what << " AltGr";
        }
    }
}

// The profile's special keys switched on and off: what a press and a release send (the
// modifier before them, when one, is pressed first and released last).
TEST_F(ViewKeys, SpecialKeysGoToTheHostAsThePcKeyboardSendsThem)
{
    using terminal::ui::SpecialKey;
    struct Case {
        SpecialKey key;
        bool on;
        int modifier; // 0: none
        Qt::KeyboardModifiers held;
        int qtKey;
        unsigned kernel;
        Bytes sent;
    };
    const Case cases[] = {
        {SpecialKey::PrintScreen, true, 0, Qt::NoModifier, Qt::Key_Print, KEY_SYSRQ,
         {0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA}},
        // Switched off, the key is not the host's (the PC sent its make only with the switch).
        {SpecialKey::PrintScreen, false, 0, Qt::NoModifier, Qt::Key_Print, KEY_SYSRQ, {}},
        {SpecialKey::F1, true, 0, Qt::NoModifier, Qt::Key_F1, KEY_F1, {0x3B, 0xBB}},
        // Ctrl is held back until a key follows; F1 says it is down itself.
        {SpecialKey::F1, true, Qt::Key_Control, Qt::ControlModifier, Qt::Key_F1, KEY_F1, {0x1D, 0x3B, 0xBB, 0x1D, 0x9D}},
        {SpecialKey::F1, true, Qt::Key_Shift, Qt::ShiftModifier, Qt::Key_F1, KEY_F1, {0x2A, 0x2A, 0x3B, 0xBB, 0xAA}},
        {SpecialKey::F1, false, 0, Qt::NoModifier, Qt::Key_F1, KEY_F1, {0x3B}},
        {SpecialKey::Alt, true, Qt::Key_Alt, Qt::AltModifier, Qt::Key_F, KEY_F, {0x38, 0x21, 0xB8}},
        {SpecialKey::Alt, true, Qt::Key_Alt, Qt::AltModifier, Qt::Key_Up, KEY_UP, {0x38, 0xE0, 0x48, 0xB8}},
        {SpecialKey::Alt, true, Qt::Key_Alt, Qt::AltModifier, Qt::Key_Shift, KEY_LEFTSHIFT, {0x38, 0x2A, 0xAA, 0xB8}},
        {SpecialKey::Alt, false, Qt::Key_Alt, Qt::AltModifier, Qt::Key_F, KEY_F, {}},
    };
    const std::map<int, unsigned> modifierKernel{{Qt::Key_Control, KEY_LEFTCTRL}, {Qt::Key_Shift, KEY_LEFTSHIFT},
                                                 {Qt::Key_Alt, KEY_LEFTALT}};
    for (const Case &c : cases) {
        host.specialKeys = {};
        host.specialKeys[size_t(c.key)] = c.on;
        if (c.modifier)
            press(c.modifier, c.held, native(modifierKernel.at(c.modifier)));
        press(c.qtKey, c.held, native(c.kernel));
        release(c.qtKey, c.held, native(c.kernel));
        if (c.modifier)
            release(c.modifier, Qt::NoModifier, native(modifierKernel.at(c.modifier)));
        EXPECT_EQ(take(), c.sent) << "key " << c.kernel << (c.on ? " on" : " off") << " after " << c.modifier;
    }
}

TEST_F(ViewKeys, ModifiersTheKeysMeaningCannotTellApart)
{
    press(Qt::Key_Shift, Qt::ShiftModifier, native(KEY_RIGHTSHIFT));
    release(Qt::Key_Shift, Qt::NoModifier, native(KEY_RIGHTSHIFT));
    EXPECT_EQ(take(), (Bytes{0x36, 0xB6}));
    press(Qt::Key_Shift, Qt::ShiftModifier);
    release(Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(take(), (Bytes{0x2A, 0xAA}));
}

} // namespace
