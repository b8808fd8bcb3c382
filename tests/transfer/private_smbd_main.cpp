// The tests' private samba server as a process of its own, for the road tests:
//     orvexws_test_smbd FOLDER
// serves FOLDER/share, writes FOLDER/home/.smb/smb.conf (a home whose network clients stay off
// the LAN), prints "smbd: <server> <share folder> <home> <user> <password>" once the server
// takes connections, and stops (removing its own folders) when its standard input closes or
// on SIGTERM.
#include "PrivateSmbd.h"

#include <csignal>
#include <iostream>
#include <string>
#include <thread>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: orvexws_test_smbd FOLDER\n";
        return 2;
    }
    // Blocked before any thread starts, so that only sigwait below takes the signal and the
    // server and its folders are ended by the destructor.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    const std::filesystem::path folder = argv[1];
    transfer::test::PrivateSmbd::keepClientsOnThisMachine(folder / "home");
    transfer::test::PrivateSmbd smbd(folder / "share");
    std::string why;
    if (!smbd.ready(why)) {
        std::cerr << "smbd: the private server did not start\n" << why;
        return 1;
    }
    const std::string share = smbd.url("");
    std::cout << "smbd: " << share.substr(0, share.rfind('/')) << " " << smbd.share.string() << " "
              << (folder / "home").string() << " " << smbd.user << " " << transfer::test::PrivateSmbd::kPassword
              << std::endl;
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
