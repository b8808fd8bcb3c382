// One form resource script: its logical lines, the symbols of its DEFINE lines, up to 20
// loaded resources by slot, and the file-level undo lists. The designer's open file and the
// remote GUI's run-time files are independent objects; none of them touches another's state.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "designer/CQhRes.h"
#include "designer/MenuTokenizer.h"
#include "designer/ScriptText.h"
#include "designer/UndoStack.h"

namespace designer {

inline constexpr int kResourceSlots = 20;
// A script larger than this is refused rather than read into memory.
inline constexpr size_t kMaxScriptBytes = 32u << 20;
inline constexpr size_t kMaxProblems = 100;

// A symbol as the writer writes it: "DEFINE  NAME<to column 40>VALUE".
std::string DefineLine(const ScriptSymbol &symbol);

class CQhResFile {
public:
    explicit CQhResFile(std::string path, std::string mode = "rt");
    virtual ~CQhResFile();
    CQhResFile(const CQhResFile &) = delete;
    CQhResFile &operator=(const CQhResFile &) = delete;

    bool Load();
    void LoadFromBytes(std::string_view bytes);
    // The named resource's slot, else the number stored; -1 when none.
    int LoadDialogs(std::optional<std::string_view> name = std::nullopt);
    int LoadMenus(std::optional<std::string_view> name = std::nullopt);
    void ParseEventsAll();
    // What the designer reads of a file: every dialog, every menu, then the events blocks.
    void ParseForEditing();

    CQhRes *GetRes(int slot) const;
    // Puts a resource into the first free slot; without one it stays with the caller (false).
    bool AddRes(std::unique_ptr<CQhRes> &res);
    // Takes a resource out of its slot and hands it back, or deletes it.
    std::unique_ptr<CQhRes> RemoveRes(CQhRes *res, bool deleteIt);
    CQhRes *NewDialogRes(bool cellMode);
    CQhRes *NewMenuRes();
    void SetCurrentRes(CQhRes *res) { m_current = res; }
    CQhRes *GetCurrentRes() const { return m_current; }
    // Renames a resource; an empty name or one that another resource of the file has (without
    // regard to case, as the readers compare them) is refused.
    NameCheck RenameRes(CQhRes &res, std::string_view name);

    bool AddSymbol(int32_t value, std::string_view name);
    const char *FindSymbolName(int32_t value) const;
    const std::vector<ScriptSymbol> &symbols() const { return m_symbols; }
    // 0 success, 7 bad name, 8 bad value; line: the logical line it stands on.
    int ParseDefine(std::string_view rest, int line = -1);

    // Writes the script through a temporary file that replaces the old one only when every
    // byte reached the disk; the modified flags are cleared only then.
    bool Save(const std::string &path);
    // The bytes a save writes: the script as it was read, where the model gives what it gave
    // when it was read, and the writer's lines for what changed. Lines the readers did not
    // take (comments, statements of other tools, controls the designer does not show) stay.
    std::string Serialize();
    // What the writer alone gives for the model: every piece starting with a line feed.
    std::string ModelText();

    // Changed since the last save: by a change that no undo list holds, or by the commands
    // of an undo list that stands away from its save point.
    bool IsModified() const;
    // Before (false) and after (true) a command of any undo list of the file.
    void NoteUndoListChange(bool after);
    bool CanUndo() const { return m_undo.CanUndo(); }
    bool CanRedo() const { return m_undo.CanRedo(); }
    bool Undo() { return m_undo.Undo(); }
    bool Redo() { return m_undo.Redo(); }
    // The file-level list: removing and renaming resources.
    UndoStack &undoStack() { return m_undo; }

    const std::string &path() const { return m_path; }
    const std::string &mode() const { return m_mode; }
    const std::string &lastError() const { return m_error; }
    // Parts of the script that the readers found but could not read (a menu that fails, a
    // DEFINE line that ends the search for menus): they are not in the model, so a save would
    // lose them.
    const std::vector<std::string> &problems() const { return m_problems; }
    void ReportProblem(std::string text)
    {
        if (m_problems.size() < kMaxProblems) // a host may ask for a broken menu again and again
            m_problems.push_back(std::move(text));
    }
    const std::vector<std::string> &lines() const { return m_lines; }
    int cursor = 0;

    // Every resource in slot order, which is the order the file holds them in.
    template <class F> void ForEachRes(F f) const
    {
        for (const auto &r : m_slots)
            if (r)
                f(*r);
    }

private:
    int FirstFreeSlot() const;
    int StoreParsed(ResKind kind, std::optional<std::string_view> name);
    void ReportIfNoScript();
    void AddMenuSymbols();
    void WriteDefines(ScriptOut &out);
    void WriteModel(ScriptOut &out);
    // Notes, once the script is read, what the writer gives for each line read into the model.
    void NoteWhatWasRead();
    // A resource changed, added or removed since the script was read.
    bool ChangedSinceRead() const;

    std::array<std::unique_ptr<CQhRes>, kResourceSlots> m_slots;
    CQhRes *m_current = nullptr;
    std::string m_path, m_mode;
    std::vector<std::string> m_lines;
    // The bytes read, where each logical line lies in them, and their line end.
    std::string m_text;
    std::vector<LineSpan> m_spans;
    std::string m_eol = "\r\n";
    // For each line read into the model, what the writer gave for it then; and the lines of
    // every block read (a line of a block no longer in the file is not written).
    std::unordered_map<int, std::string> m_readAs;
    std::vector<bool> m_inBlock;
    bool m_readAsKnown = false;
    // Whether a save can keep the script's text: no block of it starts inside another or runs
    // to the end of the file without its END. Otherwise a changed script is written as the
    // writer gives it.
    bool m_keepsText = true;
    int m_readResources = 0;
    std::vector<ScriptSymbol> m_symbols;
    UndoStack m_undo;
    std::string m_error;
    std::vector<std::string> m_problems;
};

} // namespace designer
