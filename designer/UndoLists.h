// An undo list and a redo list of commands with a limit, and the change counter that says
// whether anything is left unsaved.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

namespace designer {

class UndoCommand {
public:
    virtual ~UndoCommand() = default;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
};

class UndoLists {
public:
    static constexpr size_t kLimit = 100;

    // Records a command that has just been carried out; the redo list is dropped.
    void Record(std::unique_ptr<UndoCommand> command);
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    bool Undo();
    bool Redo();
    void Clear();
    int32_t changes() const { return m_changes; }

private:
    std::deque<std::unique_ptr<UndoCommand>> m_undo, m_redo;
    int32_t m_changes = 0;
};

} // namespace designer
