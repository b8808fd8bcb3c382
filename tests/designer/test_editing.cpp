// The editing core on records: the undo manager and its save point, the form commands, the
// geometry of the surface and the layout commands, from the edge cases of each.
#include <gtest/gtest.h>

#include "DesignerTestSupport.h"
#include "designer/CQhResFile.h"
#include "designer/FormCommands.h"
#include "designer/ResourceCommands.h"

using namespace designer;

namespace {

// Do adds one and Undo takes one away, so the value is the number of commands now in effect. It is
// held by reference and must outlive the stack, which is why the tests declare it first.
struct Counting : UndoCommand {
    int &value;
    bool canDo = true;
    explicit Counting(int &v, bool ok = true) : UndoCommand(kCmdProperty), value(v), canDo(ok) {}
    // With canDo false the value is not touched, so a refused command leaves no trace. The result
    // is the new value read as a bool, which is true as long as counting starts at 0 or above.
    bool Do() override { return canDo && ++value; }
    bool Undo() override { --value; return true; }
};

// Id, text, style and events keep their defaults; a test that depends on one of them sets it
// afterwards.
ControlRec control(int type, std::string name, Rect r)
{
    ControlRec c;
    c.type = type;
    c.name = std::move(name);
    c.rect = r;
    return c;
}

// The form's own record is kept apart from the list of controls. The controls are therefore
// numbered from index 0, and the form has to be selected through f.form.
DesignForm formOf(std::vector<ControlRec> controls, Rect formRect = {0, 0, 200, 100})
{
    DesignForm f;
    f.form.type = kCodeForm;
    f.form.name = "Form_1";
    f.form.id = 1;
    f.form.rect = formRect;
    f.controls = std::move(controls);
    return f;
}

// The last name given becomes the current control, which the layout commands use as their anchor,
// so the order of the names matters. Each name must exist, because the result of Find is
// dereferenced at once.
void select(DesignForm &f, std::initializer_list<const char *> names)
{
    f.DeselectAll();
    for (const char *n : names)
        f.Select(*f.Find(n));
}

const LayoutSettings kFine = LayoutSettings::For(false);
// Cell mode works on a grid 8 wide and 16 high, as the expected values below show. The other
// settings leave positions such as 11 or 33 as they are.
const LayoutSettings kCells = LayoutSettings::For(true);

} // namespace

TEST(UndoStack, LimitDropsTheOldest)
{
    int v = 0;
    UndoStack stack;
    // One command more than the list holds, so the first one has to be dropped.
    for (int i = 0; i < 101; ++i)
        ASSERT_TRUE(stack.Execute(std::make_unique<Counting>(v)));
    EXPECT_EQ(stack.undoKinds().size(), 100u);
    int undone = 0;
    while (stack.Undo())
        ++undone;
    EXPECT_EQ(undone, 100);
    // The dropped command can no longer be taken back, so its effect stays: 101 done less 100
    // undone leaves 1.
    EXPECT_EQ(v, 1);
    // The saved state fell off the list: no number of undos reaches it.
    EXPECT_NE(stack.counter(), 0);
}

TEST(UndoStack, CounterIsTheDistanceToTheSavePoint)
{
    int v = 0;
    UndoStack stack;
    stack.Execute(std::make_unique<Counting>(v));
    EXPECT_EQ(stack.counter(), 1);
    stack.Undo();
    EXPECT_EQ(stack.counter(), 0);
    stack.Redo();
    EXPECT_EQ(stack.counter(), 1);
    stack.Undo();
    EXPECT_EQ(stack.counter(), 0) << "the form equals its saved state";

    // Saved after one change; undo it and change something else: the saved state is gone.
    stack.Redo();
    stack.MarkSaved();
    // Saving sets the counter to 0, so undoing past that point makes it negative: the saved state
    // is now one redo ahead.
    stack.Undo();
    EXPECT_EQ(stack.counter(), -1);
    // A new command throws the redo list away, and the saved state with it. Plain counting would
    // go from -1 to 0 and report an unchanged form, so the stack has to remember that the save
    // point is lost.
    stack.Execute(std::make_unique<Counting>(v));
    EXPECT_NE(stack.counter(), 0);
    stack.Undo();
    EXPECT_NE(stack.counter(), 0);
    // An undo on an empty list returns false and must not shift the counter back to 0 either.
    EXPECT_FALSE(stack.Undo());
    EXPECT_NE(stack.counter(), 0);
}

