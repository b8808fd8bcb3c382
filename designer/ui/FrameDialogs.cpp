// The designer window's commands that open the sub-editors and reach the host: the events
// dialog, generated code, the menu editor, sending the resource file, and the test run.
#include <QAction>
#include <QToolBar>
#include <filesystem>

#include "designer/CCode.h"
#include "designer/CodeFile.h"
#include "designer/DesignerStrings.h"
#include "designer/EventSlots.h"
#include "designer/ScriptTables.h"
#include "designer/TestRun.h"
#include "designer/ui/CDialogEvents.h"
#include "designer/ui/CDlgCode.h"
#include "designer/ui/CFrameDlg.h"
#include "designer/ui/CMenuDlg.h"
#include "designer/ui/CResourceViewBar.h"
#include "designer/ui/DesignerHost.h"
#include "designer/ui/ImageListDialog.h"

namespace designer::ui {

namespace {

// Connects the form being designed with the editors and services around it. A command takes a
// dialog or menu resource, lets the property pane apply first, and runs a modal editor. What an
// accepted editor hands back goes into the resource, and the title, tree and surface follow. The
// test run works differently: TestRun puts the form live on the host and returns, leaving the
// window disabled until EndTestRun, called by the host's watch or by TestRun itself, closes the
// form and enables the window again.
CQhRes *menuNamed(const CQhResFile &file, const std::string &name)
{
    CQhRes *found = nullptr;
    // A form or control without a menu has an empty link, which must not match a resource whose
    // name is empty too.
    if (!name.empty())
        file.ForEachRes([&](CQhRes &r) {
            // The visit cannot be stopped, so the test on found keeps the first match and passes
            // over later ones.
            if (!found && r.kind == ResKind::Menu && equalsNoCase(r.name, name))
                found = &r;
        });
    return found;
}

bool hasContextHandler(const ControlRec &item) { return FindHandlerSlot(item, 34) >= 0; }

// Type and id must both match. An id that belongs to no image list gives an empty name.
std::string imageListName(const DesignForm &form, int32_t id)
{
    for (const ControlRec &c : form.controls)
        if (c.type == kCodeImageList && c.id == id)
            return c.name;
    return {};
}

} // namespace

void CFrameDlg::CreateDialogCommands(QToolBar *bar)
{
    // Each command becomes an action of the window with its id as data, so its shortcut works
    // beside its button. An empty key sequence means no shortcut.
    auto add = [&](int id, const char *caption, const QKeySequence &keys, auto action) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setData(id);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, action);
        bar->addAction(a);
    };
    add(kIdTestRun, "Test", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { TestRun(); });
    // Preview is the same run as Test; the flag only changes which creators the host is asked for.
    add(kIdPreview, "Preview", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { TestRun(true); });
    add(kIdEvents, "Events...", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { EditEvents(ShownDialog()); });
    add(kIdMenuBarEditor, "Menu Bar...", QKeySequence(), [this] { EditFormMenu(false); });
    add(kIdContextMenuEditor, "Context Menu...", QKeySequence(), [this] { EditFormMenu(true); });
}

void CFrameDlg::GenerateCode(CQhRes *res, uint8_t language)
{
    if (!m_resFile || !res || res->kind != ResKind::Dialog)
        return;
    // The property pane applies before the form is read, so that the code is made from the form as
    // the pane leaves it.
    ApplyStatusPanel();
    const std::string scriptPath = m_resourcePath.empty() ? std::string(LoadDesignerString(kStrNoName)) : m_resourcePath;
    std::string text, error;
    // On failure the reason comes back in error and is shown under the general message; no code
    // window opens then.
    if (!GenerateSavedFormCode(*m_resFile, res->name, scriptPath, language, text, error)) {
        m_shell.Ask(this, DesignerStringWith(kStrCannotGenerate, res->name) + "\n" + error, false);
        return;
    }
    CDlgCode dialog(this, m_shell, std::move(text), DefaultCodeFileName(res->name, language), language);
    dialog.exec();
}

