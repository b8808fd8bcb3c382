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

CQhResFile::CQhResFile(std::string path, std::string mode)
    : m_path(std::move(path)), m_mode(mode.empty() ? "rt" : std::move(mode))
{
    m_undo.SetObserver([this](bool after) { NoteUndoListChange(after); });
}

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
    m_lines = splitLogicalLines(bytes);
    cursor = 0;
}

int CQhResFile::FirstFreeSlot() const
{
    for (int i = 0; i < kResourceSlots; ++i)
        if (!m_slots[size_t(i)])
            return i;
    return -1;
}

int CQhResFile::StoreParsed(ResKind kind, std::optional<std::string_view> name)
{
    int stored = 0;
    for (;;) {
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
    LoadDialogs();
    LoadMenus();
    ParseEventsAll();
    ReportLinesOutsideBlocks();
}

// The writer gives back the dialogs, events, symbols and menus it read; every other line
// (a comment, an #include, a statement of another tool) would be gone after a save.
void CQhResFile::ReportLinesOutsideBlocks()
{
    std::vector<bool> kept(m_lines.size(), false);
    auto keep = [&](int first, int last) {
        for (int i = first; i >= 0 && i <= last && size_t(i) < kept.size(); ++i)
            kept[size_t(i)] = true;
    };
    for (const auto &r : m_slots) {
        if (!r)
            continue;
        if (r->kind == ResKind::Dialog) {
            keep(r->firstLine, r->lastLine);
            keep(r->firstEventsLine, r->lastEventsLine);
        } else if (r->menu) {
            keep(r->menu->firstLine, r->menu->lastLine);
        }
    }
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (equalsNoCase(OperandReader(m_lines[i]).word(), "DEFINE"))
            kept[i] = true;
    const size_t lost = size_t(std::count(kept.begin(), kept.end(), false));
    if (lost == 0)
        return;
    if (lost == kept.size()) {
        ReportProblem("it holds no dialog, menu or DEFINE line: it is not a form resource script");
        return;
    }
    std::string first = m_lines[size_t(std::find(kept.begin(), kept.end(), false) - kept.begin())];
    if (first.size() > 60)
        first = first.substr(0, 57) + "...";
    for (char &c : first) // the message shows it: no control characters
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    ReportProblem(std::to_string(lost) + (lost == 1 ? " line" : " lines") + ", the first " + scriptQuoted(first) +
                  ", outside its dialogs, menus and DEFINE lines");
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
            if (m_current == res)
                m_current = nullptr;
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
    m_slots[size_t(slot)]->MarkChanged();
    return m_slots[size_t(slot)].get();
}

CQhRes *CQhResFile::NewMenuRes()
{
    CQhRes *res = NewDialogRes(false);
    if (res) {
        res->kind = ResKind::Menu;
        res->menu.emplace();
    }
    return res;
}

NameCheck CQhResFile::RenameRes(CQhRes &res, std::string_view name)
{
    if (name.empty())
        return NameCheck::Empty;
    if (res.kind == ResKind::Dialog && !IsHostIdentifier(name))
        return NameCheck::NotIdentifier;
    for (const auto &r : m_slots)
        if (r && r.get() != &res && r->kind == res.kind && equalsNoCase(r->name, name))
            return NameCheck::Duplicate;
    // The form's name is one of its items' names.
    if (res.editor && res.editor->form.Find(name) && res.editor->form.form.name != name)
        return NameCheck::Duplicate;
    res.name = std::string(name);
    if (CQhDlg *form = res.Form())
        form->name = res.name;
    if (res.editor) {
        DesignForm &f = res.editor->form;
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
    if (!findSymbol(m_symbols, name))
        m_symbols.push_back({std::string(name), value});
    return true;
}

const char *CQhResFile::FindSymbolName(int32_t value) const
{
    for (const auto &s : m_symbols)
        if (s.value == value)
            return s.name.c_str();
    return nullptr;
}

int CQhResFile::ParseDefine(std::string_view rest)
{
    MenuTokenizer tokens(rest, m_symbols);
    Token t = tokens.next();
    if (t == Token::Number)
        return 0; // a number, or a name that is a symbol already: it keeps its value
    if (t != Token::Unknown || tokens.text().empty() ||
        !std::isalpha(static_cast<unsigned char>(tokens.text()[0])))
        return 7;
    std::string name = tokens.text();
    if (tokens.next() != Token::Number)
        return 8;
    m_symbols.push_back({name, int32_t(tokens.value())});
    return 0;
}

void CQhResFile::WriteDefines(std::string &out)
{
    for (const auto &r : m_slots)
        if (r && r->menu)
            for (const auto &item : r->menu->items)
                if (!item.idName.empty())
                    AddSymbol(item.id, item.idName);
    if (m_symbols.empty())
        return;
    out += "\n\n";
    for (const auto &s : m_symbols) {
        char line[400];
        // The menu tokenizer knows no sign: a negative value goes out as hexadecimal.
        if (s.value < 0)
            std::snprintf(line, sizeof line, "\nDEFINE  %-32s0x%08" PRIX32, s.name.c_str(), uint32_t(s.value));
        else
            std::snprintf(line, sizeof line, "\nDEFINE  %-32s%" PRId32, s.name.c_str(), s.value);
        out += line;
    }
}

std::string CQhResFile::Serialize()
{
    std::string text;
    for (const auto &r : m_slots)
        if (r && r->kind == ResKind::Dialog) {
            if (r->editor && r->editor->modified)
                r->WriteFormToItems();
            r->WriteDialog(text);
            r->WriteEvents(text);
        }
    WriteDefines(text);
    for (const auto &r : m_slots)
        if (r && r->kind == ResKind::Menu)
            r->WriteMenu(text);
    // On disk every line ends with CR LF.
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

bool CQhResFile::Save(const std::string &path)
{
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
    if (m_undo.counter() != 0)
        return true;
    for (const auto &r : m_slots)
        if (r && (r->ChangedOutsideUndo() || r->undo.counter() != 0))
            return true;
    return false;
}

} // namespace designer
