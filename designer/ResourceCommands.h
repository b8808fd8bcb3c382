// The undoable commands of a resource file: removing a resource and renaming one. They live in
// the file's undo manager; a removed resource belongs to the command until it is put back.
#pragma once

#include <memory>
#include <string>

#include "designer/UndoStack.h"

namespace designer {

class CQhRes;
class CQhResFile;

class RemoveCommand : public UndoCommand {
public:
    RemoveCommand(CQhResFile &file, CQhRes &res);
    bool Do() override;
    bool Undo() override;
    const std::string &name() const { return m_name; }

private:
    CQhResFile &m_file;
    CQhRes *m_res;
    std::unique_ptr<CQhRes> m_owned; // while removed
    std::string m_name;
};

// Do and Undo are one swap of the resource's name with the kept one.
class RenameCommand : public UndoCommand {
public:
    RenameCommand(CQhResFile &file, CQhRes &res, std::string newName)
        : UndoCommand(kCmdRename), m_file(file), m_res(res), m_other(std::move(newName)) {}
    bool Do() override { return Swap(); }
    bool Undo() override { return Swap(); }

private:
    bool Swap();
    CQhResFile &m_file;
    CQhRes &m_res;
    std::string m_other;
};

} // namespace designer
