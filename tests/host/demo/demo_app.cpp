// orvexws_demo_app: the program the demo host asks the work station to run. It writes each
// argument it was given, one per line, to the file ORVEXWS_DEMO_APP_LOG names (when set), adds
// the text of ORVEXWS_DEMO_APP_APPEND (when set) to the end of each argument that names a file,
// as an editor would change a document, and exits with a fixed code the host can recognise.
#include "DemoHostCommands.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    if (const char *log = std::getenv("ORVEXWS_DEMO_APP_LOG")) {
        if (std::FILE *f = std::fopen(log, "w")) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(f, "%s\n", argv[i]);
            std::fclose(f);
        }
    }
    if (const char *text = std::getenv("ORVEXWS_DEMO_APP_APPEND")) {
        for (int i = 1; i < argc; ++i) {
            struct stat st {};
            if (::stat(argv[i], &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            if (std::FILE *f = std::fopen(argv[i], "a")) {
                std::fputs(text, f);
                std::fclose(f);
            }
        }
    }
    return demohost::kDemoAppExitCode;
}
