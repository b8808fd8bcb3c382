// Editing on the design surface offscreen, driven by mouse and key events as a user gives
// them: one rule of selection, dragging, sizing, placing and the clipboard per test, each
// checked on the records and on the form's undo list.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "DesignerUiSupport.h"
#include "designer/DialogTemplate.h"
#include "designer/SurfaceGeometry.h"
#include "designer/ui/CFrameDlg.h"
#include "designer/ui/CToolBoxBarEx.h"
#include "designer/ui/DesignSurface.h"

using namespace designer;
using namespace designer::ui;

namespace {

// A new file with one new dialog holding three push buttons one above the other.
class SurfaceEditing : public ::testing::Test {
protected:
    void SetUp() override { Open(false); }
    void TearDown() override
    {
        frame->CloseDesigner(false);
        designer_test::destroyDeferred();
    }

    // May be called again inside a test to change the mode. The old window is closed and destroyed
    // first, and res then points into the new file, so nothing taken from the earlier form may be
    // used afterwards.
    void Open(bool cellMode)
    {
        if (frame) {
            frame->CloseDesigner(false);
            designer_test::destroyDeferred();
        }
        frame = new CFrameDlg(shell);
        frame->resize(1000, 700);
        frame->show();
        // The mode is set before the dialog is created, so that the new resource is made in that
        // mode.
        frame->SetCellMode(cellMode);
        frame->NewResourceFile();
        frame->NewDialogResource();
        res = frame->resFile()->GetCurrentRes();
        ASSERT_TRUE(res && res->editor);
        // In cell mode the tops are 16, 32 and 48, all on the 16 unit rows that the snapping test
        // expects. Otherwise they are 16, 46 and 76, which leaves gaps between buttons 14 high.
        const int step = cellMode ? 16 : 30;
        for (int i = 0; i < 3; ++i)
            AddNewControl(*res->editor, frame->ids(), kCodePush, {16, 16 + i * step, 56, 16 + i * step + 14});
        // The buttons were added to the editor's state without a command, so each test starts with
        // an empty undo list. Clearing the selection and refreshing brings the surface in line
        // with the records.
        form().DeselectAll();
        frame->surface()->Refresh();
        QApplication::processEvents();
    }

    DesignForm &form() { return res->editor->form; }
    // Counts in the order of the records: 0 to 2 are the buttons from Open, and placed or pasted
    // controls follow from 3 on.
    ControlRec &button(int i) { return form().controls[size_t(i)]; }
    DesignSurface *surface() { return frame->surface(); }
    QWidget *client() { return surface()->formClient(); }

    // A point of the client area: the middle of a control, or dialog units.
    QPoint middleOf(const ControlRec &c) { return client()->mapFrom(surface(), surface()->SurfaceRectOf(c).center()); }
    QPoint at(int x, int y)
    {
        // The point goes through ToPixels as a rectangle without size, and its left and top are
        // the answer in client pixels.
        const Rect px = res->editor->ToPixels({x, y, x, y});
        return {px.left, px.top};
    }

