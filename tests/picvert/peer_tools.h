// The independent programs the tests check our files against (netpbm, libjpeg-turbo's
// cjpeg and djpeg), and a private folder per test for the files they exchange.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace picvert_test {

// The program's path from PATH, or empty when it is not installed.
std::filesystem::path findTool(const std::string &name);

// Runs the program with these arguments, its standard output into stdoutFile (when given);
// returns its exit status, -1 when it did not exit normally.
int runTool(const std::filesystem::path &tool, const std::vector<std::string> &args,
            const std::filesystem::path &stdoutFile = {});

// A new private folder in the runtime folder, removed with its contents when it goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::filesystem::path file(const std::string &name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace picvert_test

// Looks a peer up, failing the test clearly when it is missing.
#define REQUIRE_TOOL(var, name)                                                            \
    const std::filesystem::path var = picvert_test::findTool(name);                        \
    ASSERT_FALSE(var.empty()) << name << " is not in PATH; scripts/install-deps installs it"
