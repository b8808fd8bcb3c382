// The designer window: opening, saving and closing resource files, the title, the recent
// files, and its own place in the settings.
#include "designer/ui/CFrameDlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

#include "designer/AtomicFile.h"
#include "designer/DesignerStrings.h"
#include "designer/EditorUtils.h"
#include "designer/ResourceCommands.h"
#include "designer/ui/CResourceViewBar.h"
#include "designer/ui/CToolBoxBarEx.h"
#include "designer/ui/DesignerHost.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/LockKeyPanes.h"
#include "support/AuxFormat.h"
#include "support/AuxPaths.h"

namespace designer::ui {

namespace {

// Runs the designer window from its construction to its closing, and opens, saves and replaces the
// resource file it owns. Commands that would discard a file first go through PromptSavingBoth(),
// which may save through SaveFiles(); ReplaceFile() then swaps the file and brings the surface,
// tool box, resource tree, panes and title in line. Within the open file, OpenResource() makes one
// dialog current and shows its form, while menus go to their own editor. Closing passes through
// AgreeToClose(), which writes the settings that the constructor reads back.
constexpr std::string_view kPositions = "FormEdit\\Positions", kFormEdit = "FormEdit";
// The designer's help, beside the program.
constexpr std::string_view kHelpDocument = "FormEdit.pdf";

QString text(int id) { return QString::fromUtf8(LoadDesignerString(id)); }

// Joins the two strings as "description (pattern)", the form in which Qt's file dialogs take a
// filter: they read the patterns from between the parentheses.
std::string filterOf(bool symbols)
{
    const int description = symbols ? kStrSymbolFilter : kStrResourceFilter;
    const int pattern = symbols ? kStrSymbolPattern : kStrResourcePattern;
    return std::string(LoadDesignerString(description)) + " (" + std::string(LoadDesignerString(pattern)) + ")";
}

// A name without an extension gets one.
std::string withExtension(std::string path, int extensionId)
{
    // "forms" gets a dot and the extension, "forms.txt" stays as it is. A name such as ".forms"
    // has no extension by the rules of std::filesystem, so it gets one too.
    if (std::filesystem::path(path).extension().empty())
        path.append(".").append(LoadDesignerString(extensionId));
    return path;
}

// Makes an action that carries its command id as data. The owner is its parent, which is how the
// constructor's search through the window's children finds it and enters it in m_commands.
QAction *addCommand(QToolBar *bar, QWidget *owner, int id, const QString &caption, QStyle::StandardPixmap icon,
                    const QKeySequence &keys = {})
{
    auto *action = new QAction(owner->style()->standardIcon(icon), caption, owner);
    action->setData(id);
    action->setShortcut(keys);
    bar->addAction(action);
    return action;
}

} // namespace

CFrameDlg::CFrameDlg(DesignerShell &shell, const QRect &fallback) : m_shell(shell)
{
    // close() also deletes the window, so it must be created with new, and no pointer to it may be
    // used once the deletion has run.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FormDesigner"));
    m_resourceView = new CResourceViewBar(*this);
    addDockWidget(Qt::LeftDockWidgetArea, m_resourceView);
    // Made before the property pane, so Tab goes from the resource view to the tool box.
    m_toolBox = new CToolBoxBarEx(this);
    m_properties = new PropertyPane(*this, m_shell, this);
    addDockWidget(Qt::RightDockWidgetArea, m_toolBox);
    splitDockWidget(m_toolBox, m_properties, Qt::Vertical);
    m_surface = new DesignSurface(*this);
    m_surfaceArea = new QScrollArea(this);
    m_surfaceArea->setWidget(m_surface);
    m_surfaceArea->setWidgetResizable(true);
    setCentralWidget(m_surfaceArea);
    m_positionPane = new QLabel(this);
    m_sizePane = new QLabel(this);
    statusBar()->addPermanentWidget(new LockKeyPanes(this));
    statusBar()->addPermanentWidget(m_positionPane);
    statusBar()->addPermanentWidget(m_sizePane);
    CreateToolBars();
    CreateEditToolBars();
    // Looks up the tool bar by the object name that CreateToolBars() gives it, so that call has to
    // come first.
    CreateDialogCommands(findChild<QToolBar *>(QStringLiteral("TestPanel")));
    // Collects the actions by id. An action without data yields 0 and is left out, as the two
    // symbol commands are. The recent files' ids are left out because RebuildRecentMenu() deletes
    // those actions, which would leave dangling pointers in the map.
    for (QAction *a : findChildren<QAction *>())
        if (const int id = a->data().toInt(); id > 0 && (id < kIdFirstRecentFile || id > kIdLastRecentFile)) {
            m_commands[id] = a;
            // The keys work while a narrow window hides the tool bar's button.
            addAction(a);
        }
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateCommands(); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateCommands(); });
    m_recent.Read(m_shell);
    RebuildRecentMenu();
    PlaceWindow(fallback);
    PlaceDocks();
    // A missing setting falls back to the member's initial value, which is off. The call needs the
    // Cell Mode action, so it comes after the tool bars are made.
    SetCellMode(m_shell.ReadSetting(kFormEdit, "OrvexMode").value_or(m_cellMode ? "1" : "0") == "1");
    UpdateStatusPanes();
    UpdateTitle(true);
}

