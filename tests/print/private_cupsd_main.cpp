// The tests' private CUPS scheduler as a process of its own, for the road tests: prints
// "cupsd: <server> <queue> <output file>" once its queue takes jobs, makes that queue the
// default, and stops (removing its folder) when its standard input closes or on SIGTERM.
#include "PrivateCupsd.h"

#include <csignal>
#include <iostream>
#include <string>
#include <thread>

#include <unistd.h>

int main()
{
    // Blocked before any thread starts, so that only sigwait below takes the signal and the
    // scheduler and its folder are ended by the destructor.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    printtest::PrivateCupsd cupsd;
    if (!cupsd.ready()) {
        std::cerr << "cupsd: the private scheduler did not start\n";
        return 1;
    }
    int status = -1;
    printtest::run(std::string("lpadmin -d ") + printtest::PrivateCupsd::kQueue + " 2>&1", &status);
    if (status != 0) {
        std::cerr << "cupsd: the queue cannot be made the default\n";
        return 1;
    }
    std::cout << "cupsd: " << cupsd.server() << " " << printtest::PrivateCupsd::kQueue << " "
              << cupsd.outputFile().string() << std::endl;
    std::thread([] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        ::kill(::getpid(), SIGTERM);
    }).detach();
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
