// The designer window's rules without a window: when each command is enabled, the undo
// lists' names, the panes' texts, the clipboard's templates of the open form and item texts.
#include <gtest/gtest.h>

#include "designer/CommandRules.h"
#include "designer/FormTemplates.h"

using namespace designer;

namespace {

// The table's rows for this state rest on the defaults of DesignerState: they expect new and open
// to be enabled, but save, close, select all and the test run not. A field added with another
// default can change them.
DesignerState noFile() { return {}; }

DesignerState formOpen()
{
    DesignerState s;
    // The four flags go together for an open dialog that has controls. Rows that need an empty
    // form or an unopened one clear or leave out single flags, and fileModified stays off, so save
    // is expected to be disabled here.
    s.fileOpen = s.currentResource = s.formOpen = s.editorHasControls = true;
    return s;
}

DesignerState buttonsNoneSelected()
{
    DesignerState s = formOpen();
    // The count is of buttons that exist, while selectedControls keeps its default. That is the
    // point of the state: the row and column commands work without a selection, but align, delete
    // and copy need one.
    s.arrangedButtons = 2;
    return s;
}

DesignerState whileTesting()
{
    DesignerState s = formOpen();
    // The file counts as changed so that the disabled save in the table comes from the running
    // test. With an unchanged file save would be disabled anyway and the row would prove nothing.
    s.fileModified = true;
    s.testing = true;
    // A current control gives copy something to work on, since copy is one of the commands
    // expected to stay enabled during a test.
    s.currentType = kCodePush;
    return s;
}

DesignerState currentIs(int type, size_t selected = 1)
{
    DesignerState s = formOpen();
    s.currentType = type;
    // The form is not counted among the selected controls, so the count is forced to 0 when it is
    // current, whatever the caller passes.
    s.selectedControls = type == kCodeForm ? 0 : selected;
    return s;
}

FormEditState twoButtonsAndALabel()
{
    FormEditState st;
    st.form.form.type = kCodeForm;
    st.form.form.name = "Form_1";
    // The form is 200 by 100 and does not start at 0, 0, so a size read wrongly from right and
    // bottom would show up as 206 and 118.
    st.form.form.rect = {6, 18, 206, 118};
    auto add = [&](int type, const char *name, uint32_t style, Rect r) {
        ControlRec c;
        c.type = type;
        c.name = name;
        c.text = name;
        c.style = style;
        // The id is taken before the record is appended, so the controls get 2, 3 and 4 in list
        // order.
        c.id = int32_t(st.form.controls.size() + 2);
        c.rect = r;
        st.form.controls.push_back(c);
    };
    // The low four bits of the style mark the default button: 1 here, 0 for Cancel. The paste test
    // masks them with 0xF.
    add(kCodePush, "OK", 0x50010001, {10, 10, 50, 24});
    add(kCodePush, "Cancel", 0x50010000, {60, 10, 100, 24});
    add(kCodeLabel, "Name", 0x50000000, {10, 40, 60, 48});
    return st;
}

} // namespace