CFrameDlg::~CFrameDlg()
{
    // The children go after this object's members: no focus change may reach them then.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    // A test run still going is ended at the host, since its live form belongs to this window.
    // testing() holds while m_liveForm is not 0.
    if (DesignerHost *host = m_shell.Host(); host && testing())
        host->CloseLiveForm(m_liveForm);
}

void CFrameDlg::CreateToolBars()
{
    QToolBar *file = addToolBar(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("FilePanel"));
    connect(addCommand(file, this, kIdNewFile, QStringLiteral("New"), QStyle::SP_FileIcon, QKeySequence::New), &QAction::triggered,
            this, [this] { NewResourceFile(); });
    connect(addCommand(file, this, kIdOpenFile, QStringLiteral("Open..."), QStyle::SP_DialogOpenButton,
                       QKeySequence::Open),
            &QAction::triggered, this, [this] { OpenResourceDialog(); });
    auto *recent = new QToolButton(file);
    recent->setText(text(kStrRecentFiles));
    recent->setObjectName(QStringLiteral("RecentFiles"));
    recent->setPopupMode(QToolButton::InstantPopup);
    m_recentMenu = new QMenu(recent);
    m_recentMenu->setObjectName(QStringLiteral("RecentFiles"));
    recent->setMenu(m_recentMenu);
    connect(m_recentMenu, &QMenu::aboutToShow, this, [this] { RebuildRecentMenu(); });
    file->addWidget(recent);
    connect(addCommand(file, this, kIdSaveFile, QStringLiteral("Save"), QStyle::SP_DialogSaveButton, QKeySequence::Save),
            &QAction::triggered, this, [this] { SaveCommand(false); });
    connect(addCommand(file, this, kIdSaveFileAs, QStringLiteral("Save As..."), QStyle::SP_DriveFDIcon),
            &QAction::triggered, this, [this] { SaveCommand(true); });
    connect(addCommand(file, this, kIdCloseFile, QStringLiteral("Close File"), QStyle::SP_DialogCloseButton),
            &QAction::triggered, this, [this] { CloseResourceFile(); });
    // The symbol file: the names of ids, which the panes offer.
    QAction *openSymbols = file->addAction(QStringLiteral("Open Symbols..."));
    openSymbols->setObjectName(QStringLiteral("OpenSymbols"));
    connect(openSymbols, &QAction::triggered, this, [this] { OpenSymbolDialog(); });
    QAction *saveSymbols = file->addAction(QStringLiteral("Save Symbols..."));
    saveSymbols->setObjectName(QStringLiteral("SaveSymbols"));
    // kSaveAs makes SaveFiles() ask for a path even when the symbols already have one.
    connect(saveSymbols, &QAction::triggered, this, [this] { SaveFiles(kSaveSymbols | kSaveAs); });

    QToolBar *test = addToolBar(QStringLiteral("Test"));
    test->setObjectName(QStringLiteral("TestPanel"));
    m_cellModeAction = new QAction(QStringLiteral("Cell Mode"), this);
    m_cellModeAction->setData(kIdCellMode);
    m_cellModeAction->setCheckable(true);
    test->addAction(m_cellModeAction);
    // triggered comes from the user's choice and not from setChecked(). SetCellMode() can
    // therefore tick the action when a resource is opened without running this handler, which
    // would write to the resource.
    connect(m_cellModeAction, &QAction::triggered, this, [this](bool on) {
        SetCellMode(on);
        // The window's mode changes even with no resource current. A current resource is marked as
        // changed when its own mode really differs.
        if (CQhRes *res = m_resFile ? m_resFile->GetCurrentRes() : nullptr; res && res->cellMode != on) {
            res->cellMode = on;
            res->MarkChanged();
            if (res->editing)
                res->editing->settings = LayoutSettings::For(on);
            m_surface->Refresh();
            UpdateTitle(false);
        }
    });
    connect(addCommand(test, this, kIdHelp, QStringLiteral("Help"), QStyle::SP_DialogHelpButton, QKeySequence::HelpContents),
            &QAction::triggered, this, [this] { ShowHelp(); });
    // Escape is the designer's Cancel, which closes it.
    connect(addCommand(test, this, kIdCloseDesigner, QStringLiteral("Close Designer"), QStyle::SP_TitleBarCloseButton,
                       Qt::Key_Escape),
            &QAction::triggered, this, [this] { CloseDesigner(true); });
}

