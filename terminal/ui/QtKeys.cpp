// The key tables.
#include "terminal/ui/QtKeys.h"

#include "terminal/ScanCodes.h"

namespace terminal::ui {

using namespace keys;

// Windows virtual keys of the navigation keys, so the keypad logic tells them from digits.
namespace vk {
constexpr uint8_t PRIOR = 0x21, NEXT = 0x22, END = 0x23, HOME = 0x24, LEFT = 0x25, UP = 0x26,
                  RIGHT = 0x27, DOWN = 0x28, INSERT = 0x2D, DEL = 0x2E, CLEAR = 0x0C,
                  MULTIPLY = 0x6A, ADD = 0x6B, SUBTRACT = 0x6D, DECIMAL = 0x6E;
}

namespace {
constexpr QtKeyCode kQtKeys[] = {
    {Qt::Key_Escape, 0x01, false, 0}, {Qt::Key_1, 0x02, false, 0}, {Qt::Key_2, 0x03, false, 0},
    {Qt::Key_3, 0x04, false, 0}, {Qt::Key_4, 0x05, false, 0}, {Qt::Key_5, 0x06, false, 0},
    {Qt::Key_6, 0x07, false, 0}, {Qt::Key_7, 0x08, false, 0}, {Qt::Key_8, 0x09, false, 0},
    {Qt::Key_9, 0x0A, false, 0}, {Qt::Key_0, 0x0B, false, 0}, {Qt::Key_Minus, 0x0C, false, 0},
    {Qt::Key_Equal, 0x0D, false, 0}, {Qt::Key_Backspace, 0x0E, false, 0}, {Qt::Key_Tab, 0x0F, false, 0},
    {Qt::Key_Backtab, 0x0F, false, 0},
    {Qt::Key_Q, 0x10, false, 0}, {Qt::Key_W, 0x11, false, 0}, {Qt::Key_E, 0x12, false, 0},
    {Qt::Key_R, 0x13, false, 0}, {Qt::Key_T, 0x14, false, 0}, {Qt::Key_Y, 0x15, false, 0},
    {Qt::Key_U, 0x16, false, 0}, {Qt::Key_I, 0x17, false, 0}, {Qt::Key_O, 0x18, false, 0},
    {Qt::Key_P, 0x19, false, 0}, {Qt::Key_BracketLeft, 0x1A, false, 0}, {Qt::Key_BracketRight, 0x1B, false, 0},
    {Qt::Key_Return, 0x1C, false, 0}, {Qt::Key_Control, 0x1D, false, 0}, {Qt::Key_A, 0x1E, false, 0},
    {Qt::Key_S, 0x1F, false, 0}, {Qt::Key_D, 0x20, false, 0}, {Qt::Key_F, 0x21, false, 0},
    {Qt::Key_G, 0x22, false, 0}, {Qt::Key_H, 0x23, false, 0}, {Qt::Key_J, 0x24, false, 0},
    {Qt::Key_K, 0x25, false, 0}, {Qt::Key_L, 0x26, false, 0}, {Qt::Key_Semicolon, 0x27, false, 0},
    {Qt::Key_Apostrophe, 0x28, false, 0}, {Qt::Key_QuoteLeft, 0x29, false, 0}, {Qt::Key_Shift, 0x2A, false, 0},
    {Qt::Key_Backslash, 0x2B, false, 0}, {Qt::Key_Z, 0x2C, false, 0}, {Qt::Key_X, 0x2D, false, 0},
    {Qt::Key_C, 0x2E, false, 0}, {Qt::Key_V, 0x2F, false, 0}, {Qt::Key_B, 0x30, false, 0},
    {Qt::Key_N, 0x31, false, 0}, {Qt::Key_M, 0x32, false, 0}, {Qt::Key_Comma, 0x33, false, 0},
    {Qt::Key_Period, 0x34, false, 0}, {Qt::Key_Slash, 0x35, false, 0}, {Qt::Key_Alt, 0x38, false, 0},
    {Qt::Key_Space, 0x39, false, 0}, {Qt::Key_CapsLock, 0x3A, false, 0}, {Qt::Key_F1, 0x3B, false, 0},
    {Qt::Key_F2, 0x3C, false, 0}, {Qt::Key_F3, 0x3D, false, 0}, {Qt::Key_F4, 0x3E, false, 0},
    {Qt::Key_F5, 0x3F, false, 0}, {Qt::Key_F6, 0x40, false, 0}, {Qt::Key_F7, 0x41, false, 0},
    {Qt::Key_F8, 0x42, false, 0}, {Qt::Key_F9, 0x43, false, 0}, {Qt::Key_F10, 0x44, false, VK_F10},
    {Qt::Key_NumLock, 0x45, false, 0}, {Qt::Key_ScrollLock, 0x46, false, 0},
    {Qt::Key_F11, 0x57, false, 0}, {Qt::Key_F12, 0x58, false, 0},
    // The shifted symbols, on the keys of the US layout that type them.
    {Qt::Key_Exclam, 0x02, false, 0}, {Qt::Key_At, 0x03, false, 0}, {Qt::Key_NumberSign, 0x04, false, 0},
    {Qt::Key_Dollar, 0x05, false, 0}, {Qt::Key_Percent, 0x06, false, 0}, {Qt::Key_AsciiCircum, 0x07, false, 0},
    {Qt::Key_Ampersand, 0x08, false, 0}, {Qt::Key_Asterisk, 0x09, false, 0}, {Qt::Key_ParenLeft, 0x0A, false, 0},
    {Qt::Key_ParenRight, 0x0B, false, 0}, {Qt::Key_Underscore, 0x0C, false, 0}, {Qt::Key_Plus, 0x0D, false, 0},
    {Qt::Key_BraceLeft, 0x1A, false, 0}, {Qt::Key_BraceRight, 0x1B, false, 0}, {Qt::Key_Colon, 0x27, false, 0},
    {Qt::Key_QuoteDbl, 0x28, false, 0}, {Qt::Key_AsciiTilde, 0x29, false, 0}, {Qt::Key_Bar, 0x2B, false, 0},
    {Qt::Key_Less, 0x33, false, 0}, {Qt::Key_Greater, 0x34, false, 0}, {Qt::Key_Question, 0x35, false, 0},
    // The grey keys.
    {Qt::Key_Home, 0x47, true, vk::HOME}, {Qt::Key_Up, 0x48, true, vk::UP},
    {Qt::Key_PageUp, 0x49, true, vk::PRIOR}, {Qt::Key_Left, 0x4B, true, vk::LEFT},
    {Qt::Key_Right, 0x4D, true, vk::RIGHT}, {Qt::Key_End, 0x4F, true, vk::END},
    {Qt::Key_Down, 0x50, true, vk::DOWN}, {Qt::Key_PageDown, 0x51, true, vk::NEXT},
    {Qt::Key_Insert, 0x52, true, vk::INSERT}, {Qt::Key_Delete, 0x53, true, vk::DEL},
    {Qt::Key_AltGr, 0x38, true, 0}, {Qt::Key_Print, 0x37, true, 0}, {Qt::Key_SysReq, 0x37, true, 0},
    {Qt::Key_Pause, 0x45, false, VK_PAUSE}, {Qt::Key_Meta, 0x5B, true, 0}, {Qt::Key_Super_L, 0x5B, true, 0},
    {Qt::Key_Super_R, 0x5C, true, 0}, {Qt::Key_Menu, 0x5D, true, 0},
};

constexpr QtKeyCode kQtKeypadKeys[] = {
    {Qt::Key_7, 0x47, false, VK_NUMPAD0 + 7}, {Qt::Key_8, 0x48, false, VK_NUMPAD0 + 8},
    {Qt::Key_9, 0x49, false, VK_NUMPAD0 + 9}, {Qt::Key_4, 0x4B, false, VK_NUMPAD0 + 4},
    {Qt::Key_5, 0x4C, false, VK_NUMPAD0 + 5}, {Qt::Key_6, 0x4D, false, VK_NUMPAD0 + 6},
    {Qt::Key_1, 0x4F, false, VK_NUMPAD0 + 1}, {Qt::Key_2, 0x50, false, VK_NUMPAD0 + 2},
    {Qt::Key_3, 0x51, false, VK_NUMPAD0 + 3}, {Qt::Key_0, 0x52, false, VK_NUMPAD0},
    {Qt::Key_Period, 0x53, false, vk::DECIMAL}, {Qt::Key_Comma, 0x53, false, vk::DECIMAL},
    {Qt::Key_Home, 0x47, false, vk::HOME}, {Qt::Key_Up, 0x48, false, vk::UP},
    {Qt::Key_PageUp, 0x49, false, vk::PRIOR}, {Qt::Key_Left, 0x4B, false, vk::LEFT},
    {Qt::Key_Clear, 0x4C, false, vk::CLEAR}, {Qt::Key_Right, 0x4D, false, vk::RIGHT},
    {Qt::Key_End, 0x4F, false, vk::END}, {Qt::Key_Down, 0x50, false, vk::DOWN},
    {Qt::Key_PageDown, 0x51, false, vk::NEXT}, {Qt::Key_Insert, 0x52, false, vk::INSERT},
    {Qt::Key_Delete, 0x53, false, vk::DEL},
    {Qt::Key_Slash, 0x35, true, VK_DIVIDE}, {Qt::Key_Asterisk, 0x37, false, vk::MULTIPLY},
    {Qt::Key_Minus, 0x4A, false, vk::SUBTRACT}, {Qt::Key_Plus, 0x4E, false, vk::ADD},
    {Qt::Key_Enter, 0x1C, true, 0},
};
} // namespace

namespace {
// evdev codes past the base block, where set 1 needs the extended flag or another code.
struct EvdevCode {
    unsigned evdev;
    QtKeyCode code;
};
constexpr EvdevCode kEvdevExtended[] = {
    {96, {Qt::Key_Enter, 0x1C, true, 0}},          // KEY_KPENTER
    {97, {Qt::Key_Control, 0x1D, true, 0}},        // KEY_RIGHTCTRL
    {98, {Qt::Key_Slash, 0x35, true, VK_DIVIDE}},  // KEY_KPSLASH
    {99, {Qt::Key_Print, 0x37, true, 0}},          // KEY_SYSRQ
    {100, {Qt::Key_AltGr, 0x38, true, 0}},         // KEY_RIGHTALT
    {102, {Qt::Key_Home, 0x47, true, vk::HOME}},   {103, {Qt::Key_Up, 0x48, true, vk::UP}},
    {104, {Qt::Key_PageUp, 0x49, true, vk::PRIOR}}, {105, {Qt::Key_Left, 0x4B, true, vk::LEFT}},
    {106, {Qt::Key_Right, 0x4D, true, vk::RIGHT}}, {107, {Qt::Key_End, 0x4F, true, vk::END}},
    {108, {Qt::Key_Down, 0x50, true, vk::DOWN}},   {109, {Qt::Key_PageDown, 0x51, true, vk::NEXT}},
    {110, {Qt::Key_Insert, 0x52, true, vk::INSERT}}, {111, {Qt::Key_Delete, 0x53, true, vk::DEL}},
    {119, {Qt::Key_Pause, 0x45, false, VK_PAUSE}}, // KEY_PAUSE
    {125, {Qt::Key_Super_L, 0x5B, true, 0}},       {126, {Qt::Key_Super_R, 0x5C, true, 0}},
    {127, {Qt::Key_Menu, 0x5D, true, 0}},
};
} // namespace

std::optional<QtKeyCode> qtKeyCode(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier)
        for (const QtKeyCode &k : kQtKeypadKeys)
            if (k.key == key)
                return k;
    for (const QtKeyCode &k : kQtKeys)
        if (k.key == key)
            return k;
    return std::nullopt;
}