TEST(CommandRules, EnablingTable)
{
    struct Case {
        const char *what;
        DesignerState state;
        int id;
        bool enabled;
    } cases[] = {
        {"no file: new", noFile(), kIdNewFile, true},
        {"no file: open", noFile(), kIdOpenFile, true},
        {"no file: save", noFile(), kIdSaveFile, false},
        {"no file: save as", noFile(), kIdSaveFileAs, false},
        {"no file: close", noFile(), kIdCloseFile, false},
        {"no file: select all", noFile(), kIdSelectAll, false},
        {"no file: test", noFile(), kIdTestRun, false},
        {"no file: undo", [] { auto s = noFile(); s.canUndo = true; return s; }(), kIdUndo, false},
        {"no file: redo", [] { auto s = noFile(); s.canRedo = true; return s; }(), kIdRedo, false},
        {"unchanged file: save", formOpen(), kIdSaveFile, false},
        {"changed file: save", [] { auto s = formOpen(); s.fileModified = true; return s; }(), kIdSaveFile, true},
        {"buttons, none selected: row", buttonsNoneSelected(), 7050, true},
        {"buttons, none selected: column", buttonsNoneSelected(), 7051, true},
        {"buttons, none selected: align", buttonsNoneSelected(), 7040, false},
        {"buttons, none selected: delete", buttonsNoneSelected(), kIdDelete, false},
        {"buttons, none selected: copy", buttonsNoneSelected(), kIdCopy, false},
        {"one control: align", currentIs(kCodePush, 1), 7045, false},
        {"two controls: align", currentIs(kCodePush, 2), 7045, true},
        {"two controls: same height", currentIs(kCodePush, 2), 7049, true},
        {"form current: delete", currentIs(kCodeForm), kIdDelete, false},
        {"form current: duplicate", currentIs(kCodeForm), kIdDuplicate, false},
        {"form current: cut", currentIs(kCodeForm), kIdCut, true},
        {"control current: duplicate", currentIs(kCodeLabel), kIdDuplicate, true},
        {"focus in the tree: delete", [] { auto s = currentIs(kCodeLabel); s.focusInTree = true; return s; }(), kIdDelete, false},
        {"focus in the tree: cut", [] { auto s = currentIs(kCodeLabel); s.focusInTree = true; return s; }(), kIdCut, false},
        {"focus in the tree: duplicate", [] { auto s = currentIs(kCodeLabel); s.focusInTree = true; return s; }(), kIdDuplicate, false},
        {"focus in the tree: copy", [] { auto s = currentIs(kCodeLabel); s.focusInTree = true; return s; }(), kIdCopy, true},
        {"focus in the tree: paste of a form", [] { auto s = currentIs(kCodeLabel); s.focusInTree = s.clipboardHasTemplate = s.clipboardHoldsForm = true; return s; }(), kIdPaste, true},
        {"testing: save", whileTesting(), kIdSaveFile, false},
        {"testing: save as", whileTesting(), kIdSaveFileAs, false},
        {"testing: close file", whileTesting(), kIdCloseFile, false},
        {"testing: select all", whileTesting(), kIdSelectAll, false},
        {"testing: recent files", whileTesting(), kIdRecentFiles, false},
        {"testing: a tool", whileTesting(), 9003, false},
        {"testing: test again", whileTesting(), kIdTestRun, false},
        {"testing: new", whileTesting(), kIdNewFile, true},
        {"testing: copy", whileTesting(), kIdCopy, true},
        {"tree list tool", formOpen(), 9014, false},
        {"tool without a form", noFile(), 9003, false},
        {"tool with a form", formOpen(), 9003, true},
        {"menu-bar editor: form", currentIs(kCodeForm), kIdMenuBarEditor, true},
        {"menu-bar editor: button", currentIs(kCodePush), kIdMenuBarEditor, false},
        {"context-menu editor: text box", currentIs(kCodeText), kIdContextMenuEditor, true},
        {"context-menu editor: label", currentIs(kCodeLabel), kIdContextMenuEditor, false},
        {"cell mode with controls", formOpen(), kIdCellMode, false},
        {"cell mode on an empty form", [] { auto s = formOpen(); s.editorHasControls = false; return s; }(), kIdCellMode, true},
        {"paste of controls without a form", [] { auto s = noFile(); s.clipboardHasTemplate = true; return s; }(), kIdPaste, false},
        {"paste of a form without a form", [] { auto s = noFile(); s.clipboardHasTemplate = s.clipboardHoldsForm = true; return s; }(), kIdPaste, true},
        {"paste of controls into a form", [] { auto s = formOpen(); s.clipboardHasTemplate = true; return s; }(), kIdPaste, true},
        {"undo in the tree without a dialog", [] { auto s = noFile(); s.fileOpen = s.focusInTree = s.canUndo = true; return s; }(), kIdUndo, true},
        {"undo outside the tree without a dialog", [] { auto s = noFile(); s.fileOpen = s.canUndo = true; return s; }(), kIdUndo, false},
        {"size to text: a label selected", [] { auto s = currentIs(kCodeLabel); s.selectionSizesToText = true; return s; }(), kIdSizeToText, true},
        {"size to text: a list selected", currentIs(kCodeList), kIdSizeToText, false},
    };
    // EXPECT with the row's text lets the loop run on after a failure, so one run names every row
    // that is wrong.
    for (const auto &c : cases)
        EXPECT_EQ(StateOfCommand(c.id, c.state).enabled, c.enabled) << c.what;

    DesignerState s = formOpen();
    // The chosen tool is a type code, and -1 stands for no tool. The check mark then moves to the
    // pointer, which must not be checked while a tool is chosen.
    s.chosenTool = kCodePush;
    EXPECT_TRUE(StateOfCommand(9003, s).checked);
    EXPECT_FALSE(StateOfCommand(kIdPointer, s).checked);
    s.chosenTool = -1;
    EXPECT_TRUE(StateOfCommand(kIdPointer, s).checked);
}

