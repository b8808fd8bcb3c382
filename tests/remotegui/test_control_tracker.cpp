// A form in its editing mode with three push buttons, driven by QTest presses and drags: the
// tracker selects (Shift adds, Ctrl toggles), moves the whole selection by the distance the
// pressed control moved, resizes one control by a handle, and selects by rubber band only
// what lies entirely inside. The picture of the form with its selection goes to grabs/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "remotegui/ui/CWMDialog.h"
#include "terminal/CWMObj.h"

namespace remotegui::ui {
namespace {

class ControlTrackers : public ::testing::Test {
protected:
    // QApplication keeps references to argc and argv for its whole life, so they are static. The
    // check on qApp lets another suite in the same process have made the application first, since
    // Qt allows one at a time.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_control_tracker";
        static char *argv[] = {name, nullptr};
        if (!qApp)
            new QApplication(argc, argv);
    }

    ControlTrackers()
    {
        m_owner.SetTabNumber(-1);
        m_form.SetOwnerObj(&m_owner);
        m_form.resize(360, 200);
        const char *names[] = {"First", "Second", "Third"};
        // Control i covers x from 20 + 100 * i up to 100 + 100 * i and y from 40 up to 70, so each
        // is 80 by 30 with a 20 pixel gap to the next. The tests' fixed points rely on these
        // numbers.
        for (int i = 0; i < 3; ++i) {
            auto *button = new QPushButton(names[i], &m_form);
            m_rects[i] = CControlRect(20 + 100 * i, 40, 100 + 100 * i, 70, button);
            m_rects[i].SetRect(m_rects[i].rect());
            // The tracker is given the address of an array element, so the array must stay where
            // it is while the form is in use.
            m_form.tracker().AddControl(&m_rects[i]);
        }
        m_form.show();
        // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_form));
    }

    // The events go to the form itself, in form coordinates, although a button lies under the
    // point. Press and release share one point, so nothing is dragged.
    void Press(int i, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const QPoint at = m_rects[i].rect().center();
        QTest::mousePress(&m_form, Qt::LeftButton, keys, at);
        QTest::mouseRelease(&m_form, Qt::LeftButton, keys, at);
    }
    // Goes through the midpoint so that the tracker sees a move on the way as well as the one at
    // the end. The keys apply to the press and the release; the moves carry none.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::mousePress(&m_form, Qt::LeftButton, keys, from);
        QTest::mouseMove(&m_form, (from + to) / 2);
        QTest::mouseMove(&m_form, to);
        QTest::mouseRelease(&m_form, Qt::LeftButton, keys, to);
    }
    std::vector<bool> Selected() const
    {
        return {m_rects[0].selected(), m_rects[1].selected(), m_rects[2].selected()};
    }

    // Declared before the form, which holds its address: it is built first and destroyed last.
    terminal::CWMObj m_owner{1, terminal::wCLASS_FORM, nullptr, 0};
    CWMDialog m_form;
    CControlRect m_rects[3];
};

TEST_F(ControlTrackers, DraggingOneOfThreeSelectedControlsMovesAllThree)
{
    ASSERT_TRUE(m_form.Editing());
    Press(0);
    Press(1, Qt::ShiftModifier);
    Press(2, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true}));

    QRect before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = m_rects[i].control()->geometry();
    // The middle control is dragged, from (159, 54) to (149, 114), so neighbours on both sides
    // have to follow. All three stay within the 360 by 200 form.
    const QPoint from = m_rects[1].rect().center();
    Drag(from, from + QPoint(-10, 60));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The button's geometry and the tracker's own rectangle are checked separately, because a
        // move has to change both.
        EXPECT_EQ(m_rects[i].control()->geometry(), before[i].translated(-10, 60));
        EXPECT_EQ(m_rects[i].rect(), before[i].translated(-10, 60));
    }
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true})) << "the selection stays";

    // QPixmap::save creates no directories. Its result is not checked, so the picture does not
    // decide the test.
    std::filesystem::create_directories(ORVEXWS_GRAB_DIR);
    m_form.grab().save(QString(ORVEXWS_GRAB_DIR) + "/control-trackers.png");
}

TEST_F(ControlTrackers, CtrlAndShiftPressesChangeOnlyTheirControl)
{
    Press(0);
    Press(1, Qt::ShiftModifier);
    Press(2, Qt::ShiftModifier);
    Press(1, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, true})) << "Ctrl deselects a selected control";
    Press(1, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true})) << "and selects it again";

    // A Shift press on empty space keeps the selection; a plain one clears it.
    QTest::mouseClick(&m_form, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 180));
    // The point (5, 180) is left of the first control and below all three, so the press hits none
    // of them.
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true}));
    QTest::mouseClick(&m_form, Qt::LeftButton, Qt::NoModifier, QPoint(5, 180));
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false}));

    // A plain press on one control of the selection keeps the others selected.
    Press(0);
    Press(2, Qt::ShiftModifier);
    Press(2);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, true}));
    Press(1);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false})) << "a press on an unselected control";
}

TEST_F(ControlTrackers, RubberBandSelectsOnlyWhatLiesEntirelyInside)
{
    // From left of the first control to the middle of the second one.
    Drag(QPoint(10, 30), QPoint(150, 80));
    // The band spans x 10 to 150, and the second control spans 120 to 200, so it is cut and stays
    // out.
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false}));
    Drag(QPoint(10, 30), QPoint(350, 80));
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true}));
}

TEST_F(ControlTrackers, AHandleResizesThatControlAlone)
{
    Press(0);
    Press(1, Qt::ShiftModifier);
    // A copy taken before the drag, as the size to compare with afterwards.
    const QRect second = m_rects[1].rect();
    const QPoint handle = m_rects[1].HandleRect(TrackerHit::BottomRight).center();
    EXPECT_EQ(m_rects[1].HitTest(handle), TrackerHit::BottomRight);
    Drag(handle, handle + QPoint(20, 10));
    // Only the right and bottom edges move: 80 by 30 becomes 100 by 40 with the same top left
    // corner.
    EXPECT_EQ(m_rects[1].control()->geometry(), second.adjusted(0, 0, 20, 10));
    EXPECT_EQ(m_rects[0].rect(), QRect(20, 40, 80, 30)) << "the other control stays";
}

TEST_F(ControlTrackers, ThePointerShowsTheResizeShapeOfAHandleBeforeAPress)
{
    Press(1);
    const QRect r = m_rects[1].rect();
    struct Case {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {
        {m_rects[1].HandleRect(TrackerHit::TopLeft).center(), Qt::SizeFDiagCursor},
        {m_rects[1].HandleRect(TrackerHit::Right).center(), Qt::SizeHorCursor},
        {m_rects[1].HandleRect(TrackerHit::Bottom).center(), Qt::SizeVerCursor},
        {r.center(), Qt::SizeAllCursor},
    };
    // No button is held during these moves, so the shape comes from hovering alone.
    for (const Case &c : cases) {
        QTest::mouseMove(&m_form, c.at);
        EXPECT_EQ(m_form.cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
    QTest::mouseMove(&m_form, QPoint(5, 190));
    EXPECT_EQ(m_form.cursor().shape(), Qt::ArrowCursor) << "away from the controls the shape goes";
}

} // namespace
} // namespace remotegui::ui
