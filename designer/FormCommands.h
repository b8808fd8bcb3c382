// The undoable commands of the open form: create, delete or cut, move or resize, the layout
// commands and size to text. Each keeps the names of the items it touches and rebuilds the
// selection from them before it runs again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer/LayoutCommands.h"
#include "designer/UndoStack.h"

namespace designer {

// What a command needs of the open form.
struct FormContext {
    DesignForm &form;
    LayoutSettings settings;
    TextMeasure measure;
    // Makes a new control of a kind; without it the form's own AddControl.
    std::function<ControlRec &(int code, const Rect &rect)> create;
};

class CreateCommand : public UndoCommand {
public:
    CreateCommand(FormContext &ctx, int code, const Rect &rect)
        : UndoCommand(kCmdCreate), m_ctx(ctx), m_code(code), m_rect(rect) {}
    bool Do() override;
    bool Undo() override;
    void RenameInRecords(std::string_view oldName, std::string_view newName) override;
    const std::string &name() const { return m_name; }

private:
    FormContext &m_ctx;
    int m_code;
    Rect m_rect;
    std::string m_name;
};

// Delete (kind 1) or cut (kind 2) of the selected controls. Undo puts each control back whole
// at its place in the list: its event handlers, list items, status text and the script line it
// came from are what the next save writes for it, and the host program's handlers go with them.
class DeleteCommand : public UndoCommand {
public:
    DeleteCommand(FormContext &ctx, uint32_t kind);
    bool Do() override;
    bool Undo() override;
    void RenameInRecords(std::string_view oldName, std::string_view newName) override;

private:
    struct Snapshot {
        size_t place; // in the list before the delete
        ControlRec record;
    };
    FormContext &m_ctx;
    std::vector<Snapshot> m_items;
};

// A drag, a resize or a nudge of the selection (kind 5 move, 4 size).
class MoveCommand : public UndoCommand {
public:
    MoveCommand(FormContext &ctx, int handle, const Rect &to);
    bool Do() override { return MoveTo(m_new); }
    bool Undo() override { return MoveTo(m_old); }
    void RenameInRecords(std::string_view oldName, std::string_view newName) override;

private:
    bool MoveTo(const Rect &r);
    FormContext &m_ctx;
    int m_handle;
    bool m_formSelected;
    Rect m_old, m_new;
    std::vector<std::string> m_names;
};

// The layout commands 7040-7051 and size to text: they keep every selected control's
// rectangle and put it back on undo.
class AlignControlsCommand : public UndoCommand {
public:
    AlignControlsCommand(FormContext &ctx, int id);
    bool Do() override;
    bool Undo() override;
    void RenameInRecords(std::string_view oldName, std::string_view newName) override;

protected:
    AlignControlsCommand(FormContext &ctx, int id, uint32_t kind, bool (*keep)(int type));
    void Reselect();

    FormContext &m_ctx;
    int m_id;
    std::string m_anchor;
    std::vector<std::pair<std::string, Rect>> m_kept;
};

// Controls pasted from the clipboard or duplicated; each gets a fresh name (and a free id) when
// it is made, and keeps all the copied one had: handlers, list items, status text, icon and what
// its script line said, so a duplicated list box is not an empty one.
class PasteCommand : public UndoCommand {
public:
    struct Item {
        ControlRec record; // as copied, at the place it goes to
        std::string name;  // of the control made from it
    };
    PasteCommand(FormContext &ctx, std::vector<Item> items)
        : UndoCommand(kCmdPaste), m_ctx(ctx), m_items(std::move(items)) {}
    bool Do() override;
    bool Undo() override;
    void RenameInRecords(std::string_view oldName, std::string_view newName) override;

private:
    FormContext &m_ctx;
    std::vector<Item> m_items;
};

// The property pane's apply: gives the item the value of a property; false when refused.
using ApplyProperty = std::function<bool(DesignForm &, ControlRec &item, const std::string &property,
                                         const std::string &value)>;

// The name of the property that is the item's name.
inline constexpr std::string_view kNameProperty = "Handle ID";

// A value changed in the property pane.
class PropertyCommand : public UndoCommand {
public:
    PropertyCommand(FormContext &ctx, std::string item, std::string property, std::string newValue,
                    std::string oldValue, ApplyProperty apply)
        : UndoCommand(kCmdProperty), m_ctx(ctx), m_item(std::move(item)), m_property(std::move(property)),
          m_new(std::move(newValue)), m_old(std::move(oldValue)), m_apply(std::move(apply)) {}
    // The pane records the command only when the value really changed.
    bool changed() const { return m_new != m_old; }
    bool Do() override { return Apply(m_new); }
    bool Undo() override { return Apply(m_old); }
    void RenameInRecords(std::string_view oldName, std::string_view newName) override;

private:
    bool Apply(const std::string &value);
    FormContext &m_ctx;
    std::string m_item, m_property, m_new, m_old;
    ApplyProperty m_apply;
};

class SizeToTextCommand : public AlignControlsCommand {
public:
    explicit SizeToTextCommand(FormContext &ctx);
    bool Do() override;
};

} // namespace designer