    // Follows Qt's convention for mouse events: button is the one that caused the event, held are
    // those still down after it. A release therefore names the left button but holds none, and a
    // move names none. sendEvent delivers at once, so the effect can be checked on return.
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent e(type, QPointF(p), client()->mapToGlobal(QPointF(p)), button, held, mods);
        QApplication::sendEvent(client(), &e);
    }
    void press(QPoint p, Qt::KeyboardModifiers mods = {}) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods); }
    // Passing NoButton gives a plain hover, which is how the mouse moves while a paste waits to be
    // placed.
    void moveTo(QPoint p, Qt::MouseButtons held = Qt::LeftButton) { send(QEvent::MouseMove, p, Qt::NoButton, held); }
    void release(QPoint p, Qt::KeyboardModifiers mods = {}) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods); }
    void click(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        press(p, mods);
        release(p, mods);
    }
    // A drag in steps, as the mouse reports it.
    void drag(QPoint from, QPoint by)
    {
        press(from);
        // The last step reaches the end point before the release. A distance of (30, 20) gives
        // moves of (8, 5), (15, 10), (23, 15) and (30, 20), the halves being rounded.
        for (int i = 1; i <= 4; ++i)
            moveTo(from + by * i / 4);
        release(from + by);
    }

    size_t undoCount() const { return res->undo.undoKinds().size(); }
    // The newest entry stands at the front. The list must not be empty, so tests check undoCount()
    // first or have just made a change.
    uint32_t nextUndoKind() const { return res->undo.undoKinds().front(); }
    // Names come in the order of the records with the form first, not in the order of clicking,
    // and expected lists must be written that way.
    std::vector<std::string> selectedNames()
    {
        std::vector<std::string> names;
        if (form().form.selected())
            names.push_back("form");
        for (const auto &c : form().controls)
            if (c.selected())
                names.push_back(c.name);
        return names;
    }

    // What the user sees: the corner of a handle just outside the control's top-left, in the
    // colour scheme's selection colour.
    bool handlesShownOn(const ControlRec &c)
    {
        // Pending events run first so that a change of selection or palette has been handled
        // before the surface is drawn into the image. The colour is read from the application's
        // palette at the time of the call, so the answer follows a change of scheme.
        QApplication::processEvents();
        const QImage shown = surface()->grab().toImage();
        const QPoint corner = surface()->SurfaceRectOf(c).topLeft() -
                              QPoint(DesignSurface::kFrameOutset, DesignSurface::kFrameOutset);
        return shown.pixel(corner) == QApplication::palette().color(QPalette::Highlight).rgb();
    }

    designer_test::FakeShell shell;
    // Starts as null so that the first Open knows there is no earlier window to close.
    CFrameDlg *frame = nullptr;
    CQhRes *res = nullptr;
};

} // namespace

TEST_F(SurfaceEditing, AShortClickSelectsWithoutAnUndoEntry)
{
    click(middleOf(button(1)));
    EXPECT_EQ(selectedNames(), std::vector<std::string>{button(1).name});
    EXPECT_EQ(form().Current(), &button(1));
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_EQ(surface()->mode(), DesignSurface::Mode::Idle);
    // On the current item a press drags at once; a release where it went down moves nothing.
    click(middleOf(button(1)));
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(SurfaceEditing, AMovePastTheDragDistanceRecordsOneMove)
{
    // A copy, because the record itself changes during the drag. The drag is given in pixels and
    // the record is in the form's units, so the checks below test the direction and the unchanged
    // size, not an exact distance.
    const Rect was = button(0).rect;
    drag(middleOf(button(0)), {30, 20});
    ASSERT_EQ(undoCount(), 1u);
    EXPECT_EQ(nextUndoKind(), kCmdMove);
    const Rect now = button(0).rect;
    EXPECT_GT(now.left, was.left);
    EXPECT_GT(now.top, was.top);
    EXPECT_EQ(now.right - now.left, was.right - was.left);
    EXPECT_EQ(now.bottom - now.top, was.bottom - was.top);
    // The control's widget follows its record.
    EXPECT_EQ(designer_test::controlOnSurface(*frame, button(0).name)->geometry().topLeft(),
              client()->mapFrom(surface(), surface()->SurfaceRectOf(button(0)).topLeft()));
}

TEST_F(SurfaceEditing, AHandleDragRecordsOneResize)
{
    // The button is selected first because the drag has to start on one of its handles.
    click(middleOf(button(0)));
    const Rect was = button(0).rect;
    // The handles lie in a frame 3 pixels outside the control. One pixel in from that frame's
    // bottom right corner is a point on the corner handle, so only the right and bottom edges
    // should move.
    const QRect frameRect = surface()->SurfaceRectOf(button(0)).adjusted(-3, -3, 3, 3);
    const QPoint corner = client()->mapFrom(surface(), frameRect.bottomRight() - QPoint(1, 1));
    drag(corner, {30, 24});
    ASSERT_EQ(undoCount(), 1u);
    EXPECT_EQ(nextUndoKind(), kCmdSize);
    const Rect now = button(0).rect;
    EXPECT_EQ(now.left, was.left);
    EXPECT_EQ(now.top, was.top);
    EXPECT_GT(now.right, was.right);
    EXPECT_GT(now.bottom, was.bottom);
}

TEST_F(SurfaceEditing, EscMidDragChangesNothing)
{
    click(middleOf(button(0)));
    const Rect was = button(0).rect;
    const QPoint from = middleOf(button(0));
    press(from);
    moveTo(from + QPoint(40, 30));
    // Without this check the test could pass with no drag ever begun.
    ASSERT_EQ(surface()->mode(), DesignSurface::Mode::Dragging);
    QTest::keyClick(surface(), Qt::Key_Escape);
    // The button still comes up after Esc, and this release must not finish the drag that was
    // dropped.
    release(from + QPoint(40, 30));
    EXPECT_EQ(button(0).rect, was);
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_TRUE(frame->isVisible()); // the designer's own Escape did not run
}

TEST_F(SurfaceEditing, CellModeDropsSnapToTheGrid)
{
    // Replaces the window that SetUp opened, since the mode has to be set before the dialog is
    // made.
    Open(true);
    // None of these distances is a whole number of cells in both directions, so a drop that merely
    // added the mouse's movement would miss the grid.
    for (QPoint by : {QPoint(13, 5), QPoint(29, 27), QPoint(-11, 40)}) {
        drag(middleOf(button(2)), by);
        EXPECT_EQ(button(2).rect.left % 8, 0) << by.x();
        EXPECT_EQ(button(2).rect.top % 16, 0) << by.y();
    }
    EXPECT_EQ(undoCount(), 3u);
}

TEST_F(SurfaceEditing, ABandOverTwoOfThreeControlsSelectsTwo)
{
    // The band runs from (4, 4) to (70, 56). The buttons take up 16 to 30, 46 to 60 and 76 to 90
    // from top to bottom, so the first is enclosed, the second only cut, and the third left out:
    // touching a control is enough to select it.
    drag(at(4, 4), at(70, 16 + 30 + 10) - at(4, 4));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{button(0).name, button(1).name}));
    EXPECT_EQ(undoCount(), 0u);
    // A click on the empty area selects the form.
    click(at(100, 4));
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"form"});
}

