// SIGTERM and SIGINT end the program as a close of its main frame does: the handler only
// wakes the main thread, which then runs the close (so the instance leaves the shared block
// and the running list as on every other close).
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace app {

class TerminationSignals {
public:
    // onSignal runs on the main thread, from its event loop, once per signal received.
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

private:
    std::function<void()> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace app