TEST(UndoStack, ACommandThatCannotBeDoneIsDropped)
{
    int v = 0;
    UndoStack stack;
    stack.Execute(std::make_unique<Counting>(v));
    stack.Undo();
    // The undone command could still be redone before this call. A command that fails leaves
    // nothing to undo, yet the redo list is emptied all the same.
    EXPECT_FALSE(stack.Execute(std::make_unique<Counting>(v, false)));
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_FALSE(stack.CanUndo());
    EXPECT_EQ(v, 0);
}

TEST(FormCommands, DeleteUndoBringsTheControlBackWholeAtItsPlace)
{
    DesignForm f = formOf({control(kCodePush, "Push_2", {10, 10, 50, 22}),
                           control(kCodeText, "Text_3", {10, 30, 50, 42}),
                           control(kCodeList, "List_4", {10, 50, 60, 90})});
    f.controls[0].id = 2;
    f.controls[0].text = "OK";
    f.controls[0].style = 0x50010301;
    f.controls[0].events[0] = {33, "OnOk"};
    f.controls[0].extra.status = "Saves it";
    f.controls[2].extra.items.resize(2);
    f.controls[2].extra.items[1].text = "second";
    f.controls[2].events[3] = {68, "OnPick"};
    // These are copies, since the records in the list are gone after the delete and references to
    // them would dangle.
    const ControlRec push = f.controls[0], list = f.controls[2];
    FormContext ctx{f, kFine, {}, {}};
    UndoStack stack;
    // The first and the last control go and the middle one stays. Undo therefore has to restore
    // positions 0 and 2; appending both at the end would put Text_3 first.
    select(f, {"Push_2", "List_4"});
    ASSERT_TRUE(stack.Execute(std::make_unique<DeleteCommand>(ctx, kCmdDelete)));
    EXPECT_EQ(f.Find("Push_2"), nullptr);
    ASSERT_EQ(f.controls.size(), 1u);

    // Renaming another control afterwards: the delete's snapshot has nothing to rename.
    f.Find("Text_3")->name = "txtName";
    stack.RenameAll("Text_3", "txtName");
    ASSERT_TRUE(stack.Undo());
    // Handlers, status text and list items come back too: the next save writes them, and the
    // host program's handlers are still called.
    ASSERT_EQ(f.controls.size(), 3u);
    for (const auto &[back, was] : {std::pair{&f.controls[0], &push}, std::pair{&f.controls[2], &list}}) {
        EXPECT_EQ(back->name, was->name);
        EXPECT_EQ(back->type, was->type);
        EXPECT_EQ(back->text, was->text);
        EXPECT_EQ(back->style, was->style);
        EXPECT_EQ(back->id, was->id);
        EXPECT_EQ(back->rect, was->rect);
        EXPECT_EQ(back->events, was->events);
        EXPECT_EQ(back->extra, was->extra);
    }
    // The rename was made outside the stack, so undoing the delete must not bring the old name
    // back.
    EXPECT_EQ(f.controls[1].name, "txtName");
    EXPECT_EQ(f.SelectedCount(), 0u);
    // Nothing is selected at this point, so redo has to delete the controls the command remembers
    // and cannot go by the selection.
    ASSERT_TRUE(stack.Redo());
    EXPECT_EQ(f.controls.size(), 1u);
}

