// When the designer window's commands are enabled, the names its undo lists show, and the
// texts of the position and size panes. Pure functions of what the window knows, so the
// rules are checked without a window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "designer/FormEditState.h"

namespace designer {

// Command ids of the designer window.
enum DesignerCommand : int {
    kIdPaneSize = 134, kIdPanePosition = 133, kIdCut = 7021, kIdCopy = 7022, kIdPaste = 7023,
    kIdDelete = 7024, kIdDuplicate = 7025, kIdSizeToText = 7028, kIdFirstLayout = 7040,
    kIdLastLayout = 7051, kIdNewFile = 7054, kIdOpenFile = 7055, kIdSaveFile = 7056,
    kIdSaveFileAs = 7057, kIdCloseDesigner = 7058, kIdHelp = 57670, kIdTestRun = 7060, kIdPreview = 7061, kIdPointer = 8999,
    kIdFirstTool = 9000, kIdMenuBarEditor = 9015, kIdContextMenuEditor = 9022, kIdCloseFile = 40002,
    kIdSelectAll = 40020, kIdCellMode = 40026, kIdRecentFiles = 40032, kIdFirstRecentFile = 57617,
    kIdLastRecentFile = 57626, kIdUndo = 57643, kIdRedo = 57644, kIdEvents = 62135,
};

// What the rules look at.
struct DesignerState {
    bool fileOpen = false, fileModified = false, symbolsExist = false;
    bool formOpen = false;    // the current resource has a form on the surface
    bool testing = false;     // a test run is active
    int currentType = -1;     // type code of the current record; -1 none
    size_t selectedControls = 0;
    bool selectionSizesToText = false; // a selected label, push button, check box or option
    size_t arrangedButtons = 0;        // push buttons the arrange commands would move
    bool clipboardHasTemplate = false, clipboardHoldsForm = false;
    bool canUndo = false, canRedo = false; // of the list the focus chooses
    bool currentResource = false;          // a dialog is current (its list is the undo list)
    bool focusInTree = false;              // the focus is in the resource view
    bool editorHasControls = false;        // the current resource's form holds controls
    int chosenTool = -1;                   // the tool box's chosen type code; -1 the pointer
    bool cellMode = false;
    bool connected = false, executorExists = false;
    bool previewPossible = false; // the program can run a form without a host
};

struct CommandState {
    bool enabled = false, checked = false;
    bool operator==(const CommandState &) const = default;
};

CommandState StateOfCommand(int id, const DesignerState &s);

// The undo lists name a command by its kind; an unknown kind is "<?>".
std::string_view UndoActionName(uint32_t kind);

// The tool box's tools by index and the command id each stands for (id - 9000 is the type code).
inline constexpr int kToolCount = 14;
int ToolCommandId(int index);
std::string_view ToolName(int index);

// The panes' texts for the current item's rectangle in pixels of its form: cells in cell
// mode, else dialog units of the system font; without an item their header texts.
std::string PositionPaneText(const Rect *pixels, bool cellMode, BaseUnits system);
std::string SizePaneText(const Rect *pixels, bool cellMode, BaseUnits system);

} // namespace designer
