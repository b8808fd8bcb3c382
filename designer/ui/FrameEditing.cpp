// The designer window's editing commands: the edit and layout tool bars, the context menu of
// the surface, undo and redo with their lists, the clipboard, and the enabling of every
// command by the designer's rules.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "designer/DesignerStrings.h"
#include "designer/FormTemplates.h"
#include "designer/SurfaceGeometry.h"
#include "designer/ui/CFrameDlg.h"
#include "designer/ui/CResourceViewBar.h"
#include "designer/ui/CToolBoxBarEx.h"
#include "designer/ui/DesignerHost.h"

namespace designer::ui {

namespace {

// Carries out the editing commands on the shown dialog and decides which commands are enabled.
// Tool bars, shortcuts and the context menu share the same actions. Most changes become an undo
// command that RunCommand executes on the dialog's own list, after which AfterFormChange brings
// surface, tree, pane and title into line. Undo and redo pick their list by keyboard focus: the
// file's list while the resource tree has it, otherwise the dialog's. UpdateCommands takes one
// snapshot through State and applies the rules to all registered commands.
struct EditCommand {
    int id;
    const char *caption;
    QKeySequence keys;
};

// The length is passed along, so the format name need not end in a zero byte.
const QString kTemplateFormat = QString::fromUtf8(kClipboardFormat.data(), int(kClipboardFormat.size()));

// There are three results: a template; none with an empty error when the clipboard holds no such
// format; none with a text in error when the data cannot be read. PasteFromClipboard relies on the
// difference.
std::optional<DialogTemplate> clipboardTemplate(std::string &error)
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(kTemplateFormat))
        return std::nullopt;
    // This copy must outlive the read below, which gets only a pointer into it and a size.
    const QByteArray data = mime->data(kTemplateFormat);
    return ReadClipboardTemplate({reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size())}, error);
}

} // namespace

void CFrameDlg::CreateEditToolBars()
{
    QToolBar *edit = addToolBar(QStringLiteral("Edit"));
    // Qt saves and restores the place of a tool bar by its object name, so a changed name loses
    // the saved place.
    edit->setObjectName(QStringLiteral("EditPanel"));
    const EditCommand editCommands[] = {
        {kIdCut, "Cut", QKeySequence::Cut},
        {kIdCopy, "Copy", QKeySequence::Copy},
        {kIdPaste, "Paste", QKeySequence::Paste},
        {kIdDelete, "Delete", QKeySequence(Qt::Key_Delete)},
        {kIdDuplicate, "Duplicate", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {kIdSelectAll, "Select All", {}},
    };
    for (const auto &c : editCommands) {
        // The id is captured by value, because c is gone when the action is triggered.
        QAction *a = edit->addAction(QString::fromUtf8(c.caption), this, [this, id = c.id] { RunEditCommand(id); });
        a->setData(c.id);
        a->setShortcut(c.keys);
    }
    edit->addSeparator();
    CreateUndoButton(edit, kIdUndo, false);
    CreateUndoButton(edit, kIdRedo, true);

    addToolBarBreak();
    QToolBar *layout = addToolBar(QStringLiteral("Layout"));
    layout->setObjectName(QStringLiteral("LayoutPanel"));
    // The ids 7040 to 7051 have no case of their own in RunEditCommand; its default branch hands
    // layout ids on to AlignControlsCommand. Size to Text has its own case.
    const EditCommand layoutCommands[] = {
        {7040, "Align Lefts", {}},      {7041, "Centre Across", {}},   {7042, "Align Rights", {}},
        {7043, "Align Tops", {}},       {7044, "Centre Down", {}},     {7045, "Align Bottoms", {}},
        {7046, "Line Up Across", {}},   {7047, "Line Up Down", {}},    {7048, "Same Width", {}},
        {7049, "Same Height", {}},      {7050, "Buttons Along Bottom", {}}, {7051, "Buttons Along Right", {}},
        {kIdSizeToText, "Size to Text", {}},
    };
    for (const auto &c : layoutCommands) {
        QAction *a = layout->addAction(QString::fromUtf8(c.caption), this, [this, id = c.id] { RunEditCommand(id); });
        a->setData(c.id);
    }
}

// Builds a split button: a click runs one step, the arrow opens the list of steps. The shortcuts
// sit on the same action, so they run one step too.
void CFrameDlg::CreateUndoButton(QToolBar *bar, int id, bool redo)
{
    auto *action = new QAction(redo ? QStringLiteral("Redo") : QStringLiteral("Undo"), this);
    action->setData(id);
    if (redo)
        action->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    else
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(action, &QAction::triggered, this, [this, redo] { UndoSteps(1, redo); });
    auto *button = new QToolButton(bar);
    button->setDefaultAction(action);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // setMenu does not take ownership, so the menu is made a child of the button and goes with it.
    auto *menu = new QMenu(button);
    menu->setObjectName(redo ? QStringLiteral("RedoList") : QStringLiteral("UndoList"));
    button->setMenu(menu);
    // The list is named afresh each time it opens; picking the n-th entry runs n steps.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, redo] {
        menu->clear();
        const auto names = UndoNames(redo);
        // The names must come with the next step first, since the entry at index 2 runs three
        // steps.
        for (size_t i = 0; i < names.size(); ++i)
            menu->addAction(QString::fromStdString(names[i]), this, [this, redo, i] { UndoSteps(int(i) + 1, redo); });
    });
    bar->addWidget(button);
}

