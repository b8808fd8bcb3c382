// The C program that makes every call of the library once, against the test server.
#include "HostProcess.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace qdbtest;

TEST(CProgram, EveryCallAgainstTheTestServer)
{
    HostProcess host;
    ASSERT_GT(host.port(), 0);
    // The case's private runtime folder, made by the test launcher.
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    const std::string folder = std::string(runtime) + "/every_call";
    std::filesystem::create_directories(folder);
    TestProcess program({QDB_EVERY_CALL, host.host(), folder});
    std::string output;
    while (auto line = program.readLine(std::chrono::seconds(20)))
        output += *line + "\n";
    EXPECT_EQ(program.waitExit(std::chrono::seconds(5)), 0) << output;
    EXPECT_NE(output.find("0 failures"), std::string::npos) << output;
    std::filesystem::remove_all(folder);
}
