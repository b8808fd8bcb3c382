// Qt's thread pool waits for its threads when it goes at exit, but they are detached: one may
// still be ending, its thread data held only by its own thread-local storage, when the leak
// checker looks, which then reports that data as lost. The handler registered here, before any
// pool exists, runs after the pool has gone and before the checker (exit handlers run in reverse
// order), and waits until the pool's threads have ended.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

bool aPooledThreadRuns()
{
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "Thread (pooled)")
            return true;
    }
    return false;
}

void waitForPooledThreads()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (aPooledThreadRuns() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

[[maybe_unused]] const int registered = std::atexit(waitForPooledThreads);

} // namespace
