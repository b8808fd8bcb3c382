// The form designer's window: one top-level window beside the terminal with the file tool
// bar, the resource view on the left, the design surface in the middle and a status bar with
// the current item's position and size. It owns the open resource file and keeps its place,
// the cell mode and the recent files in the settings.
#pragma once

#include <QMainWindow>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "designer/CQhResFile.h"
#include "designer/CommandRules.h"
#include "designer/DialogTemplate.h"
#include "designer/SymbolLabels.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignerShell.h"
#include "designer/ui/PropertyPane.h"
#include "designer/ui/QtFormFontMetrics.h"
#include "designer/ui/RecentFileList.h"

class QLabel;
class QMenu;
class QScrollArea;

namespace designer::ui {

class CResourceViewBar;
class CToolBoxBarEx;


// What PromptSaveChanges and SaveFiles work on.
enum SaveFlags : int { kSavePlain = 1, kSaveSymbols = 2, kSaveResource = 4, kSaveAs = 8 };

class CFrameDlg : public QMainWindow, public SurfaceActions, public PropertyPaneHost {
public:
    // fallback: where the window goes when the settings hold no place for it (the terminal
    // view's rectangle).
    explicit CFrameDlg(DesignerShell &shell, const QRect &fallback = {});
    ~CFrameDlg() override;

    // The shell's questions before it closes the program or ends the connection: Yes when
    // nothing is changed or the changes are saved, No when they are not to be, Cancel.
    Answer PromptSaveChanges(int flags);
    // The symbols first, then the resource file; Cancel from either stops.
    Answer PromptSavingBoth();
    // Closes the window; with ask, the changes are asked about first. False when the user
    // keeps the window open.
    bool CloseDesigner(bool ask);

    bool OpenResourceFile(const std::string &path);
    bool OpenResourceDialog();
    // Reads a symbol file chosen in the file dialog into the labels.
    bool OpenSymbolDialog();
    // The designer's help document; a message when it is not beside the program.
    void ShowHelp();
    bool SaveFiles(int flags);
    // The Save and Save As commands: the symbol file (when changed; for Save As, when there is
    // one), then the resource file.
    bool SaveCommand(bool saveAs);
    void NewResourceFile();
    void CloseResourceFile();
    void OpenRecentFile(size_t index);
    void UpdateTitle(bool force);
    void SetCellMode(bool on);
    bool cellMode() const { return m_cellMode; }

    // The resource view's commands.
    void OpenResource(CQhRes *res);
    void CloseCurrentResource();
    void NewDialogResource();
    void NewMenuResource();
    void RemoveResource(CQhRes *res);
    bool RenameResource(CQhRes *res, const std::string &name);
    // The generated-code dialog for a dialog resource (language kLangC or kLangBasic).
    void GenerateCode(CQhRes *res, uint8_t language);
    // The events dialog on a dialog resource's form; true when OK changed a handler.
    bool EditEvents(CQhRes *res);
    // The menu editor on a menu resource.
    void EditMenuResource(CQhRes *res);
    // The menu editor on the shown form's menu bar, or on the current item's context menu.
    void EditFormMenu(bool context);
    // The resource file to the host under its own name.
    void SendResourceFile();
    // Runs the shown form live through the remote GUI; the run ends when the user closes it.
    // A preview runs it the same way without a host.
    void TestRun(bool preview = false);
    void EndTestRun();
    bool testing() const { return m_liveForm != 0; }

    // The edit commands by id: cut, copy, paste, delete, duplicate, select all, the layout
    // commands and size to text.
    void RunEditCommand(int id);
    // Undoes (redoes) steps on the list the focus chooses: the file's in the resource view,
    // else the shown form's.
    void UndoSteps(int steps, bool redo);
    // The names of that list, the next step first.
    std::vector<std::string> UndoNames(bool redo) const;
    // What the enabling rules see; the commands are brought in line with it.
    DesignerState State() const;
    void UpdateCommands();
    QAction *commandAction(int id) const;

    // Editing on the surface.
    void RunCommand(std::unique_ptr<UndoCommand> command) override;
    FormContext &Context() override;
    int ChosenTool() const override;
    void ToolPlaced() override;
    void RefusePlacing(int code) override;
    void SelectionChanged() override;
    void ShowContextMenu(const QPoint &global) override;

    // The property pane.
    void SyncPropertyPane();
    bool ApplyStatusPanel();
    CQhRes *PaneResource() const override { return ShownDialog(); }
    IdContext PaneIds() const override { return ids(); }
    void RunPropertyCommand(std::unique_ptr<UndoCommand> command, bool onSurface) override;
    void PaneChangedSelection() override;
    void PaneChangedForm() override;

    CQhResFile *resFile() const { return m_resFile.get(); }
    DesignerShell &shell() const { return m_shell; }
    const std::string &resourcePath() const { return m_resourcePath; }
    DesignSurface *surface() const { return m_surface; }
    const QtFormFontMetrics &metrics() const { return m_metrics; }
    IdContext ids() const { return {m_resFile.get(), &m_symbols}; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateToolBars();
    void CreateEditToolBars();
    void CreateDialogCommands(QToolBar *bar);
    void CreateUndoButton(QToolBar *bar, int id, bool redo);
    UndoStack *ChosenUndoList() const;
    bool FocusInResourceView() const;
    // The dialog shown on the surface; null when none is.
    CQhRes *ShownDialog() const;
    void AfterFormChange();
    // The resource view names the shown dialog as it is named now.
    void SyncResourceName();
    void CopySelection();
    void PasteFromClipboard();
    // A whole form from the clipboard becomes a new dialog of the file.
    void PasteWholeForm(const DialogTemplate &t);
    void PlaceWindow(const QRect &fallback);
    void PlaceDocks();
    void RebuildRecentMenu();
    void UpdateStatusPanes();
    bool SaveResourceFile(std::string path, bool symbols);
    // Before a save of a file of which parts could not be read: true when the user agrees to
    // lose them, with a copy of the file that the save would replace kept beside it.
    bool AgreeToLoseUnreadParts(const std::string &path);
    std::string DefaultSaveName(bool symbols) const;
    std::string FileName() const;
    void SaveWindowSettings();
    bool AgreeToClose(bool ask);
    void ReplaceFile(std::unique_ptr<CQhResFile> file, std::string path);

    DesignerShell &m_shell;
    QtFormFontMetrics m_metrics;
    SymbolLabels m_symbols;
    std::unique_ptr<CQhResFile> m_resFile;
    std::string m_resourcePath;
    bool m_cellMode = false;
    bool m_closeAgreed = false; // the window is going
    RecentFileList m_recent;
    QMenu *m_recentMenu = nullptr;
    QAction *m_cellModeAction = nullptr;
    DesignSurface *m_surface = nullptr;
    QScrollArea *m_surfaceArea = nullptr;
    CResourceViewBar *m_resourceView = nullptr;
    CToolBoxBarEx *m_toolBox = nullptr;
    PropertyPane *m_properties = nullptr;
    std::map<int, QAction *> m_commands;
    QLabel *m_positionPane = nullptr, *m_sizePane = nullptr;
    int m_liveForm = 0; // the live form's window number while a test runs
    bool m_runStarting = false; // the live form is being made
    bool m_runEndAsked = false; // and its close came meanwhile
};

} // namespace designer::ui
