#include "remotegui/ui/CWMTreeCtrl.h"

#include <QKeyEvent>

#include "remotegui/CDwm.h"
#include "remotegui/DwmStrings.h"
#include "remotegui/ui/ControlEvents.h"
#include "terminal/CWMObj.h"

namespace remotegui::ui {

using namespace terminal;

namespace {

constexpr int kHostIndexRole = Qt::UserRole;
constexpr uint32_t kItemExpanded = 2;

// The level warnings go to the executor that runs the command; without one nothing is said.
void warn(const std::string &text)
{
    if (auto *dwm = dynamic_cast<CDwm *>(CWMObj::remoteGui()))
        dwm->ReportWarning(text);
}

} // namespace

CWMTreeCtrl::CWMTreeCtrl(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(false);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // A click takes the focus only on an item (see mousePressEvent).
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *now, QTreeWidgetItem *before) {
        if (!m_filling && now && now != before)
            FireValue(m_owner, wEVENT_Change, uint16_t(now->data(0, kHostIndexRole).toInt()));
    });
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
    if (m_filling || m_list.lent)
        return -1;
    m_list = std::move(list);
    return Refill() == 1 ? 0 : -1;
}

int CWMTreeCtrl::Refill()
{
    if (m_filling || m_list.lent)
        return 1;
    m_filling = true;
    clear();
    m_nodes.assign(m_list.size(), nullptr);
    // Handles of an earlier fill name tree items that are gone.
    for (std::optional<HostItem> &slot : m_list.items)
        if (slot)
            slot->controlHandle = 0;
    std::vector<QTreeWidgetItem *> expanded;
    for (size_t i = 0; i < m_list.size(); ++i) {
        HostItem *item = m_list.at(i);
        if (!item || !item->text)
            continue;
        const TreeParent parent = FindParentHandle(m_list, i);
        if (parent.skippedFrom)
            warn(TreeLevelSkippedText(*item->text, item->level, *parent.skippedFrom));
        if (parent.missing)
            warn(TreeParentMissingText(*item->text, item->level));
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
    }
    // Expanded once their children are in.
    for (QTreeWidgetItem *node : expanded)
        node->setExpanded(true);
    SelectIndex(int16_t(m_list.kind));
    m_filling = false;
    return 1;
}

QTreeWidgetItem *CWMTreeCtrl::NodeOf(int index) const
{
    return index >= 0 && size_t(index) < m_nodes.size() ? m_nodes[size_t(index)] : nullptr;
}

int CWMTreeCtrl::GetSelectedIndex() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : selected.front()->data(0, kHostIndexRole).toInt();
}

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
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    QTreeWidget::mousePressEvent(e);
}

void CWMTreeCtrl::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTreeWidget::mouseDoubleClickEvent(e);
    if (!m_filling && itemAt(e->position().toPoint()))
        FireValue(m_owner, wEVENT_Click, uint16_t(GetSelectedIndex()));
}

void CWMTreeCtrl::focusInEvent(QFocusEvent *e)
{
    QTreeWidget::focusInEvent(e);
    PropagateStatusText(m_owner);
}

} // namespace remotegui::ui