TEST_F(SurfaceEditing, ShiftClickTogglesAControl)
{
    click(middleOf(button(0)));
    click(middleOf(button(2)), Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{button(0).name, button(2).name}));
    click(middleOf(button(2)), Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{button(0).name});
    // Once the second control is toggled off, the one still selected is the current item.
    EXPECT_EQ(form().Current(), &button(0));
}

TEST_F(SurfaceEditing, TabFromTheLastControlSelectsTheForm)
{
    click(middleOf(button(2)));
    QTest::keyClick(surface(), Qt::Key_Tab);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"form"});
    // Going backwards from the form leads to the last control, so the form closes the ring at both
    // ends.
    QTest::keyClick(surface(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{button(2).name});
}

TEST_F(SurfaceEditing, TheFormCannotBeSizedToCutAControl)
{
    click(at(120, 4));
    ASSERT_TRUE(form().form.selected());
    const QRect clientRect = surface()->SurfaceRectOf(form().form);
    const QPoint corner = client()->mapFrom(surface(), clientRect.bottomRight() - QPoint(1, 1));
    // Aims for a form about 5 pixels wide and high, far smaller than the controls need. The resize
    // is not refused but held back where the controls still fit, so it leaves an entry in the undo
    // list.
    drag(corner, {-clientRect.width() + 5, -clientRect.height() + 5});
    ASSERT_EQ(undoCount(), 1u);
    EXPECT_EQ(nextUndoKind(), kCmdSize);
    const Rect f = form().form.rect;
    for (const auto &c : form().controls) {
        // Control rectangles are relative to the form's client area, so they are compared with its
        // width and height, not with its right and bottom edges.
        EXPECT_LE(c.rect.right, f.right - f.left) << c.name;
        EXPECT_LE(c.rect.bottom, f.bottom - f.top) << c.name;
    }
}

TEST_F(SurfaceEditing, ArrowsMoveAndShiftArrowsSizeByAStep)
{
    click(middleOf(button(1)));
    const Rect was = button(1).rect;
    QTest::keyClick(surface(), Qt::Key_Left);
    QTest::keyClick(surface(), Qt::Key_Down, Qt::ShiftModifier);
    // Left shifts both side edges by one unit, and Shift+Down then moves only the bottom edge by
    // one.
    EXPECT_EQ(button(1).rect, (Rect{was.left - 1, was.top, was.right - 1, was.bottom + 1}));
    EXPECT_EQ(frame->UndoNames(false), (std::vector<std::string>{"Resize", "Move"}));
}

