// The resource tree and its context menu.
#include "designer/ui/CResourceViewBar.h"

#include <QMenu>

#include "designer/CCode.h"
#include "designer/CQhResFile.h"
#include "designer/DesignerStrings.h"
#include "designer/ui/CFrameDlg.h"
#include "designer/ui/DesignerHost.h"

#include <filesystem>

namespace designer::ui {

namespace {
// Shows the open resource file as a tree: the file name on top, a dialog group and a menu group
// below it, and one item per resource. A resource item carries the address of its CQhRes, while
// the top and group items carry none, so a null from resourceOf tells them apart and the groups
// are then known by their text. Activation and the context menu both end in RunCommand, which
// works on the tree's current item and passes the work to the frame. The tree does not own the
// resources, so an item must go when its resource does.
const QString kDialogGroup = QStringLiteral("Dialog"), kMenuGroup = QStringLiteral("Menu");
constexpr int kResourceRole = Qt::UserRole;

// item->font returns a copy, so the changed font has to be set back.
void setBold(QTreeWidgetItem *item, bool bold)
{
    QFont f = item->font(0);
    f.setBold(bold);
    item->setFont(0, f);
}
} // namespace

CResourceViewBar::CResourceViewBar(CFrameDlg &frame)
    : QDockWidget(QString::fromUtf8(LoadDesignerString(kStrResourceView)), &frame), m_frame(frame),
      m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("ResourceView"));
    // The closable feature is left out, so the bar has no close button.
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Editing starts only through the rename command; a click or F2 does not open an editor.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWidget(m_tree);
    // A double click, or Return on the keyboard.
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        // RunCommand takes its target from the current item, so the activated one is made current
        // first.
        m_tree->setCurrentItem(item);
        RunCommand(kCmdOpenResource);
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, &CResourceViewBar::ShowContextMenu);
    // closeEditor comes for a confirmed edit and for a cancelled one, so FinishRename runs in both
    // cases and finds the outcome from the item's text.
    connect(m_tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { FinishRename(m_tree->currentItem()); });
}

CQhRes *CResourceViewBar::resourceOf(const QTreeWidgetItem *item)
{
    // An item without stored data yields 0 and so a null pointer, which is the normal result for
    // the top and group items.
    return item ? reinterpret_cast<CQhRes *>(item->data(0, kResourceRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem *CResourceViewBar::group(const QString &text) const
{
    auto found = m_tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // Null when the tree is empty, as after Refill without a file; addResourceItem then adds
    // nothing.
    return found.isEmpty() ? nullptr : found.front();
}

void CResourceViewBar::ShowFileName()
{
    QTreeWidgetItem *top = m_tree->topLevelItem(0);
    if (!top)
        return;
    // Shows just the last part of the path, e.g. "forms/main.res" gives "main.res", or the no-name
    // text while the file has no path.
    const std::string name = m_frame.resourcePath().empty()
                                 ? std::string(LoadDesignerString(kStrNoName))
                                 : std::filesystem::path(m_frame.resourcePath()).filename().string();
    top->setText(0, QString::fromStdString(name) + QString::fromUtf8(LoadDesignerString(kStrFileItemSuffix)));
}

// Rebuilds the tree from nothing, which also drops the addresses belonging to the previous file.
// Without a file it stays empty.
void CResourceViewBar::Refill(const CQhResFile *file)
{
    m_tree->clear();
    if (!file)
        return;
    auto *top = new QTreeWidgetItem(m_tree);
    // The top item must exist by now, since ShowFileName writes to the first top-level item and
    // does nothing without one.
    ShowFileName();
    setBold(top, true);
    auto *dialogs = new QTreeWidgetItem(top, {kDialogGroup});
    auto *menus = new QTreeWidgetItem(top, {kMenuGroup});
    file->ForEachRes([&](CQhRes &r) {
        auto *item = new QTreeWidgetItem(r.kind == ResKind::Dialog ? dialogs : menus, {QString::fromStdString(r.name)});
        item->setData(0, kResourceRole, QVariant::fromValue(quintptr(&r)));
    });
    m_tree->expandAll();
    m_tree->setCurrentItem(top);
}

QTreeWidgetItem *CResourceViewBar::addResourceItem(const QString &groupText, CQhRes *res)
{
    QTreeWidgetItem *parent = group(groupText);
    if (!parent)
        return nullptr;
    auto *item = new QTreeWidgetItem(parent, {QString::fromStdString(res->name)});
    item->setData(0, kResourceRole, QVariant::fromValue(quintptr(res)));
    m_tree->setCurrentItem(item);
    return item;
}

// The new dialog becomes the one bold item, and the bold mark is taken off the rest. Adding a menu
// leaves the bold mark where it is.
void CResourceViewBar::AddDialogItem(CQhRes *res)
{
    if (QTreeWidgetItem *item = addResourceItem(kDialogGroup, res))
        SetBoldItem(item);
}

void CResourceViewBar::AddMenuItem(CQhRes *res) { addResourceItem(kMenuGroup, res); }

// Compares addresses, not names. A null res matches the top item, which carries no resource.
QTreeWidgetItem *CResourceViewBar::ItemOf(const CQhRes *res) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (resourceOf(*it) == res)
            return *it;
    return nullptr;
}

// Without a name the whole tree is emptied. With a name the first match goes; pass res as well
// when a dialog and a menu may share the name, since the text alone cannot tell them apart.
void CResourceViewBar::RemoveItem(const std::string *name, const CQhRes *res)
{
    if (!name) {
        m_tree->clear();
        return;
    }
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->text(0).toStdString() == *name && (!res || resourceOf(*it) == res)) {
            delete *it;
            // Leaves at once, so the iterator is not used after its item is deleted.
            return;
        }
}

// Changes the first item with that text and answers false when there is none. Only the label
// changes, not the resource.
bool CResourceViewBar::RenameItemText(const std::string &oldName, const std::string &newName)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->text(0).toStdString() == oldName) {
            (*it)->setText(0, QString::fromStdString(newName));
            return true;
        }
    return false;
}

