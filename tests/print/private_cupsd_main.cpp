// The tests' private CUPS scheduler as a process of its own, for the road tests: prints
// "cupsd: <server> <queue> <output file>" once its queue takes jobs, makes that queue the
// default, and stops (removing its folder) when its standard input closes or on SIGTERM.
#include "PrivateCupsd.h"

#include "tests/common/stopsignals.h"

#include <iostream>
#include <string>

int main()
{
    orvextest::StopSignals stop;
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
    stop.waitForStop();
    return 0;
}
