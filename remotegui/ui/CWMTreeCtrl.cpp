/*
 * Builds a tree from the host's flat list of items with levels and keeps it in step as items are
 * stored. A new list, or a store that may change the nesting, rebuilds everything through Refill;
 * an appended item or a new text at the same level touches one node. PlaceItem enters each node in
 * m_nodes at its host index and writes a handle into the list, from which later items find their
 * parent. While m_filling is set, stores are refused and selection changes raise no Change.
 */
#include "remotegui/ui/CWMTreeCtrl.h"

#include <QKeyEvent>
#include <QPainter>

#include "remotegui/DwmStrings.h"
#include "remotegui/ui/ControlEvents.h"
#include "remotegui/ui/MenuControls.h"
#include "terminal/CWMObj.h"

namespace remotegui::ui {

using namespace terminal;

namespace {

// Each node carries its host index here, since its row number counts only the siblings under one
// parent.
constexpr int kHostIndexRole = Qt::UserRole;
constexpr uint32_t kItemExpanded = 2;


} // namespace

CWMTreeCtrl::CWMTreeCtrl(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click is the host's Click event (see mouseDoubleClickEvent), so it does not open or
    // close the item as well.
    setExpandsOnDoubleClick(false);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // A click takes the focus only on an item (see mousePressEvent).
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *now, QTreeWidgetItem *before) {
        if (!m_filling && now && now != before)
            FireValue(m_owner, wEVENT_Change, uint16_t(now->data(0, kHostIndexRole).toInt()));
    });
}

bool CWMTreeCtrl::setImageList(HostControl *imageList)
{
    UseImages(PicturesOf(imageList));
    return true;
}

// The caller makes sure that the item has a node; an entry without text has a null slot in
// m_nodes.
void CWMTreeCtrl::ShowPicture(size_t i) { m_nodes[i]->setIcon(0, IconOf(m_list.at(i))); }

void CWMTreeCtrl::ShowPictures()
{
    if (images())
        setIconSize(images()->imageSize());
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i])
            ShowPicture(i);
}

void CWMTreeCtrl::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    if (owner)
        for (uint16_t event : {wEVENT_Change, wEVENT_Click, wEVENT_KeyPress})
            owner->EnableEvent(event, kEventNoCallback);
}

std::optional<int> CWMTreeCtrl::setItemList(ItemList list)
{
    if (m_filling)
        return -1;
    m_list = std::move(list);
    return Refill() == 1 ? 0 : -1;
}

std::optional<int> CWMTreeCtrl::storeItem(size_t index, std::optional<HostItem> &item)
{
    if (m_filling)
        return -1;
    HostItem *now = m_list.at(index);
    const bool appended = item && item->text && index == m_list.size();
    // Both cases are decided before StoreItem, which takes the item over and changes the list. At
    // the same level the node keeps its parent and its children, so only its text and picture need
    // renewing; a changed level or a removed item can move the items after it, which takes a
    // refill.
    const bool sameLevel = item && item->text && now && NodeOf(int(index)) && now->level == item->level;
    StoreItem(m_list, index, std::move(item));
    if (!appended && !sameLevel)
        return Refill() == 1 ? 0 : -1;
    m_filling = true;
    std::vector<QTreeWidgetItem *> expanded;
    if (appended) {
        // PlaceItem writes to m_nodes[index], so the slot has to exist first; this also keeps
        // m_nodes as long as the list.
        m_nodes.push_back(nullptr);
        PlaceItem(index, expanded);
        // The list's kind word selects its item once the item is there, as after a whole fill.
        if (int(index) == ItemIndex(uint16_t(m_list.kind)))
            SelectIndex(int(index));
    } else {
        HostItem &changed = *m_list.at(index);
        QTreeWidgetItem *node = m_nodes[index];
        node->setText(0, FromAnsi(*changed.text));
        ShowPicture(index);
        if (changed.flags & kItemExpanded)
            expanded.push_back(node);
        changed.controlHandle = index + 1;
        changed.controlPosition = int(index);
        changed.changed = false;
    }
    for (QTreeWidgetItem *node : expanded)
        node->setExpanded(true);
    m_filling = false;
    return 0;
}

int CWMTreeCtrl::Refill()
{
    if (m_filling)
        return 1;
    // Set before clear(), because emptying the tree and selecting an item at the end both move the
    // current item, and neither is the user's choice.
    m_filling = true;
    clear();
    m_nodes.assign(m_list.size(), nullptr);
    // Handles of an earlier fill name tree items that are gone.
    for (std::optional<HostItem> &slot : m_list.items)
        if (slot)
            slot->controlHandle = 0;
    std::vector<QTreeWidgetItem *> expanded;
    // List order matters: all handles were set to 0 above, so a parent can be found only once its
    // own item has been placed.
    for (size_t i = 0; i < m_list.size(); ++i)
        PlaceItem(i, expanded);
    // Expanded once their children are in.
    for (QTreeWidgetItem *node : expanded)
        node->setExpanded(true);
    SelectIndex(ItemIndex(uint16_t(m_list.kind)));
    m_filling = false;
    return 1;
}