TEST(FormCommands, CreateTakesTheNextFreeIdAndUndoRemovesIt)
{
    DesignForm f = formOf({});
    // Ids continue from the form's own: with 100 taken by the form the controls get 101 and 102,
    // and their names are built from these ids.
    f.form.id = 100;
    FormContext ctx{f, kFine, {}, {}};
    UndoStack stack;
    stack.Execute(std::make_unique<CreateCommand>(ctx, kCodePush, Rect{0, 0, 40, 12}));
    stack.Execute(std::make_unique<CreateCommand>(ctx, kCodePush, Rect{0, 20, 40, 32}));
    ASSERT_EQ(f.controls.size(), 2u);
    EXPECT_EQ(f.controls[0].name, "Push_101");
    EXPECT_EQ(f.controls[1].name, "Push_102");
    // A new control takes over the selection from the one created before it.
    EXPECT_TRUE(f.controls[1].selected());
    EXPECT_FALSE(f.controls[0].selected());
    stack.Undo();
    EXPECT_EQ(f.controls.size(), 1u);
    stack.Redo();
    EXPECT_EQ(f.controls.back().name, "Push_102");
}

TEST(FormCommands, MoveAndAlignUndoAndRedo)
{
    DesignForm f = formOf({control(kCodePush, "a", {10, 10, 50, 22}),
                           control(kCodePush, "b", {30, 40, 60, 52})});
    FormContext ctx{f, kFine, {}, {}};
    UndoStack stack;
    select(f, {"b"});
    stack.Execute(std::make_unique<MoveCommand>(ctx, kMove, Rect{70, 40, 100, 52}));
    EXPECT_EQ(f.Find("b")->rect, (Rect{70, 40, 100, 52}));
    stack.Undo();
    EXPECT_EQ(f.Find("b")->rect, (Rect{30, 40, 60, 52}));
    stack.Redo();
    EXPECT_EQ(f.Find("b")->rect.left, 70);

    select(f, {"b", "a"}); // a is the anchor
    stack.Execute(std::make_unique<AlignControlsCommand>(ctx, kLayoutAlignLeft));
    // Only the position changes: the left edge goes from 70 to 10 and the width of 30 stays,
    // giving a right edge of 40.
    EXPECT_EQ(f.Find("b")->rect, (Rect{10, 40, 40, 52}));
    // The selection is cleared on purpose. Undo must bring back a as the current control, because
    // it was the anchor when the command ran.
    f.DeselectAll();
    stack.Undo();
    EXPECT_EQ(f.Find("b")->rect.left, 70);
    EXPECT_EQ(f.current, "a");
    stack.Redo();
    EXPECT_EQ(f.Find("b")->rect.left, 10);
}

TEST(FormCommands, PasteMakesFreshNamesAndUndoTakesThemAway)
{
    DesignForm f = formOf({control(kCodePush, "Push_2", {0, 0, 40, 12})});
    f.controls[0].id = 2;
    FormContext ctx{f, kFine, {}, {}};
    UndoStack stack;
    ControlRec ok = control(kCodePush, "", {0, 20, 40, 32}), text = control(kCodeText, "", {0, 40, 40, 52});
    ok.id = 2;
    text.id = 9;
    // Each item pairs a record with the name it would like to have. Push_2 is taken in this form
    // and becomes Push_3, while Text_9 is free and is kept.
    std::vector<PasteCommand::Item> items = {{ok, "Push_2"}, {text, "Text_9"}};
    stack.Execute(std::make_unique<PasteCommand>(ctx, items));
    ASSERT_EQ(f.controls.size(), 3u);
    EXPECT_EQ(f.controls[1].name, "Push_3");
    EXPECT_EQ(f.controls[2].name, "Text_9");
    // The pasted controls end up selected together, ready to be moved as a group.
    EXPECT_TRUE(f.controls[1].selected() && f.controls[2].selected());
    stack.Undo();
    EXPECT_EQ(f.controls.size(), 1u);
    stack.Redo();
    EXPECT_EQ(f.controls.size(), 3u);
}