// Returns true only if the dialog was accepted and at least one handler slot was marked as edited.
// Cancel and an OK without edits both give false and leave the modified flag alone.
bool CFrameDlg::EditEvents(CQhRes *res)
{
    if (!m_resFile || !res || !res->editor)
        return false;
    ApplyStatusPanel();
    DesignForm &form = res->editor->form;
    CDialogEvents dialog(this, m_shell, form);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    bool changed = false;
    // The dialog leaves its edits as marks on the slots. Reading a mark also resets it, so the
    // next call counts only its own edits. The loop must not stop at the first edit found, or
    // later marks would stay set.
    auto readMarks = [&](ControlRec &item) {
        for (uint8_t &mark : item.slotEdits) {
            changed = changed || mark != kSlotUnchanged;
            mark = kSlotUnchanged;
        }
    };
    readMarks(form.form);
    // Menus and image lists stand in the same control list but are passed over here.
    for (ControlRec &c : form.controls)
        if (c.type != kCodeMenu && c.type != kCodeImageList)
            readMarks(c);
    if (changed) {
        res->editor->modified = true;
        UpdateTitle(false);
    }
    return changed;
}

void CFrameDlg::EditMenuResource(CQhRes *res)
{
    if (!m_resFile || !res || !res->menu)
        return;
    ApplyStatusPanel();
    // A menu resource has no owner; an existing menu keeps its kind.
    CMenuDlg dialog(this, m_shell, m_resFile.get(), res->menu->kind, &*res->menu, {}, res->name);
    // An accepted dialog may still hold no menu; the resource then stays as it was.
    if (dialog.exec() != QDialog::Accepted || !dialog.menu())
        return;
    MenuRecord record = *dialog.menu();
    // The tree finds its item by the old name, so that name is kept before RenameRes changes it.
    const std::string oldName = res->name;
    if (record.name != res->name && m_resFile->RenameRes(*res, record.name) == NameCheck::Ok)
        m_resourceView->RenameItemText(oldName, res->name);
    // The record takes the name the resource really has. If "A" was to become "B" and the rename
    // was refused, the record goes back to "A" while its other edits are kept.
    record.name = res->name;
    res->menu = std::move(record);
    res->MarkChanged();
    UpdateTitle(false);
}

