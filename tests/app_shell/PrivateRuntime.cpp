// CTest runs the cases of one test program in parallel processes that share the program's
// folders. Each process moves to folders of its own below them, so cases never meet in the
// registry, the shared instance block or the locks; the peers a case starts inherit them.
// Libraries may read the folders while they load, before any code here runs, so the process
// starts itself again with the new environment rather than changing it under them.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *kMoved = "ORVEXWS_SHELL_TEST_PRIVATE";

struct PrivateFolders {
    PrivateFolders()
    {
        if (std::getenv(kMoved))
            return;
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> args;
        for (size_t start = 0; start < all.size();) {
            const size_t end = all.find('\0', start);
            args.push_back(all.substr(start, end - start));
            start = end == std::string::npos ? all.size() : end + 1;
        }
        if (args.empty())
            return;
        const std::string suffix = "/p" + std::to_string(::getpid());
        for (const char *name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "ORVEXWS_MACHINE_DIR"})
            if (const char *base = std::getenv(name))
                ::setenv(name, (std::string(base) + suffix).c_str(), 1);
        ::setenv(kMoved, "1", 1);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        // Not started again: the cases run in the shared folders, as when run one by one.
    }
} g_privateFolders;

} // namespace
