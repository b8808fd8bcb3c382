// Undoable commands of the open form.
#include "designer/FormCommands.h"

#include <algorithm>

namespace designer {

namespace {

// Callers share one done flag across a loop, so a rename changes at most one entry. If two records
// carry the same name, the second keeps it.
void renameFirst(std::string &kept, bool &done, std::string_view oldName, std::string_view newName)
{
    if (!done && kept == oldName) {
        kept = std::string(newName);
        done = true;
    }
}

// Rebuilds a selection by name: the items that still exist, in the order given.
void reselect(DesignForm &f, const std::vector<std::string> &names)
{
    // Clearing first makes the result depend on the names alone, whatever was selected before.
    f.DeselectAll();
    // A name that no longer exists, the form's own name and a name listed twice are passed over.
    // The caller's order matters because the item selected last ends up as the current one.
    for (const auto &n : names)
        if (ControlRec *c = f.Find(n); c && c != &f.form && !c->selected())
            f.Select(*c);
}

} // namespace

bool CreateCommand::Do()
{
    // A redo may produce another name than the first run did, so the name is read back from the
    // new record every time. Undo then removes the control that the latest run made.
    m_name = (m_ctx.create ? m_ctx.create(m_code, m_rect) : m_ctx.form.AddControl(m_code, m_rect)).name;
    return !m_name.empty();
}

bool CreateCommand::Undo()
{
    return m_ctx.form.Remove(m_name);
}

void CreateCommand::RenameInRecords(std::string_view oldName, std::string_view newName)
{
    // The name is the command's only link to its control. If it missed a rename, Undo would ask
    // the form to remove a name that is gone.
    if (m_name == oldName)
        m_name = std::string(newName);
}

DeleteCommand::DeleteCommand(FormContext &ctx, uint32_t kind) : UndoCommand(kind), m_ctx(ctx)
{
    // Records are copied whole here, before Do removes them, and in ascending list order, which
    // Undo relies on.
    for (size_t i = 0; i < ctx.form.controls.size(); ++i)
        if (const ControlRec &c = ctx.form.controls[i]; c.selected()) {
            Snapshot s{i, c};
            // The copy goes back unselected and without a live id, since both belong to the
            // control as it was before the delete.
            s.record.state &= ~kStateSelected;
            s.record.liveId = 0;
            m_items.push_back(std::move(s));
        }
}

bool DeleteCommand::Do()
{
    // Removal goes by name because the stored places shift as soon as the first control is gone.
    for (const auto &s : m_items)
        if (!s.record.name.empty())
            m_ctx.form.Remove(s.record.name);
    return true;
}

bool DeleteCommand::Undo()
{
    // In the order they stood, so each goes back to its own place.
    auto &controls = m_ctx.form.controls;
    // With A B C D and B, D deleted, the places are 1 and 3: B goes into A C at 1, giving A B C,
    // then D goes in at 3. The reverse order would need different places. The std::min keeps the
    // insertion point within the list if it is now shorter.
    for (const auto &s : m_items)
        controls.insert(controls.begin() + std::ptrdiff_t(std::min(s.place, controls.size())), s.record);
    return true;
}

void DeleteCommand::RenameInRecords(std::string_view oldName, std::string_view newName)
{
    bool done = false;
    for (auto &s : m_items)
        renameFirst(s.record.name, done, oldName, newName);
}

MoveCommand::MoveCommand(FormContext &ctx, int handle, const Rect &to)
    : UndoCommand(handle == kMove ? kCmdMove : kCmdSize), m_ctx(ctx), m_handle(handle),
      m_formSelected(ctx.form.form.selected()), m_new(to)
{
    DesignForm &f = ctx.form;
    ControlRec *current = f.Current();
    // This must be taken before the first Do, while the items still stand at their old place. A
    // single selected item gives its own rectangle, several give the rectangle around them all.
    m_old = f.SelectedCount() == 1 && current ? current->rect : ComputeSelectionRect(f).rect;
    // With the form itself selected no names are kept; MoveTo then selects the form directly.
    if (!m_formSelected)
        for (const auto &c : f.controls)
            if (c.selected())
                m_names.push_back(c.name);
}

bool MoveCommand::MoveTo(const Rect &r)
{
    DesignForm &f = m_ctx.form;
    // MoveSelectionTo works on whatever is selected, and a redo or undo may find another
    // selection, so the original one is restored first. Do and Undo differ only in the target
    // rectangle.
    if (m_formSelected) {
        f.DeselectAll();
        f.Select(f.form);
    } else {
        reselect(f, m_names);
    }
    MoveSelectionTo(f, r, m_handle, m_ctx.settings);
    return true;
}

void MoveCommand::RenameInRecords(std::string_view oldName, std::string_view newName)
{
    bool done = false;
    for (auto &n : m_names)
        renameFirst(n, done, oldName, newName);
}

AlignControlsCommand::AlignControlsCommand(FormContext &ctx, int id)
    : AlignControlsCommand(ctx, id, kCmdAlign,
                           id == kSameWidth || id == kSameHeight ? IsSizable
                                                                 : [](int) { return true; })
{
}

AlignControlsCommand::AlignControlsCommand(FormContext &ctx, int id, uint32_t kind,
                                           bool (*keep)(int type))
    : UndoCommand(kind), m_ctx(ctx), m_id(id)
{
    // The anchor does not pass through keep, so it can be reselected as the current item without
    // having a rectangle in m_kept.
    if (ControlRec *a = ctx.form.Current(); a && a != &ctx.form.form)
        m_anchor = a->name;
    for (const auto &c : ctx.form.controls)
        if (c.selected() && !c.name.empty() && keep(c.type))
            m_kept.emplace_back(c.name, c.rect);
}

// The kept controls selected again, the anchor last so that it is the current item.
void AlignControlsCommand::Reselect()
{
    std::vector<std::string> names;
    // The anchor is held back from its list position so that it is selected once, at the end.
    for (const auto &k : m_kept)
        if (k.first != m_anchor)
            names.push_back(k.first);
    if (!m_anchor.empty())
        names.push_back(m_anchor);
    reselect(m_ctx.form, names);
}

bool AlignControlsCommand::Do()
{
    Reselect();
    RunLayoutOperation(m_ctx.form, m_id, m_ctx.settings);
    return true;
}

bool AlignControlsCommand::Undo()
{
    // Rectangles are written back directly rather than computed by a reverse layout, so undo
    // restores the exact values kept by the constructor. A control that is gone is skipped.
    Reselect();
    for (const auto &[name, rect] : m_kept)
        if (ControlRec *c = m_ctx.form.Find(name); c && c->selected())
            c->rect = rect;
    return true;
}

void AlignControlsCommand::RenameInRecords(std::string_view oldName, std::string_view newName)
{
    // The anchor usually stands in m_kept as well, under the same name. Each needs its own flag,
    // as a shared one would stop after the anchor and leave the kept entry with the old name.
    bool anchorDone = false, done = false;
    renameFirst(m_anchor, anchorDone, oldName, newName);
    for (auto &k : m_kept)
        renameFirst(k.first, done, oldName, newName);
}

bool PasteCommand::Do()
{
    DesignForm &f = m_ctx.form;
    // A redo may find another selection: the pasted controls become the selection alone.
    f.DeselectAll();
    for (auto &item : m_items) {
        item.name.clear();
        // Changes go to a copy, so item.record stays as it was copied and a redo starts from the
        // same data.
        ControlRec c = item.record;
        c.state = 0;
        c.liveId = 0;
        // The copied id is kept when no control uses it, for example when a cut control is pasted
        // back.
        c.id = f.IsIdUsed(c.id) ? f.NextFreeControlId() : c.id;
        c.name = std::string(ControlTypeName(c.type)) + "_" + std::to_string(c.id);
        // The name is built from the id, so a clash with an existing or kept name is settled by
        // taking another id and building the name again.
        while (f.Find(c.name) || f.IsKeptName(c.name)) {
            c.id = f.NextFreeControlId();
            c.name = std::string(ControlTypeName(c.type)) + "_" + std::to_string(c.id);
        }
        // The name must be stored before c is moved into the list. Undo finds the control by it.
        item.name = c.name;
        // Adding each control before the next item is handled lets the id and name checks see
        // those already pasted.
        f.controls.push_back(std::move(c));
        f.Select(f.controls.back());
    }
    return true;
}

bool PasteCommand::Undo()
{
    for (const auto &item : m_items)
        m_ctx.form.Remove(item.name);
    return true;
}

void PasteCommand::RenameInRecords(std::string_view oldName, std::string_view newName)
{
    bool done = false;
    for (auto &item : m_items)
        renameFirst(item.name, done, oldName, newName);
}

bool PropertyCommand::Apply(const std::string &value)
{
    DesignForm &f = m_ctx.form;
    ControlRec *item = f.Find(m_item);
    if (!item)
        return false;
    // The selection is left alone when the item is already the current one.
    if (f.current != m_item) {
        f.DeselectAll();
        f.Select(*item);
    }
    if (!m_apply(f, *item, m_property, value))
        return false;
    // After a rename from A to B the item can only be found as B, so m_item follows the value.
    // Undo then looks up B, applies A and sets m_item back to A.
    if (m_property == kNameProperty)
        m_item = value;
    return true;
}

void PropertyCommand::RenameInRecords(std::string_view oldName, std::string_view newName)
{
    if (m_item == oldName)
        m_item = std::string(newName);
}

// The layout id 0 is never run, because Do is replaced here; the kept rectangles and Undo come
// from the base class.
SizeToTextCommand::SizeToTextCommand(FormContext &ctx)
    : AlignControlsCommand(ctx, 0, kCmdSizeToText, CanSizeToText)
{
}

bool SizeToTextCommand::Do()
{
    Reselect();
    SizeSelectionToText(m_ctx.form, m_ctx.measure, m_ctx.settings);
    return true;
}

} // namespace designer
