// Control records, the names and flags of their kinds, and the records of a parsed dialog.
#include "designer/ControlRec.h"

#include "designer/CQhRes.h"
#include "designer/ScriptTables.h"

namespace designer {

namespace {

struct KindEntry {
    std::string_view prefix;
    uint8_t flags; // bit 3 sizable with handles, bit 4 can be sized to its text
};

constexpr KindEntry kKinds[] = {
    {"Label", 0x1C}, {"Text", 0x08}, {"Frame", 0x0C}, {"Push", 0x1C}, {"Check", 0x1C},
    {"Option", 0x1C}, {"Combo", 0x08}, {"List", 0x08}, {"HScroll", 0x08}, {"VScroll", 0x08},
    {"Label", 0x08}, {"Spin", 0x08}, {"Image", 0x08}, {"Picture", 0x08}, {"Tree", 0x08},
    {"Menu", 0}, {"ImageList", 0}, {"Progress", 0x0C}, {"Date", 0x0C}, {"Combo", 0x08},
    {"List", 0x08}, {"Form", 0x0C},
};

constexpr uint8_t kSizableFlag = 0x08, kSizeToTextFlag = 0x10;

uint8_t kindFlags(int code)
{
    return code >= 0 && code <= kCodeForm ? kKinds[code].flags : 0;
}

int codeOfItem(uint16_t kind)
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
    case kKindImage: return kCodePicture;
    case kKindProgress: return kCodeProgress;
    case kKindDateTime: return kCodeDate;
    default: return -1;
    }
}

ControlRec recordOfItem(const CQhDlg &d, int code)
{
    ControlRec r;
    r.type = code;
    r.id = d.value;
    r.text = d.caption;
    r.rect = {d.x, d.y, d.x + d.width, d.y + d.height};
    r.events = d.events;
    r.name = d.name;
    if (code == kCodePush && (d.flags & kDefaultButton))
        r.style |= kBsDefPushButton;
    return r;
}

} // namespace

ControlRec *DesignForm::Find(std::string_view name)
{
    if (form.name == name)
        return &form;
    for (auto &c : controls)
        if (c.name == name)
            return &c;
    return nullptr;
}

std::string_view ControlTypeName(int code)
{
    if (code >= 0 && code <= kCodeForm)
        return kKinds[code].prefix;
    return code == 25 || code == 26 ? "Label" : "Generic";
}

bool IsSizable(int code) { return kindFlags(code) & kSizableFlag; }
bool CanSizeToText(int code) { return kindFlags(code) & kSizeToTextFlag; }

bool FormFromResource(const CQhRes &res, DesignForm &out)
{
    const CQhDlg *form = res.Form();
    if (res.kind != ResKind::Dialog || !form || form->kind != kKindForm)
        return false;
    out = {};
    out.form = recordOfItem(*form, kCodeForm);
    out.form.name = res.name;
    for (size_t i = 1; i < res.ItemCount(); ++i) {
        const CQhDlg &d = *res.Item(i);
        int code = codeOfItem(d.kind);
        if (code >= 0 && code != kCodeForm)
            out.controls.push_back(recordOfItem(d, code));
    }
    return true;
}

} // namespace designer
