// orvexws_demo_app: the program the demo host asks the work station to run. It writes each
// argument it was given, one per line, to the file ORVEXWS_DEMO_APP_LOG names (when set), adds
// a text to the end of each argument that names a file, as an editor would change a document
// (ORVEXWS_DEMO_APP_APPEND when set, else a line that says so), and exits with a fixed code the
// host can recognise.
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
    const char *set = std::getenv("ORVEXWS_DEMO_APP_APPEND");
    const char *text = set ? set : "Changed on the work station by orvexws_demo_app.\r\n";
    for (int i = 1; i < argc; ++i) {
        struct stat st {};
        if (::stat(argv[i], &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (std::FILE *f = std::fopen(argv[i], "a")) {
            std::fputs(text, f);
            std::fclose(f);
        }
    }
    return demohost::kDemoAppExitCode;
}