void CFrameDlg::ShowHelp()
{
    std::string path;
    FormFNameInAppPath(kHelpDocument, path);
    // Checked first, so that a missing document gives a message with the full path that was tried.
    if (!std::filesystem::is_regular_file(path)) {
        m_shell.Ask(this, DesignerStringWith(kStrNoHelpDocument, path), false);
        return;
    }
    ShowVersionNotes(kHelpDocument);
}

void CFrameDlg::PlaceWindow(const QRect &fallback)
{
    // A missing setting is parsed as an empty string. A rectangle without width or height is
    // refused, and the caller's fallback is used if it is valid, else a plain 900 by 600.
    auto saved = ParsePosition(m_shell.ReadSetting(kPositions, "WindowPos").value_or(std::string()));
    if (saved && saved->right > saved->left && saved->bottom > saved->top) {
        move(saved->left, saved->top);
        resize(saved->right - saved->left, saved->bottom - saved->top);
    } else if (fallback.isValid()) {
        setGeometry(fallback);
    } else {
        resize(900, 600);
    }
}

void CFrameDlg::PlaceDocks()
{
    // The panes' sizes when the settings hold them (the designer writes none of them); the tool
    // box leaves 100 pixels of its height to the pane below it.
    struct Saved {
        QDockWidget *dock;
        const char *key;
        int shorter;
    };
    for (const Saved &s : {Saved{m_resourceView, "Resource", 0}, Saved{m_properties, "Property", 0},
                           Saved{m_toolBox, "ToolBox", 100}}) {
        const auto r = ParsePosition(m_shell.ReadSetting(kPositions, s.key).value_or(std::string()));
        // The shortened height must still be above zero. A tool box saved from top 0 to bottom 400
        // becomes 300 high; one with bottom 100 would come to 0 and is skipped, which leaves the
        // layout's own size.
        if (!r || r->right <= r->left || r->bottom - s.shorter <= r->top)
            continue;
        resizeDocks({s.dock}, {r->right - r->left}, Qt::Horizontal);
        resizeDocks({s.dock}, {r->bottom - s.shorter - r->top}, Qt::Vertical);
    }
}

void CFrameDlg::SetCellMode(bool on)
{
    m_cellMode = on;
    m_cellModeAction->setChecked(on);
}

std::string CFrameDlg::FileName() const
{
    if (m_resourcePath.empty())
        return std::string(LoadDesignerString(kStrNoName));
    return std::filesystem::path(m_resourcePath).filename().string();
}

