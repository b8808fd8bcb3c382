// What every start waits for and needs nothing of the program's own, done on threads of their
// own, each begun on another core than the main thread's, while Qt and the program start:
// loading the font configuration (some sixty files of rules and the font caches), opening the
// user's settings registry (on a first start, making it, with its writes to the disk), and,
// once Qt runs, the session bus that the frame's menu bar and the accessibility bridge ask for
// (without a bus, libdbus first tries to start one), the font database's first fill and the
// image plugins. fontconfig, Qt's bus connections, its font database and its plugin loader are
// thread-safe: a caller that gets there first only waits or does the same work beside. The
// registry serializes its callers.
//
// The threads read the environment, so it must not change while they run: `wait` before
// anything that may set or remove a variable (the settings load may set TZ, and says so first;
// Qt's X connection removes DESKTOP_STARTUP_ID).
#pragma once

#include "platform/othercorethread.h"

namespace app {

// The font configuration and the registry, started before Qt; done by the time Qt has started.
class StartUpWarmUp {
public:
    // The registry's paths are read here, on the calling thread. A registry that cannot be
    // opened is left for the settings to report.
    StartUpWarmUp();
    ~StartUpWarmUp();
    StartUpWarmUp(const StartUpWarmUp &) = delete;
    StartUpWarmUp &operator=(const StartUpWarmUp &) = delete;

    void wait();

private:
    platform::OtherCoreThread m_fonts;
    platform::OtherCoreThread m_registry;
};

// What Qt's first widgets wait for, begun once the Qt application object exists and done before
// it goes: the session bus (the frame's menu bar asks it for a global menu, the accessibility
// bridge for its own bus), then, on a thread of their own, the font database's first fill
// (every widget's font, the terminal's fit) and the image format plugins (loaded all at once
// by the first look at the clipboard and by the bars' first icons). Qt serializes each with a
// caller that comes meanwhile.
class QtWarmUp {
public:
    QtWarmUp();
    ~QtWarmUp();
    QtWarmUp(const QtWarmUp &) = delete;
    QtWarmUp &operator=(const QtWarmUp &) = delete;

    void wait();

private:
    platform::OtherCoreThread m_bus;
    platform::OtherCoreThread m_pictures;
};

} // namespace app