QAction *CFrameDlg::commandAction(int id) const
{
    auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

// Gives the current resource only if it has both an editor and an editing context. Callers use
// both without further checks, so neither test may be dropped.
CQhRes *CFrameDlg::ShownDialog() const
{
    CQhRes *res = m_resFile ? m_resFile->GetCurrentRes() : nullptr;
    return res && res->editor && res->editing ? res : nullptr;
}

bool CFrameDlg::FocusInResourceView() const
{
    const QWidget *focus = QApplication::focusWidget();
    // A widget inside the tree, such as the field for renaming an item in place, counts as the
    // tree.
    return focus && (focus == m_resourceView->tree() || m_resourceView->tree()->isAncestorOf(focus));
}

// None when no file is open, or when the focus is outside the tree and no dialog is shown.
UndoStack *CFrameDlg::ChosenUndoList() const
{
    if (!m_resFile)
        return nullptr;
    if (FocusInResourceView())
        return &m_resFile->undoStack();
    CQhRes *res = ShownDialog();
    return res ? &res->undo : nullptr;
}

std::vector<std::string> CFrameDlg::UndoNames(bool redo) const
{
    std::vector<std::string> names;
    if (const UndoStack *list = ChosenUndoList())
        for (uint32_t kind : redo ? list->redoKinds() : list->undoKinds())
            names.emplace_back(UndoActionName(kind));
    return names;
}

void CFrameDlg::UndoSteps(int steps, bool redo)
{
    UndoStack *list = ChosenUndoList();
    if (!list)
        return;
    // A drag under way is given up before the steps change the controls beneath it.
    m_surface->CancelDrag();
    // Settled before the resource is closed, because the steps and the updates after them both
    // depend on it.
    const bool fileList = list == &m_resFile->undoStack();
    // A step on the file's list may take away the dialog that is shown.
    if (fileList)
        CloseCurrentResource();
    // Stops at the first step that fails, so asking for more steps than the list holds does no
    // harm: five asked with two left runs two.
    for (int i = 0; i < steps; ++i)
        if (!(redo ? list->Redo() : list->Undo()))
            break;
    if (fileList) {
        m_resourceView->Refill(m_resFile.get());
        // With the focus back in the tree, the next undo or redo picks the file's list again.
        m_resourceView->tree()->setFocus();
        UpdateTitle(false);
        return;
    }
    AfterFormChange();
}

// Takes over the command. If no dialog is shown it is dropped without having run.
void CFrameDlg::RunCommand(std::unique_ptr<UndoCommand> command)
{
    CQhRes *res = ShownDialog();
    if (!res)
        return;
    res->undo.Execute(std::move(command));
    AfterFormChange();
}

// The common end of a change to the shown form, whether by a command, an undo step or the menu
// editor. A new way to change the form should end here too, or the tree and the pane go on showing
// old values.
void CFrameDlg::AfterFormChange()
{
    m_surface->Refresh();
    SyncResourceName();
    SyncPropertyPane();
    UpdateStatusPanes();
    UpdateTitle(false);
}

FormContext &CFrameDlg::Context()
{
    // The surface asks only while it shows a dialog.
    return *ShownDialog()->editing;
}

int CFrameDlg::ChosenTool() const { return m_toolBox->chosen(); }

void CFrameDlg::ToolPlaced()
{
    m_toolBox->Placed();
    UpdateCommands();
}

void CFrameDlg::RefusePlacing(int code)
{
    m_toolBox->SelectTool(-1, false);
    m_shell.Ask(this, DesignerStringWith(kStrKindNotInScript, ControlTypeName(code)), false);
}

void CFrameDlg::SelectionChanged()
{
    // A new selection changes only what the overlay draws, so the controls on the surface are not
    // rebuilt.
    if (m_surface->overlay())
        m_surface->overlay()->update();
    SyncPropertyPane();
    UpdateStatusPanes();
    UpdateCommands();
}

void CFrameDlg::ShowContextMenu(const QPoint &global)
{
    // The clipboard and the focus may have changed since the last update, so the commands are
    // judged afresh before they show.
    UpdateCommands();
    QMenu menu(this);
    for (int id : {kIdCut, kIdCopy, kIdPaste, kIdDelete, kIdDuplicate})
        menu.addAction(commandAction(id));
    menu.addSeparator();
    menu.addAction(commandAction(kIdSizeToText));
    menu.addSeparator();
    for (int id : {kIdEvents, kIdMenuBarEditor, kIdContextMenuEditor})
        menu.addAction(commandAction(id));
    menu.exec(global);
}

void CFrameDlg::RunEditCommand(int id)
{
    ApplyStatusPanel();
    // Paste comes before the check for a shown dialog, because a whole form can be pasted into a
    // file with no dialog open.
    if (id == kIdPaste) {
        PasteFromClipboard();
        return;
    }
    CQhRes *res = ShownDialog();
    if (!res)
        return;
    FormContext &ctx = *res->editing;
    switch (id) {
    case kIdCut:
        CopySelection();
        // A cut form is copied only: the form is never deleted from its own surface, and an
        // empty delete would stand in the undo list and mark the file changed.
        if (!ctx.form.form.selected())
            RunCommand(std::make_unique<DeleteCommand>(ctx, kCmdCut));
        break;
    case kIdCopy:
        CopySelection();
        break;
    case kIdDelete:
        RunCommand(std::make_unique<DeleteCommand>(ctx, kCmdDelete));
        break;
    case kIdDuplicate:
        // The copy goes straight from the selection to the surface, so what is on the clipboard
        // stays there.
        m_surface->StartPlacingItems(PasteItemsFromTemplate(TemplateFromForm(*res->editor, true), ctx.form));
        break;
    case kIdSelectAll:
        // Selecting is no change to the form, so it makes no undo command.
        SelectAllControls(ctx.form);
        SelectionChanged();
        break;
    case kIdSizeToText:
        RunCommand(std::make_unique<SizeToTextCommand>(ctx));
        break;
    default:
        // An id outside the layout range does nothing.
        if (id >= kIdFirstLayout && id <= kIdLastLayout)
            RunCommand(std::make_unique<AlignControlsCommand>(ctx, id));
    }
}

void CFrameDlg::CopySelection()
{
    CQhRes *res = ShownDialog();
    if (!res)
        return;
    const FormEditState &state = *res->editor;
    const std::vector<uint8_t> block = BuildTemplate(TemplateFromForm(state, true, res));
    auto *mime = new QMimeData;
    mime->setData(kTemplateFormat, QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(block.size())));
    // The whole form goes with its picture; the handles are drawn above the form's window,
    // so its picture has none.
    if (state.form.form.selected() && m_surface->formWindow())
        mime->setImageData(m_surface->formWindow()->grab().toImage());
    // The clipboard takes ownership of the data object here; it must be neither deleted nor used
    // afterwards.
    QGuiApplication::clipboard()->setMimeData(mime);
}

