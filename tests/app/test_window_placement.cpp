// The frame's stored placement: its text form, the reading rules, the correction onto the
// screens, the start-up choice between the profile's, the program's and a cascade step, and
// the round trip through a real frame.
#include "app/frame/WindowPlacement.h"

#include "shell/CSettingsStore.h"
#include "shell/COrvexwsAppCore.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FramePlacement.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace app::ui {
namespace {

WindowPlacement sample()
{
    WindowPlacement wp;
    wp.flags = 2;
    wp.showCmd = show::kMaximized;
    wp.minX = -1;
    wp.minY = -1;
    wp.maxX = -8;
    wp.maxY = -8;
    wp.normal = {10, 20, 810, 620};
    return wp;
}

TEST(WindowPosText, KeepsAllTenNumbersInTheirOrder)
{
    EXPECT_EQ(FormatWindowPos(sample()), "2,3,-1,-1,-8,-8,10,20,810,620");
    EXPECT_EQ(ParseWindowPos(FormatWindowPos(sample())), sample());
}

TEST(WindowPosText, ReadsOnlyCompleteValues)
{
    struct Case {
        const char *text;
        bool readable;
    };
    const Case cases[] = {
        {"2,3,-1,-1,-8,-8,10,20,810,620", true},
        {" 2, 3, -1,-1,-8,-8,10,20,810,620", true},       // blanks before numbers, as scanf reads
        {"2,3,-1,-1,-8,-8,10,20,810,620,99,junk", true},   // what follows the ten is ignored
        {"2,3,-1,-1,-8,-8,10,20,810", false},              // nine numbers
        {"", false},
        {"2;3;-1;-1;-8;-8;10;20;810;620", false},
        {"-2,3,-1,-1,-8,-8,10,20,810,620", false},         // flags are unsigned
        {"2,3,-1,-1,-8,-8,10,20,810,99999999999", false},  // out of range
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseWindowPos(c.text).has_value(), c.readable) << c.text;
}

class StoredPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testFolder();
        profile = (dir / "DEMO.QPF").string();
        program = (dir / "ORVEXWS.INI").string();
    }
    void write(const std::string &file, const std::string &value)
    {
        std::ofstream(file) << "[Frame Info]\nWindowPos=" << value << "\n";
    }

    CSettingsStore store;
    std::filesystem::path dir;
    std::string profile, program;
};

TEST_F(StoredPlacement, LoadPutsTheMaximisedPositionAtTheBorderAndSaveWritesTheKey)
{
    ASSERT_TRUE(SaveWindowPos(store, sample(), profile));
    auto wp = LoadWindowPos(store, profile);
    ASSERT_TRUE(wp);
    EXPECT_EQ(wp->normal, sample().normal);
    EXPECT_EQ(wp->showCmd, show::kMaximized);
    EXPECT_EQ(wp->maxX, -kFrameBorderX);
    EXPECT_EQ(wp->maxY, -kFrameBorderY);
    EXPECT_FALSE(LoadWindowPos(store, program));
}

TEST_F(StoredPlacement, AValueIsReadOnlyToItsEightiethCharacter)
{
    // Ten numbers, but padded so that the last ones lie past the 80 characters read.
    write(profile, "2,3,-1,-1,-8,-8,10,20,810,               " + std::string(40, ' ') + "620");
    EXPECT_FALSE(LoadWindowPos(store, profile));
}

TEST(FitToScreens, MovesOnlyAPlacementThatNoScreenShows)
{
    const std::vector<PlacementRect> screens = {{0, 0, 1920, 1040}, {1920, 0, 3200, 1024}};
    WindowPlacement onSecond;
    onSecond.normal = {2000, 100, 2800, 700};
    EXPECT_EQ(FitToScreens(onSecond, screens), onSecond);

    WindowPlacement offEvery;
    offEvery.normal = {5000, 3000, 5800, 3600};
    EXPECT_EQ(FitToScreens(offEvery, screens).normal, (PlacementRect{1120, 440, 1920, 1040}));

    WindowPlacement offAndLarge;
    offAndLarge.normal = {-9000, -9000, -5000, -6000};
    EXPECT_EQ(FitToScreens(offAndLarge, screens).normal, (PlacementRect{0, 0, 1920, 1040}));

    WindowPlacement noSize;
    noSize.normal = {100, 100, 100, 50};
    EXPECT_EQ(FitToScreens(noSize, screens).normal, (PlacementRect{0, 0, 1920, 1040}));

    EXPECT_EQ(FitToScreens(offEvery, {}), offEvery);
}

TEST(CascadePlacement, StepsPerInstanceAndStartsAgain)
{
    WindowPlacement first;
    first.normal = {0, 0, 600, 400};
    EXPECT_EQ(CascadePlacement(first, 1).normal, first.normal);
    EXPECT_EQ(CascadePlacement(first, 3).normal, (PlacementRect{2 * kCascadeStepX, 2 * kCascadeStepY,
                                                                600 + 2 * kCascadeStepX, 400 + 2 * kCascadeStepY}));
    EXPECT_EQ(CascadePlacement(first, 1 + kCascadeSteps).normal, first.normal);
}