std::optional<QtKeyCode> evdevKeyCode(unsigned evdev)
{
    // The base keys: the kernel numbers them by their set-1 make codes.
    if (evdev >= 1 && evdev <= 88 && evdev != 84 && evdev != 85)
        return QtKeyCode{0, uint8_t(evdev), false, 0};
    for (const EvdevCode &e : kEvdevExtended)
        if (e.evdev == evdev)
            return e.code;
    return std::nullopt;
}

void HeldModifiers::update(const KeyMessage &key, bool altGr, bool down)
{
    if (altGr)
        m_altGr = down;
    else if (key.scanCode() == kCtrl)
        m_ctrl = down;
    else if (key.scanCode() == kAlt)
        m_alt = down;
}

std::optional<KeyMessage> keyMessage(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    std::optional<QtKeyCode> code;
    const std::optional<QtKeyCode> byKey = qtKeyCode(key, modifiers);
    if (nativeScanCode > 8)
        code = evdevKeyCode(nativeScanCode - 8);
    if (!code)
        code = byKey;
    else if (byKey && code->vk == 0)
        code->vk = byKey->vk; // the virtual key follows the layout's meaning of the key
    if (!code)
        return std::nullopt;
    KeyMessage m;
    m.virtualKey = code->vk;
    m.repeat = 1;
    // AltGr's right Alt is told from Ctrl+Alt by its Alt context.
    m.flags = code->scan | (code->extended ? kFlagExtended : 0) | (key == Qt::Key_AltGr ? kFlagAltContext : 0);
    return m;
}

} // namespace terminal::ui