// Edits the menu bar of the shown form, or with context the context menu of the current item. The
// owner's link is a menu name; if no menu resource has that name, a new one is made, but only
// after OK.
void CFrameDlg::EditFormMenu(bool context)
{
    CQhRes *res = ShownDialog();
    if (!res)
        return;
    ApplyStatusPanel();
    FormEditState &state = *res->editor;
    const ControlRec *current = context ? state.form.Current() : &state.form.form;
    if (!current)
        return;
    // The owner is found again by name: the image-list dialog rebuilds the form's control list.
    const std::string ownerName = current->name;
    // Look the owner up through this each time it is needed. A pointer kept from before the
    // dialog, such as current, may no longer be valid once the control list is rebuilt.
    auto owner = [&state, ownerName] { return state.form.Find(ownerName); };
    CQhRes *menuRes = menuNamed(*m_resFile, context ? current->contextMenu : state.menuName);
    const MenuKind kind = context ? MenuKind::Context : MenuKind::Bar;
    MenuOwner who{ownerName, hasContextHandler(*current), current->extra.value1,
                  imageListName(state.form, current->extra.value1)};
    // The name proposed for a new menu is the menu type's name, an underscore and the next free
    // id: with 3 free, it ends in "_3".
    const std::string newName = std::string(ControlTypeName(kCodeMenu)) + "_" +
                                std::to_string(NextFreeId(IdKind::Menu, &state, ids()));
    CMenuDlg dialog(this, m_shell, m_resFile.get(), kind, menuRes ? &*menuRes->menu : nullptr, who, newName);
    // The menu editor learns whether the owner has a context handler after the events dialog
    // closes, whichever way it was closed.
    dialog.SetEventsEditor([this, res, owner] {
        EditEvents(res);
        return owner() && hasContextHandler(*owner());
    });
    dialog.SetImageChooser([this, &state, &dialog](int32_t list, int image) -> std::optional<ImageListEditor::Choice> {
        ImageListDialog lists(state, ids(), list, image, m_shell, &dialog);
        if (lists.exec() != QDialog::Accepted)
            return std::nullopt;
        // The lists go into the form at once, so they stay there even if the menu dialog is
        // cancelled afterwards.
        const ImageListEditor::Choice choice = lists.Commit();
        AfterFormChange();
        return choice;
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    ControlRec *ownerRec = owner();
    // The image list belongs to the owner and not to the menu, so a new choice is stored even when
    // the dialog returns no menu.
    if (ownerRec && ownerRec->extra.value1 != dialog.imageList()) {
        ownerRec->extra.value1 = dialog.imageList();
        state.modified = true;
        AfterFormChange();
    }
    if (!ownerRec || !dialog.menu())
        return;
    std::string &link = context ? ownerRec->contextMenu : state.menuName;
    MenuRecord record = *dialog.menu();
    if (!menuRes) {
        menuRes = m_resFile->NewMenuRes();
        if (!menuRes)
            return;
        menuRes->kind = ResKind::Menu;
        menuRes->name = record.name;
        // A new menu gets its kind here; an existing one goes on with the kind in the dialog's
        // record.
        record.kind = kind;
        m_resourceView->AddMenuItem(menuRes);
    } else if (record.name != menuRes->name) {
        const std::string oldName = menuRes->name;
        if (m_resFile->RenameRes(*menuRes, record.name) == NameCheck::Ok)
            m_resourceView->RenameItemText(oldName, menuRes->name);
    }
    record.name = menuRes->name;
    menuRes->menu = std::move(record);
    menuRes->MarkChanged();
    // Set last, from the resource's final name, so the owner's link still finds the menu after a
    // rename, accepted or refused.
    link = menuRes->name;
    state.modified = true;
    AfterFormChange();
}

void CFrameDlg::SendResourceFile()
{
    DesignerHost *host = m_shell.Host();
    // The host is given a path, so a resource file that has no path yet cannot be sent.
    if (!m_resFile || !host || !host->CanSend() || m_resourcePath.empty())
        return;
    SendToHost(*host, m_shell, this, m_resourcePath, std::filesystem::path(m_resourcePath).filename().string());
}

void CFrameDlg::TestRun(bool preview)
{
    DesignerHost *host = m_shell.Host();
    LocalCreators *gui = host ? host->LiveCreators(preview) : nullptr;
    CQhRes *res = ShownDialog();
    // A second run is not started while one is going on.
    if (!gui || !res || testing())
        return;
    ApplyStatusPanel();
    setEnabled(false);
    // Making the controls may serve the user's input (a picture fetched from the host): the
    // form is watched from the moment it exists, and a close asked before it is complete
    // ends the run once it is.
    m_runStarting = true;
    m_runEndAsked = false;
    // The callback gets the form's number as soon as the form exists, before its controls are
    // complete. From then on a close reaches EndTestRun, which only notes it while m_runStarting
    // is set.
    const int form = RunFormLive(*res->editor, res, *gui, [this, host, gui](int made) {
        host->WatchLiveForm(*gui, made, [this] { EndTestRun(); });
    });
    m_runStarting = false;
    if (form <= 0) {
        EndFormLive(*res->editor);
        // The window is enabled before the message, which has it as owner.
        setEnabled(true);
        m_shell.Ask(this, std::string(LoadDesignerString(kStrCannotRun)), false);
        return;
    }
    m_liveForm = form;
    UpdateCommands();
    // A close noted during the start is carried out now. m_liveForm must be set by this point,
    // since EndTestRun passes it to the host.
    if (m_runEndAsked)
        EndTestRun();
}

void CFrameDlg::EndTestRun()
{
    if (m_runStarting) {
        m_runEndAsked = true;
        return;
    }
    // A repeated call finds no run and does nothing.
    if (!testing())
        return;
    // The host is asked for anew, as the session may have ended during the run. Without one there
    // is nothing to close there, but the window still comes back to life.
    if (DesignerHost *host = m_shell.Host())
        host->CloseLiveForm(m_liveForm);
    m_liveForm = 0;
    if (CQhRes *res = ShownDialog())
        EndFormLive(*res->editor);
    setEnabled(true);
    UpdateCommands();
}

} // namespace designer::ui
