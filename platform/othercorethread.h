// A thread that begins on another core than the one its starter runs on. Linux places a new
// thread on its starter's core and moves it only when the scheduler next balances its cores;
// while the starter stays busy, as the main thread is during the start, the new thread waits
// behind it, some milliseconds, or shares its core with it. Begun elsewhere, it runs beside
// the starter at once; then it may run on any core the process may, as any thread.
#pragma once

#include <functional>
#include <memory>

namespace platform {

class OtherCoreThread {
public:
    OtherCoreThread();
    // Runs work; throws std::system_error when no thread can be made.
    explicit OtherCoreThread(std::function<void()> work);
    OtherCoreThread(OtherCoreThread &&) noexcept;
    OtherCoreThread &operator=(OtherCoreThread &&) noexcept;
    // Joins a thread not joined yet.
    ~OtherCoreThread();

    bool joinable() const { return m_state != nullptr; }
    void join();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace platform
