// How the test servers that road tests start (a private scheduler, a private samba server)
// end: when their standard input closes or on SIGTERM or SIGINT, always by returning from
// main, so that their destructors stop the daemons and remove their folders.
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

} // namespace orvextest
