// The designer's record of the form and of each of its controls, without windows: the kind,
// styles, id, texts, rectangle in dialog units, selection bit and event slots. The design
// surface gives each record its window; everything the editing commands decide lives here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/CQhDlg.h"
#include "designer/EditorUtils.h"
#include "designer/ExtraData.h"

namespace designer {

class CQhRes;

// Control kinds by their type code.
enum ControlCode : int {
    kCodeLabel = 0, kCodeText = 1, kCodeFrame = 2, kCodePush = 3, kCodeCheck = 4,
    kCodeOption = 5, kCodeCombo = 6, kCodeList = 7, kCodeHScroll = 8, kCodeVScroll = 9,
    kCodeBlackFrame = 10, kCodeSpin = 11, kCodeImage = 12, kCodePicture = 13, kCodeTree = 14,
    kCodeMenu = 15, kCodeImageList = 16, kCodeProgress = 17, kCodeDate = 18,
    kCodeComboEx = 19, kCodeListView = 20, kCodeForm = 21,
};

inline constexpr uint32_t kBsDefPushButton = 0x1;
inline constexpr uint32_t kStateSelected = 0x1;

struct ControlRec {
    int type = kCodeLabel;
    uint32_t style = 0, exStyle = 0;
    int32_t id = 0;
    std::string text;
    Rect rect;                 // dialog units
    uint32_t state = 0;
    std::array<EventSlot, kEventSlots> events;
    // While the events of the form are being edited: what each slot became (kSlot*) and the
    // slots as they were, for Cancel.
    std::array<uint8_t, kEventSlots> slotEdits{};
    std::array<EventSlot, kEventSlots> eventBackup;
    std::string name, secondName;
    std::string contextMenu; // the name of the menu resource that is its context menu
    // The kind's extra block; it holds the status-line text and the three values too.
    ExtraData extra;
    int32_t liveId = 0;     // the matching live control while the form runs as a test
    uint32_t kindFlags = 0; // the item's flag word (date formats, text-box flags ...)
    // The parsed item the record was opened from and the rectangle it opened at: what the
    // surface does not edit goes back into the script from it, and an unmoved item keeps the
    // script's own numbers.
    std::optional<CQhDlg> origin;
    Rect openedRect;

    bool selected() const { return state & kStateSelected; }
};

// One open form: its own record, its controls in list order, and the selection: the selected
// bits of the records and the current item (the anchor of alignments), kept by name.
struct DesignForm {
    ControlRec form;
    std::vector<ControlRec> controls;
    std::string current;
    // Names of the form's script lines that the surface does not show and a save writes back
    // as they were: no control may take one, nor the id that would give it one as its default.
    std::vector<std::string> keptNames;

    ControlRec *Find(std::string_view name);
    ControlRec *Current() { return current.empty() ? nullptr : Find(current); }
    size_t SelectedCount() const;
    void DeselectAll();
    // Selects the item and makes it current; a control never shares the selection with the form.
    void Select(ControlRec &item);

    bool IsKeptName(std::string_view name) const;
    // The id a kept line's default name ends in.
    bool IsKeptId(int32_t id) const;
    // Taken by a control or by the default name of a kept line.
    bool IsIdUsed(int32_t id) const;
    // The first id after the form's that no control has.
    int32_t NextFreeControlId() const;
    // Appends a control of a kind with its default style, a free id and its default name,
    // and makes it the only selection.
    ControlRec &AddControl(int code, const Rect &rect);
    bool Remove(std::string_view name);
};

// The id a default name ("Tree_5") ends in; none for a name that ends in no "_<digits>".
std::optional<int32_t> DefaultNameId(std::string_view name);

// The default-name prefix of a kind; "Label" for 25 and 26, "Generic" for unknown codes.
std::string_view ControlTypeName(int code);

uint32_t DefaultStyle(int code);

// Flags of the kinds: sizable with handles, sized to its text.
bool IsSizable(int code);
bool CanSizeToText(int code);

// The control type code of a parsed item's kind (an ICON and an IMAGE are both images); -1
// for the banner and unknown kinds.
int CodeOfItemKind(uint16_t kind);
// The item kind a new record of a control code is written as: an image goes out as an IMAGE
// line, which keeps its picture file; 0 for the kinds the script has no line for (scroll
// bars, trees, list views, image lists, menus).
uint16_t ItemKindOfCode(int code);
inline bool ScriptHoldsKind(int code) { return ItemKindOfCode(code) != 0; }

// The records of a parsed dialog resource; false when it has no form.
bool FormFromResource(const CQhRes &res, DesignForm &out);

} // namespace designer
