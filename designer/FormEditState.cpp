// The open form's state: units, font, free ids, new controls and new forms.
#include "designer/FormEditState.h"

#include <algorithm>
#include <cstdio>

#include "designer/CQhResFile.h"
#include "designer/ScriptTables.h"
#include "designer/SymbolLabels.h"
#include "platform/MulDiv.h"

namespace designer {

using platform::MulDiv;

namespace {

// Base sizes of the kinds in system dialog units; scroll bars take their thickness from the
// system (0 here).
constexpr struct {
    // DefaultSize indexes this table by kind code, so the order of the entries must match the
    // codes, and a new kind needs its entry at the right position.
    int width, height;
} kBaseSizes[] = {
    {20, 12}, {40, 12}, {48, 14}, {40, 12}, {40, 10}, {40, 10}, {48, 12}, {48, 12}, {40, 0},
    {0, 40},  {48, 14}, {10, 12}, {20, 20}, {20, 20}, {32, 48}, {0, 0},   {0, 0},   {40, 12},
    {40, 12}, {48, 35}, {48, 40}, {316, 183},
};

bool symbolHas(const IdContext &ctx, int32_t id)
{
    // Either pointer of the context may be null; a source that is not there counts as having no
    // such id.
    if (ctx.symbols && ctx.symbols->FindLabelById(id))
        return true;
    return ctx.file && ctx.file->FindSymbolName(id);
}

// A resource of the file named prefix + "_" + number.
bool resourceNamed(const IdContext &ctx, ResKind kind, std::string_view prefix, int32_t number)
{
    if (!ctx.file)
        return false;
    const std::string name = std::string(prefix) + "_" + std::to_string(number);
    bool found = false;
    // The walk visits every resource, so found is carried along and a later mismatch cannot reset
    // it.
    ctx.file->ForEachRes([&](const CQhRes &r) { found = found || (r.kind == kind && r.name == name); });
    return found;
}

bool usedByOpenForms(const IdContext &ctx, int32_t id)
{
    if (!ctx.file)
        return false;
    bool found = false;
    ctx.file->ForEachRes([&](const CQhRes &r) {
        if (found || !r.editor)
            return;
        // Only resources with an editor, that is opened forms, are looked at. Both the form's own
        // id and those of its controls count as used.
        found = r.editor->form.form.id == id || r.editor->form.IsIdUsed(id);
    });
    return found;
}

} // namespace

Rect DialogUnitsToPixels(const Rect &r, BaseUnits u)
{
    // With base units of 8 by 16, a left edge of 6 becomes 6 * 8 / 4 = 12 pixels and a top edge of
    // 18 becomes 18 * 16 / 8 = 36.
    return {MulDiv(r.left, u.x, 4), MulDiv(r.top, u.y, 8), MulDiv(r.right, u.x, 4), MulDiv(r.bottom, u.y, 8)};
}

Rect PixelsToDialogUnits(const Rect &r, BaseUnits u)
{
    return {MulDiv(r.left, 4, u.x), MulDiv(r.top, 8, u.y), MulDiv(r.right, 4, u.x), MulDiv(r.bottom, 8, u.y)};
}

Rect PixelsToPaneUnits(const Rect &r, bool cellMode, BaseUnits u)
{
    // A cell is 8 by 16 pixels and the division drops the remainder, so a left edge of 20 pixels
    // shows as cell 2. The base units play no part in cell mode.
    if (cellMode)
        return {r.left / 8, r.top / 16, r.right / 8, r.bottom / 16};
    return {MulDiv(r.left, 4, u.x), MulDiv(r.top, 8, u.y), MulDiv(r.right, 4, u.x), MulDiv(r.bottom, 8, u.y)};
}

int PaneUnitsToPixels(int value, bool vertical, bool cellMode, BaseUnits u)
{
    if (cellMode)
        return value * (vertical ? 16 : 8);
    return vertical ? MulDiv(value, u.y, 8) : MulDiv(value, u.x, 4);
}

Rect FormEditState::DefaultSize(int code, int scrollBarExtent) const
{
    // The code is used as an array index below, so anything outside the known kinds gets an empty
    // rectangle.
    if (code < 0 || code > kCodeForm)
        return {};
    // The base size goes from system units to pixels and from there to the form's units, which
    // keeps the size on screen the same for any font. A width of 40 with system x 8 is 80 pixels;
    // on a form with x 10 that is 80 * 4 / 10 = 32 units.
    int w = MulDiv(MulDiv(kBaseSizes[code].width, systemUnits.x, 4), 4, units.x);
    int h = MulDiv(MulDiv(kBaseSizes[code].height, systemUnits.y, 8), 8, units.y);
    // Adding half the divisor rounds to the nearest unit: an extent of 17 pixels with y 16 gives
    // (136 + 8) / 16 = 9.
    if (code == kCodeHScroll)
        h = (scrollBarExtent * 8 + units.y / 2) / units.y;
    if (code == kCodeVScroll)
        w = (scrollBarExtent * 4 + units.x / 2) / units.x;
    return {0, 0, w, h};
}

void SetFormFont(FormEditState &state, const FormFontMetrics &metrics, const std::string &face,
                 int32_t height)
{
    // An empty face is not measured at all; the form then uses the system units, just as with a
    // face that is not to be had.
    std::optional<BaseUnits> measured = face.empty() ? std::nullopt : metrics.Measure(face, height);
    state.systemUnits = metrics.System();
    state.faceName = face;
    state.fontHeight = height;
    state.fontMeasured = measured.has_value();
    state.units = measured ? *measured : state.systemUnits;
}

// Numbering starts just above the form's own id, or at 1 without a form.
FreeControlIds::FreeControlIds(const FormEditState *state, const IdContext &ctx, int32_t avoid)
    : m_ctx(ctx), m_next(state ? state->form.form.id + 1 : 1)
{
    if (state) {
        for (const auto &c : state->form.controls)
            m_used.insert(c.id);
        // A kept name from which DefaultNameId reads an id reserves that id, so that a new
        // control's default name does not collide with it.
        for (const auto &name : state->form.keptNames)
            if (std::optional<int32_t> id = DefaultNameId(name))
                m_used.insert(*id);
    }
    m_used.insert(avoid);
}

bool FreeControlIds::IsFree(int32_t id) const
{
    // The set lookup comes first because the other two tests search the file and the symbols. A
    // dialog named "Form_" plus the number also blocks the id.
    return !m_used.count(id) && !resourceNamed(m_ctx, ResKind::Dialog, "Form", id) && !symbolHas(m_ctx, id);
}

int32_t FreeControlIds::Next()
{
    // Ids are only ever taken, so none below the last one handed out comes free again.
    while (!IsFree(m_next))
        ++m_next;
    // For form id 100 with controls 101 and 102, and nothing else in the way, this hands out 103
    // and leaves the next search to start at 104.
    m_used.insert(m_next);
    return m_next++;
}

int32_t NextFreeId(IdKind kind, const FormEditState *state, const IdContext &ctx, int32_t avoid)
{
    const DesignForm *form = state ? &state->form : nullptr;
    switch (kind) {
    case IdKind::Control:
        // The ids in use are gathered anew on each call. To number many controls in a row, keep
        // one FreeControlIds instead.
        return FreeControlIds(state, ctx, avoid).Next();
    case IdKind::Form: {
        auto free = [&](int32_t id) {
            return !(form && form->IsIdUsed(id)) && !resourceNamed(ctx, ResKind::Dialog, "Form", id) &&
                   !symbolHas(ctx, id) && id != avoid;
        };
        // Form ids go 1, 101, 201 and so on. Control ids start one above their form's id, so the
        // step leaves each form a range of its own to begin with.
        int32_t id = 1;
        while (!free(id))
            id += 100;
        return id;
    }
    case IdKind::Menu: {
        // Menus are numbered by resource name alone; symbols, forms and avoid are not consulted.
        int32_t n = 1;
        while (resourceNamed(ctx, ResKind::Menu, "Menu", n))
            ++n;
        return n;
    }
    case IdKind::Other:
    default: {
        // Without a form the search starts at 100. Unlike the control case, it looks through all
        // opened forms of the file.
        int32_t id = form ? form->form.id + 1 : 100;
        while (symbolHas(ctx, id) || usedByOpenForms(ctx, id) || id == avoid)
            ++id;
        return id;
    }
    }
}

std::string_view DefaultText(int code)
{
    switch (code) {
    case kCodeLabel: return "Label";
    case kCodeFrame: return "Frame";
    case kCodePush: return "Button";
    case kCodeCheck: return "Check box";
    case kCodeOption: return "Option";
    case kCodeForm: return "Form";
    default: return {};
    }
}

ControlRec &AddNewControl(FormEditState &state, const IdContext &ctx, int code, const Rect &rect)
{
    ControlRec c;
    c.type = code;
    c.style = DefaultStyle(code);
    c.text = std::string(DefaultText(code));
    // The id must be settled before the name, which is built from it, and before the record joins
    // the list that the search reads.
    c.id = NextFreeId(IdKind::Control, &state, ctx);
    c.rect = rect;
    c.openedRect = rect;
    c.name = std::string(ControlTypeName(code)) + "_" + std::to_string(c.id);
    if (code == kCodeDate)
        c.kindFlags = kNewDateTimeFlags;
    // The record is stored before it is selected, so both the selection and the returned reference
    // concern the one in the list and not the local c.
    state.form.controls.push_back(std::move(c));
    state.form.DeselectAll();
    state.form.Select(state.form.controls.back());
    state.modified = state.layoutChanged = true;
    return state.form.controls.back();
}

bool SetItemText(FormEditState &state, ControlRec &item, std::string_view text)
{
    // Returning early also keeps ChangeFlag from taking a new stamp, which would make the form
    // look more recently changed than it is.
    if (item.text == text)
        return false;
    item.text = std::string(text);
    state.modified = state.layoutChanged = true;
    return true;
}

FormEditState NewForm(const FormFontMetrics &metrics, const IdContext &ctx, bool cellMode)
{
    FormEditState state;
    // The font comes first because DefaultSize below converts with the units it sets.
    SetFormFont(state, metrics, std::string(cellMode ? kNewCellFormFace : kNewFormFace),
                cellMode ? kNewCellFormFontHeight : kNewFormFontHeight);
    ControlRec &f = state.form.form;
    f.type = kCodeForm;
    f.style = DefaultStyle(kCodeForm);
    f.text = std::string(DefaultText(kCodeForm));
    // No state is passed, since this form has no id or controls yet; only the file and the symbols
    // can block an id.
    f.id = NextFreeId(IdKind::Form, nullptr, ctx);
    f.name = std::string(ControlTypeName(kCodeForm)) + "_" + std::to_string(f.id);
    Rect size = state.DefaultSize(kCodeForm, metrics.ScrollBarExtent());
    // DefaultSize returns a rectangle from the origin, so right and bottom are width and height. A
    // size of 100 by 50 gives {6, 18, 106, 68}.
    f.rect = {6, 18, 6 + size.right, 18 + size.bottom};
    f.events[0] = {uint32_t(eventCode("wEVENT_Terminate")), std::string(kNewFormTerminateHandler)};
    state.form.Select(f);
    state.modified = true;
    return state;
}

} // namespace designer
