// Templates from the records of the open form and paste items from templates.
#include "designer/FormTemplates.h"

#include <algorithm>

#include "designer/CQhRes.h"

namespace designer {

namespace {

// The low four bits of a button's style hold its kind as one number, so they are compared and
// cleared together.
constexpr uint32_t kButtonKindMask = 0xF;

std::vector<TemplateEvent> eventsOf(const ControlRec &r)
{
    std::vector<TemplateEvent> out;
    // Slots with code 0 are empty and are left out, so the list closes up and slot positions are
    // not carried over.
    for (const auto &slot : r.events)
        if (slot.code != 0)
            out.push_back({slot.code, slot.handler});
    return out;
}

// What the record keeps of the script and the layout has no field for.
ItemAdditions additionsOf(const ControlRec &c)
{
    ItemAdditions a;
    if (c.origin) {
        // This is a copy, so the clearing below leaves the control's own origin untouched.
        a.origin = *c.origin;
        // What belongs to the script it was read from stays there.
        a.origin->events = {};
        // Without its parent pointer and line numbers the template can outlive the script the
        // record was read from.
        a.origin->parent = nullptr;
        a.origin->window = 0;
        a.origin->line = a.origin->eventsLine = -1;
        // The opened rectangle travels only together with an origin, and takeItem reads it back
        // under the same condition.
        a.openedLeft = int16_t(c.openedRect.left);
        a.openedTop = int16_t(c.openedRect.top);
        a.openedRight = int16_t(c.openedRect.right);
        a.openedBottom = int16_t(c.openedRect.bottom);
    }
    a.kindFlags = c.kindFlags;
    a.buttonFlags = c.extra.buttonFlags;
    a.iconIndex = c.extra.iconIndex;
    a.contextMenu = c.contextMenu;
    return a;
}

// A record takes back from a template what it carries.
void takeItem(ControlRec &r, uint32_t style, uint32_t exStyle, const NameOrOrdinal &text, const std::string &name,
              const std::string &secondName, const std::vector<TemplateEvent> &events, const ExtraData &extra,
              const ItemAdditions &a)
{
    // Type, id and rectangle are not set here; each caller gives them to the record itself.
    r.style = style;
    r.exStyle = exStyle;
    r.text = text.isOrdinal ? std::string() : text.text;
    // An empty name means the record keeps the one it has. Pasting and the form record pass an
    // empty name on purpose, because their names are settled elsewhere.
    if (!name.empty())
        r.name = name;
    r.secondName = secondName;
    // Old slots are emptied first, so that handlers the record was made with, such as a new form's
    // Terminate handler, do not mix with the template's. Events beyond the number of slots are not
    // taken.
    r.events = {};
    for (size_t i = 0; i < events.size() && i < r.events.size(); ++i)
        r.events[i] = {events[i].code, events[i].handler};
    r.extra = extra;
    r.kindFlags = a.kindFlags;
    r.contextMenu = a.contextMenu;
    // Without an origin the opened rectangle stays as it was when the record was made.
    if (a.origin) {
        r.origin = a.origin;
        r.openedRect = {a.openedLeft, a.openedTop, a.openedRight, a.openedBottom};
    }
}

TemplateControl controlOf(const ControlRec &c)
{
    TemplateControl t;
    t.type = uint32_t(c.type);
    t.style = c.style;
    t.exStyle = c.exStyle;
    // The record holds edges but the template holds a position and a size: left 10 and right 50
    // become x 10 and width 40. The fields are 16 bits wide, so the values are narrowed to fit.
    t.x = int16_t(c.rect.left);
    t.y = int16_t(c.rect.top);
    t.width = int16_t(c.rect.right - c.rect.left);
    t.height = int16_t(c.rect.bottom - c.rect.top);
    t.id = uint16_t(c.id);
    t.text = NameOrOrdinal::Text(c.text);
    t.name = c.name;
    t.secondName = c.secondName;
    t.events = eventsOf(c);
    t.extra = c.extra;
    t.additions = additionsOf(c);
    return t;
}

bool isDefaultPush(uint32_t type, uint32_t style)
{
    return type == kCodePush && (style & kButtonKindMask) == kBsDefPushButton;
}

} // namespace

DialogTemplate TemplateFromForm(const FormEditState &state, bool selectedOnly, const CQhRes *dialog)
{
    const ControlRec &form = state.form.form;
    // When the form itself is selected the template covers the whole form, even if only the
    // selection was asked for.
    selectedOnly = selectedOnly && !form.selected();
    DialogTemplate t;
    t.resourceName = NameOrOrdinal::Text(form.name);
    t.memoryFlags = state.memoryFlags;
    t.language = state.language;
    t.version = state.version;
    t.characteristics = state.characteristics;
    t.style = form.style;
    t.exStyle = form.exStyle;
    t.x = int16_t(form.rect.left);
    t.y = int16_t(form.rect.top);
    // A template of selected controls only carries -1 in place of the form's width.
    t.width = selectedOnly ? int16_t(-1) : int16_t(form.rect.right - form.rect.left);
    t.height = int16_t(form.rect.bottom - form.rect.top);
    t.menu = NameOrOrdinal::Text(state.menuName);
    t.windowClass = NameOrOrdinal::Text(state.className);
    t.caption = form.text;
    t.name = form.name;
    t.secondName = form.secondName;
    t.extra = form.extra;
    // The font fields are filled only if the style says that the template has a font; otherwise
    // they keep their defaults.
    if (form.style & kDsSetFont) {
        // The size is unsigned, so a height of -14 is stored as 14. The signed height goes along
        // in formAdditions.
        t.fontSize = uint16_t(state.fontHeight < 0 ? -state.fontHeight : state.fontHeight);
        t.faceName = state.faceName;
    }
    t.events = eventsOf(form);
    t.formAdditions = additionsOf(form);
    // This must follow the line above, which replaces formAdditions as a whole.
    t.formAdditions.fontHeight = state.fontHeight;
    // Cell mode and banner belong to the resource and not to the editing state, so they are
    // carried only when the resource is given.
    if (dialog) {
        t.formAdditions.cellMode = dialog->cellMode;
        if (dialog->bannerPresent)
            t.formAdditions.banner = dialog->banner;
    }
    for (const ControlRec &c : state.form.controls)
        if (!selectedOnly || c.selected())
            t.controls.push_back(controlOf(c));
    return t;
}

std::vector<std::string> TakeOutKindsWithoutALine(DialogTemplate &t)
{
    std::vector<std::string> kinds;
    // Controls are erased from the template alone, not from the form. The caller gets each removed
    // kind once, in the order first met, however many controls of it there were.
    std::erase_if(t.controls, [&](const TemplateControl &c) {
        // A menu's record goes with the form's menu block.
        if (ScriptHoldsKind(int(c.type)) || c.type == uint32_t(kCodeMenu))
            return false;
        const std::string kind(ControlTypeName(int(c.type)));
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);
        return true;
    });
    return kinds;
}