// Keeps at most one item bold; a null item clears the mark everywhere.
void CResourceViewBar::SetBoldItem(QTreeWidgetItem *item)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        setBold(*it, *it == item);
}

void CResourceViewBar::RunCommand(int command)
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || !m_frame.resFile())
        return;
    // Null for the top and group items. Open and Remove pass it on as it is; the other commands
    // that use res test it first.
    CQhRes *res = resourceOf(item);
    switch (command) {
    case kCmdOpenResource:
        m_frame.OpenResource(res);
        break;
    case kCmdCloseResource:
        // Closes the frame's current resource, not the clicked one; the context menu therefore
        // enables Close only when the two are the same.
        m_frame.CloseCurrentResource();
        break;
    case kCmdNewResource:
        if (item->text(0) == kDialogGroup)
            m_frame.NewDialogResource();
        else if (item->text(0) == kMenuGroup)
            m_frame.NewMenuResource();
        break;
    case kCmdRemoveResource:
        m_frame.RemoveResource(res);
        break;
    case kCmdGenerateBasic:
    case kCmdGenerateC:
        if (res && res->kind == ResKind::Dialog)
            m_frame.GenerateCode(res, command == kCmdGenerateC ? kLangC : kLangBasic);
        break;
    case kCmdEvents:
        // Event handlers can be edited only while the dialog has an open editor.
        if (res && res->editor)
            m_frame.EditEvents(res);
        break;
    case kCmdSendFile:
        m_frame.SendResourceFile();
        break;
    case kCmdRenameResource:
        if (res) {
            // The old text is kept for FinishRename to compare with and restore. The editable flag
            // is set for this one edit, as editItem needs it.
            m_renamedFrom = item->text(0);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            m_tree->editItem(item);
        }
        break;
    default:
        break;
    }
}

void CResourceViewBar::FinishRename(QTreeWidgetItem *item)
{
    // The editable flag doubles as the sign of a rename in progress, so a further call after it is
    // cleared does nothing.
    if (!item || !(item->flags() & Qt::ItemIsEditable))
        return;
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    const QString typed = item->text(0);
    CQhRes *res = resourceOf(item);
    // The tests run in order, so RenameResource is reached only with a non-empty, changed name and
    // a real resource. If it refuses, the old text returns.
    if (typed.isEmpty() || typed == m_renamedFrom || !res || !m_frame.RenameResource(res, typed.toStdString()))
        item->setText(0, m_renamedFrom);
    else
        item->setText(0, QString::fromStdString(res->name));
}

void CResourceViewBar::ShowContextMenu(const QPoint &pos)
{
    QTreeWidgetItem *item = m_tree->itemAt(pos);
    if (!item || !m_frame.resFile())
        return;
    // The actions run through RunCommand on the current item, so the right-clicked item has to
    // become current before the menu opens.
    m_tree->setCurrentItem(item);
    CQhRes *res = resourceOf(item);
    QMenu menu(this);
    auto add = [&](int command, const QString &caption, bool enabled = true) {
        QAction *a = menu.addAction(caption, this, [this, command] { RunCommand(command); });
        a->setData(command);
        a->setEnabled(enabled);
    };
    if (!res) {
        if (item->text(0) == kDialogGroup)
            add(kCmdNewResource, QStringLiteral("New Dialog"));
        else if (item->text(0) == kMenuGroup)
            add(kCmdNewResource, QStringLiteral("New Menu"));
        else if (item == m_tree->topLevelItem(0)) {
            DesignerHost *host = m_frame.shell().Host();
            // Offered greyed out unless there is a host that can send and the file has a path.
            add(kCmdSendFile, QStringLiteral("Send to Host"),
                host && host->CanSend() && !m_frame.resourcePath().empty());
        } else
            return;
    } else if (res->kind == ResKind::Menu) {
        add(kCmdOpenResource, QStringLiteral("Open"));
        menu.addSeparator();
        add(kCmdRemoveResource, QStringLiteral("Remove"));
        add(kCmdRenameResource, QStringLiteral("Rename"));
    } else {
        // A dialog can have an editor without being current. Open then brings it forward and Close
        // is greyed; for the current dialog it is the other way round.
        const bool current = res == m_frame.resFile()->GetCurrentRes();
        if (res->editor) {
            add(kCmdOpenResource, QStringLiteral("Open"), !current);
            add(kCmdCloseResource, QStringLiteral("Close"), current);
        } else {
            add(kCmdCloseResource, QStringLiteral("Close"), false);
            add(kCmdOpenResource, QStringLiteral("Open"));
        }
        menu.addSeparator();
        add(kCmdRemoveResource, QStringLiteral("Remove"));
        add(kCmdRenameResource, QStringLiteral("Rename"));
        menu.addSeparator();
        add(kCmdEvents, QStringLiteral("Event Handlers..."), res->editor != nullptr);
        menu.addSeparator();
        add(kCmdGenerateBasic, QStringLiteral("Generate Basic..."), res->editor != nullptr);
        add(kCmdGenerateC, QStringLiteral("Generate C..."), res->editor != nullptr);
    }
    // exec blocks until the menu closes, which the local QMenu needs, and pos is relative to the
    // viewport, so it is mapped from there.
    menu.exec(m_tree->viewport()->mapToGlobal(pos));
}

} // namespace designer::ui