TEST_F(SurfaceEditing, AToolPlacesOneControlAndGivesWayUnlessSticky)
{
    const size_t before = form().controls.size();
    designer_test::named<CToolBoxBarEx>(*frame, "ToolBox")->SelectTool(kCodeLabel, false);
    // Pressed, moved and released at three different points, to show that the place of the release
    // decides.
    press(at(100, 60));
    moveTo(at(110, 70));
    release(at(120, 80));
    ASSERT_EQ(form().controls.size(), before + 1);
    const ControlRec &placed = form().controls.back();
    EXPECT_EQ(placed.type, kCodeLabel);
    // Centred on the release point.
    EXPECT_NEAR((placed.rect.left + placed.rect.right) / 2.0, 120, 1.5);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{placed.name});
    EXPECT_EQ(nextUndoKind(), kCmdCreate);
    // -1 means that no tool is chosen, so the next click selects again.
    EXPECT_EQ(designer_test::named<CToolBoxBarEx>(*frame, "ToolBox")->chosen(), -1);

    designer_test::named<CToolBoxBarEx>(*frame, "ToolBox")->SelectTool(kCodeCheck, true);
    click(at(100, 100));
    click(at(100, 130));
    // One label plus two check boxes: the sticky tool stayed chosen after its first click.
    EXPECT_EQ(form().controls.size(), before + 3);
    EXPECT_EQ(designer_test::named<CToolBoxBarEx>(*frame, "ToolBox")->chosen(), kCodeCheck);
    // Closing the form gives the pointer back.
    frame->CloseCurrentResource();
    EXPECT_EQ(designer_test::named<CToolBoxBarEx>(*frame, "ToolBox")->chosen(), -1);
}

TEST_F(SurfaceEditing, CopiedControlsTravelWithoutAPictureTheFormWithOne)
{
    click(middleOf(button(0)));
    click(middleOf(button(1)), Qt::ShiftModifier);
    frame->RunEditCommand(kIdCopy);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime && mime->hasFormat("DIALOG"));
    EXPECT_FALSE(mime->hasImage());
    const QByteArray data = mime->data("DIALOG");
    std::string error;
    auto t = ReadClipboardTemplate({reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size())}, error);
    ASSERT_TRUE(t) << error;
    EXPECT_TRUE(t->holdsSelectionOnly());
    EXPECT_EQ(t->controls.size(), 2u);

    click(at(120, 4)); // the form
    frame->RunEditCommand(kIdCopy);
    // Fetched again, because the second copy replaced the clipboard's data and the old pointer may
    // no longer be valid.
    mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime->hasImage());
    const QImage picture = qvariant_cast<QImage>(mime->imageData());
    EXPECT_EQ(picture.size(), surface()->formWindow()->size());
    // Where the form's top-left handle shows on the surface, the picture has the client's colour.
    const QPoint clientInWindow = client()->mapTo(surface()->formWindow(), QPoint(1, 1));
    EXPECT_EQ(picture.pixel(clientInWindow), client()->palette().color(QPalette::Window).rgb());
}

TEST_F(SurfaceEditing, APastedControlKeepsWhatTheCopiedOneHad)
{
    // The fields are set straight on the record, since this test is about what the clipboard
    // carries and not about editing them.
    button(0).extra.status = "Saves the order";
    button(0).events[0] = {33, "SaveOrder"};
    button(0).extra.iconIndex = 5;
    click(middleOf(button(0)));
    frame->RunEditCommand(kIdCopy);
    frame->RunEditCommand(kIdPaste);
    moveTo(at(120, 90), Qt::NoButton);
    click(at(120, 90));
    ASSERT_EQ(form().controls.size(), 4u);
    const ControlRec &copy = form().controls.back();
    // A name and an id belong to one control of a form, so the paste has to give new ones while
    // the other fields stay equal.
    EXPECT_NE(copy.name, button(0).name);
    EXPECT_NE(copy.id, button(0).id);
    EXPECT_EQ(copy.extra.status, "Saves the order");
    EXPECT_EQ(copy.events[0], (EventSlot{33, "SaveOrder"}));
    EXPECT_EQ(copy.extra.iconIndex, 5);
}

