// Key messages and typed characters to PC scan codes, and their road to the host.
#include "terminal/ScanCodeKeyboard.h"

#include "terminal/ScanCodes.h"

namespace terminal {

using namespace keys;

namespace {

// Keeps the pasting flag on for a scope. When it was already on, the destructor leaves it on, so
// SimulateKbd inside SimulateKbdStr does not end the outer paste.
class PastingHeld {
public:
    explicit PastingHeld(KeyboardHost &host) : m_host(host), m_was(host.isPasting())
    {
        m_host.setPasting(true);
    }
    ~PastingHeld()
    {
        if (!m_was)
            m_host.setPasting(false);
    }
    PastingHeld(const PastingHeld &) = delete;
    PastingHeld &operator=(const PastingHeld &) = delete;

private:
    KeyboardHost &m_host;
    bool m_was;
};
} // namespace

ScanCodeKeyboard::ScanCodeKeyboard(KeyboardHost &host) : m_host(host) {}

// Looks only at non-extended keys with scan codes 0x47 to 0x52. VK_NUMPAD7 with Num Lock off turns
// it on, VK_HOME from the same key with Num Lock on turns it off. The keypad's plus and minus,
// whose virtual keys lie above VK_NUMPAD9, change nothing.
void ScanCodeKeyboard::numLockFixUp(const KeyMessage &key)
{
    const uint8_t sc = key.scanCode();
    if (m_host.numLockFixUpOff() || (key.flags & kFlagExtended) || sc < 0x47 || sc > 0x52)
        return;
    // The host reads keypad keys by scan code alone; keep Windows' Num Lock in step with what
    // the key produced so the next key is interpreted the same way.
    const bool digit = key.virtualKey >= VK_NUMPAD0 && key.virtualKey <= VK_NUMPAD9;
    const bool numLock = m_host.numLockOn();
    if ((digit && !numLock) || (key.virtualKey < VK_NUMPAD0 && numLock))
        m_host.setNumLock(!numLock);
}

// Turns a key press into make codes, with m_state carrying a held-back Ctrl from one message to
// the next. Num Lock and the lights are handled before the connection is checked; the state moves
// only while connected and not pasting.
void ScanCodeKeyboard::OnKeyDown(const KeyMessage &key)
{
    const uint8_t sc = key.scanCode();
    if (m_host.oddKeyboard() && key.virtualKey == VK_ODD && key.flags == 0x2A)
        return;
    numLockFixUp(key);
    if (isLockKey(sc) && key.virtualKey != VK_PAUSE) {
        DoPendingLights(true);
        return;
    }
    DoPendingLights(false);
    if (!m_host.isConnected() || m_host.isPasting())
        return;

    std::vector<uint8_t> out;
    switch (m_state) {
    case KeyState::Idle:
        if (sc == kCtrl) {
            // Held back: it may be the first half of AltGr.
            m_state = KeyState::CtrlHeld;
            return;
        }
        break;
    case KeyState::CtrlHeld:
        // Alt right after the held Ctrl is AltGr: the Ctrl is dropped and the Alt goes out behind
        // the E0 prefix. With another key the Ctrl was real and is sent ahead of it.
        if (sc == kAlt && (key.flags & kFlagAltContext)) {
            out.push_back(kExtended);
            m_state = KeyState::AltGrDown;
        } else if (sc != kCtrl) {
            out.push_back(kCtrl);
            m_state = KeyState::Idle;
        }
        break;
    case KeyState::AltGrReleased:
        m_state = KeyState::Idle;
        break;
    case KeyState::AltGrDown:
        break;
    }

    const bool grey = (key.flags & kFlagExtended) && isGreyNavigation(sc);
    // The limit is tested before each round, so the last key is added whole and may pass it by a
    // few bytes.
    for (unsigned i = 0; i < key.repeat && out.size() < kMaxKeyOutput; ++i) {
        if (grey)
            out.push_back(kExtended);
        if (key.virtualKey == VK_PAUSE)
            out.insert(out.end(), kPauseSequence.begin(), kPauseSequence.end());
        else if (key.virtualKey == VK_DIVIDE) {
            SendToHost(out); // a held-back Ctrl goes before the typed key
            out.clear();
            SimulateKbd('/');
        }
        else
            out.push_back(sc);
    }
    m_host.kbdLayoutTick();
    SendToHost(out);
}

// Sends break codes only for the keys that need them. No connection is needed for the state to
// move on; SendToHost drops the bytes while disconnected.
void ScanCodeKeyboard::OnKeyUp(const KeyMessage &key)
{
    const uint8_t sc = key.scanCode();
    if ((isLockKey(sc) && key.virtualKey != VK_PAUSE) || m_host.isPasting())
        return;

    std::vector<uint8_t> out;
    switch (m_state) {
    case KeyState::Idle:
        if (sc == kAlt) {
            const uint8_t altBreak[] = {kExtended, uint8_t(kAlt | kBreak)};
            SendToHost(altBreak);
            return;
        }
        break;
    case KeyState::CtrlHeld:
        // No key press resolved the held-back Ctrl, so its make is sent now, ahead of any break.
        out.push_back(kCtrl);
        m_state = KeyState::Idle;
        break;
    case KeyState::AltGrDown:
        // The release of either half releases AltGr at the host. If Ctrl comes first,
        // AltGrReleased remembers that an Alt release is still to come.
        if (sc == kCtrl || sc == kAlt) {
            out.push_back(kExtended);
            out.push_back(uint8_t(kAlt | kBreak));
            m_state = sc == kCtrl ? KeyState::AltGrReleased : KeyState::Idle;
        }
        break;
    case KeyState::AltGrReleased:
        m_state = KeyState::Idle;
        // The host already has this release, so the Alt is swallowed: out is empty and nothing is
        // sent.
        if (sc == kAlt && (key.flags & kFlagAltContext)) {
            SendToHost(out);
            return;
        }
        break;
    }

    if (key.virtualKey != VK_PAUSE && key.virtualKey != VK_DIVIDE) {
        const bool grey = (key.flags & kFlagExtended) && isGreyNavigation(sc);
        for (unsigned i = 0; i < key.repeat && out.size() < kMaxKeyOutput; ++i) {
            if (grey) {
                out.push_back(kExtended);
                out.push_back(uint8_t(sc | kBreak));
            } else if (hasBreakCode(sc)) {
                out.push_back(uint8_t(sc | kBreak));
                if (sc == kAlt)
                    out.push_back(uint8_t(kCtrl | kBreak));
            }
        }
    }
    SendToHost(out);
}

// F10 is claimed even when nothing is sent, so it does not reach the menus while disconnected or
// pasting.
bool ScanCodeKeyboard::OnSysKeyDown(const KeyMessage &key)
{
    if (key.scanCode() != kF10)
        return false;
    if (m_host.isConnected() && !m_host.isPasting()) {
        std::vector<uint8_t> out(std::min<size_t>(key.repeat, kMaxKeyOutput), kF10);
        SendToHost(out);
    }
    return true;
}

void ScanCodeKeyboard::OnChar(uint8_t c)
{
    if (c == 0x1B && m_host.isPasting())
        m_pasteCancel = true;
}

void ScanCodeKeyboard::SendF1Key(bool down, bool ctrlHeld, bool shiftHeld)
{
    std::vector<uint8_t> out;
    if (down) {
        if (ctrlHeld)
            out.push_back(kCtrl);
        if (shiftHeld)
            out.push_back(kLeftShift);
        out.push_back(kF1);
    } else {
        out.push_back(uint8_t(kF1 | kBreak));
    }
    SendToHost(out);
}

void ScanCodeKeyboard::SendPrintScreen() { SendToHost(kPrintScreenSequence); }

void ScanCodeKeyboard::SendAltKey(const KeyMessage &key, bool down)
{
    const uint8_t sc = key.scanCode();
    // Either Shift's release goes too: the host saw its make, and would keep it down.
    if (!down && sc != kAlt && sc != kRightShift && sc != kLeftShift)
        return;
    const uint8_t code = down ? sc : uint8_t(sc | kBreak);
    const bool extended = key.flags & kFlagExtended;
    std::vector<uint8_t> out;
    for (unsigned i = 0; i < key.repeat && out.size() < kMaxKeyOutput; ++i) {
        if (extended)
            out.push_back(kExtended);
        out.push_back(code);
    }
    SendToHost(out);
}

// The way out for key bytes; they are dropped while disconnected. When a modifier reset is due or
// a send is running, they are queued and the modifier releases go out at once. m_inSend catches
// calls that come back in during emulationSend.
void ScanCodeKeyboard::SendToHost(std::span<const uint8_t> bytes)
{
    if (bytes.empty() || !m_host.isConnected())
        return;
    if (m_modifierResetPending || m_inSend || m_host.sendRunning()) {
        m_host.queuePendingSend(bytes);
        ReleaseModifierKeys();
        return;
    }
    m_inSend = true;
    m_host.emulationSend(bytes, 0);
    m_inSend = false;
}

void ScanCodeKeyboard::ReleaseModifierKeys()
{
    m_modifierResetPending = false;
    // Goes straight to emulationSend: through SendToHost it would be queued during a running send
    // and call this method again.
    m_host.emulationSend(kModifierRelease, m_host.charPacing());
}

void ScanCodeKeyboard::ReleaseHeldKeys(bool modifiersHeld)
{
    m_state = KeyState::Idle;
    if (modifiersHeld && m_host.isConnected())
        ReleaseModifierKeys();
}

// The pending mark is cleared even if no update can be made, so a change seen while disconnected
// or without a profile is not sent later.
void ScanCodeKeyboard::DoPendingLights(bool lockKey)
{
    if (lockKey)
        m_lightsPending = true;
    uint8_t lights = 0;
    const bool profile = m_host.lightsByte(lights);
    if (!m_lightsPending)
        return;
    m_lightsPending = false;
    if (m_host.isConnected() && profile)
        m_host.updateLights();
}

// Brings the host to Caps Lock off and Num Lock on by pressing only the keys that are wrong.
// Lights of 0x40 send both keys, 0x20 sends none.
void ScanCodeKeyboard::ToggleLockKeys()
{
    uint8_t lights = 0;
    if (!m_host.lightsByte(lights))
        return;
    if (lights & 0x40) {
        const uint8_t caps[] = {kCapsLock, uint8_t(kCapsLock | kBreak)};
        SendToHost(caps);
    }
    if (!(lights & 0x20)) {
        const uint8_t num[] = {kNumLock, uint8_t(kNumLock | kBreak)};
        SendToHost(num);
    }
}

// Types the decimal code on the keypad while Alt is down. Division yields the last digit first, so
// the digits are read back in reverse: 225 is stored as 5, 2, 2 and typed 2, 2, 5. Zero still
// gives one digit.
void ScanCodeKeyboard::appendAltKeypad(std::vector<uint8_t> &out, uint8_t c)
{
    out.push_back(kAlt);
    char digits[4];
    int n = 0;
    do {
        digits[n++] = char(c % 10);
        c = uint8_t(c / 10);
    } while (c);
    while (n > 0)
        out.push_back(kKeypadDigit[size_t(digits[--n])]);
    out.push_back(uint8_t(kAlt | kBreak));
}

std::vector<uint8_t> ScanCodeKeyboard::keysForChar(uint8_t c) const
{
    const uint8_t t = kTypingTable[c];
    std::vector<uint8_t> out;
    if (m_host.useAltNumTyping()) {
        appendAltKeypad(out, t);
        return out;
    }
    // Control codes are typed as Ctrl and a letter: 3 looks up 0x63, the key of 'c'.
    if (t >= 1 && t <= 26) {
        const int32_t key = kOemKeyScan[t + 0x60u];
        out = {kCtrl, uint8_t(key & 0xFF), uint8_t(kCtrl | kBreak)};
        return out;
    }
    // Codes 27 to 30, '_' and '`' go by Alt and keypad whatever the table holds, as do characters
    // with no key or with a key that needs Ctrl and Alt together.
    const int32_t key = (t >= 27 && t <= 30) || t == 0x5F || t == 0x60 ? -1 : kOemKeyScan[t];
    if (key == -1 || ((key & kKeyScanCtrl) && (key & kKeyScanAlt))) {
        appendAltKeypad(out, t);
        return out;
    }
    // Modifiers go down as Alt, Shift, Ctrl and come up in reverse around the key, which gets no
    // break code of its own.
    if (key & kKeyScanAlt)
        out.push_back(kAlt);
    if (key & kKeyScanShift)
        out.push_back(kLeftShift);
    if (key & kKeyScanCtrl)
        out.push_back(kCtrl);
    out.push_back(uint8_t(key & 0xFF));
    if (key & kKeyScanCtrl)
        out.push_back(uint8_t(kCtrl | kBreak));
    if (key & kKeyScanShift)
        out.push_back(uint8_t(kLeftShift | kBreak));
    if (key & kKeyScanAlt)
        out.push_back(uint8_t(kAlt | kBreak));
    return out;
}

int ScanCodeKeyboard::SimulateKbd(uint8_t c)
{
    // While the flag is on, OnKeyDown and OnKeyUp send nothing, so the user's keys do not mix with
    // the typed ones.
    PastingHeld pasting(m_host);
    SendToHost(keysForChar(c));
    // Return always waits 10 ms; other characters wait the set pacing, or not at all when it is 0.
    if (c == '\r')
        m_host.delayMs(10);
    else if (uint16_t pacing = m_host.charPacing())
        m_host.delayMs(pacing);
    return 1;
}

bool ScanCodeKeyboard::SimulateKbdStr(std::string_view text)
{
    // Held over the whole text, so the flag does not drop between two characters.
    PastingHeld pasting(m_host);
    for (char c : text)
        if (!SimulateKbd(uint8_t(c)))
            return false;
    return true;
}

} // namespace terminal
