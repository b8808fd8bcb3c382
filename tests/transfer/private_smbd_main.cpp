// The tests' private samba server as a process of its own, for the road tests:
//     orvexws_test_smbd FOLDER
// serves FOLDER/share, writes FOLDER/home/.smb/smb.conf (a home whose network clients stay off
// the LAN), prints "smbd: <server> <share folder> <home> <user> <password>" once the server
// takes connections, and stops (removing its own folders) when its standard input closes or
// on SIGTERM.
#include "PrivateSmbd.h"

#include "tests/common/stopsignals.h"

#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: orvexws_test_smbd FOLDER\n";
        return 2;
    }
    orvextest::StopSignals stop;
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
    stop.waitForStop();
    return 0;
}