void CFrameDlg::UpdateTitle(bool)
{
    // The title is cheap to set, so it is set every time rather than when the flags moved.
    const bool changed = m_resFile && m_resFile->IsModified();
    setWindowTitle(text(kStrDesignerTitle) + QStringLiteral(" - ") + QString::fromStdString(FileName()) +
                   (changed ? QStringLiteral("*") : QString()));
    // The commands are refreshed along with the title, so a method that ends with UpdateTitle()
    // needs no call of its own for them.
    UpdateCommands();
}

void CFrameDlg::UpdateStatusPanes()
{
    CQhRes *res = ShownDialog();
    const ControlRec *item = res ? res->editor->form.Current() : nullptr;
    // Holds the pixel rectangle for the whole method, because shown points into it. With no dialog
    // or no current item it stays empty, and both pane texts are made from a null pointer.
    std::optional<Rect> px;
    if (item)
        px = res->editor->ToPixels(item->rect);
    // A form brings its own base units; without one the units of the window's metrics stand in.
    const BaseUnits system = res ? res->editor->systemUnits : m_metrics.System();
    const Rect *shown = px ? &*px : nullptr;
    m_positionPane->setText(QString::fromStdString(PositionPaneText(shown, m_cellMode, system)));
    m_sizePane->setText(QString::fromStdString(SizePaneText(shown, m_cellMode, system)));
}

void CFrameDlg::RebuildRecentMenu()
{
    // clear() deletes the old entries, as the menu owns them. The new ones are numbered from 1 for
    // the user but carry ids counted from 0: the first file shows as "1" and has the id
    // kIdFirstRecentFile.
    m_recentMenu->clear();
    const auto &files = m_recent.files();
    for (size_t i = 0; i < files.size(); ++i) {
        // A "&" of the name is shown, not taken as the entry's key.
        const QString shown = QString::fromStdString(RecentFileList::DisplayName(files[i])).replace('&', QStringLiteral("&&"));
        QAction *a = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        a->setStatusTip(QString::fromStdString(files[i]));
        a->setData(int(kIdFirstRecentFile + i));
        // The entry remembers its index, not its path, so the menu has to be rebuilt whenever the
        // list changes.
        connect(a, &QAction::triggered, this, [this, i] { OpenRecentFile(i); });
    }
    m_recentMenu->setEnabled(!files.empty());
}

// Swaps in another file, or none when file is null, and resets what depended on the old one. It
// asks nothing about unsaved changes: the commands that call it have asked before.
void CFrameDlg::ReplaceFile(std::unique_ptr<CQhResFile> file, std::string path)
{
    // The surface shows a form of the old file until it goes.
    m_surface->ShowForm(nullptr);
    m_resFile = std::move(file);
    m_resourcePath = std::move(path);
    m_toolBox->SelectTool(-1, false);
    // Runs after the new file is in place, because the tree, the pane and the title all read from
    // m_resFile. The pointer is null after Close File.
    m_resourceView->Refill(m_resFile.get());
    m_resourceView->tree()->setFocus();
    SyncPropertyPane();
    UpdateStatusPanes();
    UpdateTitle(true);
}

// Opens the file without asking about changes in the present one; the callers in this class ask
// first. Returns whether the file loaded, but the old file is replaced in either case.
bool CFrameDlg::OpenResourceFile(const std::string &path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto file = std::make_unique<CQhResFile>(path);
    const bool loaded = file->Load();
    if (loaded)
        file->ParseForEditing();
    else // said now, since a save under its name would replace it
        file->ReportProblem(file->lastError());
    QApplication::restoreOverrideCursor();
    // Copied out because file is moved away before the report is written. The report itself waits
    // until ReplaceFile() has run, since FileName() then names the new file, or gives the no-name
    // text after a failed load.
    std::vector<std::string> problems = file->problems();
    // A file that fails to load stays open, empty.
    ReplaceFile(std::move(file), loaded ? path : std::string());
    if (!problems.empty()) {
        std::string report = DesignerStringWith(kStrUnreadParts, FileName());
        for (const auto &p : problems)
            report += "\n" + p;
        m_shell.Ask(this, report, false);
    }
    return loaded;
}

