// How the test servers end: when their standard input closes or on SIGTERM or SIGINT (the
// road tests' private scheduler and samba server), or at SIGTERM or SIGINT seen by their own
// loop (the demo hosts), always by returning from main, so that their destructors stop the
// daemons and remove their folders.
#pragma once

#include <csignal>
#include <iostream>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace orvextest {

class StopSignals {
public:
    // Made before any thread starts: the signals stay blocked in every thread, so that only
    // waitForStop takes them.
    StopSignals()
    {
        sigemptyset(&m_stop);
        sigaddset(&m_stop, SIGTERM);
        sigaddset(&m_stop, SIGINT);
        pthread_sigmask(SIG_BLOCK, &m_stop, nullptr);
    }

    // Returns once standard input has closed or a stop signal came.
    void waitForStop()
    {
        std::thread([] {
            std::string line;
            while (std::getline(std::cin, line)) {
            }
            ::kill(::getpid(), SIGTERM);
        }).detach();
        int signal = 0;
        sigwait(&m_stop, &signal);
    }

private:
    sigset_t m_stop;
};

// For a server whose loop wakes often: SIGTERM and SIGINT only raise a flag that the loop
// reads (a wait they interrupt ends early), so the server ends by leaving its loop.
class StopFlag {
public:
    StopFlag()
    {
        struct sigaction raise {};
        raise.sa_handler = [](int) { s_raised = 1; };
        sigemptyset(&raise.sa_mask);
        ::sigaction(SIGTERM, &raise, nullptr);
        ::sigaction(SIGINT, &raise, nullptr);
    }
    bool raised() const { return s_raised != 0; }

private:
    static inline volatile std::sig_atomic_t s_raised = 0;
};

} // namespace orvextest
