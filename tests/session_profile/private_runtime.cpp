// Gives each test process a runtime folder of its own, so that tests run side by side never
// share the session list or its lock; the peers a test starts inherit it. The folder is fixed
// at its first use, which the libraries' start-up may already have made, so the process starts
// itself once more with the new folder before any test runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *kMarker = "ORVEXWS_TEST_PRIVATE_RUNTIME";

__attribute__((constructor)) void restartWithPrivateRuntimeFolder()
{
    if (std::getenv(kMarker))
        return;
    const char *base = std::getenv("XDG_RUNTIME_DIR");
    const std::string dir = std::string(base ? base : ORVEXWS_TEST_ROOT) + "/p" + std::to_string(::getpid());
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        start = end == std::string::npos ? all.size() : end + 1;
    }
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::setenv(kMarker, dir.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::execv("/proc/self/exe", argv.data());
    // Without the restart the tests still run, only not side by side.
    ::unsetenv(kMarker);
    if (base)
        ::setenv("XDG_RUNTIME_DIR", base, 1);
}

class PrivateRuntimeFolder : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (const char *dir = std::getenv(kMarker)) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new PrivateRuntimeFolder);

} // namespace