TEST(FormCommands, PropertyFollowsTheItemsNewName)
{
    DesignForm f = formOf({control(kCodePush, "Push_2", {0, 0, 40, 12})});
    FormContext ctx{f, kFine, {}, {}};
    // The command leaves the change itself to this function and finds the item by name. It returns
    // false for a property it does not know, which tells the caller that nothing was changed.
    ApplyProperty apply = [](DesignForm &, ControlRec &item, const std::string &property, const std::string &value) {
        if (property == kNameProperty)
            item.name = value;
        else if (property == "Caption")
            item.text = value;
        else
            return false;
        return true;
    };
    UndoStack stack;
    stack.Execute(std::make_unique<PropertyCommand>(ctx, "Push_2", std::string(kNameProperty), "btnOk", "Push_2", apply));
    // This command is made with the new name. Undo runs backwards, so the caption is restored
    // while the item is still btnOk; the name command must then find it under that name too, not
    // under the one it was made with.
    stack.Execute(std::make_unique<PropertyCommand>(ctx, "btnOk", "Caption", "OK", "", apply));
    EXPECT_EQ(f.controls[0].name, "btnOk");
    stack.Undo();
    stack.Undo();
    EXPECT_EQ(f.controls[0].name, "Push_2");
    EXPECT_EQ(f.controls[0].text, "");
    stack.Redo();
    stack.Redo();
    EXPECT_EQ(f.controls[0].name, "btnOk");
    EXPECT_EQ(f.controls[0].text, "OK");
    // No item has this name, so the command cannot be done and Execute reports false.
    EXPECT_FALSE(stack.Execute(std::make_unique<PropertyCommand>(ctx, "gone", "Caption", "x", "", apply)));
}

TEST(ResourceCommands, RemoveAndRenameUndo)
{
    auto file = designer_test::parse(designer_test::readFile(designer_test::goldenDir() / "forms.rc"));
    CQhRes *main = file->GetRes(0);
    ASSERT_TRUE(main);
    const std::string name = main->name;
    UndoStack stack;
    ASSERT_TRUE(stack.Execute(std::make_unique<RenameCommand>(*file, *main, "Customers")));
    EXPECT_EQ(main->name, "Customers");
    // A name with blanks is refused and must not enter the undo list, or the two undos further
    // down would not reach the first rename.
    EXPECT_FALSE(stack.Execute(std::make_unique<RenameCommand>(*file, *main, "not a name")));
    ASSERT_TRUE(stack.Execute(std::make_unique<RemoveCommand>(*file, *main)));
    bool present = false;
    // The resource is looked for by address, not by name. After the undo the same object has to be
    // back in the file, so pointers to it such as main still hold.
    file->ForEachRes([&](CQhRes &r) { present |= &r == main; });
    EXPECT_FALSE(present);
    stack.Undo();
    stack.Undo();
    file->ForEachRes([&](CQhRes &r) { present |= &r == main; });
    EXPECT_TRUE(present);
    EXPECT_EQ(main->name, name);
    // Two commands were done and two undone; the refused rename did not count.
    EXPECT_EQ(stack.counter(), 0);
}

TEST(Surface, SnapsToTheNearestGridLineAndAHalfRoundsDown)
{
    // The grid step is 8 across. 12 lies midway between 8 and 16 and goes to 8, while 13 goes to
    // 16. Below zero the nearest line counts as well: -3 goes to 0 and -5 to -8.
    struct { int x, want; } cases[] = {{12, 8}, {13, 16}, {4, 0}, {5, 8}, {-3, 0}, {-5, -8}};
    for (const auto &c : cases)
        EXPECT_EQ(SnapRect({c.x, 0, c.x + 10, 5}, 0x19, kCells).left, c.want) << c.x;
    // The whole rectangle shifts with its top left corner: 12, 20 goes to 8, 16, and right and
    // bottom move by the same 4, so the size of 18 by 20 is kept.
    Rect r = SnapRect({12, 20, 30, 40}, 0x19, kCells);
    EXPECT_EQ(r, (Rect{8, 16, 26, 36}));
}

