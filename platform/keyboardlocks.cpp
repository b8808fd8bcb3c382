#include "platform/keyboardlocks.h"

#include "platform/x11display.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace platform::keyboard {

namespace {

// The modifier that a lock key locks: Caps Lock is Lock; Num Lock is whichever modifier the
// keymap gives its key (Mod2 as a rule).
unsigned lockMask(Display *display, uint8_t lock)
{
    if (lock == kCapsLock)
        return LockMask;
    if (lock == kNumLock)
        return XkbKeysymToModifiers(display, XK_Num_Lock);
    return 0;
}

} // namespace

std::optional<uint8_t> lockKeyFlags()
{
    Display *display = x11::display();
    if (!display)
        return std::nullopt;
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    uint8_t flags = 0;
    if (state.locked_mods & LockMask)
        flags |= kCapsLock;
    if (const unsigned num = lockMask(display, kNumLock); num && (state.locked_mods & num))
        flags |= kNumLock;
    // Scroll Lock locks no modifier; its light says whether it is on.
    Bool scroll = False;
    const Atom name = XInternAtom(display, "Scroll Lock", True);
    if (name != None && XkbGetNamedIndicator(display, name, nullptr, &scroll, nullptr, nullptr) && scroll)
        flags |= kScrollLock;
    return flags;
}

bool setLockKey(uint8_t lock, bool on)
{
    Display *display = x11::display();
    const unsigned mask = display ? lockMask(display, lock) : 0;
    if (!mask || !XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0))
        return false;
    XSync(display, False);
    return true;
}

} // namespace platform::keyboard
