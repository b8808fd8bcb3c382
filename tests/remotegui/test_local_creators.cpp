// The designer's local creators on an executor without a host connection (no link): each
// makes its control through the local commands, with the sizes, frames, labels and texts the
// creators add; nothing is answered and no host is needed.
#include <gtest/gtest.h>

#include <functional>

#include "DwmFixture.h"
#include "FakeWindows.h"
#include "remotegui/DwmLocalCreators.h"

namespace remotegui::test {
namespace {

using namespace terminal;

// Calls the designer's creators on an executor that has no link, with fake windows in place of
// real ones. A creator's call runs through the executor to the fake window maker, which records
// the request. The tests then read the outcome from three sides: the executor's window table, the
// properties, and the fake window or its request. Creators return the new window's number, which
// is above 0 on success and is the key to all three.
class LocalCreators : public ::testing::Test {
protected:
    LocalCreators()
    {
        m_host.windows = &m_windows;
        m_dwm = std::make_unique<CDwm>(m_host, m_media, nullptr, false);
        m_gui = std::make_unique<DwmLocalCreators>(*m_dwm);
    }
    // The tests use property 1 for the top, 2 for the left, 3 for the width and 4 for the height.
    int Property(int window, int property) { return m_gui->commands().LocalGetProperty(window, property); }
    // The cells cwCreate was given.
    CellRect Placed(int number)
    {
        const CWMObj *obj = m_dwm->windows().Find(number);
        // A missing window gives -999, since -1 is a place the tests really expect.
        return obj && obj->GetCellRectPtr() ? *obj->GetCellRectPtr() : CellRect{-999, -999, -999, -999};
    }
    FakeWindow *WindowOf(int number)
    {
        CWMObj *obj = m_dwm->windows().Find(number);
        // Null stands for an unknown number as well as for a window of another kind.
        return obj ? dynamic_cast<FakeWindow *>(obj->GetWnd()) : nullptr;
    }

