// The undo manager: recording, undo, redo and the save point.
#include "designer/UndoStack.h"

namespace designer {

bool UndoStack::Execute(std::unique_ptr<UndoCommand> command)
{
    const bool saveAhead = m_savedAt && *m_savedAt > m_undo.size();
    m_redo.clear();
    if (saveAhead)
        m_savedAt.reset();
    if (!command)
        return false;
    Tell(false);
    const bool done = command->Do();
    if (done)
        Push(std::move(command));
    Tell(true);
    return done;
}

void UndoStack::Push(std::unique_ptr<UndoCommand> command)
{
    if (m_savedAt && *m_savedAt > m_undo.size())
        m_savedAt.reset(); // the saved state lay in the redo list that this change drops
    m_redo.clear();
    m_undo.push_back(std::move(command));
    if (m_undo.size() > m_limit) {
        m_undo.pop_front();
        if (m_savedAt) {
            if (*m_savedAt == 0)
                m_savedAt.reset();
            else
                --*m_savedAt;
        }
    }
}

bool UndoStack::Undo()
{
    if (m_undo.empty())
        return false;
    const bool wasSaved = counter() == 0;
    auto command = std::move(m_undo.back());
    m_undo.pop_back();
    Tell(false);
    const bool undone = command->Undo();
    if (undone)
        m_redo.push_back(std::move(command));
    else
        KeepSavePointAfterFailure(wasSaved);
    Tell(true);
    return undone;
}

bool UndoStack::Redo()
{
    if (m_redo.empty())
        return false;
    const bool wasSaved = counter() == 0;
    auto command = std::move(m_redo.back());
    m_redo.pop_back();
    Tell(false);
    const bool redone = command->Do();
    if (redone)
        m_undo.push_back(std::move(command));
    else
        KeepSavePointAfterFailure(wasSaved);
    Tell(true);
    return redone;
}

// A failed command changed nothing but leaves the lists; the saved state is still the
// edited one if it was, and is out of reach otherwise.
void UndoStack::KeepSavePointAfterFailure(bool wasSaved)
{
    if (wasSaved)
        m_savedAt = m_undo.size();
    else
        m_savedAt.reset();
}

void UndoStack::Clear()
{
    m_undo.clear();
    m_redo.clear();
    m_savedAt = 0;
}

void UndoStack::RenameAll(std::string_view oldName, std::string_view newName)
{
    for (auto &c : m_undo)
        c->RenameInRecords(oldName, newName);
    for (auto &c : m_redo)
        c->RenameInRecords(oldName, newName);
}

int32_t UndoStack::counter() const
{
    if (!m_savedAt)
        return int32_t(m_undo.size() + m_redo.size() + 1);
    return int32_t(m_undo.size()) - int32_t(*m_savedAt);
}

} // namespace designer
