// A window's first paint writes every pixel of its backing store: for the frame, as large as
// the screen, 5 MiB whose pages the kernel makes at their first touch, 4 ms of the main
// thread's start. Made as soon as the window is shown and touched on a thread of another
// core, the pages are there when the first paint comes; the pixels are not written (the
// pages are only made), so a paint that comes first loses nothing.
#pragma once

#include "platform/othercorethread.h"

class QWidget;

namespace app::ui {

class BackingStoreWarmUp {
public:
    // Makes the shown window's backing store for the window's size now and starts touching
    // its pages; a hidden window, or one whose backing store is no picture in memory, is left.
    void start(QWidget &window);
    // Waits until the pages are made.
    void wait() { m_touch.join(); }

private:
    platform::OtherCoreThread m_touch;
};

} // namespace app::ui