TEST(Surface, LimitsOfMovesAndResizes)
{
    // Without its drop-down part the combo box ends at 76 - 48 = 28, which rounds up to the grid
    // line at 32. Together with its right edge of 48 this gives the least size of the form further
    // down.
    DesignForm f = formOf({control(kCodeCombo, "cbo", {8, 16, 48, 76})}, {0, 0, 100, 96});
    // Past the right edge: the right stops at the edge, the left floored to the grid.
    EXPECT_EQ(ClampRect(f, {80, 0, 110, 12}, 0, kMove, false, kCells), (Rect{64, 0, 94, 12}));
    // A combo box 60 tall (48 of drop-down) may go down until its top 12 reach the bottom.
    EXPECT_EQ(ExtraHeight(f.controls[0]), 48);
    // A top of 84 is just allowed, since 84 + 12 is the form's height of 96, and it is left off
    // the grid. A top of 100 is pulled back to that limit and then floored to the grid, which
    // gives 80.
    EXPECT_EQ(ClampRect(f, {8, 84, 48, 144}, 48, kMove, false, kCells).top, 84);
    EXPECT_EQ(ClampRect(f, {8, 100, 48, 160}, 48, kMove, false, kCells).top, 80);
    // Shrinking until the edges meet leaves one grid step.
    EXPECT_EQ(ClampRect(f, {8, 16, 8, 28}, 0, kRight, false, kCells).right, 16);
    // Edges that have crossed are treated like edges that meet: the right edge stays at 16 and the
    // left is put one step before it, at 8.
    EXPECT_EQ(ClampRect(f, {30, 16, 16, 28}, 0, kLeft, false, kCells).left, 8);
    // The form cannot cut off a control; the drop-down part does not count.
    EXPECT_EQ(ClampRect(f, {0, 0, 20, 20}, 0, kBottomRight, true, kCells), (Rect{0, 0, 48, 32}));
    // The form itself moves without limits.
    EXPECT_EQ(ClampRect(f, {-50, -50, 50, 46}, 0, kMove, true, kCells).left, -50);
}

TEST(Surface, HandleHitTest)
{
    // On a rectangle of 40 by 20 the handles are 6 across: x 5 still hits the left one and x 6
    // does not. Points on the border between two handles, such as 0, 13, move the control.
    struct { int x, y, want; } cases[] = {
        {0, 0, kTopLeft}, {0, 19, kBottomLeft}, {0, 10, kLeft}, {0, 13, kMove},
        {39, 0, kTopRight}, {39, 10, kRight}, {39, 19, kBottomRight}, {20, 0, kTop},
        {20, 19, kBottom}, {20, 10, kMove}, {10, 0, kMove}, {5, 7, kLeft}, {6, 0, kMove},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HitTestHandle(40, 20, c.x, c.y, true), c.want) << c.x << "," << c.y;
    // With the last argument false there are no handles, so even the corner moves the control.
    EXPECT_EQ(HitTestHandle(40, 20, 0, 0, false), kMove);
}

TEST(Surface, TrackedRectangleFollowsTheHandle)
{
    DesignForm f = formOf({});
    // The two numbers say where the top left corner would be if the whole rectangle followed the
    // mouse. Their distance from start is added to the dragged edges: 21 is 5 past 16, so the
    // right edge goes from 48 to 53 and snaps to 56.
    const Rect start{16, 16, 48, 32};
    EXPECT_EQ(TrackRect(f, start, kMove, 27, 20, 0, false, kCells), (Rect{24, 16, 56, 32}));
    EXPECT_EQ(TrackRect(f, start, kBottomRight, 21, 27, 0, false, kCells), (Rect{16, 16, 56, 48}));
    EXPECT_EQ(TrackRect(f, start, kTop, 0, 0, 0, false, kCells), (Rect{16, 0, 48, 32}));
}

