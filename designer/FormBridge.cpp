// The bridge between a dialog's parsed items and the records of its form on the design
// surface: opening makes a record of every item, writing back makes the items of the records,
// so that a save writes what the surface shows.
#include "designer/CQhRes.h"

#include "designer/CQhResFile.h"
#include "designer/ScriptTables.h"

namespace designer {

namespace {

constexpr uint32_t kSsCenter = 0x1, kSsRight = 0x2;
constexpr uint32_t kBsLeft = 0x100, kBsRight = 0x200;
constexpr uint32_t kPbCRight = 0x810000, kPbCLeft = 0x820000, kPbIRight = 0x840000, kPbILeft = 0x880000;
constexpr uint32_t kPbOption = 0x800000; // the bit every push-button option carries
constexpr uint32_t kFormStyleFlags = kWsMaximize | kWsMinimize | kDsCenter;

uint32_t styleOfItem(int code, const CQhDlg &item)
{
    uint32_t style = DefaultStyle(code);
    switch (item.kind) {
    case kKindPushButton:
        style &= ~(0xFu | kBsLeft | kBsRight);
        if (item.flags & kDefaultButton)
            style |= kBsDefPushButton;
        if (hasAll(item.flags, kPbCRight))
            style |= kBsRight;
        else if (hasAll(item.flags, kPbCLeft))
            style |= kBsLeft;
        else
            style |= kBsLeft | kBsRight; // centred, as a new button is
        break;
    case kKindLabel:
        style &= ~0xFu;
        if (item.flags == kAlignRight)
            style |= kSsRight;
        else if (item.flags == kAlignCentre)
            style |= kSsCenter;
        break;
    case kKindTextBox:
        for (const auto &e : kTextBoxStyles)
            if (item.flags & e.flag)
                style |= e.style;
        break;
    default:
        break;
    }
    return style;
}

// The item's flag word from the record: what its style says, the rest as the record keeps it.
// A text box's flags stay the record's: its default style has ES_AUTOHSCROLL, so the style
// cannot tell whether the script asked for it.
uint32_t itemFlagsOf(uint16_t kind, const ControlRec &r)
{
    uint32_t flags = r.kindFlags;
    switch (kind) {
    case kKindForm:
        return (flags & ~kFormStyleFlags) | (r.style & kFormStyleFlags);
    case kKindPushButton: {
        // The caption's side comes from the style; the icon's side (PB_ILEFT, PB_IRIGHT) shares
        // the options' common bit with it and keeps that bit.
        const uint32_t iconSide = flags & (kPbILeft | kPbIRight) & ~kPbOption;
        flags &= ~(kDefaultButton | kPbCRight | kPbCLeft);
        if (iconSide)
            flags |= iconSide | kPbOption;
        if (r.style & kBsDefPushButton)
            flags |= kDefaultButton;
        if ((r.style & (kBsLeft | kBsRight)) == kBsRight)
            flags |= kPbCRight;
        else if ((r.style & (kBsLeft | kBsRight)) == kBsLeft)
            flags |= kPbCLeft;
        return flags;
    }
    case kKindLabel:
        return r.style & kSsRight ? kAlignRight : r.style & kSsCenter ? kAlignCentre : kAlignLeft;
    default:
        return flags;
    }
}

Rect scriptRect(const CQhDlg &d, bool cellMode)
{
    Rect r{d.x, d.y, d.x + d.width, d.y + d.height};
    if (cellMode)
        r = {r.left * 8, r.top * 16, r.right * 8, r.bottom * 16};
    return r;
}

// The script's numbers of a record's rectangle. Each of position and size that the surface
// did not change keeps the item's own number, so that a move does not touch the size.
void setScriptRect(CQhDlg &d, const ControlRec &r, BaseUnits units, bool cellMode)
{
    const Rect px = DialogUnitsToPixels(r.rect, units);
    const int sx = cellMode ? 8 : 1, sy = cellMode ? 16 : 1;
    const Rect &was = r.openedRect;
    const bool fresh = !r.origin;
    if (fresh || r.rect.left != was.left)
        d.x = int16_t(px.left / sx);
    if (fresh || r.rect.top != was.top)
        d.y = int16_t(px.top / sy);
    if (fresh || r.rect.right - r.rect.left != was.right - was.left)
        d.width = int16_t((px.right - px.left) / sx);
    if (fresh || r.rect.bottom - r.rect.top != was.bottom - was.top)
        d.height = int16_t((px.bottom - px.top) / sy);
}

} // namespace

ControlRec CQhRes::RecordFromItem(int code, const Rect &rect, const CQhDlg &item, int32_t id) const
{
    ControlRec r;
    r.type = code;
    r.id = id;
    // An empty caption stays empty: the host may fill it at run time.
    r.text = item.caption;
    r.style = code == kCodeForm ? DefaultStyle(code) | (item.flags & kFormStyleFlags) : styleOfItem(code, item);
    r.rect = r.openedRect = rect;
    r.kindFlags = item.flags;
    r.name = item.name;
    r.contextMenu = item.contextMenuName;
    r.events = item.events;
    r.extra.status = item.status;
    if (code == kCodeImage || code == kCodePicture)
        r.extra.pictureFile = item.picture;
    if (code == kCodePush) {
        r.extra.iconIndex = item.iconIndex;
        r.extra.buttonFlags = item.flags;
    }
    r.origin = item;
    r.origin->parent = nullptr;
    return r;
}

bool CQhRes::BuildEditorForm(const FormFontMetrics &metrics, const IdContext &ids)
{
    const CQhDlg *form = Form();
    if (kind != ResKind::Dialog || !form || form->kind != kKindForm)
        return false;
    editor = std::make_unique<FormEditState>();
    MakeEditingContext(ids);
    FormEditState &state = *editor;
    // The form's rectangle is in dialog units of its own font, as the surface shows it.
    SetFormFont(state, metrics, faceName.value_or(std::string()), fontSize);
    state.form.keptNames = KeptNames();
    state.form.form = RecordFromItem(kCodeForm, PixelsToDialogUnits(scriptRect(*form, cellMode), state.units),
                                     *form, NextFreeId(IdKind::Form, &state, ids));
    state.menuName = form->menuName;
    FreeControlIds freeIds(&state, ids);
    state.form.controls.reserve(ItemCount());
    for (size_t i = 1; i < ItemCount(); ++i) {
        const CQhDlg &item = *Item(i);
        int code = CodeOfItemKind(item.kind);
        if (code < 0 || code == kCodeForm)
            continue;
        state.form.controls.push_back(RecordFromItem(
            code, PixelsToDialogUnits(scriptRect(item, cellMode), state.units), item, freeIds.Next()));
    }
    state.form.DeselectAll();
    state.form.Select(state.form.controls.empty() ? state.form.form : state.form.controls.back());
    return true;
}

void CQhRes::WriteFormToItems()
{
    if (!editor)
        return;
    const FormEditState &state = *editor;
    auto itemOf = [&](const ControlRec &r) -> std::unique_ptr<CQhDlg> {
        uint16_t itemKind = r.origin ? r.origin->kind : ItemKindOfCode(r.type);
        if (itemKind == 0)
            return nullptr;
        auto d = std::make_unique<CQhDlg>(r.origin.value_or(CQhDlg{}));
        d->kind = itemKind;
        setScriptRect(*d, r, state.units, cellMode);
        d->name = r.name;
        d->contextMenuName = r.contextMenu;
        d->caption = r.text;
        d->flags = itemFlagsOf(itemKind, r);
        d->status = r.extra.status;
        d->events = r.events;
        if (itemKind == kKindImage)
            d->picture = r.extra.pictureFile;
        if (itemKind == kKindPushButton)
            d->iconIndex = r.extra.iconIndex;
        return d;
    };
    std::vector<std::unique_ptr<CQhDlg>> items;
    items.push_back(itemOf(state.form.form));
    items.front()->menuName = state.menuName;
    for (const auto &c : state.form.controls)
        if (auto d = itemOf(c)) {
            d->parent = items.front().get();
            items.push_back(std::move(d));
        }
    m_items = std::move(items);
    name = state.form.form.name;
    faceName = state.hasFont() ? std::optional<std::string>(state.faceName) : std::nullopt;
    if (state.hasFont())
        fontSize = state.fontHeight;
    MarkChanged();
}

void CQhRes::NewDialog(const FormFontMetrics &metrics, const IdContext &ids, bool cell)
{
    kind = ResKind::Dialog;
    cellMode = cell;
    editor = std::make_unique<FormEditState>(NewForm(metrics, ids, cell));
    MakeEditingContext(ids);
    name = editor->form.form.name;
    m_items.clear();
    WriteFormToItems();
}

void CQhRes::MakeEditingContext(const IdContext &ids)
{
    undo.Clear();
    FormEditState &state = *editor;
    editing = std::make_unique<FormContext>(FormContext{
        state.form, LayoutSettings::For(cellMode), TextMeasure{},
        [&state, ids](int code, const Rect &rect) -> ControlRec & { return AddNewControl(state, ids, code, rect); }});
}

void CQhRes::AddNewMenuEmpty(const IdContext &ids)
{
    kind = ResKind::Menu;
    name = std::string(ControlTypeName(kCodeMenu)) + "_" + std::to_string(NextFreeId(IdKind::Menu, nullptr, ids));
    menu.emplace();
    menu->name = name;
    MarkChanged();
}

} // namespace designer
