// One loaded resource of a script: a dialog with its parsed items and banner, or a menu with
// its record; its reader and writer, and what a host program's form does with it at run time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/CQhDlg.h"
#include "designer/FormCommands.h"
#include "designer/FormEditState.h"
#include "designer/ListItem.h"
#include "designer/LocalCreators.h"
#include "designer/ScriptText.h"
#include "designer/UndoStack.h"

namespace designer {

class CQhResFile;
class MenuTokenizer;
class OperandReader;

enum class ResKind { Dialog = 0, Menu = 1 };
enum class MenuKind : uint32_t { Bar = 1, Context = 2 };

struct MenuRecord {
    std::string name;
    MenuKind kind = MenuKind::Bar;
    std::vector<ListItem> items;
    // The lines it was read from; -1 for a menu made in the designer.
    int firstLine = -1, lastLine = -1;
};

// NotIdentifier: the host compiles item and form names into its programs.
enum class NameCheck { Ok, Empty, Duplicate, NotIdentifier };

// The banner flags of a resource without a BANNER line.
inline constexpr uint32_t kNewBannerFlags = 0x622;

// The deepest nesting of BEGIN blocks a menu may have, its own block included: its items lie
// at levels 0 to kMaxMenuDepth - 1.
inline constexpr int kMaxMenuDepth = 64;

class CQhRes {
public:
    CQhRes(CQhResFile &file, bool cellMode);
    virtual ~CQhRes();
    CQhRes(const CQhRes &) = delete;
    CQhRes &operator=(const CQhRes &) = delete;

    CQhDlg *NewItem();
    size_t ItemCount() const { return m_items.size(); }
    CQhDlg *Item(size_t index) const { return m_items[index].get(); }
    CQhDlg *Form() const { return m_items.empty() ? nullptr : m_items.front().get(); }

    bool ParseDialog(std::optional<std::string_view> name);
    std::optional<MenuRecord> ParseMenu(MenuKind kind, std::optional<std::string_view> name);
    void ParseEvents();

    // A dialog nobody changed gives its read lines; a changed one is written from its items.
    void WriteDialog(ScriptOut &out) const;
    void WriteEvents(ScriptOut &out) const;
    void WriteMenu(ScriptOut &out) const;
    // What the items give, whether changed or not: what a save compares the read lines with.
    void WriteDialogFromItems(ScriptOut &out) const;
    void WriteEventsFromItems(ScriptOut &out) const;
    // Written from its items rather than copied.
    bool writesFromItems() const { return m_writeFromItems; }
    // Notes what the writer gives for the statements the script lacks (the default STYLE, an
    // empty CAPTION): a save adds none of them while it still says the same.
    void NoteStatementsAsRead();

    // Renames a record of the opened form: empty names, names another item has and names that
    // are no identifiers of the host's languages are refused. The form's name is the
    // resource's, so that one must be free among the file's dialogs too. A rename reaches the
    // names that the commands of the undo and redo lists keep.
    NameCheck CheckRecordName(const ControlRec &record, std::string_view name) const;
    NameCheck RenameRecord(ControlRec &record, std::string_view name);

    // Run time: creates the form and its controls through the remote GUI.
    void RunForm(LocalCreators &gui, HostFileCache &cache);
    int SetInitialFocus(LocalCreators &gui) const;
    int FindItemId(std::string_view name) const;
    void AttachMenu(LocalCreators &gui, int window, bool context) const;
    // The menu resource of this one's file with that name (as the readers compare names); none
    // for an empty name.
    const CQhRes *MenuNamed(std::string_view menuName) const;