TEST(Surface, SelectionByClickTabAndBand)
{
    DesignForm f = formOf({control(kCodeFrame, "grp", {0, 0, 100, 60}), control(kCodePush, "in", {10, 10, 50, 22}),
                           control(kCodeText, "t", {10, 70, 50, 82})});
    // A click on a group box selects the control lying inside it.
    EXPECT_EQ(ControlAtPoint(f, 20, 15)->name, "in");
    EXPECT_EQ(ControlAtPoint(f, 80, 50)->name, "grp");
    // Null means that no control is under the point, only the form's bare surface.
    EXPECT_EQ(ControlAtPoint(f, 150, 90), nullptr);

    ClickSelect(f, *f.Find("in"), false);
    ClickSelect(f, *f.Find("t"), true);
    EXPECT_EQ(f.SelectedCount(), 2u);
    // The result is false because the click took the control out of the selection.
    EXPECT_FALSE(ClickSelect(f, *f.Find("in"), true)); // Shift-click on a selected control
    EXPECT_EQ(f.SelectedCount(), 1u);
    ClickSelect(f, f.form, false);
    ClickSelect(f, *f.Find("t"), true); // Shift-click while the form is selected replaces
    EXPECT_FALSE(f.form.selected());
    EXPECT_EQ(f.SelectedCount(), 1u);

    SelectNext(f); // from the last control: the form
    EXPECT_EQ(f.current, "Form_1");
    SelectPrevious(f); // from the form: the last control
    EXPECT_EQ(f.current, "t");
    f.DeselectAll();
    // With nothing selected, the walk begins at the first control in the list.
    SelectNext(f);
    EXPECT_EQ(f.current, "grp");

    RubberBandSelect(f, {200, 200, 210, 210}, false); // touches nothing: unchanged
    EXPECT_EQ(f.current, "grp");
    // Touching is enough: the band covers none of the three controls completely. The first one in
    // the list becomes the current one.
    RubberBandSelect(f, {45, 15, 60, 75}, false);
    EXPECT_EQ(f.SelectedCount(), 3u);
    EXPECT_EQ(f.current, "grp");
    RubberBandSelect(f, {5, 5, 5, 5}, false); // a click selects the form
    EXPECT_TRUE(f.form.selected());
    EXPECT_EQ(f.SelectedCount(), 1u);
}

TEST(Surface, NudgeGoesToTheNextGridLine)
{
    // From 13 the step to the left ends on the line at 8, not at 13 - 8 = 5. A control already on
    // a line, as in the next case, moves a full step.
    EXPECT_EQ(NudgeRect({13, 16, 33, 32}, -1, 0, kCells).left, 8);
    EXPECT_EQ(NudgeRect({16, 16, 36, 32}, -1, 0, kCells).left, 8);
    EXPECT_EQ(NudgeRect({13, 16, 33, 32}, 1, 0, kCells).left, 16);
    EXPECT_EQ(NudgeRect({16, 16, 36, 32}, 0, 1, kCells), (Rect{16, 32, 36, 48}));
}

TEST(Layout, AlignmentAndLineUp)
{
    DesignForm f = formOf({control(kCodeLabel, "c", {20, 30, 22, 40}),
                           control(kCodeLabel, "a", {10, 10, 15, 20})});
    select(f, {"c", "a"});
    EXPECT_TRUE(AlignToAnchor(f, kCentreHorizontally, kFine));
    EXPECT_EQ(f.Find("c")->rect.left, 11); // 5 / 2 = 2, 2 / 2 = 1

    DesignForm row = formOf({control(kCodePush, "p1", {0, 0, 10, 12}), control(kCodePush, "p2", {0, 20, 20, 32}),
                             control(kCodePush, "anchor", {100, 40, 130, 52}), control(kCodePush, "p4", {0, 60, 10, 72})});
    // The anchor is named last but lies between the others in the list. p4 is selected before it
    // and still goes to its right, at 130 + 6 = 136, so the order of selection does not decide the
    // side.
    select(row, {"p1", "p2", "p4", "anchor"});
    EXPECT_TRUE(LineUp(row, kLineUpAcross, kFine));
    EXPECT_EQ(row.Find("p1")->rect, (Rect{100 - 30 - 12, 0, 100 - 20 - 12, 12}));
    EXPECT_EQ(row.Find("p2")->rect.left, 100 - 20 - 6);
    EXPECT_EQ(row.Find("anchor")->rect.left, 100);
    EXPECT_EQ(row.Find("p4")->rect.left, 136);

    select(row, {"p1", "anchor"});
    // False means that nothing had to change, so no undo entry is needed for it.
    EXPECT_FALSE(MakeSameSize(row, kSameHeight, kFine)); // both are 12 tall already
    row.Find("p1")->rect = {58, 30, 68, 42};
    row.Find("anchor")->rect = {100, 40, 130, 60};
    EXPECT_TRUE(MakeSameSize(row, kSameHeight, kFine));
    EXPECT_EQ(row.Find("p1")->rect, (Rect{58, 22, 68, 42})); // the bottom edge stays
}

