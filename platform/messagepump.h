// Pumps of the main thread: the program's main loop, and the nested pumps of the loops that
// wait for something while the program stays responsive. A pump that finds a quit pending
// stops and leaves the quit in place, so that every pump up to the main loop sees it too.
#pragma once

#include <chrono>
#include <functional>

namespace platform {

// Lets one round of the event loop through, waiting for an event when none is pending.
// False, without waiting, once a quit is pending.
bool pumpMessage();

// Lets what is pending through without waiting. True when a message was served and no quit
// is pending, so `while (peekAndPump()) {}` empties the queue.
bool peekAndPump();

enum class WaitResult { Done, TimedOut, Quit };

// Pumps until `done` holds (checked before each round), a quit is pending, or the time is
// up. A condition that another thread changes must be followed by a post, which wakes the
// loop to check it.
WaitResult pumpUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout);

// Runs task from the main loop itself, between its rounds, once whatever handler, wait or modal
// loop posted it has returned there: work that would hold a wait it opened inside (a modal box
// that holds a session's start until a click). Tasks run in the order posted, one after the
// other; those still waiting when the loop ends are dropped. Main thread only.
void postToMainLoop(std::function<void()> task);

// The main loop: runs `idle` (with a count from 0, letting pending Qt events in between calls)
// while no message waits and it returns true, then pumps; takes the quit that ends it and
// returns its exit code. A quit the queue's filter refuses is dropped and the loop goes on.
int runMessageLoop(const std::function<bool(int count)> &idle = {});

} // namespace platform