TEST(CommandRules, ToolsAndUndoNames)
{
    // The argument is a position in the toolbox, not a type code. ToolCommandId turns the position
    // into kIdFirstTool plus the type code, except at position 0, which is the pointer.
    EXPECT_EQ(ToolName(2), "Button");
    EXPECT_EQ(ToolCommandId(2) - kIdFirstTool, kCodePush);
    EXPECT_EQ(ToolCommandId(0), kIdPointer);
    EXPECT_EQ(ToolCommandId(13) - kIdFirstTool, kCodeDate);
    EXPECT_EQ(UndoActionName(kCmdSize), "Resize");
    EXPECT_EQ(UndoActionName(kCmdRename), "Rename");
    // A kind without a name gives a placeholder, so the undo list can still show a line for it.
    EXPECT_EQ(UndoActionName(9), "<?>");
}

TEST(CommandRules, PanesInDialogUnitsOrCells)
{
    // With nothing current the panes name their values, each word followed by 12 blanks.
    EXPECT_EQ(PositionPaneText(nullptr, false, {8, 16}), "left            top            ");
    EXPECT_EQ(SizePaneText(nullptr, false, {8, 16}), "width            height            ");
    // Edges are converted first and then subtracted. With units of 6 by 13, top 32 * 8 / 13 rounds
    // to 20 and bottom 64 * 8 / 13 to 39, so the height is 19; converting the height of 32
    // directly would give 20.
    const Rect px{12, 32, 52, 64}; // pixels of the form
    EXPECT_EQ(PositionPaneText(&px, false, {6, 13}), "      8      20 ");
    EXPECT_EQ(SizePaneText(&px, false, {6, 13}), "     27     19 ");
    // In cell mode the font units play no part. With cells of 8 by 16 pixels, left 12 is cut down
    // to 1 and top 32 is 2.
    EXPECT_EQ(PositionPaneText(&px, true, {6, 13}), "      1       2 ");
    EXPECT_EQ(SizePaneText(&px, true, {6, 13}), "      5      2 ");
}

TEST(FormTemplates, SelectedControlsTravelAloneTheFormWithItsSize)
{
    FormEditState st = twoButtonsAndALabel();
    // The first and third controls are selected and the second is not, so the label has to move up
    // to index 1 in the template.
    st.form.Select(st.form.controls[0]);
    st.form.controls[2].state |= kStateSelected;
    std::string error;
    auto read = ReadClipboardTemplate(BuildTemplate(TemplateFromForm(st, true)), error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(read->holdsSelectionOnly());
    ASSERT_EQ(read->controls.size(), 2u);
    EXPECT_EQ(read->controls[1].name, "Name");
    EXPECT_EQ(read->controls[1].width, 50);

    st.form.DeselectAll();
    st.form.Select(st.form.form);
    // Once the form itself is selected, the same call takes the whole dialog, with its size and
    // its three controls.
    auto whole = ReadClipboardTemplate(BuildTemplate(TemplateFromForm(st, true)), error);
    ASSERT_TRUE(whole) << error;
    EXPECT_FALSE(whole->holdsSelectionOnly());
    EXPECT_EQ(whole->width, 200);
    EXPECT_EQ(whole->controls.size(), 3u);
}

TEST(FormTemplates, PastedDefaultButtonGivesWayToTheFormsOwn)
{
    FormEditState st = twoButtonsAndALabel();
    // With false the selection is ignored: nothing is selected here and still three items come
    // out.
    const DialogTemplate t = TemplateFromForm(st, false);
    auto into = PasteItemsFromTemplate(t, st.form); // the form has a default button
    ASSERT_EQ(into.size(), 3u);
    EXPECT_EQ(into[0].record.style & 0xF, 0u);
    EXPECT_EQ(into[0].record.rect, (Rect{10, 10, 50, 24}));
    DesignForm empty;
    // A form without a default button lets the pasted one keep its mark, so the low bits stay 1.
    EXPECT_EQ(PasteItemsFromTemplate(t, empty)[0].record.style & 0xF, 1u);
    // The union takes the outermost edges: right 100 comes from Cancel and bottom 48 from the
    // label.
    EXPECT_EQ(UnionOfItems(into), (Rect{10, 10, 100, 48}));
}

TEST(FormTemplates, ItemTextChangesOnlyWhenItDiffers)
{
    FormEditState st = twoButtonsAndALabel();
    // This refers into the control list, so nothing may be added to or removed from the list while
    // it is in use.
    ControlRec &ok = st.form.controls[0];
    EXPECT_FALSE(SetItemText(st, ok, "OK"));
    EXPECT_FALSE(st.modified);
    // An empty text is a real value and counts as a change. The call before it, with the same
    // text, had to leave the modified flag alone, or a mere visit to the field would mark the form
    // as changed.
    EXPECT_TRUE(SetItemText(st, ok, ""));
    EXPECT_TRUE(ok.text.empty());
    EXPECT_TRUE(st.modified && st.layoutChanged);
}
