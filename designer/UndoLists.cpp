// Undo and redo lists of the resource model.
#include "designer/UndoLists.h"

namespace designer {

void UndoLists::Record(std::unique_ptr<UndoCommand> command)
{
    m_undo.push_back(std::move(command));
    if (m_undo.size() > kLimit)
        m_undo.pop_front();
    m_redo.clear();
    ++m_changes;
}

bool UndoLists::Undo()
{
    if (m_undo.empty())
        return false;
    auto command = std::move(m_undo.back());
    m_undo.pop_back();
    command->Undo();
    m_redo.push_back(std::move(command));
    --m_changes;
    return true;
}

bool UndoLists::Redo()
{
    if (m_redo.empty())
        return false;
    auto command = std::move(m_redo.back());
    m_redo.pop_back();
    command->Redo();
    m_undo.push_back(std::move(command));
    ++m_changes;
    return true;
}

void UndoLists::Clear()
{
    m_undo.clear();
    m_redo.clear();
    m_changes = 0;
}

} // namespace designer
