// The terminal window's keyboard: key messages become the scan codes a PC keyboard would send
// (make codes, the breaks of modifier and lock keys, E0 and E1 prefixes), characters the
// program types for the user become the keys that type them, and every byte leaves through
// the host's send path. No widgets: the window hands in Windows-style key messages.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace terminal {

// What the keyboard needs of the application, the main frame and the session profile.
class KeyboardHost {
public:
    virtual ~KeyboardHost() = default;

    virtual bool isConnected() const = 0;
    virtual bool isPasting() const = 0;
    virtual void setPasting(bool on) = 0;
    // The application's emulation send (link encryption inside); bytes sent.
    virtual long emulationSend(std::span<const uint8_t> bytes, uint16_t pacing) = 0;
    // True while a send is under way, so a nested send must wait in the send path's queue.
    virtual bool sendRunning() const { return false; }
    // Encrypts when the session is encrypted and appends to the send path's pending queue.
    virtual void queuePendingSend(std::span<const uint8_t> bytes) = 0;

    // Settings of the application (section names as the settings pages show them): the
    // program must answer each, so none is lost to a default.
    virtual uint16_t charPacing() const = 0;         // "Char Pacing"
    virtual bool useAltNumTyping() const = 0;        // "Use Alt+Num for kbd simlation"
    virtual bool oddKeyboard() const = 0;            // "Odd Keyboard"
    virtual bool numLockFixUpOff() const = 0;        // option bit 0x80000

    // The PC keyboard's Num Lock, and SetToggle for it.
    virtual bool numLockOn() const = 0;
    virtual void setNumLock(bool on) = 0;
    // The profile's lights byte (Caps 0x40, Num 0x20, Scroll 0x10); false without a profile.
    virtual bool lightsByte(uint8_t &lights) const = 0;
    // CProfile::UpdateLights(TRUE): the lock keys whose light changed, as LIGHT.
    virtual void updateLights() = 0;
    virtual void kbdLayoutTick() = 0;
    virtual void delayMs(uint32_t ms) = 0;
};

// One key message: virtual key, repeat count and the flags word (scan code low byte, 0x100
// extended, 0x2000 Alt context).
struct KeyMessage {
    uint8_t virtualKey = 0;
    uint16_t repeat = 1;
    uint32_t flags = 0;

    uint8_t scanCode() const { return uint8_t(flags & 0xFF); }
};

class ScanCodeKeyboard {
public:
    // Held-back Ctrl and AltGr tracking between key messages.
    enum class KeyState : uint8_t { Idle = 0, CtrlHeld = 1, AltGrDown = 2, AltGrReleased = 3 };

    explicit ScanCodeKeyboard(KeyboardHost &host);


    void OnKeyDown(const KeyMessage &key);
    void OnKeyUp(const KeyMessage &key);
    // True when the key was taken (F10); false hands it to the default processing (menus).
    bool OnSysKeyDown(const KeyMessage &key);
    // ESC while pasting cancels the paste; characters are never sent from here.
    void OnChar(uint8_t c);

    // The profile's special keys, which reach the host past the key logic above: F1 (its make
    // after the makes of the held Ctrl and Shift, its break alone), Print Screen (its whole
    // sequence), and a system key (Alt, or a key with Alt held: its make codes, each after
    // E0 when extended; of the releases only those of Alt and the Shift keys).
    void SendF1Key(bool down, bool ctrlHeld, bool shiftHeld);
    void SendPrintScreen();
    void SendAltKey(const KeyMessage &key, bool down);

    void SendToHost(std::span<const uint8_t> bytes);
    void ReleaseModifierKeys();
    // Before a paste: the modifiers the user still holds (those of the paste's own keys) are
    // released at the host when modifiersHeld says so, and a held-back Ctrl is forgotten, as
    // their releases are dropped while the paste runs.
    void ReleaseHeldKeys(bool modifiersHeld);
    void SetModifierResetPending(bool on) { m_modifierResetPending = on; }
    void DoPendingLights(bool lockKey);
    void SetLightsPending(bool on) { m_lightsPending = on; }
    void ToggleLockKeys();

    // Types one character as keys (1); SimulateKbdStr types a text, stopping at a failure.
    int SimulateKbd(uint8_t c);
    bool SimulateKbdStr(std::string_view text);

    // The bytes that type a character (without sending), for tests and the paste.
    std::vector<uint8_t> keysForChar(uint8_t c) const;

    KeyState keyState() const { return m_state; }
    bool pasteCancelled() const { return m_pasteCancel; }
    void setPasteCancel(bool on) { m_pasteCancel = on; }

private:
    static void appendAltKeypad(std::vector<uint8_t> &out, uint8_t c);
    void numLockFixUp(const KeyMessage &key);

    KeyboardHost &m_host;
    KeyState m_state = KeyState::Idle;
    bool m_modifierResetPending = false;
    bool m_lightsPending = false;
    bool m_pasteCancel = false;
    bool m_inSend = false;
};

} // namespace terminal
