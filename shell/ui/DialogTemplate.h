// The program's dialog templates as data, in place of a resource library: each dialog is one
// table of controls (id, kind, place and size in dialog units, the string number of its first
// text). Dialogs are built from them at run time and find their controls by id, as tests do.
#pragma once

#include <cstdint>
#include <span>

namespace app::ui {

enum class DlgCtl {
    Label,   // static text, wrapped when taller than one line
    Edit,    // one-line edit
    TextBox, // read-only text of several lines
    Check,
    RadioFirst, // radio button that starts a group of choices
    Radio,      // radio button of the group begun above it
    Password,   // one-line edit that echoes dots
    Button,
    DefButton, // the button Enter presses
    DropList,  // combo box that only picks
    ComboEdit, // combo box with an edit field
    List,
    Tree,
    Group,
    Icon,
    UpDown, // arrows that step the number of the edit just before it in the table
};

struct DlgItem {
    int id;
    DlgCtl kind;
    int16_t x, y, cx, cy;
    unsigned textId; // 0: no text
};

struct DlgTemplate {
    unsigned id;
    unsigned captionId; // 0: no caption
    int16_t cx, cy;
    std::span<const DlgItem> items;
};

// The standard ids of the buttons that end a dialog, and of its Help button.
inline constexpr int IDOK = 1, IDCANCEL = 2, IDHELP = 9, IDC_STATIC = -1;

// Adds templates that live for the whole run; a number already known keeps its first table.
void AddDialogTemplates(std::span<const DlgTemplate> templates);
// The template of the number, else null.
const DlgTemplate *FindDialogTemplate(unsigned id);
// For a static_assert beside each table.
constexpr bool controlIdsAreUnique(std::span<const DlgItem> items)
{
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
            if (items[i].id == items[j].id && items[i].id != IDC_STATIC)
                return false;
    return true;
}

} // namespace app::ui
