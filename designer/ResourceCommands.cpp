// Removing and renaming resources of a file, undoably.
#include "designer/ResourceCommands.h"

#include "designer/CQhResFile.h"

namespace designer {

// Takes a resource out of its file and puts it back, or renames it; a filled m_owned marks it as
// removed, so a second Do() fails.
RemoveCommand::RemoveCommand(CQhResFile &file, CQhRes &res)
    : UndoCommand(kCmdRemove), m_file(file), m_res(&res), m_name(res.name)
{
}

bool RemoveCommand::Do()
{
    if (m_owned)
        return false;
    m_owned = m_file.RemoveRes(m_res, false);
    return m_owned != nullptr;
}

bool RemoveCommand::Undo()
{
    return m_owned && m_file.AddRes(m_owned);
}

bool RenameCommand::Swap()
{
    if (m_other.empty())
        return false;
    std::string previous = m_res.name;
    if (m_file.RenameRes(m_res, m_other) != NameCheck::Ok)
        return false;
    // Keeping the replaced name makes the next Swap() the reverse rename; a refused rename leaves
    // m_other untouched.
    m_other = std::move(previous);
    return true;
}

} // namespace designer
