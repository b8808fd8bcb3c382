// The property pane: the docking pane on the right of the designer window that shows and edits
// the properties of one item of the shown form. A list of the form's items at the top chooses
// the item; a tool bar expands the groups, switches to alphabetic order and opens the form's
// image lists; a filter box narrows the grid to the properties whose names hold its text; the
// grid shows each property's value, bold where it differs from a new item's, and the chosen
// property's help text below it. A value changed
// in the grid becomes a PropertyCommand on the shown dialog's undo list.
#pragma once

#include <QDockWidget>
#include <QStandardItemModel>
#include <memory>
#include <string>
#include <string_view>

#include "designer/FormCommands.h"
#include "designer/FormEditState.h"
#include "designer/ui/DesignerShell.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QTreeView;

namespace designer {
class CQhRes;
} // namespace designer

namespace designer::ui {

class PropertyDelegate;

// What the pane asks of the designer window.
class PropertyPaneHost {
public:
    virtual ~PropertyPaneHost() = default;
    // The dialog shown on the surface; null when none is.
    virtual CQhRes *PaneResource() const = 0;
    virtual IdContext PaneIds() const = 0;
    // Records a property change on the dialog's undo list; onSurface: the change shows there.
    virtual void RunPropertyCommand(std::unique_ptr<UndoCommand> command, bool onSurface) = 0;
    // The pane made another item current, or changed the form without a command.
    virtual void PaneChangedSelection() = 0;
    virtual void PaneChangedForm() = 0;
};

class PropertyPane : public QDockWidget {
public:
    // Roles of the grid's value cells.
    enum Role : int { kNumberRole = Qt::UserRole + 1, kKindRole, kOptionsRole, kShownRole, kFilterRole, kSuffixRole };

    PropertyPane(PropertyPaneHost &host, DesignerShell &shell, QWidget *parent);

    // Shows the current item of the shown form: its name chosen in the item list and its
    // properties in the grid; nothing without one.
    void SyncPropertyPane();
    // Commits a value still being typed; the callers go on in every case.
    bool ApplyStatusPanel();
    void SetAlphabetic(bool on);
    void OpenImageLists();

    QComboBox *itemList() const { return m_items; }
    QTreeView *grid() const { return m_grid; }
    QStandardItemModel *model() const { return m_model; }
    QLineEdit *filter() const { return m_filter; }
    QToolBar *toolBar() const { return m_toolBar; }

private:
    void Fill();
    void ApplyFilter();
    void Describe(const QModelIndex &at);
    void ValueChanged(QStandardItem *value);
    void ItemChosen(int index);

    PropertyPaneHost &m_host;
    DesignerShell &m_shell;
    QComboBox *m_items;
    QToolBar *m_toolBar;
    QLineEdit *m_filter;
    QTreeView *m_grid;
    QLabel *m_description;
    QStandardItemModel *m_model;
    PropertyDelegate *m_delegate;
    QAction *m_alphabetic = nullptr;
    bool m_filling = false;
    std::string m_shownItem;
};

} // namespace designer::ui
