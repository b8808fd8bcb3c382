// Every string table of the program goes into one registry at start; a number given by two
// tables fails here rather than when a user opens the second dialog.
#include "app/frame/ProgramStrings.h"
#include "platform/resourcetables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace app::ui {
namespace {

using platform::resources::Module;

// The owner names of every table the sources add, by module, outside the tests.
std::set<std::pair<std::string, std::string>> tablesInTheSources()
{
    const std::filesystem::path root = ORVEXWS_SOURCE_DIR;
    const std::regex call(R"re(addStrings\(\s*platform::resources::Module::(Program|Support),\s*"([^"]+)")re");
    std::set<std::pair<std::string, std::string>> tables;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != decltype(it)(); ++it) {
        const std::string top = std::filesystem::relative(it->path(), root).begin()->string();
        if (it->is_directory() && (top == "tests" || top == "build" || top.starts_with("."))) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->path().extension() != ".cpp")
            continue;
        std::ifstream in(it->path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator m(source.begin(), source.end(), call), end; m != end; ++m)
            tables.insert({(*m)[1].str(), (*m)[2].str()});
    }
    return tables;
}

TEST(ProgramStrings, EveryTableIsAddedWithoutAClash)
{
    try {
        RegisterProgramStrings();
    } catch (const std::logic_error &e) {
        FAIL() << e.what();
    }
}

TEST(ProgramStrings, EveryTableOfTheSourcesIsAddedAtStart)
{
    ASSERT_NO_THROW(RegisterProgramStrings());
    std::set<std::pair<std::string, std::string>> added;
    for (auto [module, name] : {std::pair{Module::Program, "Program"}, {Module::Support, "Support"}})
        for (const std::string &owner : platform::resources::tableOwners(module))
            added.insert({name, owner});
    const auto inSources = tablesInTheSources();
    ASSERT_GT(inSources.size(), 20u) << "the scan of " ORVEXWS_SOURCE_DIR " found too few tables";
    for (const auto &[module, owner] : inSources)
        EXPECT_TRUE(added.count({module, owner})) << "the table \"" << owner << "\" is not added at start";
}

} // namespace
} // namespace app::ui