// A window that starts the next one stores its place less its own steps: the chain of new
// windows (each started by the one before, as several sessions of one profile start) stands
// one step apart, not further and further.
TEST(CascadePlacement, AChainOfNewWindowsStandsOneStepApart)
{
    WindowPlacement first;
    first.normal = {100, 50, 700, 450};
    WindowPlacement stored = first;
    for (uint32_t instance = 2; instance <= 5; ++instance) {
        const WindowPlacement shown = CascadePlacement(stored, instance);
        EXPECT_EQ(shown.normal.left, 100 + int(instance - 1) * kCascadeStepX) << instance;
        EXPECT_EQ(shown.normal.top, 50 + int(instance - 1) * kCascadeStepY) << instance;
        stored = CascadeBase(shown, instance); // what this window stores before it starts the next
        EXPECT_EQ(stored.normal, first.normal) << instance;
    }
    // A window the user moved: the next stands one step from where it is now.
    WindowPlacement moved = CascadePlacement(first, 2);
    moved.normal = {300, 300, 900, 700};
    EXPECT_EQ(CascadePlacement(CascadeBase(moved, 2), 3).normal,
              (PlacementRect{300 + kCascadeStepX, 300 + kCascadeStepY, 900 + kCascadeStepX, 700 + kCascadeStepY}));
}

class RestoreTest : public StoredPlacement {
protected:
    WindowPlacement restore(bool accept = true)
    {
        applied.clear();
        return RestoreWindowPlacement(store, in, [&](const WindowPlacement &wp) {
            applied.push_back(wp);
            return accept;
        });
    }
    RestoreInputs in;
    std::vector<WindowPlacement> applied;
};

TEST_F(RestoreTest, TheProfilesPlacementWinsForTheFirstInstance)
{
    WindowPlacement stored = sample();
    stored.showCmd = show::kNormal;
    SaveWindowPos(store, stored, profile);
    in.profileFile = profile;
    in.cfgIniPath = program;
    in.screen = {0, 0, 1280, 1024};
    const WindowPlacement result = restore();
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(result.normal, stored.normal);
    EXPECT_EQ(result.showCmd, show::kNormal);
}

TEST_F(RestoreTest, WithoutAProfileFileTheProgramsPlacementIsUsed)
{
    SaveWindowPos(store, sample(), program);
    in.cfgIniPath = program;
    in.screen = {0, 0, 1280, 1024};
    const WindowPlacement result = restore();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(result.normal, sample().normal);
}

TEST_F(RestoreTest, NothingStoredFillsTheScreen)
{
    in.cfgIniPath = program;
    in.screen = {0, 0, 1280, 1024};
    const WindowPlacement result = restore();
    EXPECT_EQ(result.normal, (PlacementRect{0, 0, 1280, 1024}));
    EXPECT_EQ(result.showCmd, show::kNormal);
}

TEST_F(RestoreTest, AFurtherInstanceCascadesAndMaximisedKeepsItsShowCommand)
{
    SaveWindowPos(store, sample(), program);
    in.cfgIniPath = program;
    in.instance = 2;
    WindowPlacement result = restore();
    EXPECT_EQ(result.normal.left, sample().normal.left + kCascadeStepX);
    EXPECT_EQ(result.showCmd, show::kNormal);

    in.cmdShow = show::kMaximized;
    result = restore();
    EXPECT_EQ(result.showCmd, show::kMaximized);
    EXPECT_EQ(result.normal.top, sample().normal.top + kCascadeStepY);
}

TEST_F(RestoreTest, FullScreenMarksEveryAppliedPlacement)
{
    SaveWindowPos(store, sample(), profile);
    in.profileFile = profile;
    in.fullScreen = true;
    restore();
    ASSERT_FALSE(applied.empty());
    for (const WindowPlacement &wp : applied)
        EXPECT_EQ(wp.showCmd, show::kFullScreen);
}

TEST_F(RestoreTest, ARefusedProfilePlacementIsTriedAgainInsteadOfComputed)
{
    SaveWindowPos(store, sample(), profile);
    in.profileFile = profile;
    in.instance = 4;
    const WindowPlacement result = restore(false);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[1].normal, sample().normal);
    EXPECT_EQ(result.normal, sample().normal);
}

TEST_F(StoredPlacement, AFrameComesBackWhereItWasSaved)
{
    COrvexwsAppCore core;
    CMainFrame frame(core);
    WindowPlacement wanted;
    wanted.showCmd = show::kNormal;
    const PlacementRect screen = ScreenAreas().front();
    wanted.normal = {screen.left + 30, screen.top + 40, screen.left + 430, screen.top + 340};
    ASSERT_TRUE(ApplyPlacement(frame, wanted));
    SaveFramePlacement(store, frame, profile);
    const auto back = LoadWindowPos(store, profile);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->normal, wanted.normal);
    EXPECT_EQ(back->showCmd, show::kNormal);

    // Stored off every screen (another desktop's monitor): the frame comes back onto one.
    WindowPlacement lost = wanted;
    lost.normal = {screen.right + 5000, 10, screen.right + 5400, 310};
    lost.showCmd = show::kHide;
    ApplyPlacement(frame, lost);
    const QRect at = frame.geometry();
    EXPECT_LT(at.left(), screen.right);
    EXPECT_GE(at.left(), screen.left);
    EXPECT_TRUE(frame.isVisible());

    // Cascaded past the work area's edges: the corner stays and the frame gives up the rest, so
    // no part of it (the title bar neither) lies off the screen.
    WindowPlacement cascaded = wanted;
    cascaded.normal = {screen.left + 48, screen.top + 48, screen.right + 48, screen.bottom + 48};
    ApplyPlacement(frame, cascaded);
    EXPECT_EQ(frame.frameGeometry(),
              QRect(screen.left + 48, screen.top + 48, screen.width() - 48, screen.height() - 48));
}

} // namespace
} // namespace app::ui
