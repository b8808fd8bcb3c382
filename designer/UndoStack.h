// The undo manager of a resource or a resource file: an undo list and a redo list of commands
// with a limit, and the distance of the edited state from the saved one.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace designer {

// Kinds of undoable commands, as the designer's undo lists name them.
enum CommandKind : uint32_t {
    kCmdCreate = 0, kCmdDelete = 1, kCmdRemove = 1, kCmdCut = 2, kCmdPaste = 3, kCmdSize = 4,
    kCmdMove = 5, kCmdProperty = 6, kCmdAlign = 7, kCmdSizeToText = 7, kCmdRename = 8,
};

// One change that can be done and undone; it refers to items by name, never by pointer,
// because undoing a deletion makes a new record for the same item.
class UndoCommand {
public:
    explicit UndoCommand(uint32_t kind) : m_kind(kind) {}
    virtual ~UndoCommand() = default;
    virtual bool Do() = 0;
    virtual bool Undo() = 0;
    // An item now has another name; the command replaces the old one wherever it keeps it.
    virtual void RenameInRecords(std::string_view, std::string_view) {}
    uint32_t kind() const { return m_kind; }

private:
    uint32_t m_kind;
};

class UndoStack {
public:
    static constexpr size_t kLimit = 100;

    explicit UndoStack(size_t limit = kLimit) : m_limit(limit) {}

    // Does the command and records it; a command that cannot be done is dropped (false).
    bool Execute(std::unique_ptr<UndoCommand> command);
    // Records a command that has been carried out already; the redo list is dropped.
    void Push(std::unique_ptr<UndoCommand> command);
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // A command that fails to undo or redo is dropped; false when there was none or it failed.
    bool Undo();
    bool Redo();
    void Clear();
    void RenameAll(std::string_view oldName, std::string_view newName);

    // Told before (false) and after (true) each command that is done, undone or redone, so
    // that the owner can tell those changes from the ones that no undo list holds.
    void SetObserver(std::function<void(bool after)> observer) { m_observer = std::move(observer); }

    // The edited state is the saved one: nothing recorded counts as a change any more.
    void MarkSaved() { m_savedAt = m_undo.size(); }
    // 0 exactly when the edited state equals the saved one: the number of undos (negative:
    // redos) that lead back to it, or a count that no undo reaches once it cannot be reached.
    int32_t counter() const;
    // The kinds of the commands that undo (redo) would run, the next one first.
    std::vector<uint32_t> undoKinds() const { return kindsOf(m_undo); }
    std::vector<uint32_t> redoKinds() const { return kindsOf(m_redo); }

private:
    static std::vector<uint32_t> kindsOf(const std::deque<std::unique_ptr<UndoCommand>> &list)
    {
        std::vector<uint32_t> kinds;
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            kinds.push_back((*it)->kind());
        return kinds;
    }
    void KeepSavePointAfterFailure(bool wasSaved);

    void Tell(bool after) const
    {
        if (m_observer)
            m_observer(after);
    }

    size_t m_limit;
    std::function<void(bool)> m_observer;
    std::deque<std::unique_ptr<UndoCommand>> m_undo, m_redo;
    // The length of the undo list in the saved state; none when no undo or redo leads there.
    std::optional<size_t> m_savedAt = 0;
};

} // namespace designer
