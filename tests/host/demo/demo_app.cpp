// orvexws_demo_app: the program the demo host asks the work station to run. It writes each
// argument it was given, one per line, to the file ORVEXWS_DEMO_APP_LOG names (when set), and
// exits with a fixed code the host can recognise.
#include "DemoHostCommands.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (const char *log = std::getenv("ORVEXWS_DEMO_APP_LOG")) {
        if (std::FILE *f = std::fopen(log, "w")) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(f, "%s\n", argv[i]);
            std::fclose(f);
        }
    }
    return demohost::kDemoAppExitCode;
}
