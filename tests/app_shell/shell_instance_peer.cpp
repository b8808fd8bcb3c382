// A second instance for the tests of the shared instance block.
//   shell_instance_peer <go file> <profile>
//       waits until the go file exists, takes an instance number, registers itself under the
//       profile (its process id as window) and prints the number.
//   shell_instance_peer live <profile> <table>
//       runs as the program does: takes a slot of the instance table <table>, lists its window
//       (its process id) as running, registers under the profile with that slot, prints the
//       slot and then waits until its stdin closes (or it is killed).
#include "shell/CInstanceBlock.h"

#include "support/CMapInstance.h"
#include "support/FirstInstance.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

int live(const char *profile, const char *tableName)
{
    CMapInstance table(tableName);
    const uint32_t window = uint32_t(::getpid());
    const int slot = table.InstanceToIndex(window);
    if (slot < 0)
        return 7;
    SetAppMainWindow(window);
    AppInstanceRunning("OrvexWS");
    app::CInstanceBlock block;
    if (!block.RegisterInstance(profile, "SRV", "127.0.0.1", 2000, "US", window, uint16_t(slot), 0, 0))
        return 5;
    std::printf("%d\n", slot);
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    block.RemoveInstance(window);
    AppInstanceHalted("OrvexWS");
    table.ResetIndexOfInstance(slot);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::string(argv[1]) == "live")
        return live(argv[2], argv[3]);
    if (argc < 3)
        return 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(argv[1])) {
        if (std::chrono::steady_clock::now() > deadline)
            return 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    app::CInstanceBlock block;
    if (!block.lastError().empty())
        return 4;
    const int32_t number = block.NextInstanceCounter(true);
    if (!block.RegisterInstance(argv[2], "SRV", "127.0.0.1", 2000, "US", uint32_t(::getpid()), 0, 0, 0))
        return 5;
    if (!block.AddQpfUse(argv[2], 1))
        return 6;
    std::printf("%d\n", number);
    return 0;
}