TEST_F(SurfaceEditing, CuttingTheWholeFormCopiesItAndChangesNothing)
{
    click(at(120, 4)); // the form
    ASSERT_EQ(selectedNames(), std::vector<std::string>{"form"});
    // The counter is compared as well as the number of entries, so a cut that marked the file as
    // changed without an undo entry would also be noticed.
    const int32_t counter = res->undo.counter();
    frame->RunEditCommand(kIdCut);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime && mime->hasFormat("DIALOG"));
    // A form is never deleted from its own surface: nothing to undo, the file no more changed.
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_EQ(res->undo.counter(), counter);
    EXPECT_EQ(form().controls.size(), 3u);
}

TEST_F(SurfaceEditing, PastePlacesSnappedWhereTheButtonGoesUpEscDropsIt)
{
    Open(true);
    click(middleOf(button(0)));
    click(middleOf(button(1)), Qt::ShiftModifier);
    frame->RunEditCommand(kIdCopy);
    const size_t before = form().controls.size();

    frame->RunEditCommand(kIdPaste);
    // Paste alone adds nothing. It waits in the Placing mode for a click, and Esc there leaves the
    // records and the undo list as they were.
    ASSERT_EQ(surface()->mode(), DesignSurface::Mode::Placing);
    QTest::keyClick(surface(), Qt::Key_Escape);
    EXPECT_EQ(surface()->mode(), DesignSurface::Mode::Idle);
    EXPECT_EQ(form().controls.size(), before);
    EXPECT_EQ(undoCount(), 0u);

    frame->RunEditCommand(kIdPaste);
    ASSERT_EQ(surface()->mode(), DesignSurface::Mode::Placing);
    // Neither 93 nor 70 is a multiple of its cell size, 8 and 16, so the pasted controls reach the
    // grid only by snapping.
    moveTo(at(93, 70), Qt::NoButton);
    press(at(93, 70));
    release(at(93, 70));
    ASSERT_EQ(form().controls.size(), before + 2);
    // Two controls arrive in one paste, and one undo step takes both away.
    EXPECT_EQ(undoCount(), 1u);
    EXPECT_EQ(nextUndoKind(), kCmdPaste);
    for (size_t i = before; i < before + 2; ++i) {
        EXPECT_EQ(form().controls[i].rect.left % 8, 0);
        EXPECT_EQ(form().controls[i].rect.top % 16, 0);
    }
    // The two keep their distance.
    EXPECT_EQ(form().controls[before + 1].rect.top - form().controls[before].rect.top,
              button(1).rect.top - button(0).rect.top);
    designer_test::grab(*frame, "designer_pasted_cells.png");
}

TEST_F(SurfaceEditing, APasteAndItsRedoShowHandlesOnThePastedControlsAlone)
{
    click(middleOf(button(0)));
    click(middleOf(button(1)), Qt::ShiftModifier);
    frame->RunEditCommand(kIdCopy);
    // Another button is selected before the paste, so that there are handles which have to
    // disappear.
    click(middleOf(button(2)));
    ASSERT_TRUE(handlesShownOn(button(2)));

    frame->RunEditCommand(kIdPaste);
    moveTo(at(120, 90), Qt::NoButton);
    click(at(120, 90));
    ASSERT_EQ(form().controls.size(), 5u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(handlesShownOn(button(i))) << i;
    EXPECT_TRUE(handlesShownOn(button(3)));
    EXPECT_TRUE(handlesShownOn(button(4)));

    // Redone while another control is selected, the paste again shows them alone selected.
    click(middleOf(button(2)));
    frame->UndoSteps(1, false);
    // The second argument true means redo. The pasted controls come back at places 3 and 4, so
    // button(3) is valid again only after this step.
    frame->UndoSteps(1, true);
    EXPECT_FALSE(handlesShownOn(button(2)));
    EXPECT_TRUE(handlesShownOn(button(3)));
}

TEST_F(SurfaceEditing, HandlesFollowAChangeOfTheColourScheme)
{
    click(middleOf(button(1)));
    ASSERT_TRUE(handlesShownOn(button(1)));
    const QPalette was = QApplication::palette();
    QPalette scheme = was;
    scheme.setColor(QPalette::Highlight, QColor(0, 160, 0));
    QApplication::setPalette(scheme);
    // The result is stored and the old palette put back before it is checked. The palette belongs
    // to the whole application, and later tests would otherwise run with the green one.
    const bool followed = handlesShownOn(button(1));
    QApplication::setPalette(was);
    EXPECT_TRUE(followed);
}

TEST_F(SurfaceEditing, TheUndoListNamesNewestFirstAndTheThirdEntryUndoesThree)
{
    click(middleOf(button(0)));
    drag(middleOf(button(0)), {30, 0});
    QTest::keyClick(surface(), Qt::Key_Right, Qt::ShiftModifier);
    frame->RunEditCommand(kIdDelete);
    designer_test::named<CToolBoxBarEx>(*frame, "ToolBox")->SelectTool(kCodePush, false);
    click(at(120, 80));
    // Move, Resize, Delete and Create were done in this order, and the list names them the other
    // way round.
    EXPECT_EQ(frame->UndoNames(false), (std::vector<std::string>{"Create", "Delete", "Resize", "Move"}));
    QMenu *menu = designer_test::named<QMenu>(*frame, "UndoList");
    // Sends the signal that fills the menu without showing it on screen.
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 4);
    // The third entry is Resize. Choosing it undoes Create, Delete and Resize together and leaves
    // only Move, and the redo list then starts with Resize, the step undone last.
    menu->actions()[2]->trigger();
    EXPECT_EQ(frame->UndoNames(false), std::vector<std::string>{"Move"});
    EXPECT_EQ(frame->UndoNames(true), (std::vector<std::string>{"Resize", "Delete", "Create"}));
    EXPECT_EQ(form().controls.size(), 3u);
}

