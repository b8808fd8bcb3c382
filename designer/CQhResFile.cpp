// The resource file: loading, slots, symbols of DEFINE lines, saving.
#include "designer/CQhResFile.h"

#include "designer/HostNames.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "designer/AtomicFile.h"
#include "designer/ScriptTables.h"
#include "designer/ScriptText.h"

namespace designer {

// Keeps one script in memory from loading to saving. LoadFromBytes splits the bytes into logical
// lines, ParseForEditing turns them into resources held in slots, and WriteModel turns the slots
// and symbols back into lines. The readers share the cursor: a search without a name resumes
// there, and one that finds nothing puts it back to 0, which lets the menu search start at the top
// after the dialogs. Events are read last, because they attach to items of dialogs already in the
// slots. Undo commands of the file and of its resources report through NoteUndoListChange.
CQhResFile::CQhResFile(std::string path, std::string mode)
    : m_path(std::move(path)), m_mode(mode.empty() ? "rt" : std::move(mode))
{
    m_undo.SetObserver([this](bool after) { NoteUndoListChange(after); });
}

// Goes to each loaded resource, not just the one whose list ran, since a command of the file-level
// list may change any of them.
void CQhResFile::NoteUndoListChange(bool after)
{
    for (auto &r : m_slots)
        if (r) {
            if (after)
                r->AfterUndoListChange();
            else
                r->BeforeUndoListChange();
        }
}

CQhResFile::~CQhResFile() = default;

bool CQhResFile::Load()
{
    std::string bytes;
    if (!readWholeFile(m_path, kMaxScriptBytes, bytes, m_error))
        return false;
    LoadFromBytes(bytes);
    return true;
}

void CQhResFile::LoadFromBytes(std::string_view bytes)
{
    m_text = std::string(bytes);
    m_spans.clear();
    m_lines = splitLogicalLines(bytes, &m_spans);
    // New lines end as the script's own do.
    const size_t lf = bytes.find('\n');
    // The first line feed decides: "a\nb" gives LF, "a\r\nb" gives CR LF, and so does a script
    // without any line feed.
    m_eol = lf != std::string_view::npos && (lf == 0 || bytes[lf - 1] != '\r') ? "\n" : "\r\n";
    m_readAs.clear();
    m_inBlock.assign(m_lines.size(), false);
    m_readAsKnown = false;
    m_keepsText = true;
    m_readResources = 0;
    cursor = 0;
}

int CQhResFile::FirstFreeSlot() const
{
    for (int i = 0; i < kResourceSlots; ++i)
        if (!m_slots[size_t(i)])
            return i;
    return -1;
}

// With a name the result is the slot, without one it is the number stored; both give -1 when
// nothing was stored. Slot 0 is therefore a valid result of a named search.
int CQhResFile::StoreParsed(ResKind kind, std::optional<std::string_view> name)
{
    int stored = 0;
    for (;;) {
        // Each round needs a fresh object, because ParseDialog adds items to the resource it is
        // called on.
        auto res = std::make_unique<CQhRes>(*this, false);
        res->kind = kind;
        if (kind == ResKind::Dialog) {
            if (!res->ParseDialog(name))
                break;
        } else {
            res->menu = res->ParseMenu(MenuKind::Bar, name);
            if (!res->menu)
                break;
            res->name = res->menu->name;
        }
        int slot = FirstFreeSlot();
        if (slot < 0)
            break;
        m_slots[size_t(slot)] = std::move(res);
        ++stored;
        if (name)
            return slot;
    }
    return stored > 0 && !name ? stored : -1;
}

int CQhResFile::LoadDialogs(std::optional<std::string_view> name)
{
    return StoreParsed(ResKind::Dialog, name);
}

int CQhResFile::LoadMenus(std::optional<std::string_view> name)
{
    return StoreParsed(ResKind::Menu, name);
}

void CQhResFile::ParseEventsAll()
{
    for (auto &r : m_slots)
        if (r && r->kind == ResKind::Dialog)
            r->ParseEvents();
}

void CQhResFile::ParseForEditing()
{
    // The order matters: the dialog search ends by resetting the cursor for the menu search, and
    // ParseEvents matches names against the items that the dialogs made.
    LoadDialogs();
    LoadMenus();
    ParseEventsAll();
    ReportIfNoScript();
    NoteWhatWasRead();
}

// A file where no line is a dialog, an events block, a menu or a DEFINE line is no form
// resource script (the lines of one that is stay as they are when it is saved).
void CQhResFile::ReportIfNoScript()
{
    std::vector<bool> read(m_lines.size(), false);
    auto mark = [&](int first, int last) {
        // A block that was never found has first line -1, so the loop marks nothing for it.
        for (int i = first; i >= 0 && i <= last && size_t(i) < read.size(); ++i)
            read[size_t(i)] = true;
    };
    for (const auto &r : m_slots) {
        if (!r)
            continue;
        if (r->kind == ResKind::Dialog) {
            mark(r->firstLine, r->lastLine);
            mark(r->firstEventsLine, r->lastEventsLine);
        } else if (r->menu) {
            mark(r->menu->firstLine, r->menu->lastLine);
        }
    }
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (equalsNoCase(OperandReader(m_lines[i]).word(), "DEFINE"))
            read[i] = true;
    // An empty script is not reported; it is a valid start for a new file.
    if (!m_lines.empty() && std::none_of(read.begin(), read.end(), [](bool b) { return b; }))
        ReportProblem("it holds no dialog, menu or DEFINE line: it is not a form resource script");
}

CQhRes *CQhResFile::GetRes(int slot) const
{
    return slot >= 0 && slot < kResourceSlots ? m_slots[size_t(slot)].get() : nullptr;
}

bool CQhResFile::AddRes(std::unique_ptr<CQhRes> &res)
{
    int slot = FirstFreeSlot();
    if (slot < 0)
        return false;
    m_slots[size_t(slot)] = std::move(res);
    return true;
}

std::unique_ptr<CQhRes> CQhResFile::RemoveRes(CQhRes *res, bool deleteIt)
{
    for (auto &r : m_slots)
        if (r.get() == res) {
            // The current pointer is dropped before the resource leaves its slot, so that
            // GetCurrentRes cannot return one that is gone.
            if (m_current == res)
                m_current = nullptr;
            // Moving out empties the slot without shifting the others; FirstFreeSlot may hand the
            // gap to the next resource. A null result means either deleted or not found.
            auto out = std::move(r);
            if (deleteIt)
                out.reset();
            return out;
        }
    return nullptr;
}

CQhRes *CQhResFile::NewDialogRes(bool cellMode)
{
    int slot = FirstFreeSlot();
    if (slot < 0)
        return nullptr;
    m_slots[size_t(slot)] = std::make_unique<CQhRes>(*this, cellMode);
    // Without this mark the writer would copy the lines read for the dialog, and a new one has
    // none.
    m_slots[size_t(slot)]->MarkChanged();
    return m_slots[size_t(slot)].get();
}

CQhRes *CQhResFile::NewMenuRes()
{
    // Takes the slot and the change mark from the dialog path, then turns the still empty resource
    // into a menu.
    CQhRes *res = NewDialogRes(false);
    if (res) {
        res->kind = ResKind::Menu;
        res->menu.emplace();
    }
    return res;
}

// All refusals come before the first assignment, so a refused name leaves the resource, its form
// and its undo list as they were. A menu's name need not be an identifier.
NameCheck CQhResFile::RenameRes(CQhRes &res, std::string_view name)
{
    if (name.empty())
        return NameCheck::Empty;
    if (res.kind == ResKind::Dialog && !IsHostIdentifier(name))
        return NameCheck::NotIdentifier;
    // A menu and a dialog may share a name; two of the same kind may not, even when they differ in
    // case alone.
    for (const auto &r : m_slots)
        if (r && r.get() != &res && r->kind == res.kind && equalsNoCase(r->name, name))
            return NameCheck::Duplicate;
    // The form's name is one of its items' names.
    if (res.editor && ((res.editor->form.Find(name) && res.editor->form.form.name != name) ||
                       res.editor->form.IsKeptName(name)))
        return NameCheck::Duplicate;
    res.name = std::string(name);
    if (CQhDlg *form = res.Form())
        form->name = res.name;
    if (res.editor) {
        DesignForm &f = res.editor->form;
        // Copied before the assignment below, since both the current selection and the undo
        // commands are looked up by the old name.
        const std::string old = f.form.name;
        f.form.name = res.name;
        if (f.current == old)
            f.current = res.name;
        // The commands of the dialog's undo list find the form under its new name.
        res.undo.RenameAll(old, res.name);
    }
    if (res.menu)
        res.menu->name = res.name;
    res.MarkChanged();
    return NameCheck::Ok;
}

bool CQhResFile::AddSymbol(int32_t value, std::string_view name)
{
    // The first value of a name wins; the result is true for a name already known as well.
    if (!findSymbol(m_symbols, name))
        m_symbols.push_back({std::string(name), value});
    return true;
}

// When several symbols share a value, the first one defined is returned. The pointer refers into
// m_symbols, so copy the text before another symbol is added.
const char *CQhResFile::FindSymbolName(int32_t value) const
{
    for (const auto &s : m_symbols)
        if (s.value == value)
            return s.name.c_str();
    return nullptr;
}

int CQhResFile::ParseDefine(std::string_view rest, int line)
{
    MenuTokenizer tokens(rest, m_symbols);
    Token t = tokens.next();
    if (t == Token::Number)
        return 0; // a number, or a name that is a symbol already: it keeps its value
    if (t != Token::Unknown || tokens.text().empty() ||
        !std::isalpha(static_cast<unsigned char>(tokens.text()[0])))
        return 7;
    // Copied before the next token is read, which replaces the tokenizer's text.
    std::string name = tokens.text();
    if (tokens.next() != Token::Number)
        return 8;
    m_symbols.push_back({name, int32_t(tokens.value()), line});
    return 0;
}

void CQhResFile::AddMenuSymbols()
{
    for (const auto &r : m_slots)
        if (r && r->menu)
            for (const auto &item : r->menu->items)
                if (!item.idName.empty())
                    AddSymbol(item.id, item.idName);
}

void CQhResFile::WriteDefines(ScriptOut &out)
{
    // Names that only menu items carry become symbols first, otherwise they would get no DEFINE
    // line.
    AddMenuSymbols();
    if (m_symbols.empty())
        return;
    out.push_back({""});
    out.push_back({""});
    for (const auto &s : m_symbols)
        out.push_back({DefineLine(s), s.line});
}

void CQhResFile::WriteModel(ScriptOut &out)
{
    for (const auto &r : m_slots)
        if (r && r->kind == ResKind::Dialog) {
            // The surface's records go back into the items first, since WriteDialog works from the
            // items.
            if (r->editor && r->editor->modified)
                r->WriteFormToItems();
            r->WriteDialog(out);
            r->WriteEvents(out);
        }
    // DEFINE lines stand ahead of the menus because ParseMenu can resolve just the symbols it has
    // met before an item.
    WriteDefines(out);
    for (const auto &r : m_slots)
        if (r && r->kind == ResKind::Menu)
            r->WriteMenu(out);
}

std::string CQhResFile::ModelText()
{
    ScriptOut lines;
    WriteModel(lines);
    // On disk every line ends with CR LF.
    std::string bytes;
    // The line feed goes in front of each line, so "A" and "B" give CR LF A CR LF B, with no line
    // end after the last.
    for (const auto &line : lines)
        for (char c : "\n" + line.text) {
            if (c == '\n')
                bytes += '\r';
            bytes += c;
        }
    return bytes;
}

bool CQhResFile::Save(const std::string &path)
{
    // The path, the problems and the change state are touched after the write succeeded; a failed
    // save leaves them as they were.
    std::string bytes = Serialize();
    if (!writeFileAtomically(path, bytes, m_error))
        return false;
    m_path = path;
    // The file now holds what the model holds: nothing of it is left unread.
    m_problems.clear();
    // What is saved is the state every undo list counts back to.
    m_undo.MarkSaved();
    for (auto &r : m_slots)
        if (r) {
            r->ClearModified();
            r->undo.MarkSaved();
        }
    return true;
}

bool CQhResFile::IsModified() const
{
    // A counter of 0 means the list stands at its save point, so undoing back to it makes the file
    // unmodified again, while undoing past it does not.
    if (m_undo.counter() != 0)
        return true;
    for (const auto &r : m_slots)
        if (r && (r->ChangedOutsideUndo() || r->undo.counter() != 0))
            return true;
    return false;
}

} // namespace designer
