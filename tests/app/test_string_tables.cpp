// Every string table of the program goes into one registry at start; a number given by two
// tables fails here rather than when a user opens the second dialog. Every text is written in
// one placeholder form, and the texts that are filled come out whole.
#include "app/frame/ProgramStrings.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

// A table added at start holds its owner's name: another table under that name is refused.
TEST(ProgramStrings, EveryTableOfTheSourcesIsAddedAtStart)
{
    ASSERT_NO_THROW(RegisterProgramStrings());
    const auto inSources = tablesInTheSources();
    ASSERT_GT(inSources.size(), 20u) << "the scan of " ORVEXWS_SOURCE_DIR " found too few tables";
    for (const auto &[module, owner] : inSources) {
        static constexpr platform::resources::StringEntry probe[] = {{0xFFFFFFF0u, "probe"}};
        try {
            platform::resources::addStrings(module == "Program" ? Module::Program : Module::Support, owner, probe);
            ADD_FAILURE() << "the table \"" << owner << "\" is not added at start";
        } catch (const std::logic_error &e) {
            EXPECT_NE(std::string(e.what()).find("two string tables named " + owner), std::string::npos) << e.what();
        }
    }
}

// The placeholder forms a text holds: "{}", "%1" ... "%9" (both filled by resources::fill), and
// printf conversions ("%s", "%-8lu"), which the subsystems that own such texts fill themselves.
struct Placeholders {
    bool braces = false, printf = false, ambiguous = false;
    std::set<int> numbered;
};

Placeholders placeholdersIn(std::string_view text)
{
    Placeholders found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "{}") == 0) {
            found.braces = true;
            ++i;
            continue;
        }
        if (text[i] != '%' || i + 1 == text.size())
            continue;
        if (text[i + 1] == '%') {
            ++i;
            continue;
        }
        // A printf conversion: flags, width, precision, length, then its letter.
        size_t at = text.find_first_not_of("-+ #0", i + 1);
        at = text.find_first_not_of("0123456789", at == text.npos ? text.size() : at);
        if (at != text.npos && text[at] == '.')
            at = text.find_first_not_of("0123456789", at + 1);
        if (at != text.npos)
            at = text.find_first_not_of("hlz", at);
        const bool conversion = at != text.npos && std::string_view("diouxXcsfeEgGp").find(text[at]) != text.npos;
        const bool number = text[i + 1] >= '1' && text[i + 1] <= '9';
        if (number && conversion)
            found.ambiguous = true; // "%1d": a number or a width?
        else if (number)
            found.numbered.insert(text[i + 1] - '0');
        else if (conversion)
            found.printf = true;
    }
    return found;
}

TEST(ProgramStrings, EveryTextIsWrittenInOnePlaceholderFormAndFillsWhole)
{
    ASSERT_NO_THROW(RegisterProgramStrings());
    // Marker arguments that no text holds.
    const std::vector<std::string> marks = {"<a1>", "<a2>", "<a3>", "<a4>", "<a5>", "<a6>", "<a7>", "<a8>", "<a9>"};
    size_t texts = 0, filled = 0;
    for (const Module module : {Module::Program, Module::Support}) {
        for (uint32_t id = 0; id <= 0xFFFF; ++id) {
            const std::optional<std::string_view> text = platform::resources::findText(id, module);
            if (!text)
                continue;
            ++texts;
            const Placeholders p = placeholdersIn(*text);
            SCOPED_TRACE(std::to_string(id) + " \"" + std::string(*text) + "\"");
            EXPECT_FALSE(p.ambiguous);
            EXPECT_LE(int(p.braces) + int(!p.numbered.empty()) + int(p.printf), 1) << "two placeholder forms";
            if (p.printf || (!p.braces && p.numbered.empty()))
                continue;
            const std::string out = platform::resources::fill(
                *text, {marks[0], marks[1], marks[2], marks[3], marks[4], marks[5], marks[6], marks[7], marks[8]});
            const Placeholders left = placeholdersIn(out);
            EXPECT_TRUE(!left.braces && left.numbered.empty()) << out;
            for (const int n : p.numbered)
                EXPECT_NE(out.find(marks[size_t(n - 1)]), std::string::npos) << out;
            if (p.braces) {
                EXPECT_NE(out.find(marks[0]), std::string::npos) << out;
            }
            ++filled;
        }
    }
    EXPECT_GT(texts, 500u);
    EXPECT_GT(filled, 50u);
}

// The fill itself: both forms, "%%", arguments that hold placeholders, missing arguments.
TEST(ProgramStrings, TextsFillInOnePass)
{
    struct Case {
        const char *text, *first, *second; // second null: one argument only
        const char *out;
    } cases[] = {
        {"The file %1 is bad.", "a.gif", nullptr, "The file a.gif is bad."},
        {"%2 before %1", "one", "two", "two before one"},
        {"{} of {}", "3", "4", "3 of 4"},
        {"%1 and %2", "%2", "x", "%2 and x"},
        {"{} and {}", "{}", "x", "{} and x"},
        {"100%% of %1", "x", nullptr, "100% of x"},
        {"%1 and %2", "x", nullptr, "x and "},
        {"{} and {}", "x", nullptr, "x and {}"},
    };
    for (const Case &c : cases) {
        const std::string out = c.second ? platform::resources::fill(c.text, {c.first, c.second})
                                         : platform::resources::fill(c.text, {c.first});
        EXPECT_EQ(out, c.out) << c.text;
    }
}

} // namespace
} // namespace app::ui