std::vector<PasteCommand::Item> PasteItemsFromTemplate(const DialogTemplate &t, const DesignForm &into)
{
    // A form should end up with no second default push button through pasting, so the search
    // begins with the controls already there.
    bool hasDefault = std::any_of(into.controls.begin(), into.controls.end(),
                                  [](const ControlRec &c) { return isDefaultPush(uint32_t(c.type), c.style); });
    std::vector<PasteCommand::Item> items;
    for (const TemplateControl &c : t.controls) {
        PasteCommand::Item item;
        ControlRec &r = item.record;
        r.type = int(c.type);
        // The id may be in use on the target form; PasteCommand::Do checks it and picks a free one
        // if so.
        r.id = int32_t(c.id);
        r.rect = {c.x, c.y, c.x + c.width, c.y + c.height};
        takeItem(r, c.style, c.exStyle, c.text, {}, c.secondName, c.events, c.extra, c.additions);
        if (isDefaultPush(c.type, c.style)) {
            // Clearing the kind bits leaves an ordinary push button and keeps the other style
            // bits. If the form has no default button and two are pasted, the first stays default
            // and the second becomes ordinary.
            if (hasDefault)
                r.style &= ~kButtonKindMask;
            hasDefault = true;
        }
        items.push_back(std::move(item));
    }
    return items;
}

void FormFromTemplate(CQhRes &res, const DialogTemplate &t, const FormFontMetrics &metrics, const IdContext &ids,
                      bool cellMode)
{
    const ItemAdditions &fa = t.formAdditions;
    // Additions that equal the defaults are taken as not given, and then the caller's cell mode
    // decides.
    const bool told = !(fa == ItemAdditions{});
    // The new dialog has to be made first, as it provides the editor state that everything below
    // fills in.
    res.NewDialog(metrics, ids, told ? fa.cellMode : cellMode);
    FormEditState &state = *res.editor;
    state.memoryFlags = t.memoryFlags;
    state.language = t.language;
    state.version = t.version;
    state.characteristics = t.characteristics;
    state.menuName = t.menu.isOrdinal ? std::string() : t.menu.text;
    state.className = t.windowClass.isOrdinal ? std::string() : t.windowClass.text;
    // A template of a compiled resource file gives the font's size in points; the form's
    // font height is in pixels of a 96 dpi screen.
    if (t.style & kDsSetFont)
        SetFormFont(state, metrics, t.faceName,
                    fa.fontHeight != 0 || t.fontSize == 0 ? fa.fontHeight : -((int32_t(t.fontSize) * 96 + 36) / 72));
    ControlRec &form = state.form.form;
    takeItem(form, t.style, t.exStyle, NameOrOrdinal::Text(t.caption), {}, t.secondName, t.events, t.extra, fa);
    form.rect = {t.x, t.y, t.x + t.width, t.y + t.height};
    if (fa.banner) {
        res.banner = *fa.banner;
        res.bannerPresent = true;
    }
    state.form.controls.clear();
    for (const TemplateControl &c : t.controls) {
        // AddNewControl supplies a free id and a default name, which stay in place where the
        // template has no name or its id is taken.
        ControlRec &r = AddNewControl(state, ids, int(c.type), {c.x, c.y, c.x + c.width, c.y + c.height});
        takeItem(r, c.style, c.exStyle, c.text, c.name, c.secondName, c.events, c.extra, c.additions);
        const auto &controls = state.form.controls;
        // The range stops before the last control, which is the one just added. With two template
        // controls of id 5, the first gets 5 and the second keeps its generated id.
        if (std::none_of(controls.begin(), controls.end() - 1, [&](const ControlRec &o) { return o.id == c.id; }))
            r.id = c.id;
    }
    // The form's name is the resource's: kept unless another dialog of the file has it.
    if (!t.name.empty())
        res.RenameRecord(form, t.name);
    // Each control added above became the selection, so the form is selected again at the end,
    // after its name is settled.
    state.form.DeselectAll();
    state.form.Select(form);
    state.modified = state.layoutChanged = true;
}

Rect UnionOfItems(const std::vector<PasteCommand::Item> &items)
{
    if (items.empty())
        return {};
    // Starting from the first item rather than from an empty rectangle keeps the origin out of the
    // union. Items at {10, 10, 50, 22} and {30, 5, 60, 40} give {10, 5, 60, 40}.
    Rect u = items.front().record.rect;
    for (const auto &i : items) {
        const Rect &r = i.record.rect;
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    return u;
}

} // namespace designer
