// The frame's pane, caption and window-list texts, the status text filling, the banner's
// caption layout.
#include "app/widgets/CJXSideBannerWnd.h"
#include "app/widgets/CWaitWnd.h"
#include "app/frame/StatusTexts.h"

#include <gtest/gtest.h>

namespace app::ui {
namespace {

TEST(PaneTexts, CursorPositionShowsValuesAbove255AsZero)
{
    // Each coordinate is padded to three digits with zeros and judged alone, and the limit is
    // inclusive: 255 prints as it stands while the 256 beside it becomes 000.
    EXPECT_EQ(CursorPaneText(0, 0), "[000,000]");
    EXPECT_EQ(CursorPaneText(79, 24), "[079,024]");
    EXPECT_EQ(CursorPaneText(255, 256), "[255,000]");
    EXPECT_EQ(CursorPaneText(1000, 3), "[000,003]");
}

TEST(PaneTexts, ProfileNameWithoutFolderAndExtension)
{
    // A slash, a backslash and a drive's colon all end the folder part. The name then stops at its
    // first dot, not its last, so "my.sales.qpf" gives "my".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/home/ana/profiles/SALES.QPF", "SALES"},
        {"C:\\QWS\\SALES.QPF", "SALES"},
        {"D:SALES.QPF", "SALES"},
        {"SALES", "SALES"},
        {"my.sales.qpf", "my"},
        {"", ""},
    };
    for (const auto &[file, pane] : cases)
        EXPECT_EQ(ProfilePaneText(file), pane) << file;
}

TEST(PaneTexts, ClockAndDateFollowTheIntlDigits)
{
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 stand for December 2026.
    t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 16, t.tm_hour = 21, t.tm_min = 5;
    EXPECT_EQ(FormatIntlTime(t, "1"), "  21:05 ");
    EXPECT_EQ(FormatIntlTime(t, "0"), "09:05PM");
    // With no digit to read, the clock falls back to the twelve-hour form, the same as for "0".
    EXPECT_EQ(FormatIntlTime(t, ""), "09:05PM");
    EXPECT_EQ(FormatIntlDate(t, false, "1"), "16/12");
    EXPECT_EQ(FormatIntlDate(t, true, "x0"), "12/16/2026");
}

TEST(PaneTexts, TheClockTurnsJustAfterTheMinuteChanges)
{
    using namespace std::chrono;
    // A whole number of minutes since the epoch lies exactly on a minute boundary, so each offset
    // below is the time past the minute.
    const system_clock::time_point minute{minutes(29'000'000)};
    // The wait is the rest of the minute plus 20 ms: at 59,990 ms past, 10 + 20 = 30. Exactly on
    // the boundary a full minute is still to come, hence 60,020 and not 20.
    const std::pair<milliseconds, milliseconds> cases[] = {
        {milliseconds(0), milliseconds(60'020)},
        {milliseconds(59'990), milliseconds(30)},
        {seconds(30), milliseconds(30'020)},
    };
    for (const auto &[past, wait] : cases)
        EXPECT_EQ(UntilNextMinute(minute + past), wait) << past.count() << " ms past the minute";
}

TEST(WindowList, ShortcutsOneDigitAndTwoDigits)
{
    EXPECT_EQ(WindowListText(1, "SALES"), "&1 SALES\tAlt+1");
    EXPECT_EQ(WindowListText(3, "host"), "&3 host\tAlt+3");
    // From 10 on the mark sits before the last digit, and that digit becomes the key. Shift keeps
    // window 12 apart from window 2, which would otherwise share Alt+2.
    EXPECT_EQ(WindowListText(10, "x"), "1&0 x\tAlt+Shift+0");
    EXPECT_EQ(WindowListText(12, "x"), "1&2 x\tAlt+Shift+2");
}

TEST(Caption, VersionInfoShortAndLongEncryptionTags)
{
    // The number holds the version in hundredths, so 320 reads 3.20 and 1205 reads 12.05. Level 0
    // adds no tag, whichever form the last argument asks for.
    EXPECT_EQ(VersionInfo("Version", 320, 0, {}, true), "Version=3.20");
    EXPECT_EQ(VersionInfo("Version", 1205, 2, "DES", true), "Version=12.05-E2");
    EXPECT_EQ(VersionInfo("Version", 1205, 2, "DES", false), "Version=12.05-DES");
}

TEST(StatusText, CharactersFillOnlyTheirPlacesAndFormatsStayText)
{
    // A zero character means there is nothing to fill in, so its "%c" stays visible.
    EXPECT_EQ(StatusTextOf("100% done %c", 0, 0), "100% done %c");
    EXPECT_EQ(StatusTextOf("drive %c:", 'C', 0), "drive C:");
    EXPECT_EQ(StatusTextOf("%c to %c, 50%%", 'A', 'B'), "A to B, 50%");
    // A format meant for printf never reads arguments that are not there.
    EXPECT_EQ(StatusTextOf("%s %n %c %c", 'A', 0), "%s %n A %c");
    EXPECT_EQ(StatusTextOf(std::string(300, 'x'), 0, 0).size(), 199u);
}

TEST(BannerCaption, LineBreaksAndWrapsBetweenCharacters)
{
    // A fixed width of 10 lets the positions below be worked out by hand.
    const auto width = [](unsigned char) { return 10; };
    // Two letters, CR LF, two letters: the second pair starts the next line at the same x.
    auto glyphs = LayoutBannerCaption("ab\r\ncd", width, 9, 200);
    // The CR LF pair moves the line on but leaves no glyphs of its own: six characters give four.
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(glyphs[2].along, 9);
    EXPECT_EQ(glyphs[2].line, 1);
    // Room for three characters from 9 to 40: the fourth starts a line, the last never breaks.
    glyphs = LayoutBannerCaption("abcdefg", width, 9, 40);
    ASSERT_EQ(glyphs.size(), 7u);
    EXPECT_EQ(glyphs[2].line, 0);
    EXPECT_EQ(glyphs[3].line, 1);
    EXPECT_EQ(glyphs[3].along, 9);
    EXPECT_EQ(glyphs[6].line, 2);
}

} // namespace
} // namespace app::ui
