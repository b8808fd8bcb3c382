// The main frame's rules that stand on plain values: where the view sits in the free area and
// what the band round it paints, the host's packets on the service connection, and the
// keep-alive clock.
#include "app/frame/FrameLayout.h"
#include "app/frame/KeepAlive.h"

#include "session/ServicePacket.h"

#include <gtest/gtest.h>

#include <vector>

namespace app::ui {
namespace {

TEST(FrameLayout, TheViewIsCentredInWhatIsLeftAndFillsNothingItDoesNotNeed)
{
    struct Case {
        QSize freeArea, viewPixels;
        bool fitted;
        ViewInsets expected;
    } const cases[] = {
        // 796 x 596 cells plus the two 2-pixel edges make 800 x 600.
        {{1000, 700}, {796, 596}, false, {100, 50}},
        {{1001, 701}, {796, 596}, false, {100, 50}},
        {{800, 600}, {796, 596}, false, {0, 0}},
        {{700, 900}, {796, 596}, false, {0, 150}},
        {{1000, 700}, {796, 596}, true, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComputeViewInsets(c.freeArea, c.viewPixels, c.fitted), c.expected)
            << c.freeArea.width() << "x" << c.freeArea.height();
    EXPECT_EQ(ViewRect({1000, 700}, {796, 596}, false), QRect(102, 52, 796, 596));
    EXPECT_EQ(ViewRect({1000, 700}, {796, 596}, true), QRect(0, 0, 1000, 700));
}

TEST(FrameLayout, AViewLargerThanTheAreaKeepsItsSizeAndShowsTheCursor)
{
    // 80 x 25 cells of 10 x 20 make 800 x 500; the area is 600 x 300.
    const QSize area(600, 300), view(800, 500);
    const auto cell = [](int col, int row) { return QRect(col * 10, row * 20, 10, 20); };
    const struct {
        QRect cursor;
        QPoint at;
    } cases[] = {
        {cell(0, 0), {kViewEdge, kViewEdge}},       // the first cell: the view from its corner
        {cell(5, 24), {kViewEdge, 300 - 500}},      // the last row at the area's bottom
        {cell(79, 12), {600 - 800, kViewEdge}},     // the last column at the right edge
        {cell(40, 14), {kViewEdge, 300 - 300}},     // a row just past the area: as little as it needs
        {QRect(), {kViewEdge, kViewEdge}},          // no cursor known
    };
    for (const auto &c : cases) {
        const QRect r = ViewRect(area, view, false, c.cursor);
        EXPECT_EQ(r.size(), view) << "the view is never cut short";
        EXPECT_EQ(r.topLeft(), c.at) << c.cursor.x() << "," << c.cursor.y();
        if (!c.cursor.isEmpty()) {
            const QRect shown = c.cursor.translated(r.topLeft());
            EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(shown)) << "the cursor's cell lies outside";
        }
    }
    // Only the axis that does not fit moves: a view as wide as it can be stays centred.
    EXPECT_EQ(ViewRect({1000, 300}, view, false, cell(0, 24)), QRect(100, 300 - 500, 800, 500));
}

TEST(FrameLayout, TheViewFrameDrawsRingsOnlyWhenItFitsAndOnlyWhenAskedFor)
{
    const QRect view(100, 50, 400, 300);
    const BackgroundPlan plain = PlanBackground(view, {1000, 700}, false);
    EXPECT_EQ(plain.hole, view);
    EXPECT_FALSE(plain.rings);

    const BackgroundPlan framed = PlanBackground(view, {1000, 700}, true);
    EXPECT_TRUE(framed.rings);
    EXPECT_EQ(framed.hole, view.adjusted(-11, -11, 11, 11));

    // A view as wide as the area has no room for the rings.
    const BackgroundPlan tight = PlanBackground(QRect(0, 50, 1000, 300), {1000, 700}, true);
    EXPECT_FALSE(tight.rings);
    EXPECT_EQ(tight.hole, QRect(-1, 49, 1002, 302));

    const QColor band(0xF0, 0xF0, 0xF0);
    const auto connected = ViewFrameRings(view, true, band);
    EXPECT_EQ(connected[0].outer, view.adjusted(-10, -10, 10, 10));
    EXPECT_EQ(connected[0].width, 10);
    EXPECT_EQ(connected[0].colour, band);
    EXPECT_EQ(connected[1].outer, view.adjusted(-1, -2, 1, 2));
    EXPECT_EQ(connected[1].colour, QColor(Qt::white));
    EXPECT_EQ(connected[2].width, 2);
    EXPECT_EQ(connected[2].colour, QColor(Qt::black));
    EXPECT_EQ(ViewFrameRings(view, false, band)[1].colour, QColor(0xE0, 0xE0, 0xE0));
}

TEST(FrameLayout, TheFloatingMenuBarNeverComesCloserThanFiftyPixelsToTheFarEdges)
{
    const QSize area(1024, 768);
    EXPECT_EQ(ClampFloatingMenuPos({100, 200}, area), QPoint(100, 200));
    EXPECT_EQ(ClampFloatingMenuPos({5000, 5000}, area), QPoint(974, 718));
    EXPECT_EQ(ClampFloatingMenuPos({-7, -1}, area), QPoint(0, 0));
    EXPECT_EQ(ClampFloatingMenuPos({30, 30}, QSize(40, 40)), QPoint(0, 0)) << "an area smaller than the margin";
}

TEST(ServicePacket, TheHostsStopNamesItsMessageAfterTheHeader)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint16_t command, message;
        bool stop;
    } const cases[] = {
        // command 102, mark 1995, length 2, message 777
        {{102, 0, 0xCB, 0x07, 2, 0, 0x09, 0x03}, 102, 777, true},
        {{102, 0, 0xCB, 0x07, 2, 0, 0, 0}, 102, 0, true},
        // Cut inside the message number: a STOP without a message.
        {{102, 0, 0xCB, 0x07, 2, 0, 0x09}, 102, 0, true},
        {{5, 0, 0xCB, 0x07, 2, 0, 0x09, 0x03}, 5, 0, false},
        {{102}, 0, 0, false},
        {{}, 0, 0, false},
    };
    for (const Case &c : cases) {
        const session::ServicePacket p = session::ReadServicePacket(c.bytes);
        EXPECT_EQ(p.command, c.command) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(p.stopMessage, c.message) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(p.isStop(), c.stop) << ::testing::PrintToString(c.bytes);
    }
}

TEST(KeepAlive, AQuietSessionAsksForAReportOncePerInterval)
{
    KeepAlive clock;
    EXPECT_FALSE(clock.Check(5000)) << "no interval: never";

    clock.SetInterval(60000);
    EXPECT_FALSE(clock.Check(1000)) << "the first check starts the clock";
    EXPECT_FALSE(clock.Check(60999));
    EXPECT_TRUE(clock.Check(61000));
    EXPECT_FALSE(clock.Check(61001)) << "the report counts as traffic";
    clock.NoteTraffic(100000);
    EXPECT_FALSE(clock.Check(159999)) << "host traffic puts the report off";
    EXPECT_TRUE(clock.Check(160000));
}

} // namespace
} // namespace app::ui
