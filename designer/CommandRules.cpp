// The enabling rules of the designer window's commands, its undo names and its panes.
#include "designer/CommandRules.h"

#include <array>
#include <cstdio>

#include "designer/ControlRec.h"

namespace designer {

namespace {

// Answers the window's questions from the values passed in and from constant tables, keeping no
// state of its own. StateOfCommand handles the id ranges first and single ids in a switch, so an
// id inside a range never reaches the switch. The undo names are indexed by command kind and the
// tools by their place in the tool box, and the pane texts convert a pixel rectangle before
// printing it.
constexpr std::array<std::string_view, 9> kUndoNames = {"Create", "Delete", "Cut",         "Paste", "Resize",
                                                        "Move",   "Property Edit", "Layout", "Rename"};

struct Tool {
    int command;
    std::string_view name;
};
// The order is that of the tool box, not of the ids: index 2 is Button with 9003. ToolCommandId
// and ToolName read the same row, so they agree for every index.
constexpr std::array<Tool, kToolCount> kTools = {{
    {kIdPointer, "Pointer"}, {9000, "Label"}, {9003, "Button"}, {9001, "TextBox"}, {9011, "SpinButton"},
    {9004, "CheckBox"}, {9005, "RadioButton"}, {9002, "GroupBox"}, {9012, "PictureBox"}, {9007, "ListBox"},
    {9006, "ComboBox"}, {9014, "TreeList"}, {9017, "ProgressBar"}, {9018, "DateTimePicker"},
}};

// The kinds whose context menu the context-menu editor edits.
bool hasContextMenu(int type)
{
    switch (type) {
    case kCodeText: case kCodeCheck: case kCodeOption: case kCodeCombo: case kCodeList: case kCodeSpin:
    case kCodeForm:
        return true;
    default:
        return false;
    }
}

bool toolEnabled(int id, const DesignerState &s)
{
    // 9014 has a row in the tool table but is disabled in every state.
    if (id == 9014 || id == 9016)
        return false;
    if (id == kIdMenuBarEditor)
        return s.currentType == kCodeForm;
    if (id == kIdContextMenuEditor)
        return hasContextMenu(s.currentType);
    return s.formOpen;
}

} // namespace

CommandState StateOfCommand(int id, const DesignerState &s)
{
    const bool current = s.currentType >= 0;
    auto on = [](bool enabled, bool checked = false) { return CommandState{enabled, checked}; };
    if (id >= kIdFirstRecentFile && id <= kIdLastRecentFile)
        return on(true);
    if (id >= kIdFirstLayout && id <= kIdLastLayout) {
        // 7050 and 7051 work on push buttons and need just one; the layout commands below them
        // need two selected controls.
        if (id >= 7050)
            return on(s.arrangedButtons > 0);
        return on(s.selectedControls > 1);
    }
    // The pointer is checked by the same sum as the tools: 8999 - 9000 is -1, the value of
    // chosenTool when no tool is chosen. A test run disables the tools but leaves the check mark.
    if (id >= kIdPointer && id <= kIdContextMenuEditor)
        return on(!s.testing && toolEnabled(id, s), id - kIdFirstTool == s.chosenTool);
    switch (id) {
    case kIdNewFile: case kIdOpenFile: case kIdCloseDesigner: case kIdHelp: case kIdPanePosition: case kIdPaneSize:
        return on(true);
    case kIdRecentFiles:
        return on(!s.testing);
    case kIdSaveFile:
        return on(!s.testing && s.fileOpen && s.fileModified);
    case kIdSaveFileAs: case kIdCloseFile:
        return on(!s.testing && s.fileOpen);
    // With the focus in the resource view the commands that take controls out of the form or
    // start placing them do nothing: the user is looking at the file's tree, not the form.
    case kIdCut:
        return on(current && !s.focusInTree);
    case kIdCopy:
        return on(current);
    case kIdPaste:
        // A copied form can be pasted with no form open; copied controls need one to go into.
        return on(s.clipboardHasTemplate && (s.formOpen || s.clipboardHoldsForm));
    case kIdDelete: case kIdDuplicate:
        return on(current && s.currentType != kCodeForm && !s.focusInTree);
    case kIdSelectAll: case kIdEvents:
        return on(!s.testing && s.formOpen);
    case kIdUndo: case kIdRedo:
        return on(s.fileOpen && (s.focusInTree || s.currentResource) && (id == kIdUndo ? s.canUndo : s.canRedo));
    case kIdSizeToText:
        return on(s.selectionSizesToText);
    case kIdTestRun:
        return on(s.connected && s.executorExists && s.formOpen && !s.testing);
    case kIdPreview:
        return on(s.previewPossible && s.formOpen && !s.testing);
    case kIdCellMode:
        // Cell mode can be switched only while the current form holds no controls, but its check
        // mark shows in either case.
        return on(!s.currentResource || !s.editorHasControls, s.cellMode);
    default:
        return {};
    }
}

std::string_view UndoActionName(uint32_t kind)
{
    // The kind is unsigned, so one comparison covers every value outside the table.
    return kind < kUndoNames.size() ? kUndoNames[kind] : "<?>";
}

int ToolCommandId(int index) { return index >= 0 && index < kToolCount ? kTools[size_t(index)].command : -1; }

std::string_view ToolName(int index) { return index >= 0 && index < kToolCount ? kTools[size_t(index)].name : ""; }

std::string PositionPaneText(const Rect *r, bool cellMode, BaseUnits u)
{
    if (!r)
        return "left            top            ";
    const Rect c = PixelsToPaneUnits(*r, cellMode, u);
    char text[40];
    std::snprintf(text, sizeof text, "   %4d    %4d ", c.left, c.top);
    return text;
}

std::string SizePaneText(const Rect *r, bool cellMode, BaseUnits u)
{
    if (!r)
        return "width            height            ";
    const Rect c = PixelsToPaneUnits(*r, cellMode, u);
    char text[40];
    // Width and height are differences of the converted edges, not conversions of the pixel size.
    std::snprintf(text, sizeof text, "   %4d   %4d ", c.right - c.left, c.bottom - c.top);
    return text;
}

} // namespace designer