bool CFrameDlg::OpenResourceDialog()
{
    if (PromptSavingBoth() == Answer::Cancel)
        return false;
    FileChoice choice;
    choice.title = LoadDesignerString(kStrOpenResource);
    choice.filter = filterOf(false);
    choice.defaultSuffix = LoadDesignerString(kStrResourceExtension);
    // Proposes the folder of the open file, without a name. With no path the dialog gets no
    // proposal.
    if (!m_resourcePath.empty())
        choice.proposed = std::filesystem::path(m_resourcePath).parent_path().string();
    auto path = m_shell.ChooseFile(this, choice);
    if (!path)
        return false;
    const bool ok = OpenResourceFile(*path);
    // A file that failed to load is not entered among the recent files.
    if (ok) {
        m_recent.Add(*path);
        RebuildRecentMenu();
    }
    return ok;
}

bool CFrameDlg::OpenSymbolDialog()
{
    // Only the symbols are about to be replaced, so the resource file is not asked about.
    if (PromptSaveChanges(kSaveSymbols) == Answer::Cancel)
        return false;
    FileChoice choice;
    choice.title = LoadDesignerString(kStrOpenSymbols);
    choice.filter = filterOf(true);
    choice.defaultSuffix = LoadDesignerString(kStrSymbolExtension);
    // Starts at the symbol file in use, else in the resource file's folder, which is an empty
    // string when there is no resource path either.
    choice.proposed = m_symbols.path().empty() ? std::filesystem::path(m_resourcePath).parent_path().string()
                                               : m_symbols.path();
    auto path = m_shell.ChooseFile(this, choice);
    if (!path)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SymbolFileResult read = m_symbols.ReadSymbolFile(*path, m_resourcePath);
    QApplication::restoreOverrideCursor();
    // A failed read and duplicates give different messages. Duplicates are just a warning: the
    // method still returns true for them.
    if (!read.ok)
        m_shell.Ask(this, DesignerStringWith(kStrSymbolsUnread, *path), false);
    else if (read.duplicates > 0)
        m_shell.Ask(this, std::string(LoadDesignerString(kStrSymbolsDuplicate)), false);
    SyncPropertyPane();
    UpdateTitle(true);
    return read.ok;
}

void CFrameDlg::OpenRecentFile(size_t index)
{
    if (index >= m_recent.files().size())
        return;
    // A copy, not a reference: Add() and Remove() change the list, and so can a save made during
    // the question below, which enters the saved file.
    const std::string path = m_recent.files()[index];
    // Checked before the question about changes, so a vanished file costs the user no decision and
    // the open file stays as it is.
    if (!std::filesystem::is_regular_file(path)) {
        m_recent.Remove(path);
        RebuildRecentMenu();
        m_shell.Ask(this, DesignerStringWith(kStrFileGone, path), false);
        return;
    }
    if (PromptSavingBoth() == Answer::Cancel)
        return;
    // One that cannot be read leaves the list too, as one that is gone does.
    if (OpenResourceFile(path))
        m_recent.Add(path);
    else
        m_recent.Remove(path);
    RebuildRecentMenu();
}

void CFrameDlg::NewResourceFile()
{
    if (PromptSavingBoth() == Answer::Cancel)
        return;
    // The new file has no path, so its first save goes through the file dialog.
    ReplaceFile(std::make_unique<CQhResFile>(std::string(), std::string()), std::string());
}

void CFrameDlg::CloseResourceFile()
{
    if (PromptSavingBoth() == Answer::Cancel)
        return;
    ReplaceFile(nullptr, std::string());
}

// The name proposed by Save As. Each kind of file prefers its own path, then borrows the other's
// folder and base name with the extension swapped, then falls back to the new-file name in the
// current folder. Symbols without a path beside a resource file /work/forms.x are proposed as
// /work/forms with the symbol extension.
std::string CFrameDlg::DefaultSaveName(bool symbols) const
{
    auto replaced = [](std::string path, int extensionId) {
        return std::filesystem::path(path).replace_extension(std::string(LoadDesignerString(extensionId))).string();
    };
    const std::string newName = (std::filesystem::current_path() / std::string(LoadDesignerString(kStrNewFileName))).string();
    if (symbols) {
        if (!m_symbols.path().empty())
            return m_symbols.path();
        return replaced(m_resourcePath.empty() ? newName : m_resourcePath, kStrSymbolExtension);
    }
    if (!m_resourcePath.empty())
        return m_resourcePath;
    return replaced(m_symbols.path().empty() ? newName : m_symbols.path(), kStrResourceExtension);
}

