// The test server as a process of its own, for tests that stop the server (SIGSTOP) or run a
// client program against it: prints its port on a line, then serves the sample content until
// its stdin closes or nobody talks to it for 30 seconds.
#include "SampleData.h"

#include <cstdio>
#include <poll.h>
#include <unistd.h>

int main()
{
    qdbtest::QdbTestServer server;
    qdbtest::addSampleContent(server);
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);
    char byte;
    for (;;) {
        pollfd p {0, POLLIN, 0};
        if (::poll(&p, 1, 200) > 0 && ::read(0, &byte, 1) <= 0)
            return 0;
        if (server.stopped())
            return 0;
    }
}