    FakeWindows m_windows;
    RecordingHost m_host;
    NoMediaCommands m_media;
    // The executor is built on the host and media objects above, and the creators on the executor.
    // Members go in reverse order, so each is destroyed before what it refers to; keep this order.
    std::unique_ptr<CDwm> m_dwm;
    std::unique_ptr<DwmLocalCreators> m_gui;
};

TEST_F(LocalCreators, BuildAFormAndItsControlsWithoutAHost)
{
    const int form = m_gui->LocalCreateForm(-1, 5, 3, 40, 12, "Customer");
    ASSERT_GT(form, 0);
    ASSERT_TRUE(WindowOf(form));
    EXPECT_EQ(WindowOf(form)->title, "Customer");
    EXPECT_EQ(m_windows.requests.back().type, wCLASS_FORM);

    struct Case {
        const char *what;
        int window, width, height;
        int32_t type;
        std::string text;
        // Only a false here is checked in the loop below; the default true claims nothing about
        // the frame.
        bool border = true;
    };
    // Zero for width or height asks the creator to work out the size, as in most of these calls.
    // "Name:" has 5 characters and so becomes 5 cells wide.
    const int label = m_gui->LocalCreateLabel(form, 2, 1, 0, 0, "Name:");
    const int button = m_gui->LocalCreateButton(form, 2, 8, 0, 0, "", "Saves it");
    const int ok = m_gui->LocalCreateButton(form, 20, 8, 0, 2, "OK", "");
    // "Active" has 6 characters, and 6 + 4 makes 10; "Private" in the next call has 7 and makes
    // 11.
    const int check = m_gui->LocalCreateCheck(form, 2, 4, 0, 0, "Active", "", true);
    const int option = m_gui->LocalCreateOption(form, 2, 5, 0, 1, "Private", "A private customer", false);
    const Case cases[] = {
        {"a label as wide as its caption, one row high", label, 5, 1, wCLASS_LABEL, "Name:"},
        {"an empty button with width 0: 10 wide, 1 high, no frame", button, 10, 1, wCLASS_BUTTON, "", false},
        {"a button with a caption: its length + 1", ok, 3, 2, wCLASS_BUTTON, "OK"},
        {"a check box: caption + 4", check, 10, 1, wCLASS_CHECK, "Active"},
        {"an option: caption + 4", option, 11, 1, wCLASS_OPTION, "Private"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.window, 0);
        FakeWindow *w = WindowOf(c.window);
        ASSERT_TRUE(w);
        EXPECT_EQ(m_dwm->windows().Find(c.window)->typeCode(), c.type);
        EXPECT_EQ(Property(c.window, 3), c.width);
        EXPECT_EQ(Property(c.window, 4), c.height);
        EXPECT_EQ(w->title, c.text);
        EXPECT_EQ(m_dwm->windows().Find(c.window)->GetParentNumber(), form);
        if (!c.border) {
            EXPECT_FALSE(w->border);
        }
    }
    EXPECT_EQ(WindowOf(check)->checked, 1);
    EXPECT_EQ(WindowOf(option)->checked, 0);
    EXPECT_EQ(m_dwm->windows().Find(option)->GetStatusText(), "A private customer");
    EXPECT_EQ(m_dwm->windows().Find(button)->GetStatusText(), "Saves it");

    // A text box with its label first: a negative x puts the box after the label.
    const int box = m_gui->LocalCreateTextBox(form, -1, 6, 20, 0, 2, "City", "", "Paris", 0, 0);
    ASSERT_GT(box, 0);
    EXPECT_EQ(WindowOf(box)->title, "Paris");
    // The label stands at 2, "City" takes 4 cells and one cell follows, so the box starts at 7
    // within the form. The property counts from outside the form, so the form's own left is added.
    EXPECT_EQ(Property(box, 2), 2 + 4 + 1 + Property(form, 2));
    EXPECT_EQ(Property(box, 4), 1) << "height 0 gives one row";
    // The label is made just before the box and so has the number below it.
    EXPECT_EQ(WindowOf(box - 1)->title, "City") << "the label comes first";

    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(m_host.reports.empty()) << m_host.reports.front();
}

TEST_F(LocalCreators, FormsPlacedFromAnotherWindow)
{
    const int first = m_gui->LocalCreateForm(-1, 10, 4, 40, 12, "");
    ASSERT_GT(first, 0);
    // Its place and size as the properties give them (the window's, frame included).
    const int left = Property(first, 2), top = Property(first, 1), width = Property(first, 3),
              height = Property(first, 4);

    // -1 passes x and y on unchanged: there is no form to centre on but the screen, which
    // the window's maker centres it on.
    const int plain = m_gui->LocalCreateForm(-1, -1, -1, 10, 4, "");
    ASSERT_GT(plain, 0);
    EXPECT_EQ(Placed(plain).left, -1);
    EXPECT_EQ(Placed(plain).top, -1);
    EXPECT_TRUE(m_windows.requests.back().centreAcross);
    EXPECT_TRUE(m_windows.requests.back().centreDown);

    // ~n: a top-level form centred on window n.
    const int centred = m_gui->LocalCreateForm(~first, -1, -1, 20, 6, "");
    ASSERT_GT(centred, 0);
    // The creator has already worked out the place from window n, so the window maker must not
    // centre the form a second time.
    EXPECT_FALSE(m_windows.requests.back().centreAcross || m_windows.requests.back().centreDown);
    EXPECT_EQ(Placed(centred).left, left + (width - 20) / 2);
    // Half the spare height is added to the top, and one row more; across there is no such extra
    // cell.
    EXPECT_EQ(Placed(centred).top, top + (height - 6) / 2 + 1);

    // n: placed from window n.
    const int child = m_gui->LocalCreateForm(first, 2, 3, 10, 4, "");
    ASSERT_GT(child, 0);
    EXPECT_EQ(Placed(child).left, left + 2);
    EXPECT_EQ(Placed(child).top, top + 3);

    // ~n with a place before the screen's edge: 1.
    const int edge = m_gui->LocalCreateForm(~first, -100, -100, 10, 4, "");
    ASSERT_GT(edge, 0);
    // The place worked out would be far below 1, and both coordinates are raised to 1, the first
    // cell.
    EXPECT_EQ(Placed(edge).left, 1);
    EXPECT_EQ(Placed(edge).top, 1);
}

TEST_F(LocalCreators, OnlyATopLevelFormAtMinusOneIsCentredOnTheScreen)
{
    const int form = m_gui->LocalCreateForm(-1, 10, 4, 40, 12, "");
    ASSERT_GT(form, 0);
    struct Case {
        const char *what;
        // The windows are made inside the loop, one per case, so that requests.back() belongs to
        // the case under test.
        std::function<int()> make;
        bool across, down;
    };
    const Case cases[] = {
        {"a form at -1 across only", [&] { return m_gui->LocalCreateForm(-1, -1, 3, 10, 4, ""); }, true, false},
        {"a form at -1 down only", [&] { return m_gui->LocalCreateForm(-1, 3, -1, 10, 4, ""); }, false, true},
        {"a form at its own place", [&] { return m_gui->LocalCreateForm(-1, 0, 0, 10, 4, ""); }, false, false},
        {"a control at -1 in its form", [&] { return m_gui->LocalCreateLabel(form, -1, -1, 5, 1, "x"); }, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.make(), 0);
        // Each direction is decided for itself: -1 across leaves a given row as it is, and the
        // other way round.
        EXPECT_EQ(m_windows.requests.back().centreAcross, c.across);
        EXPECT_EQ(m_windows.requests.back().centreDown, c.down);
    }
}

TEST(LocalDateTimeFlags, PairsWithNeitherBitGetTheirLowBit)
{
    EXPECT_EQ(CompleteDateTimeFlags(0), 0xFFu);
    // Bit n and bit n + 8 form a pair. 0x100 fills the first pair with its high bit, so only bits
    // 1 to 7 are added: 0x100 + 0xFE = 0x1FE.
    EXPECT_EQ(CompleteDateTimeFlags(0x100), 0x1FEu);
    EXPECT_EQ(CompleteDateTimeFlags(0xFF00), 0xFF00u);
    EXPECT_EQ(CompleteDateTimeFlags(0x10001), 0x100FFu) << "the extra bit stays";
}

} // namespace
} // namespace remotegui::test
