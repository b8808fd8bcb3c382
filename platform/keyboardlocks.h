// The lock keys of the user's keyboard (GetLockKeyFlags and SetToggle of the program): read and
// set on the X11 display through XKB. Other displays (Wayland, offscreen) give no access.
#pragma once

#include <cstdint>
#include <optional>

namespace platform::keyboard {

inline constexpr uint8_t kCapsLock = 0x40, kNumLock = 0x20, kScrollLock = 0x10;

// The locks that are on, as the bits above; nullopt where the display gives no access.
std::optional<uint8_t> lockKeyFlags();
// Locks or unlocks Caps Lock or Num Lock; false where the display cannot.
bool setLockKey(uint8_t lock, bool on);

} // namespace platform::keyboard
