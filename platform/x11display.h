// The X11 display the Qt application opened, for the few things Qt does not offer (lock keys,
// other programs' windows); null under Wayland, offscreen or without an application.
#pragma once

typedef struct _XDisplay Display;

namespace platform::x11 {

Display *display();

} // namespace platform::x11
