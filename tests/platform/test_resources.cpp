#include "platform/resources.h"

#include <gtest/gtest.h>

using namespace platform::resources;

// The second subsystem's table lives in a file of its own, as every subsystem's does.
void addSecondSubsystemStrings();

namespace {

constexpr StringEntry kShellStrings[] = {
    {6006, "The emulation engine could not be created."},
    {62024, "Waiting %u seconds for the other instance..."},
    {62025, "{} of {} copied{}"},
};
static_assert(idsAreUnique(kShellStrings));

constexpr StringEntry kSupportStrings[] = {
    {477, "'%s' is currently running. \nPrior to continue, this setup will try to close all of "
          "these instances of '%s' currently running.\nIf any of them remain unclosed, please do "
          "manually exit it and then retry."},
    {478, "Installer"},
};
static_assert(idsAreUnique(kSupportStrings));

constexpr StringEntry kTwice[] = {{1, "a"}, {1, "b"}};
static_assert(!idsAreUnique(kTwice));

class Resources : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        addStrings(Module::Program, "shell", kShellStrings);
        addStrings(Module::Support, "support", kSupportStrings);
        addSecondSubsystemStrings();
    }
};

} // namespace

TEST_F(Resources, TablesOfSeveralSubsystemsAnswerTogether)
{
    EXPECT_EQ(text(6006), "The emulation engine could not be created.");
    EXPECT_EQ(text(9001), "Connection lost.");
    EXPECT_EQ(text(478, Module::Support), "Installer");
}

TEST_F(Resources, MissingNumberIsEmptyAndDetectable)
{
    EXPECT_EQ(findText(4711), std::nullopt);
    EXPECT_EQ(text(4711), "");
    // An empty text that a table gives is still found.
    EXPECT_EQ(findText(9002), std::optional<std::string_view>(""));
}

TEST_F(Resources, ProgramAndSupportLibraryNumberApart)
{
    EXPECT_EQ(findText(478), std::nullopt);
    EXPECT_EQ(findText(6006, Module::Support), std::nullopt);
}

TEST_F(Resources, AddingATableTwiceChangesNothing)
{
    EXPECT_NO_THROW(addStrings(Module::Program, "shell", kShellStrings));
    EXPECT_EQ(text(62024), "Waiting %u seconds for the other instance...");
}

TEST_F(Resources, NumberGivenTwiceIsRefusedWithBothOwners)
{
    static constexpr StringEntry clash[] = {{7000, "new"}, {6006, "other text"}};
    try {
        addStrings(Module::Program, "terminal", clash);
        FAIL() << "a second text for 6006 was taken";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "string 6006 of the program is given by both shell and terminal");
    }
    // Nothing of the refused table was added.
    EXPECT_EQ(findText(7000), std::nullopt);
    EXPECT_EQ(text(6006), "The emulation engine could not be created.");

    static constexpr StringEntry inner[] = {{7001, "a"}, {7001, "b"}};
    EXPECT_THROW(addStrings(Module::Program, "print", inner), std::logic_error);
    EXPECT_EQ(findText(7001), std::nullopt);
}

TEST_F(Resources, AnotherTableUnderAnOwnersNameIsRefused)
{
    static constexpr StringEntry second[] = {{7002, "second"}};
    try {
        addStrings(Module::Program, "shell", second);
        FAIL() << "a second table named shell was taken";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "the program has two string tables named shell");
    }
    EXPECT_EQ(findText(7002), std::nullopt);
    // The name is the module's own: the support library may have a table of that name.
    static constexpr StringEntry support[] = {{7003, "support's shell"}};
    EXPECT_NO_THROW(addStrings(Module::Support, "shell", support));
}

TEST_F(Resources, FormatFillsThePlacesInOrder)
{
    EXPECT_EQ(format(62025, {"3", "4", "."}), "3 of 4 copied.");
    // A place without an argument stays as it is; an argument without a place is dropped.
    EXPECT_EQ(format(62025, {"3"}), "3 of {} copied{}");
    EXPECT_EQ(format(6006, {"x"}), "The emulation engine could not be created.");
    EXPECT_EQ(format(99999, {"x"}), "");
}
