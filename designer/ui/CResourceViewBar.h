// The resource view: the pane that shows the open resource file as a tree (the file, a
// "Dialog" group with its dialogs, a "Menu" group with its menus, in the file's order), and
// whose commands open, close, add, remove and rename resources.
#pragma once

#include <QDockWidget>
#include <QTreeWidget>

namespace designer {
class CQhRes;
class CQhResFile;
} // namespace designer

namespace designer::ui {

class CFrameDlg;

// Context-menu commands.
enum ResourceViewCommand : int {
    kCmdOpenResource = 62128, kCmdNewResource = 62129, kCmdRemoveResource = 62130,
    kCmdRenameResource = 62131, kCmdGenerateBasic = 62132, kCmdCloseResource = 62133, kCmdSendFile = 62134,
    kCmdEvents = 62135, kCmdGenerateC = 62136,
};

class CResourceViewBar : public QDockWidget {
public:
    explicit CResourceViewBar(CFrameDlg &frame);

    void Refill(const CQhResFile *file);
    // The file's item shows the name the file is saved under.
    void ShowFileName();
    void AddDialogItem(CQhRes *res);
    void AddMenuItem(CQhRes *res);
    // With a name: the first item of that text whose resource is res (any, when res is null);
    // without: every item.
    void RemoveItem(const std::string *name, const CQhRes *res);
    bool RenameItemText(const std::string &oldName, const std::string &newName);
    void SetBoldItem(QTreeWidgetItem *item);
    QTreeWidgetItem *ItemOf(const CQhRes *res) const;

    // The command on the selected item.
    void RunCommand(int command);
    QTreeWidget *tree() const { return m_tree; }

private:
    static CQhRes *resourceOf(const QTreeWidgetItem *item);
    QTreeWidgetItem *group(const QString &text) const;
    QTreeWidgetItem *addResourceItem(const QString &groupText, CQhRes *res);
    void ShowContextMenu(const QPoint &pos);
    void FinishRename(QTreeWidgetItem *item);

    CFrameDlg &m_frame;
    QTreeWidget *m_tree;
    QString m_renamedFrom;
};

} // namespace designer::ui
