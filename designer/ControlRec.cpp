// Control records, the names and flags of their kinds, and the records of a parsed dialog.
#include "designer/ControlRec.h"

#include <algorithm>

#include "designer/CQhRes.h"
#include "designer/ScriptTables.h"

namespace designer {

namespace {

// One row of the kind table. A row holds no code of its own: its position in kKinds is its code.
struct KindEntry {
    std::string_view prefix;
    uint8_t flags; // bit 3 sizable with handles, bit 4 can be sized to its text
    uint32_t style;
};

// The rows follow ControlCode, so kCodePush = 3 finds the fourth row. A row put in or moved shifts
// the prefix, flags and style of the codes after it, and the 22 rows must reach kCodeForm = 21,
// the bound that the lookups test. Prefixes may repeat: codes 6 and 19 are both "Combo".
constexpr KindEntry kKinds[] = {
    {"Label", 0x1C, 0x50000000}, {"Text", 0x08, 0x50810080}, {"Frame", 0x0C, 0x50000107},
    {"Push", 0x1C, 0x50010300}, {"Check", 0x1C, 0x50010103}, {"Option", 0x1C, 0x50000109},
    {"Combo", 0x08, 0x50210102}, {"List", 0x08, 0x50A10003}, {"HScroll", 0x08, 0x50000000},
    {"VScroll", 0x08, 0x50000001}, {"Label", 0x08, 0x50000007}, {"Spin", 0x08, 0x50010020},
    {"Image", 0x08, 0x50001A0E}, {"Picture", 0x08, 0x5080000E}, {"Tree", 0x08, 0x50A10003},
    {"Menu", 0, 0x40000000}, {"ImageList", 0, 0x40000000}, {"Progress", 0x0C, 0x56800000},
    {"Date", 0x0C, 0x56800000}, {"Combo", 0x08, 0x50210102}, {"List", 0x08, 0x50A10003},
    {"Form", 0x0C, 0x90C800C0},
};

constexpr uint8_t kSizableFlag = 0x08, kSizeToTextFlag = 0x10;

// A code outside the table has no flags, so IsSizable and CanSizeToText answer false for it.
uint8_t kindFlags(int code)
{
    return code >= 0 && code <= kCodeForm ? kKinds[code].flags : 0;
}

} // namespace

// Not a one-to-one mapping: an icon becomes kCodeImage, which ItemKindOfCode turns into kKindImage
// and not back into kKindIcon.
int CodeOfItemKind(uint16_t kind)
{
    switch (kind) {
    case kKindForm: return kCodeForm;
    case kKindGroupBox: return kCodeFrame;
    case kKindListBox: return kCodeList;
    case kKindOption: return kCodeOption;
    case kKindCheckBox: return kCodeCheck;
    case kKindPushButton: return kCodePush;
    case kKindSpin: return kCodeSpin;
    case kKindLabel: return kCodeLabel;
    case kKindIcon: return kCodeImage;
    case kKindTextBox: return kCodeText;
    case kKindComboBox: return kCodeCombo;
    case kKindImage: return kCodeImage;
    case kKindProgress: return kCodeProgress;
    case kKindDateTime: return kCodeDate;
    default: return -1;
    }
}

// A new item kind needs its case both here and in CodeOfItemKind. The 0 at the end is what
// ScriptHoldsKind tests for.
uint16_t ItemKindOfCode(int code)
{
    switch (code) {
    case kCodeForm: return kKindForm;
    case kCodeFrame: return kKindGroupBox;
    case kCodeList: return kKindListBox;
    case kCodeOption: return kKindOption;
    case kCodeCheck: return kKindCheckBox;
    case kCodePush: return kKindPushButton;
    case kCodeSpin: return kKindSpin;
    case kCodeLabel: return kKindLabel;
    case kCodeText: return kKindTextBox;
    case kCodeCombo: return kKindComboBox;
    case kCodeImage: case kCodePicture: return kKindImage;
    case kCodeProgress: return kKindProgress;
    case kCodeDate: return kKindDateTime;
    default: return 0;
    }
}

namespace {

// Starts from a default record, so the style is 0 and not DefaultStyle(code), and fields not set
// below keep their defaults.
ControlRec recordOfItem(const CQhDlg &d, int code)
{
    ControlRec r;
    r.type = code;
    r.id = d.value;
    r.text = d.caption;
    // The item has a corner and a size, the record two corners: x 10 with width 50 gives a right
    // edge of 60.
    r.rect = {d.x, d.y, d.x + d.width, d.y + d.height};
    r.events = d.events;
    r.name = d.name;
    // The flag counts for push buttons only; on another kind the bit leaves the style alone.
    if (code == kCodePush && (d.flags & kDefaultButton))
        r.style |= kBsDefPushButton;
    return r;
}

} // namespace

// The pointer leads into the form or into the controls vector, so one to a control must not be
// kept across AddControl or Remove, which can move the records.
ControlRec *DesignForm::Find(std::string_view name)
{
    // The form comes first and wins over a control of the same name.
    if (form.name == name)
        return &form;
    for (auto &c : controls)
        if (c.name == name)
            return &c;
    return nullptr;
}

size_t DesignForm::SelectedCount() const
{
    size_t n = form.selected();
    for (const auto &c : controls)
        n += c.selected();
    return n;
}

// Clears only the selection bit and leaves other state bits. With the name emptied, Current()
// returns null.
void DesignForm::DeselectAll()
{
    form.state &= ~kStateSelected;
    for (auto &c : controls)
        c.state &= ~kStateSelected;
    current.clear();
}

// Adds a control to the controls already selected; call DeselectAll first for a single selection.
// The item must be this form's own record and not a copy, since it is compared by address and
// changed in place.
void DesignForm::Select(ControlRec &item)
{
    if (&item == &form)
        DeselectAll();
    else
        form.state &= ~kStateSelected;
    // Set after the branch above, because DeselectAll clears the form's bit and the current name.
    item.state |= kStateSelected;
    current = item.name;
}

std::string_view ControlTypeName(int code)
{
    if (code >= 0 && code <= kCodeForm)
        return kKinds[code].prefix;
    return code == 25 || code == 26 ? "Label" : "Generic";
}

uint32_t DefaultStyle(int code)
{
    return code >= 0 && code <= kCodeForm ? kKinds[code].style : 0;
}

bool DesignForm::IsKeptName(std::string_view name) const
{
    return std::find(keptNames.begin(), keptNames.end(), name) != keptNames.end();
}

// The form's own id is not tested here; NextFreeControlId starts above it instead.
bool DesignForm::IsIdUsed(int32_t id) const
{
    for (const auto &c : controls)
        if (c.id == id)
            return true;
    return IsKeptId(id);
}

// A kept name without a number gives an empty optional, which equals no id. "Tree_5" keeps 5
// taken.
bool DesignForm::IsKeptId(int32_t id) const
{
    return std::any_of(keptNames.begin(), keptNames.end(), [id](const std::string &n) { return DefaultNameId(n) == id; });
}

std::optional<int32_t> DefaultNameId(std::string_view name)
{
    // The last underscore counts, so "My_Form_12" gives 12.
    const size_t bar = name.rfind('_');
    if (bar == std::string_view::npos)
        return std::nullopt;
    const std::string_view digits = name.substr(bar + 1);
    // Longer runs are beyond the ids the designer hands out.
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    int32_t id = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        // At most nine digits reach this point, so the largest value, 999999999, fits int32_t.
        // Leading zeros vanish: "Push_007" gives 7.
        id = id * 10 + (ch - '0');
    }
    return id;
}