// Adds the node for item i, or returns false and leaves its slot null when the entry is empty or
// has no text. Nodes to be opened are only collected in expanded, for the caller to open once the
// children are in.
bool CWMTreeCtrl::PlaceItem(size_t i, std::vector<QTreeWidgetItem *> &expanded)
{
    HostItem *item = m_list.at(i);
    if (!item || !item->text)
        return false;
    const TreeParent parent = FindParentHandle(m_list, i);
    if (parent.skippedFrom)
        ReportControlWarning(TreeLevelSkippedText(*item->text, item->level, *parent.skippedFrom));
    if (parent.missing)
        ReportControlWarning(TreeParentMissingText(*item->text, item->level));
    // A handle is the host index plus 1, so that 0 can mean no parent: handle 1 leads to
    // m_nodes[0]. An item without a parent handle is still shown, at the top level. The tree owns
    // the node from its construction on, and m_nodes only points to it.
    QTreeWidgetItem *under = parent.handle ? m_nodes[parent.handle - 1] : nullptr;
    auto *node = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(this);
    node->setText(0, FromAnsi(*item->text));
    node->setData(0, kHostIndexRole, int(i));
    if (item->flags & kItemExpanded)
        expanded.push_back(node);
    item->controlHandle = i + 1;
    item->controlPosition = int(i);
    item->changed = false;
    m_nodes[i] = node;
    ShowPicture(i);
    return true;
}

// Null for an index outside the list, -1 included, and for an entry that has no node.
QTreeWidgetItem *CWMTreeCtrl::NodeOf(int index) const
{
    return index >= 0 && size_t(index) < m_nodes.size() ? m_nodes[size_t(index)] : nullptr;
}

int CWMTreeCtrl::GetSelectedIndex() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : selected.front()->data(0, kHostIndexRole).toInt();
}

// Without a node for the index the present selection stays and the result is -1.
int CWMTreeCtrl::SelectIndex(int index)
{
    QTreeWidgetItem *node = NodeOf(index);
    if (!node)
        return -1;
    setCurrentItem(node);
    scrollToItem(node);
    return currentItem() == node ? 0 : -1;
}

std::optional<std::pair<int, int>> CWMTreeCtrl::listSelection() const
{
    // Counts the nodes, not the list entries: with five entries of which one has no text, the
    // count is 4, though the selected index can still be 4.
    const auto nodes = std::count_if(m_nodes.begin(), m_nodes.end(), [](const QTreeWidgetItem *n) { return n; });
    return std::pair(GetSelectedIndex(), int(nodes));
}

bool CWMTreeCtrl::setListSelection(int index)
{
    // Selected by the host outside a fill, the item raises Change as the user's choice does.
    SelectIndex(index);
    return true;
}

std::optional<QString> CWMTreeCtrl::entryText(int index) const
{
    const HostItem *item = index >= 0 ? m_list.at(size_t(index)) : nullptr;
    if (!item || !item->text)
        return std::nullopt;
    return FromAnsi(*item->text);
}

void CWMTreeCtrl::keyPressEvent(QKeyEvent *e)
{
    // A key that ControlKeyDown reports as handled goes no further: no character event, and no
    // movement in the tree.
    if (ControlKeyDown(m_owner, *e))
        return;
    if (!m_filling && !e->text().isEmpty() && e->text()[0].isPrint())
        FireCharacter(m_owner, e->text()[0].unicode());
    QTreeWidget::keyPressEvent(e);
}

void CWMTreeCtrl::mousePressEvent(QMouseEvent *e)
{
    if (RouteRightButton(m_owner, *e))
        return;
    // Only a press on an item does anything: the empty area takes neither focus nor selection.
    if (!itemAt(e->position().toPoint()))
        return;
    // The focus policy leaves out clicks, so Qt does not give the focus by itself; a policy of
    // NoFocus set from outside is respected.
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    QTreeWidget::mousePressEvent(e);
}

void CWMTreeCtrl::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The base class goes first, so that the selection read for Click is the one after its
    // handling.
    QTreeWidget::mouseDoubleClickEvent(e);
    if (!m_filling && itemAt(e->position().toPoint()))
        FireValue(m_owner, wEVENT_Click, uint16_t(GetSelectedIndex()));
}

void CWMTreeCtrl::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    const int step = indentation();
    const int mid = rect.top() + rect.height() / 2;
    auto hasNextSibling = [this](const QModelIndex &i) { return i.row() + 1 < model()->rowCount(i.parent()); };
    painter->save();
    painter->setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
    // The item's own column: a line across to the item, and down to the next sibling.
    int column = rect.right() + 1 - step;
    // The rectangle ends where the item begins, so the item's own column is its last step. With an
    // indentation of 20 and a right edge of 39, column is 20 and centre 30; the parent's line then
    // runs at 10.
    const int centre = column + step / 2;
    painter->drawLine(centre, mid, column + step - 2, mid);
    painter->drawLine(centre, rect.top(), centre, hasNextSibling(index) ? rect.bottom() : mid);
    // The lines of the ancestors that have siblings below pass this row.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
        column -= step;
        // An ancestor that is the last of its siblings has no line here, as its own row ended it
        // at mid height.
        if (hasNextSibling(up))
            painter->drawLine(column + step / 2, rect.top(), column + step / 2, rect.bottom());
    }
    if (model()->hasChildren(index)) {
        // Drawn after the lines, so that the filled box covers their crossing. The horizontal
        // stroke alone is the minus of an open item; a closed one gets the vertical stroke too,
        // which makes a plus.
        const QRect box(centre - 4, mid - 4, 8, 8);
        painter->setPen(QColor(128, 128, 128));
        painter->fillRect(box, palette().base());
        painter->drawRect(box);
        painter->setPen(palette().text().color());
        painter->drawLine(box.left() + 2, mid, box.right() - 2, mid);
        if (!isExpanded(index))
            painter->drawLine(centre, box.top() + 2, centre, box.bottom() - 2);
    }
    painter->restore();
}

void CWMTreeCtrl::focusInEvent(QFocusEvent *e)
{
    QTreeWidget::focusInEvent(e);
    PropagateStatusText(m_owner);
}

} // namespace remotegui::ui
