// A second instance for the session-list tests: reads commands from stdin and answers one line
// each. "queue <count> <server>" appends a profile, "take" takes the head ("taken <server>" or
// "none"), "hold" takes the list's lock and keeps it until the process is killed.
#include "ProfileTestShell.h"

#include "session/profile/CProfile.h"

#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>

using namespace session::profile;

int main()
{
    test::ProfileTestShell sh;
    sh.sessionList = std::make_unique<SessionListBlock>();
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "queue") {
            unsigned count = 0;
            CProfile p;
            p.SetDefaults();
            in >> count >> p.m_server;
            std::cout << (p.QueueForNewInstances(uint16_t(count)) ? "queued" : "refused") << std::endl;
        } else if (command == "take") {
            CProfile p;
            std::cout << (p.TakeQueuedProfile() ? "taken " + p.m_server : std::string("none")) << std::endl;
        } else if (command == "hold") {
            if (!sh.sessionList->lock().tryLock()) {
                std::cout << "busy" << std::endl;
                continue;
            }
            // Half a list written, as a writer killed mid-way leaves it.
            sh.sessionList->memory().data()[0] = 0xFF;
            std::cout << "holding" << std::endl;
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    return 0;
}