TEST(Layout, ArrangeButtons)
{
    DesignForm one = formOf({control(kCodePush, "ok", {0, 0, 40, 12}), control(kCodeLabel, "l", {0, 0, 10, 10})});
    EXPECT_TRUE(ArrangeButtons(one, kButtonsInRow, kFine)); // nothing selected: every button
    EXPECT_EQ(one.Find("ok")->rect, (Rect{80, 100 - 6 - 12, 120, 100 - 6}));
    EXPECT_EQ(one.Find("l")->rect, (Rect{0, 0, 10, 10}));

    std::vector<ControlRec> wide;
    // Eight buttons of 30 need 240 units and the form has 200. The gap does not shrink below 3, so
    // the row starts at 0 and runs past the right edge.
    for (int i = 0; i < 8; ++i)
        wide.push_back(control(kCodePush, "b" + std::to_string(i), {0, 0, 30, 12}));
    DesignForm eight = formOf(wide);
    ArrangeButtons(eight, kButtonsInRow, kFine);
    EXPECT_EQ(eight.controls[0].rect.left, 0);
    EXPECT_EQ(eight.controls[1].rect.left, 33); // the least gap

    DesignForm column = formOf({control(kCodePush, "a", {0, 0, 40, 12}), control(kCodePush, "b", {0, 0, 30, 12})});
    // Once a button is selected only the selection is arranged, and a stays where it is. The
    // margin of 6 puts the right edge of b at 200 - 6 = 194.
    select(column, {"b"});
    ArrangeButtons(column, kButtonsInColumn, kFine);
    EXPECT_EQ(column.Find("b")->rect, (Rect{164, 6, 194, 18}));
    EXPECT_EQ(column.Find("a")->rect, (Rect{0, 0, 40, 12}));
}

TEST(Layout, CellModeKeepsLeftAndTopOnTheGrid)
{
    DesignForm f = formOf({control(kCodePush, "a", {16, 16, 56, 32}), control(kCodePush, "b", {40, 48, 75, 64})},
                          {0, 0, 320, 192});
    select(f, {"b", "a"});
    // Centring alone would put b, 35 wide, near 19 under a middle of 36. The result has to be
    // snapped to the grid afterwards.
    AlignToAnchor(f, kCentreHorizontally, kCells);
    EXPECT_EQ(f.Find("b")->rect.left % 8, 0);
    ArrangeButtons(f, kButtonsInRow, kCells);
    for (const auto &c : f.controls) {
        EXPECT_EQ(c.rect.left % 8, 0) << c.name;
        EXPECT_EQ(c.rect.top % 16, 0) << c.name;
    }
}

TEST(Layout, SizeToText)
{
    DesignForm f = formOf({control(kCodePush, "p", {0, 0, 60, 12}), control(kCodeLabel, "l", {0, 20, 60, 32}),
                           control(kCodeText, "t", {0, 40, 60, 52})});
    f.controls[0].text = "Go";
    f.controls[1].text = "Name:";
    TextMeasure m{[](std::string_view text, bool) { return int(text.size()) * 6; }, 6, 40};
    FormContext ctx{f, kFine, m, {}};
    UndoStack stack;
    select(f, {"p", "l", "t"});
    stack.Execute(std::make_unique<SizeToTextCommand>(ctx));
    EXPECT_EQ(f.Find("p")->rect.right, 40); // never below the default width
    EXPECT_EQ(f.Find("l")->rect.right, 21); // 30 pixels are 20 units, and one more
    // A text box does not size to its text, so it keeps its width although it is selected.
    EXPECT_EQ(f.Find("t")->rect.right, 60);
    stack.Undo();
    EXPECT_EQ(f.Find("l")->rect.right, 60);
    EXPECT_EQ(f.Find("p")->rect.right, 60);
}
