// What every start waits for and needs nothing of the program's own, done on threads of their
// own while Qt and the program start: loading the font configuration (some sixty files of rules
// and the font caches), opening the user's settings registry (on a first start, making it,
// with its writes to the disk), and, once Qt runs, the session bus that the accessibility
// bridge asks for with the frame's first widgets (without a bus, libdbus first tries to start
// one). fontconfig and Qt's bus connections are thread-safe: a caller that gets there first
// only waits or does the same work beside. The registry serializes its callers.
//
// The threads read the environment, so it must not change while they run: `wait` before
// anything that may set a variable (the settings load may set TZ).
#pragma once

#include <thread>

namespace app {

class StartUpWarmUp {
public:
    // Starts the font configuration and the registry; the registry's paths are read here, on
    // the calling thread. A registry that cannot be opened is left for the settings to report.
    StartUpWarmUp();
    ~StartUpWarmUp();
    StartUpWarmUp(const StartUpWarmUp &) = delete;
    StartUpWarmUp &operator=(const StartUpWarmUp &) = delete;

    // Once the Qt application object exists.
    void connectSessionBus();
    void wait();

private:
    std::thread m_fonts;
    std::thread m_registry;
    std::thread m_bus;
};

} // namespace app
