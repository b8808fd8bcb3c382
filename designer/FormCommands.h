// The undoable commands of the open form: create, delete or cut, move or resize, the layout
// commands and size to text. Each keeps the names of the items it touches and rebuilds the
// selection from them before it runs again.
#pragma once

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

// Delete (kind 1) or cut (kind 2) of the selected controls; undo brings back kind, text,
// style, id, place and name, without event handlers.
class DeleteCommand : public UndoCommand {
public:
    DeleteCommand(FormContext &ctx, uint32_t kind);
    bool Do() override;
    bool Undo() override;
    void RenameInRecords(std::string_view oldName, std::string_view newName) override;

private:
    struct Snapshot {
        int type;
        std::string text;
        uint32_t style;
        int32_t id;
        Rect rect;
        std::string name;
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

class SizeToTextCommand : public AlignControlsCommand {
public:
    explicit SizeToTextCommand(FormContext &ctx);
    bool Do() override;
};

} // namespace designer
