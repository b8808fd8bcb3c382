// A one-shot timer of the view (the print-off delay): it runs its action once when its period
// has passed, unless it is stopped or started again first. The program's run on Qt's timers;
// tests give timers of their own clock through the view's host.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace terminal::ui {

class ViewTimer {
public:
    virtual ~ViewTimer() = default;
    // Starting a running timer starts it again with the new period.
    virtual void start(std::chrono::milliseconds period) = 0;
    virtual void stop() = 0;
};

// A timer on Qt's event loop (main thread).
std::unique_ptr<ViewTimer> MakeQtViewTimer(std::function<void()> expired);

} // namespace terminal::ui