TEST_F(SurfaceEditing, KindsTheScriptCannotHoldAreNotPastedAndTheUserIsTold)
{
    // Another program's template: a tree, a scroll bar and a list view beside a button.
    DialogTemplate t;
    // A width of -1 marks a template that holds loose controls instead of a form; the second case
    // below sets a real width to make it a whole form.
    t.width = -1;
    for (const int code : {kCodeTree, kCodePush, kCodeHScroll, kCodeListView, kCodeTree}) {
        TemplateControl c;
        c.type = uint32_t(code);
        c.style = DefaultStyle(code);
        c.x = 10;
        // Uses the number of controls already added, which gives 10, 30, 50, 70 and 90, so no two
        // overlap.
        c.y = int16_t(10 + 20 * int(t.controls.size()));
        c.width = 40;
        c.height = 14;
        c.id = uint16_t(500 + t.controls.size());
        t.controls.push_back(c);
    }
    const struct {
        const char *what;
        bool wholeForm;
    } cases[] = {{"the controls alone", false}, {"a whole form", true}};
    for (const auto &c : cases) {
        DialogTemplate copy = t;
        if (c.wholeForm)
            copy.width = 200;
        const std::vector<uint8_t> block = BuildTemplate(copy);
        // Not deleted here, because the clipboard takes ownership of the data in setMimeData.
        auto *mime = new QMimeData;
        mime->setData("DIALOG", QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(block.size())));
        QGuiApplication::clipboard()->setMimeData(mime);
        shell.asked.clear();
        frame->RunEditCommand(kIdPaste);
        ASSERT_EQ(shell.asked.size(), 1u) << c.what;
        // The tree occurs twice in the template but is named once, and the kinds come in the order
        // they are first met.
        EXPECT_NE(shell.asked[0].find("Tree, HScroll, List"), std::string::npos) << shell.asked[0];
        // Loose controls wait for a click to be placed. A whole form needs none.
        if (!c.wholeForm) {
            ASSERT_EQ(surface()->mode(), DesignSurface::Mode::Placing) << c.what;
            moveTo(at(120, 90), Qt::NoButton);
            click(at(120, 90));
        }
        // Asked for anew rather than read from res, since a pasted form becomes the current
        // resource in place of the one SetUp made.
        CQhRes *pasted = frame->resFile()->GetCurrentRes();
        ASSERT_TRUE(pasted && pasted->editor) << c.what;
        std::vector<int> kinds;
        for (const ControlRec &r : pasted->editor->form.controls)
            kinds.push_back(r.type);
        // Pasted alone, the one button that can be kept joins the three from SetUp, which makes
        // four. As a whole form, the new dialog holds just that button.
        EXPECT_EQ(kinds, c.wholeForm ? std::vector<int>{kCodePush} : std::vector<int>(4, kCodePush)) << c.what;
    }
}