bool CFrameDlg::SaveResourceFile(std::string path, bool symbols)
{
    if (!m_resFile)
        return false;
    // Works on its own copy of the path, so a caller that wants to name the file in a message has
    // to add the extension again, as SaveFiles() does.
    path = withExtension(std::move(path), symbols ? kStrSymbolExtension : kStrResourceExtension);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok;
    if (symbols) {
        std::string error;
        // The symbol file counts as saved when it can also be read back from where it was written.
        ok = m_symbols.WriteSymbolFile(path, error) && m_symbols.ReadSymbolFile(path, m_resourcePath).ok;
    } else {
        ok = m_resFile->Save(path);
        // The window takes the new path after a successful save, so a failed Save As leaves the
        // file under its old name.
        if (ok) {
            m_resourcePath = path;
            m_resourceView->ShowFileName();
        }
    }
    QApplication::restoreOverrideCursor();
    return ok;
}

bool CFrameDlg::SaveFiles(int flags)
{
    // Called before anything else is looked at, so that a change this makes to the form is part of
    // what gets saved.
    ApplyStatusPanel();
    if (!m_resFile)
        return false;
    const bool symbols = flags & kSaveSymbols;
    std::string path = symbols ? m_symbols.path() : m_resourcePath;
    // A file without a path turns a plain save into Save As.
    if (path.empty())
        flags |= kSaveAs;
    if (flags & kSaveAs) {
        FileChoice choice;
        choice.save = true;
        choice.title = LoadDesignerString(symbols ? kStrSaveSymbols : kStrSaveResource);
        choice.filter = filterOf(symbols);
        choice.defaultSuffix = LoadDesignerString(symbols ? kStrSymbolExtension : kStrResourceExtension);
        choice.proposed = DefaultSaveName(symbols);
        auto chosen = m_shell.ChooseFile(this, choice);
        if (!chosen)
            return false;
        path = *chosen;
    }
    // Asked once the final path is known, because the answer depends on whether the save would
    // replace the file that was read. Symbol files have no such parts and skip it.
    if (!symbols && !AgreeToLoseUnreadParts(path))
        return false;
    const bool ok = SaveResourceFile(path, symbols);
    if (!ok)
        m_shell.Ask(this, DesignerStringWith(kStrCannotSave, withExtension(path, symbols ? kStrSymbolExtension : kStrResourceExtension)),
                    false);
    UpdateTitle(true);
    if (ok && !symbols) {
        // Uses m_resourcePath rather than path, since it holds the name with the extension that
        // SaveResourceFile() may have added.
        m_recent.Add(m_resourcePath);
        RebuildRecentMenu();
    }
    return ok;
}

bool CFrameDlg::SaveCommand(bool saveAs)
{
    ApplyStatusPanel();
    // The symbol file goes first, as the questions before a close ask about it first.
    if (saveAs ? !m_symbols.path().empty() || !m_symbols.labels().empty() : m_symbols.modified)
        if (!SaveFiles(kSaveSymbols | (saveAs ? kSaveAs : kSavePlain)))
            return false;
    // With nothing changed, or no file open, a plain Save counts as done and writes nothing.
    if (!saveAs && !(m_resFile && m_resFile->IsModified()))
        return true;
    return SaveFiles(kSaveResource | (saveAs ? kSaveAs : kSavePlain));
}