void CFrameDlg::PasteFromClipboard()
{
    std::string error;
    std::optional<DialogTemplate> t = clipboardTemplate(error);
    // Without an error the clipboard simply holds no form data, and the paste ends without a
    // message.
    if (!t) {
        if (!error.empty())
            m_shell.Ask(this, "The form data on the clipboard cannot be read: " + error, false);
        return;
    }
    // The call takes the kinds out of the template itself and returns their names. What is left is
    // still pasted after the message, which joins two names as "A, B".
    if (const std::vector<std::string> kinds = TakeOutKindsWithoutALine(*t); !kinds.empty()) {
        std::string names;
        for (const auto &k : kinds)
            names += (names.empty() ? "" : ", ") + k;
        m_shell.Ask(this, DesignerStringWith(kStrKindsNotPasted, names), false);
    }
    CQhRes *res = ShownDialog();
    // Single controls need a dialog to land in, and without one nothing happens. A whole form
    // makes its own dialog and goes on below.
    if (t->holdsSelectionOnly()) {
        if (res)
            m_surface->StartPlacingItems(PasteItemsFromTemplate(*t, res->editor->form));
        return;
    }
    PasteWholeForm(*t);
}

void CFrameDlg::PasteWholeForm(const DialogTemplate &t)
{
    CQhRes *res = m_resFile ? m_resFile->NewDialogRes(m_cellMode) : nullptr;
    if (!res)
        return;
    // The pasted form is the copied one, as a new dialog of the file.
    FormFromTemplate(*res, t, m_metrics, ids(), m_cellMode);
    // The resource is filled from the template before the tree and the surface show it.
    m_resourceView->AddDialogItem(res);
    OpenResource(res);
    UpdateTitle(false);
}

