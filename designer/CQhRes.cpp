// The resource object: its items, names and change state.
#include "designer/CQhRes.h"

#include <algorithm>

#include "designer/HostNames.h"

#include "designer/CQhResFile.h"
#include "designer/ScriptTables.h"

namespace designer {

// Tells edits that went through an undo list from edits that did not: the change flags carry
// stamps, and the stamp last noted around a command is compared with the present one.
// BeforeUndoListChange and AfterUndoListChange must bracket a command for that to hold, and
// ClearModified restarts the count. A rename is checked against the form and the file before
// anything changes, then carried into the names the undo commands keep. Event slots fill from the
// front, code 0 marking a free one.
bool CQhDlg::addEvent(uint32_t code, std::string handler)
{
    for (auto &slot : events)
        if (slot.code == 0) {
            slot.code = code;
            slot.handler = std::move(handler);
            return true;
        }
    return false;
}

CQhRes::CQhRes(CQhResFile &file, bool cell)
    : fontSize(cell ? -14 : -16), cellMode(cell), m_file(file)
{
    banner.kind = kKindBanner;
    banner.name = "-1";
    banner.flags = kNewBannerFlags;
    undo.SetObserver([this](bool after) {
        // A command changes the form's records, which a save then writes.
        if (after && editor)
            editor->modified = editor->layoutChanged = true;
        // Told after the flags are raised, so that AfterUndoListChange notes a stamp that already
        // includes this command.
        m_file.NoteUndoListChange(after);
    });
}

uint64_t CQhRes::ChangeStamp() const
{
    return std::max(m_modified.stamp(), editor ? editor->modified.stamp() : 0);
}

void CQhRes::BeforeUndoListChange()
{
    // Latched before the command runs, because AfterUndoListChange overwrites the noted stamp:
    // with 5 noted and 6 found here, an edit came between two commands.
    if (ChangeStamp() > m_stampAtUndo)
        m_changedOutsideUndo = true;
}

void CQhRes::ClearModified()
{
    m_modified = false;
    if (editor)
        editor->modified = editor->layoutChanged = false;
    m_changedOutsideUndo = false;
    // Taken last, after the flags above were assigned, so that ChangedOutsideUndo starts out
    // false.
    m_stampAtUndo = ChangeStamp();
}

CQhRes::~CQhRes() = default;

CQhDlg *CQhRes::NewItem()
{
    m_items.push_back(std::make_unique<CQhDlg>());
    return m_items.back().get();
}

void CQhRes::MarkChanged()
{
    m_modified = true;
    m_writeFromItems = true;
}

NameCheck CQhRes::CheckRecordName(const ControlRec &record, std::string_view newName) const
{
    if (newName.empty())
        return NameCheck::Empty;
    if (!IsHostIdentifier(newName))
        return NameCheck::NotIdentifier;
    if (!editor)
        return NameCheck::Ok;
    const DesignForm &f = editor->form;
    bool taken = (&record != &f.form && f.form.name == newName) || f.IsKeptName(newName);
    for (const auto &c : f.controls)
        taken = taken || (&c != &record && c.name == newName);
    if (&record == &f.form)
        m_file.ForEachRes([&](const CQhRes &r) {
            // Resource names clash without regard to case and within one kind, while the controls
            // above are compared exactly.
            taken = taken || (&r != this && r.kind == kind && equalsNoCase(r.name, newName));
        });
    return taken ? NameCheck::Duplicate : NameCheck::Ok;
}

NameCheck CQhRes::RenameRecord(ControlRec &record, std::string_view newName)
{
    // An unchanged name is accepted before any check, even one that CheckRecordName would refuse.
    if (!editor || record.name == newName)
        return editor ? NameCheck::Ok : NameCheck::Empty;
    if (NameCheck check = CheckRecordName(record, newName); check != NameCheck::Ok)
        return check;
    DesignForm &f = editor->form;
    // The form's name is the resource's, which no other dialog of the file may have.
    if (&record == &f.form)
        return m_file.RenameRes(*this, newName);
    const std::string old = record.name;
    record.name = std::string(newName);
    if (f.current == old)
        f.current = record.name;
    undo.RenameAll(old, record.name);
    return NameCheck::Ok;
}

} // namespace designer
