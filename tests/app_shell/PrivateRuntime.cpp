// CTest runs the cases of one test program in parallel processes that share the program's
// folders. Each process gets folders of its own below them before anything reads them, so
// cases never meet in the registry, the shared instance block or the locks; the peers a case
// starts inherit them.
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct PrivateFolders {
    PrivateFolders()
    {
        const std::string suffix = "/p" + std::to_string(::getpid());
        for (const char *name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "ORVEXWS_MACHINE_DIR"})
            if (const char *base = std::getenv(name))
                ::setenv(name, (std::string(base) + suffix).c_str(), 1);
    }
} g_privateFolders;

} // namespace