// Collects what the command rules need to know. Without a file, host or shown dialog, the fields
// for it keep their defaults.
DesignerState CFrameDlg::State() const
{
    DesignerState s;
    s.fileOpen = m_resFile != nullptr;
    s.fileModified = s.fileOpen && m_resFile->IsModified();
    s.symbolsExist = !m_symbols.path().empty();
    s.cellMode = m_cellMode;
    s.testing = testing();
    if (DesignerHost *host = m_shell.Host()) {
        s.connected = host->Connected();
        s.executorExists = host->LiveCreators(false) != nullptr;
        s.previewPossible = true;
    }
    s.chosenTool = m_toolBox->chosen();
    s.focusInTree = FocusInResourceView();
    if (const UndoStack *list = ChosenUndoList()) {
        s.canUndo = list->CanUndo();
        s.canRedo = list->CanRedo();
    }
    if (CQhRes *res = ShownDialog()) {
        DesignForm &f = res->editor->form;
        s.currentResource = s.formOpen = true;
        s.editorHasControls = !f.controls.empty();
        if (const ControlRec *c = f.Current())
            s.currentType = c->type;
        // Button arranging works on the selected push buttons, or on all of them when no control
        // or the form itself is selected. With three on the form and two selected the count is 2;
        // with none selected it is 3.
        const bool none = f.SelectedCount() == 0 || f.form.selected();
        for (const ControlRec &c : f.controls) {
            s.selectedControls += c.selected();
            // One selected control that can be sized to its text is enough.
            s.selectionSizesToText = s.selectionSizesToText || (c.selected() && CanSizeToText(c.type));
            s.arrangedButtons += c.type == kCodePush && (none || c.selected());
        }
    }
    std::string error;
    // Data that cannot be read counts as no template here. The error is dropped, since this runs
    // at each update of the commands and a message belongs to the paste.
    if (auto t = clipboardTemplate(error)) {
        s.clipboardHasTemplate = true;
        s.clipboardHoldsForm = !t->holdsSelectionOnly();
    }
    return s;
}

void CFrameDlg::UpdateCommands()
{
    const DesignerState s = State();
    for (auto &[id, action] : m_commands) {
        const CommandState c = StateOfCommand(id, s);
        action->setEnabled(c.enabled);
        // Only checkable actions have a state to show.
        if (action->isCheckable())
            action->setChecked(c.checked);
    }
    // The tool box is no registered command, so it is set by hand: usable only with a form open
    // and no test running.
    m_toolBox->setEnabled(s.formOpen && !s.testing);
}

} // namespace designer::ui
