// Qt key events as the key messages of the PC keyboard: the set-1 scan code, the extended
// flag and the virtual key the keyboard logic reads. Native scan codes are used where the
// platform gives them (on Linux every platform that gives one gives the evdev code + 8: xcb,
// Wayland, libinput); otherwise the key table answers by the key's meaning.
#pragma once

#include <Qt>
#include <span>
#include <cstdint>
#include <optional>

#include "terminal/ScanCodeKeyboard.h"

namespace terminal::ui {

struct QtKeyCode {
    int key;        // Qt::Key
    uint8_t scan;   // set-1 make code
    bool extended;  // the key message's extended flag
    uint8_t vk;     // the virtual key where the keyboard logic reads it, else 0
};


std::optional<QtKeyCode> qtKeyCode(int key, Qt::KeyboardModifiers modifiers);
// evdev key codes (linux/input-event-codes.h) to set 1.
std::optional<QtKeyCode> evdevKeyCode(unsigned evdev);

// Which of Ctrl and Alt are down, followed from the key events themselves: what a key event's
// modifiers() say about its own key differs between platforms (before or after the event).
// AltGr counts as Ctrl and Alt both, as the PC keyboard reports it (left Ctrl, then right Alt).
class HeldModifiers {
public:
    void update(const KeyMessage &key, bool altGr, bool down);
    void clear() { m_ctrl = m_altGr = m_alt = false; }
    bool alt() const { return m_alt || m_altGr; }
    bool ctrl() const { return m_ctrl || m_altGr; }
    // Alt without Ctrl: a system key, which reaches the host only as F10.
    bool systemKeys() const { return alt() && !ctrl(); }

private:
    bool m_ctrl = false, m_altGr = false, m_alt = false;
};

// The key message of a key event; none for keys the PC keyboard does not have.
// nativeScanCode 0: the platform gave none.
std::optional<KeyMessage> keyMessage(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);

} // namespace terminal::ui
