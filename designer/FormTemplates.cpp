// Templates from the records of the open form and paste items from templates.
#include "designer/FormTemplates.h"

#include <algorithm>

namespace designer {

namespace {

constexpr uint32_t kButtonKindMask = 0xF;

std::vector<TemplateEvent> eventsOf(const ControlRec &r)
{
    std::vector<TemplateEvent> out;
    for (const auto &slot : r.events)
        if (slot.code != 0)
            out.push_back({slot.code, slot.handler});
    return out;
}

TemplateControl controlOf(const ControlRec &c)
{
    TemplateControl t;
    t.type = uint32_t(c.type);
    t.style = c.style;
    t.exStyle = c.exStyle;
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
    return t;
}

bool isDefaultPush(uint32_t type, uint32_t style)
{
    return type == kCodePush && (style & kButtonKindMask) == kBsDefPushButton;
}

} // namespace

DialogTemplate TemplateFromForm(const FormEditState &state, bool selectedOnly)
{
    const ControlRec &form = state.form.form;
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
    t.width = selectedOnly ? int16_t(-1) : int16_t(form.rect.right - form.rect.left);
    t.height = int16_t(form.rect.bottom - form.rect.top);
    t.menu = NameOrOrdinal::Text(state.menuName);
    t.windowClass = NameOrOrdinal::Text(state.className);
    t.caption = form.text;
    t.name = form.name;
    t.secondName = form.secondName;
    t.extra = form.extra;
    if (form.style & kDsSetFont) {
        t.fontSize = uint16_t(state.fontHeight < 0 ? -state.fontHeight : state.fontHeight);
        t.faceName = state.faceName;
    }
    t.events = eventsOf(form);
    for (const ControlRec &c : state.form.controls)
        if (!selectedOnly || c.selected())
            t.controls.push_back(controlOf(c));
    return t;
}

std::vector<PasteCommand::Item> PasteItemsFromTemplate(const DialogTemplate &t, const DesignForm &into)
{
    bool hasDefault = std::any_of(into.controls.begin(), into.controls.end(),
                                  [](const ControlRec &c) { return isDefaultPush(uint32_t(c.type), c.style); });
    std::vector<PasteCommand::Item> items;
    for (const TemplateControl &c : t.controls) {
        PasteCommand::Item item{int(c.type), c.text.isOrdinal ? std::string() : c.text.text, c.style, c.exStyle,
                                int32_t(c.id), {c.x, c.y, c.x + c.width, c.y + c.height}, {}};
        if (isDefaultPush(c.type, c.style)) {
            if (hasDefault)
                item.style &= ~kButtonKindMask;
            hasDefault = true;
        }
        items.push_back(std::move(item));
    }
    return items;
}

Rect UnionOfItems(const std::vector<PasteCommand::Item> &items)
{
    if (items.empty())
        return {};
    Rect u = items.front().rect;
    for (const auto &i : items) {
        u.left = std::min(u.left, i.rect.left);
        u.top = std::min(u.top, i.rect.top);
        u.right = std::max(u.right, i.rect.right);
        u.bottom = std::max(u.bottom, i.rect.bottom);
    }
    return u;
}

} // namespace designer