    // Opens the dialog on the design surface: a record of every item, the form font measured,
    // fresh ids. False when the resource is no dialog with a form.
    bool BuildEditorForm(const FormFontMetrics &metrics, const IdContext &ids);
    // Makes the items of the opened form's records again, so that the writer writes what the
    // surface shows; an item the surface did not move keeps the script's numbers.
    void WriteFormToItems();
    // A new form for a new dialog resource, whose name the resource takes.
    void NewDialog(const FormFontMetrics &metrics, const IdContext &ids, bool cellMode);
    // The empty menu record of a new menu resource, named Menu_<n>.
    void AddNewMenuEmpty(const IdContext &ids);

    // The model was changed: from now on the dialog is written from its items, not copied
    // from the lines read for it.
    void MarkChanged();
    // Changed in the model or on the surface since the last save.
    bool modified() const { return m_modified || (editor && editor->modified); }
    // Cleared by a save, which is where every undo list counts from.
    void ClearModified();
    // Changed since the last save in a way that no undo list holds (an edit in a dialog of its
    // own, a new resource); what the undo lists hold counts by their distance from the save.
    bool ChangedOutsideUndo() const { return m_changedOutsideUndo || ChangeStamp() > m_stampAtUndo; }
    // Around each command of an undo list of the file.
    void BeforeUndoListChange();
    void AfterUndoListChange() { m_stampAtUndo = ChangeStamp(); }

    ResKind kind = ResKind::Dialog;
    std::string name;
    int32_t fontSize;
    std::optional<std::string> faceName; // present when the script has a FONT statement
    bool cellMode;
    // The logical lines the dialog and its events block were read from; -1 for a new one.
    int firstLine = -1, lastLine = -1, firstEventsLine = -1, lastEventsLine = -1;
    // The BEGIN and END lines of both blocks and the header statements' lines (by
    // HeaderStatement), -1 where the script has none.
    int beginLine = -1, endLine = -1, eventsBeginLine = -1, eventsEndLine = -1;
    enum HeaderStatement { kStyleLine, kCaptionLine, kBannerLine, kFontLine, kMenuLine, kContextMenuLine,
                           kHeaderStatements };
    std::array<int, kHeaderStatements> statementLines{-1, -1, -1, -1, -1, -1};
    // Lines of the dialog's body that are no control the designer shows (a control of a
    // class it does not know, a tree, a statement of another tool): a save writes them back
    // as they were, in their place among the controls.
    std::vector<int> keptLines;
    // The item names those lines give, read as a control line gives its name: the word after
    // the keyword, or after the quoted caption where one follows the keyword.
    std::vector<std::string> KeptNames() const;
    CQhDlg banner;
    bool bannerPresent = false;
    std::optional<MenuRecord> menu; // a menu resource's record
    // The state of the dialog's form once it is opened on the surface; none before.
    std::unique_ptr<FormEditState> editor;
    // What the commands of the undo list work on: the opened form, made with it.
    std::unique_ptr<FormContext> editing;
    UndoStack undo;

private:
    void ReadHeaderStatement(const std::string &keyword, OperandReader &in, CQhDlg &form, int line);
    void ReadGroupBox(OperandReader &in, CQhDlg &form, int line);
    bool ReadControl(const std::string &keyword, OperandReader &in, CQhDlg &form, int line);
    bool ParseMenuItem(MenuTokenizer &tokens, ListItem &item) const;
    void WriteControl(ScriptOut &out, const CQhDlg &item) const;
    // The header statements with the lines they were read from, in the writer's order.
    ScriptOut HeaderStatements() const;
    void MakeEditingContext(const IdContext &ids);
    ControlRec RecordFromItem(int code, const Rect &rect, const CQhDlg &item, int32_t id) const;

    CQhResFile &m_file;
    std::vector<std::unique_ptr<CQhDlg>> m_items;
    uint64_t ChangeStamp() const;

    ChangeFlag m_modified;
    bool m_writeFromItems = false;
    std::vector<std::string> m_absentAsRead;
    // The latest change that an undo list accounts for, and whether one that none does came
    // since the save.
    uint64_t m_stampAtUndo = 0;
    bool m_changedOutsideUndo = false;
};

} // namespace designer