bool CFrameDlg::AgreeToLoseUnreadParts(const std::string &path)
{
    const std::vector<std::string> &problems = m_resFile->problems();
    if (problems.empty())
        return true;
    std::string text = DesignerStringWith(kStrUnreadParts, FileName());
    for (const auto &p : problems)
        text += "\n" + p;
    // The extension is added here as well, so the comparison below is made with the name that will
    // really be written.
    const std::string target = withExtension(path, kStrResourceExtension);
    std::error_code ec;
    // The file that was read, which the save would replace: a copy of it stays.
    const bool replacing = !m_resFile->path().empty() && std::filesystem::equivalent(target, m_resFile->path(), ec);
    std::string backup;
    // The name is picked before the question so that the text can show it; the copy is made after
    // a Yes.
    if (replacing)
        backup = freeBackupPath(target);
    text += "\n\n" + (replacing ? DesignerStringWith(kStrSaveKeepingBackup, std::filesystem::path(backup).filename().string())
                                : std::string(LoadDesignerString(kStrSaveLosingParts)));
    if (m_shell.AskYesNo(this, text, true) != Answer::Yes)
        return false;
    std::string error;
    // Without the copy the save must not go on, as it would replace the one file that still holds
    // the unread parts.
    if (replacing && !copyToNewFile(target, backup, error)) {
        m_shell.Ask(this, error, false);
        return false;
    }
    return true;
}

Answer CFrameDlg::PromptSavingBoth()
{
    const Answer symbols = PromptSaveChanges(kSaveSymbols);
    // A No to the symbols does not stop the second question. The result is then the answer about
    // the resource file.
    return symbols == Answer::Cancel ? symbols : PromptSaveChanges(kSaveResource);
}

Answer CFrameDlg::PromptSaveChanges(int flags)
{
    ApplyStatusPanel();
    const bool resource = flags & kSaveResource;
    // If flags holds both kinds, the resource file is the one looked at; PromptSavingBoth()
    // therefore calls this once for each.
    const bool changed = resource ? m_resFile && m_resFile->IsModified() : m_symbols.modified;
    if (!changed)
        return Answer::Yes;
    const std::string name = resource ? FileName()
                           : m_symbols.path().empty() ? std::string(LoadDesignerString(kStrNoName))
                                                      : std::filesystem::path(m_symbols.path()).filename().string();
    const Answer answer = m_shell.Ask(this, DesignerStringWith(resource ? kStrAskSaveResource : kStrAskSaveSymbols, name), true);
    // A Yes whose save fails, or whose file dialog is dismissed, becomes Cancel. Callers go on to
    // discard the file after any other answer, so passing on the Yes would lose the changes.
    if (answer == Answer::Yes && !SaveFiles((flags & (kSaveResource | kSaveSymbols)) | kSavePlain))
        return Answer::Cancel;
    return answer;
}

void CFrameDlg::SaveWindowSettings()
{
    // The place as move() and resize() take it back: the frame's corner and the inner size.
    // The inner rectangle's top lies a title bar lower, which each opening would add again.
    const QPoint at = pos();
    // A window at (100, 50) with an inner size of 900 by 600 is stored as 100, 50, 1000, 650, from
    // which PlaceWindow() gets back the same corner and size.
    m_shell.WriteSetting(kPositions, "WindowPos",
                         FormatPosition({at.x(), at.y(), at.x() + width(), at.y() + height()}));
    m_shell.WriteSetting(kFormEdit, "OrvexMode", m_cellMode ? "1" : "0");
    m_recent.Write(m_shell);
}

bool CFrameDlg::AgreeToClose(bool ask)
{
    // Runs even without the question, ahead of the checks on what has changed. The settings are
    // written once the close is agreed, so a cancelled close leaves them alone.
    ApplyStatusPanel();
    if (ask && PromptSavingBoth() == Answer::Cancel)
        return false;
    SaveWindowSettings();
    return true;
}

bool CFrameDlg::CloseDesigner(bool ask)
{
    if (!AgreeToClose(ask))
        return false;
    // Must be set before close(), which calls closeEvent() at once; otherwise the user would be
    // asked a second time.
    m_closeAgreed = true;
    close();
    return true;
}

// An ignored event keeps the window open, and with it the unsaved changes.
void CFrameDlg::closeEvent(QCloseEvent *event)
{
    // The close box and the system menu ask; CloseDesigner has asked already.
    if (m_closeAgreed || AgreeToClose(true))
        event->accept();
    else
        event->ignore();
}