int32_t DesignForm::NextFreeControlId() const
{
    // Gaps are filled: with form id 100 and controls 101 and 103, the result is 102.
    int32_t id = form.id + 1;
    while (IsIdUsed(id))
        ++id;
    return id;
}

ControlRec &DesignForm::AddControl(int code, const Rect &rect)
{
    ControlRec c;
    c.type = code;
    c.style = DefaultStyle(code);
    // The id comes before the name, which is built from it: a push button with id 101 becomes
    // "Push_101".
    c.id = NextFreeControlId();
    c.rect = rect;
    c.name = std::string(ControlTypeName(code)) + "_" + std::to_string(c.id);
    // May move all the controls, so Select below takes the record from the vector and not the
    // local one.
    controls.push_back(std::move(c));
    DeselectAll();
    Select(controls.back());
    return controls.back();
}

// Looks only among the controls, so the form cannot be removed. The order of the others stays.
bool DesignForm::Remove(std::string_view name)
{
    for (auto it = controls.begin(); it != controls.end(); ++it)
        if (it->name == name) {
            // Done before the erase, since the name passed in may be a view into the record that
            // goes.
            if (current == name)
                current.clear();
            controls.erase(it);
            return true;
        }
    return false;
}

// 0x1C holds both bits, 0x08 only the sizable one.
bool IsSizable(int code) { return kindFlags(code) & kSizableFlag; }
bool CanSizeToText(int code) { return kindFlags(code) & kSizeToTextFlag; }

bool FormFromResource(const CQhRes &res, DesignForm &out)
{
    const CQhDlg *form = res.Form();
    if (res.kind != ResKind::Dialog || !form || form->kind != kKindForm)
        return false;
    // Emptied only after the checks, so a refused resource leaves the caller's form as it was.
    out = {};
    out.form = recordOfItem(*form, kCodeForm);
    // The resource's name replaces the one taken from the item.
    out.form.name = res.name;
    // Item 0 is left out, as the form's record is made already.
    for (size_t i = 1; i < res.ItemCount(); ++i) {
        const CQhDlg &d = *res.Item(i);
        // Items of unknown kind and further forms are skipped without failing the call; the rest
        // keep their order.
        int code = CodeOfItemKind(d.kind);
        if (code >= 0 && code != kCodeForm)
            out.controls.push_back(recordOfItem(d, code));
    }
    return true;
}

} // namespace designer
