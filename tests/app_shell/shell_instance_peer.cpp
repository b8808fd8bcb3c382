// A second instance for the tests of the shared instance block: waits until the file named by
// its first argument exists, takes an instance number, registers itself under the profile of
// its second argument (its process id as window) and prints the number.
#include "app/CInstanceBlock.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(argv[1])) {
        if (std::chrono::steady_clock::now() > deadline)
            return 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    app::CInstanceBlock block;
    if (!block.isMapped())
        return 4;
    const int32_t number = block.NextInstanceCounter(true);
    if (!block.RegisterInstance(argv[2], "SRV", "127.0.0.1", 2000, "US", uint32_t(::getpid()), 0, 0, 0))
        return 5;
    if (!block.AddQpfUse(argv[2], 1))
        return 6;
    std::printf("%d\n", number);
    return 0;
}