void CFrameDlg::OpenResource(CQhRes *res)
{
    if (!m_resFile || !res)
        return;
    // A menu is edited in its own editor and does not become the current resource, so the form on
    // the surface stays.
    if (res->kind == ResKind::Menu) {
        EditMenuResource(res);
        return;
    }
    if (res == m_resFile->GetCurrentRes())
        return;
    // The form that was shown keeps its state in its resource.
    m_resFile->SetCurrentRes(res);
    // The editor form is built the first time a dialog is opened; later openings find it in the
    // resource and reuse it. If building fails, no resource is left current.
    if (!res->editor && !res->BuildEditorForm(m_metrics, ids())) {
        m_resFile->SetCurrentRes(nullptr);
        return;
    }
    // The window follows the mode stored in the dialog. Setting it this way does not mark the
    // dialog as changed.
    SetCellMode(res->cellMode);
    res->editing->settings = LayoutSettings::For(res->cellMode);
    // Text is measured for this particular form, so the function is made from its editor, which
    // must exist by now.
    res->editing->measure = QtFormFontMetrics::TextMeasureOf(*res->editor);
    m_surface->ShowForm(res->editor.get());
    m_resourceView->SetBoldItem(m_resourceView->ItemOf(res));
    SyncPropertyPane();
    UpdateStatusPanes();
    UpdateTitle(false);
}

// Takes the form off the surface and leaves the file open. The resource keeps its editor, so
// OpenResource() can show it again without building it.
void CFrameDlg::CloseCurrentResource()
{
    if (!m_resFile)
        return;
    m_resFile->SetCurrentRes(nullptr);
    m_surface->ShowForm(nullptr);
    m_toolBox->SelectTool(-1, false);
    SyncPropertyPane();
    UpdateStatusPanes();
    UpdateCommands();
}

void CFrameDlg::NewDialogResource()
{
    if (!m_resFile)
        return;
    // The new dialog takes the window's present cell mode, both here and when its contents are
    // made.
    CQhRes *res = m_resFile->NewDialogRes(m_cellMode);
    if (!res)
        return;
    res->NewDialog(m_metrics, ids(), m_cellMode);
    // The tree item has to exist before OpenResource(), which looks it up to show it in bold.
    m_resourceView->AddDialogItem(res);
    OpenResource(res);
    UpdateTitle(false);
}

void CFrameDlg::NewMenuResource()
{
    if (!m_resFile)
        return;
    if (CQhRes *res = m_resFile->NewMenuRes()) {
        // The new menu is added to the tree but not opened for editing.
        res->AddNewMenuEmpty(ids());
        m_resourceView->AddMenuItem(res);
    }
    UpdateTitle(false);
}

void CFrameDlg::RemoveResource(CQhRes *res)
{
    if (!m_resFile || !res)
        return;
    // A dialog that is being shown leaves the surface first, so nothing on screen still works on a
    // resource that is taken out of the file.
    if (res == m_resFile->GetCurrentRes())
        CloseCurrentResource();
    // Copied before the command runs, so the tree gets the name the resource had while it was
    // still in the file.
    const std::string name = res->name;
    // Goes through the file's undo list. The tree loses the item when the command has succeeded.
    if (m_resFile->undoStack().Execute(std::make_unique<RemoveCommand>(*m_resFile, *res)))
        m_resourceView->RemoveItem(&name, res);
    UpdateTitle(false);
}

bool CFrameDlg::RenameResource(CQhRes *res, const std::string &name)
{
    // An empty or unchanged name is turned down here, so it leaves no step on the undo list.
    if (!m_resFile || !res || name.empty() || name == res->name)
        return false;
    const bool ok = m_resFile->undoStack().Execute(std::make_unique<RenameCommand>(*m_resFile, *res, name));
    // The surface is redrawn if the renamed resource is the current one.
    if (ok && res == m_resFile->GetCurrentRes())
        m_surface->Refresh();
    UpdateTitle(false);
    return ok;
}

} // namespace designer::ui
