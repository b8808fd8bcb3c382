/*
 * Reads and writes single properties of host windows, and sets up spin buttons from one record.
 * DoProperty finds the object, decides by the action field between get and set, and switches on
 * the property; groups with rules of their own go to the helper functions above it. State sits
 * partly in the CWMObj, which exists without a widget, and partly in its HostWindow, which may be
 * null and is tested before use. Some gets also write their value into the packet at 24 through
 * reply, others answer by return value alone, so the two kinds must not be mixed up when a case is
 * changed.
 */
#include "remotegui/PropertyCommands.h"

#include "platform/bytes.h"
#include "remotegui/CDwm.h"
#include "remotegui/CommandFields.h"
#include "remotegui/DwmStrings.h"
#include "remotegui/HostIcons.h"
#include "remotegui/PropertyNames.h"
#include "terminal/CWMObj.h"

namespace remotegui {

using namespace terminal;
using platform::loadLe16;
using platform::loadLe32;
using platform::storeLe32;

namespace {

// Text for the error message; the test itself is whether the window answers listSelection.
constexpr const char *kListKinds = "wCLASS_LIST_BOX or wCLASS_COMBO_BOX or wCLASS_TREE_LIST";

// Null both for an object without a widget and for a widget that is not a HostWindow, so one null
// test covers the two.
HostWindow *windowOf(CWMObj &obj) { return dynamic_cast<HostWindow *>(obj.GetWnd()); }

// A get that also writes its value at offset 24.
int32_t reply(std::span<uint8_t> p, int32_t value)
{
    // This overwrites the value the host sent, which DoProperty has already copied out by then.
    storeLe32(p.data() + 24, uint32_t(value));
    return value;
}

// Answers -2 to set the refusal of a read-only property apart from the -1 of a missing object.
int32_t notSettable(CDwm &dwm, uint32_t property, uint32_t action)
{
    dwm.SetErrorText(NotSettableText(GetPropertyName(property), action));
    return -2;
}

// The command's own action and value go with the text.
int32_t wrongClass(CDwm &dwm, CWMObj &obj, std::span<const uint8_t> p, uint32_t property, const char *expected)
{
    // Action and value are read from the packet again, so this has to run before reply changes
    // offset 24.
    dwm.SetErrorText(WrongClassText(obj.windowNumber(), obj.typeCode(), GetPropertyName(property), expected,
                                    loadLe32(p.data() + 28), loadLe32(p.data() + 24)));
    return -2;
}

// The properties the host may name that mean nothing here: 15011, and the host reads 0.
int32_t unknown(CDwm &dwm, uint32_t property)
{
    dwm.SetErrorText(UnknownPropertyText("cwProperty", GetPropertyName(property)));
    return 0;
}

// The answer of a window operation that only some kinds have: -1 where the kind has none.
int32_t done(bool ok) { return ok ? 0 : -1; }

int32_t listProperty(CDwm &dwm, CWMObj &obj, HostWindow *window, std::span<uint8_t> p, uint32_t property,
                     bool set, int32_t value, uint32_t action)
{
    // The pair holds the selected index first and the number of items second. Its absence marks a
    // window that is no list, for gets and sets alike.
    const auto selection = window ? window->listSelection() : std::nullopt;
    if (!selection)
        return wrongClass(dwm, obj, p, property, kListKinds);
    if (property == HP_NUM_ITEMS)
        return set ? notSettable(dwm, property, action) : reply(p, selection->second);
    if (!set)
        return reply(p, selection->first);
    // The value is cut to 16 bits before ItemIndex sees it: -1 arrives there as 0xFFFF.
    return done(window->setListSelection(ItemIndex(uint16_t(value))));
}

// Works on the form around the object, as the default button is kept there. A set with a value
// other than 0 names this object, and 0 passes window number 0. A get tells which button the form
// has, whichever object was asked.
int32_t defaultButton(CWMObj &obj, std::span<uint8_t> p, bool set, int32_t value)
{
    CWMObj *form = obj.GetFormObj(true);
    if (!form)
        return -1;
    if (set)
        return done(form->SetDefButton(value != 0 ? obj.windowNumber() : 0));
    CWMObj *button = form->GetDefButton();
    if (!button)
        return -1;
    // Unlike reply, the number goes into the packet alone and the return value is 0 for success,
    // so the host has to read offset 24.
    storeLe32(p.data() + 24, uint32_t(button->windowNumber()));
    return 0;
}

// The caret is a pair of column and row. A set passes the coordinate that was named and an empty
// optional for the other one; a get picks its half of the pair.
int32_t caretProperty(HostWindow *window, std::span<uint8_t> p, uint32_t property, bool set, int32_t value)
{
    const bool column = property == HP_CURSOR_COL;
    if (set)
        return done(window && window->setCaret(column ? std::optional(value) : std::nullopt,
                                                column ? std::nullopt : std::optional(value)));
    const auto at = window ? window->caret() : std::nullopt;
    if (!at)
        return -1;
    return reply(p, column ? at->first : at->second);
}

int32_t browseProperty(HostWindow *window, std::span<uint8_t> p, uint32_t property, bool set, int32_t value)
{
    // Kind 1 is left for HP_EDIT_CUSTOM, the one other property DoProperty sends here.
    const int kind = property == HP_EDIT_CALCULATOR ? 2 : property == HP_EDIT_FILE ? 3
                     : property == HP_EDIT_FOLDER   ? 4
                                                    : 1;
    const auto now = window ? window->browseKind() : std::nullopt;
    if (!now)
        return -1;
    // A window has one kind at a time, so each property reads as a yes or no: with kind 3 in force
    // HP_EDIT_FILE gives 1 and HP_EDIT_FOLDER gives 0.
    if (!set)
        return reply(p, *now == kind ? 1 : 0);
    return done(window->setBrowseKind(value != 0 ? kind : 0));
}

// The icon table's entry on a push button (the picture button).
int32_t bitmapProperty(CDwm &dwm, CWMObj &obj, HostWindow *window, std::span<const uint8_t> p, uint32_t property,
                       bool set, int32_t value)
{
    if (obj.typeCode() != wCLASS_BUTTON || !window)
        return wrongClass(dwm, obj, p, property, "wCLASS_BUTTON");
    // Alignment is squeezed to 0 or 1, so a value of 5 is stored as 1.
    if (property == HP_BITMAP_ALIGN) {
        if (set)
            return done(window->setButtonIconAlignment(value != 0 ? 1 : 0));
        return window->buttonIconAlignment().value_or(-1);
    }
    // The table entry cannot be read back; a get answers 0.
    if (!set)
        return 0;
    // The value is an entry number, and one without an icon file answers -1 and leaves the button
    // alone.
    const std::optional<std::filesystem::path> icon = HostIconFile(value);
    return icon ? done(window->setButtonIcon(*icon)) : -1;
}

// The form's side banner: attached by HP_BANNER, then its colours and its icon.
int32_t bannerProperty(HostWindow *window, std::span<uint8_t> p, uint32_t property, bool set, int32_t value)
{
    if (!window)
        return -1;
    // The get returns the placement without writing it at 24, while the colours below go through
    // reply. The value is passed as unsigned, as the colours are.
    if (property == HP_BANNER) {
        if (set)
            return done(window->attachBanner(uint32_t(value)));
        const auto placement = window->bannerPlacement();
        return placement ? int32_t(*placement) : -1;
    }
    if (property == HP_BANNER_ICON) {
        if (!set)
            return 0;
        const std::optional<std::filesystem::path> icon = HostIconFile(value);
        return icon ? done(window->setBannerIcon(*icon)) : -1;
    }
    // Index 2 stands for HP_BANNER_EDGECL, the remaining property that reaches this line.
    const int which = property == HP_BANNER_CL1 ? 0 : property == HP_BANNER_CL2 ? 1 : 2;
    if (set)
        return done(window->setBannerColour(which, uint32_t(value)));
    const auto colour = window->bannerColour(which);
    return colour ? reply(p, int32_t(*colour)) : -1;
}

} // namespace

// The window number is 32 bits wide here, not 16 as in DoSpinButton. Answers are the value or 0 on
// success, -1 for a missing object or an operation the window lacks, and -2 for a read-only
// property or a wrong class. A value of -1 or -2 looks the same as an error in the return value;
// where reply was used, offset 24 holds it too.
int32_t DoProperty(CDwm &dwm, std::span<uint8_t> p)
{
    const int32_t number = int32_t(loadLe32(p.data() + 16));
    const uint32_t property = loadLe32(p.data() + 20), action = loadLe32(p.data() + 28);
    const int32_t value = int32_t(loadLe32(p.data() + 24));
    // Any action other than 0 is a set; the number itself matters just for the error texts.
    const bool set = action != 0;
    CWMObj *obj = dwm.LookupWindow(number, LookupMode::Find);
    if (!obj)
        return -1;
    HostWindow *window = windowOf(*obj);
    switch (property) {
    case HP_STATUS:
        return set ? notSettable(dwm, property, action) : obj->styleFlags();
    // The property number itself tells SetPosPart and GetPosPart which side or size is meant.
    case HP_TOP: case HP_LEFT: case HP_WIDTH: case HP_HEIGHT:
        if (set)
            return obj->SetPosPart(int(property), value);
        return reply(p, obj->GetPosPart(int(property)));
    case HP_FORM:
        return set ? notSettable(dwm, property, action) : obj->GetFormNumber();
    case HP_CLASS:
        return set ? notSettable(dwm, property, action) : reply(p, obj->typeCode());
    case HP_FATHER:
        return set ? notSettable(dwm, property, action) : obj->GetParentNumber();
    case HP_SET_CHECK:
        // HasWnd is part of the test because checkState and setChecked below go straight to GetWnd
        // without a null check.
        if ((obj->typeCode() != wCLASS_CHECK && obj->typeCode() != wCLASS_OPTION) || !obj->HasWnd())
            return wrongClass(dwm, *obj, p, property, "wCLASS_CHECK or CLASS_OPTION");
        if (!set)
            return obj->GetWnd()->checkState();
        obj->GetWnd()->setChecked(value != 0);
        return 0;
    case HP_INDEX: case HP_NUM_ITEMS:
        return listProperty(dwm, *obj, window, p, property, set, value, action);
    case HP_MINIMIZED: case HP_MAXIMIZED: {
        // State 2 is minimized and 3 maximized, for setShowState as for showState; 0 is the normal
        // state.
        const int state = property == HP_MINIMIZED ? 2 : 3;
        if (set)
            return done(window && window->setShowState(state));
        // A window found so is shown normally again: the host asks in order to restore it.
        const bool found = window && window->showState() == state;
        // This get changes the window. The answer was taken into found beforehand, so the host
        // still learns the state that was just undone.
        if (found)
            window->setShowState(0);
        return found ? 1 : 0;
    }
    case HP_UPDATE:
        if (!set)
            return reply(p, obj->GetUpdate() ? 1 : 0);
        // The flag is stored on the object before the repaint, so updating is already on while the
        // window paints; switching it off paints nothing.
        obj->SetUpdate(value != 0);
        if (value != 0 && window)
            window->repaintNow();
        return 0;
    case HP_CAPTION_LEN:
        // A set is reported but answers 0, not the -2 of notSettable.
        if (set) {
            dwm.SetErrorText("Set Caption Len is not implemented !!");
            return 0;
        }
        return reply(p, obj->HasWnd() ? int32_t(obj->GetWnd()->text().size()) : 0);
    case HP_CAPTION_ALIGN:
        if (set)
            return done(window && window->setAlignment(value));
        return reply(p, window ? window->alignment().value_or(0) : 0);
    case HP_CAPTION_VALIGN:
        dwm.host().Trace("\nIgnoring HP_CATION_VALIGN");
        return 0;
    // A null window and an empty result share one error path with the class test, so a result is
    // passed on just for a spin button.
    case HP_SPIN_VALUE: case HP_SPIN_MIN: case HP_SPIN_MAX: case HP_SPIN_STEP: case HP_SPIN_HEXA: {
        const std::optional<int32_t> result = !window ? std::nullopt
                                              : set   ? window->setSpinProperty(int(property), value)
                                                      : window->spinProperty(int(property));
        if (!result || obj->typeCode() != wCLASS_SPIN_BUTTON)
            return wrongClass(dwm, *obj, p, property, "wCLASS_SPIN_BUTTON");
        return *result;
    }
    case HP_EVENTS:
        if (!set)
            return reply(p, obj->GetEventsOn() ? 1 : 0);
        // The flag is kept on the object even without a window; with one, the widget is enabled or
        // disabled to match.
        obj->SetEventsOn(value != 0);
        if (window)
            window->setEnabled(value != 0);
        return 0;
    case HP_CONTEXT:
        if (!set)
            return obj->IsContextMenuOn() ? 1 : 0;
        obj->SetContextMenuOn(value != 0);
        return 0;
    case HP_BUTTON_DEFAULT:
        return defaultButton(*obj, p, set, value);
    case HP_CURSOR_COL: case HP_CURSOR_ROW:
        return caretProperty(window, p, property, set, value);
    case HP_DROP_TOP: case HP_DROP_LEFT: {
        // The horizontal position goes in eighths: one cell of the host's.
        const bool vertical = property == HP_DROP_TOP;
        // Sets multiply and gets divide by the same scale. The division drops the remainder, so a
        // position partway into a cell reads as the cell it began in.
        const int scale = vertical ? 1 : kObjCellWidth;
        if (set)
            return done(window && window->setScrollPosition(vertical, value * scale));
        const auto position = window ? window->scrollPosition(vertical) : std::nullopt;
        return position ? *position / scale : -1;
    }
    case HP_LIST_SORT_COL: case HP_LIST_SORTBY: case HP_LIST_EDIT: {
        // Other kinds take them without effect, and read 0.
        const std::optional<int32_t> result = !window ? std::nullopt
                                              : set   ? window->setListProperty(int(property), value)
                                                      : window->listProperty(int(property));
        return set ? result.value_or(0) : reply(p, result.value_or(0));
    }
    // Accepted without effect for get and set, which keeps them out of the unknown-property error
    // in the default case.
    case HP_DROP_STAT: case HP_TB_ENABLE: case HP_TB_DISABLE: case HP_TB_PRESSED: case HP_TB_CHECKED:
    case HP_STYLE: case HP_TOOLBAR:
        return 0;
    case HP_BITMAP: case HP_BITMAP_ALIGN:
        return bitmapProperty(dwm, *obj, window, p, property, set, value);
    case HP_EDIT_CALCULATOR: case HP_EDIT_FILE: case HP_EDIT_FOLDER: case HP_EDIT_CUSTOM:
        return browseProperty(window, p, property, set, value);
    case HP_EDIT_FONT:
        if (!set)
            return reply(p, 0);
        // A value other than 0 passes an empty font, and 0 passes the default font held by dwm.
        return done(window && window->setEditFont(value != 0 ? std::optional<terminal::LogFont>() : dwm.defaultFont()));
    case HP_BANNER: case HP_BANNER_CL1: case HP_BANNER_CL2: case HP_BANNER_EDGECL: case HP_BANNER_ICON:
        return bannerProperty(window, p, property, set, value);
    case HP_PROGRESS_MIN: case HP_PROGRESS_MAX: case HP_PROGRESS_VALUE: {
        const std::optional<int32_t> result = !window ? std::nullopt
                                              : set   ? window->setProgressProperty(int(property), value)
                                                      : window->progressProperty(int(property));
        // As with the spin values, the class is tested besides the result, so a window of another
        // class gets the error even if it gave an answer.
        if (!result || obj->typeCode() != wCLASS_PROGRESS)
            return wrongClass(dwm, *obj, p, property, "wCLASS_PROGRESS");
        return *result;
    }
    case 97: case 98: case 99: case 100: case 101: case 102: case 103: case 104: case 105: case 106: case 107:
    case 108: case 109: case 110: case 111: case 112: {
        // The date-time picker's own numbered properties.
        const std::optional<int32_t> result = !window ? std::nullopt
                                              : set   ? window->setDateProperty(int(property), value)
                                                      : window->dateProperty(int(property));
        if (!result || obj->typeCode() != wCLASS_DATE_TIME)
            return wrongClass(dwm, *obj, p, property, "wCLASS_DATE_TIME");
        return *result;
    }
    default:
        return unknown(dwm, property);
    }
}

// Sets value, range, step and flags of a spin button in one go, where DoProperty changes them one
// at a time. The window number is a signed 16-bit field, so the 32-bit fields after it start at 18
// and are not aligned to four bytes; Field32 reads them by offset.
int32_t DoSpinButton(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = dwm.LookupWindow(int16_t(loadLe16(p.data() + 16)), LookupMode::Find);
    if (!obj)
        return -1;
    SpinRecord record;
    record.value = int32_t(Field32(p, 18));
    record.minimum = int32_t(Field32(p, 22));
    record.maximum = int32_t(Field32(p, 26));
    record.step = int32_t(Field32(p, 30));
    record.flags = Field32(p, 34);
    HostWindow *window = windowOf(*obj);
    // Empty means the window takes no spin record, and that case is reported with the object's
    // class.
    const std::optional<int> applied = window ? window->initSpin(record) : std::nullopt;
    if (!applied) {
        dwm.ReportCmdError(ItemClassText("cwSpinButton", obj->windowNumber(), obj->typeCode(), "wCLASS_SPIN_BUTTON"));
        return -1;
    }
    // An answer of 1 from initSpin is success and becomes 0; any other number becomes -1 with no
    // error text set here.
    return *applied == 1 ? 0 : -1;
}

} // namespace remotegui
