#include "remotegui/ui/CWMListCtrl.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "remotegui/ui/ControlEvents.h"
#include "terminal/CWMObj.h"

namespace remotegui::ui {

using namespace terminal;

namespace {

constexpr int kLevelRole = Qt::UserRole + 1, kRuleRole = Qt::UserRole + 2, kIndentPixels = 10;
// Alignment bits of a column item.
constexpr uint32_t kAlignLeft = 0x08, kAlignCentre = 0x10, kAlignRight = 0x20;

Qt::Alignment columnAlignment(uint32_t flags)
{
    if (flags & kAlignRight)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (flags & kAlignCentre)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

int ruleOf(const std::string &text) { return text[0] == '-' ? 1 : text[0] == '=' ? 2 : 0; }

// Rule rows: a grey line over a black one across the row's middle; other rows indented by
// their item's level.
class RowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int rule = index.siblingAtColumn(0).data(kRuleRole).toInt();
        if (!rule) {
            QStyleOptionViewItem indented = option;
            if (index.column() == 0)
                indented.rect.adjust(index.data(kLevelRole).toInt() * kIndentPixels, 0, 0, 0);
            QStyledItemDelegate::paint(painter, indented, index);
            return;
        }
        painter->fillRect(option.rect, option.palette.base());
        const int m = option.rect.center().y(), left = option.rect.left(), right = option.rect.right();
        auto line = [&](int y, QColor colour) {
            painter->setPen(colour);
            painter->drawLine(left, y, right, y);
        };
        if (rule == 1) {
            line(m, QColor(192, 192, 192));
            line(m + 1, Qt::black);
        } else {
            line(m - 2, QColor(192, 192, 192));
            line(m - 1, Qt::black);
            line(m + 1, QColor(192, 192, 192));
            line(m + 2, Qt::black);
        }
    }
};

} // namespace

CWMListCtrl::CWMListCtrl(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setHeaderHidden(true);
    setColumnCount(1);
    setItemDelegate(new RowDelegate(this));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(this, &QTreeWidget::itemClicked, this, [this] {
        if (!m_filling)
            FireValue(m_owner, wEVENT_Click, uint16_t(GetSelectedIndex()));
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *now) {
        if (!m_filling && now)
            FireValue(m_owner, wEVENT_Change, uint16_t(indexOfTopLevelItem(now)));
    });
}

void CWMListCtrl::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    if (owner)
        for (uint16_t event : {wEVENT_Change, wEVENT_Click, wEVENT_KeyPress, wEVENT_GotFocus, wEVENT_LostFocus})
            owner->EnableEvent(event, kEventNoCallback);
}

std::optional<int> CWMListCtrl::setItemList(ItemList list)
{
    if (m_filling || m_list.lent)
        return -1;
    m_list = std::move(list);
    return Refill() == 1 ? 0 : -1;
}

int CWMListCtrl::RuleKind(const QTreeWidgetItem &row) { return row.data(0, kRuleRole).toInt(); }

int CWMListCtrl::Refill()
{
    if (m_filling || m_list.lent)
        return 1;
    m_filling = true;
    clear();
    // Column items (flag bit 4) name the columns by their level; the others are rows of
    // column 0 or cells of the last row.
    int columns = 1;
    bool hostColumns = false;
    for (const std::optional<HostItem> &item : m_list.items)
        if (item) {
            hostColumns = hostColumns || (item->flags & kItemColumn);
            columns = std::max(columns, int(item->level) + 1);
        }
    if (!hostColumns)
        columns = 1;
    setColumnCount(columns);
    std::vector<Qt::Alignment> alignment(size_t(columns), Qt::AlignLeft | Qt::AlignVCenter);
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << QString();
    QTreeWidgetItem *last = nullptr;
    const int current = int16_t(m_list.kind);
    for (size_t i = 0; i < m_list.size(); ++i) {
        HostItem *item = m_list.at(i);
        if (!item || !item->text)
            continue;
        const int column = hostColumns ? int(item->level) : 0;
        if (hostColumns && (item->flags & kItemColumn)) {
            names[column] = FromAnsi(*item->text);
            alignment[size_t(column)] = columnAlignment(item->flags);
            continue;
        }
        const int rule = ruleOf(*item->text);
        if (column > 0 && last && !rule) {
            last->setText(column, FromAnsi(*item->text));
            last->setTextAlignment(column, alignment[size_t(column)]);
            item->controlPosition = indexOfTopLevelItem(last);
            continue;
        }
        auto *row = new QTreeWidgetItem(this);
        if (rule) {
            row->setText(0, rule == 1 ? "---" : "===");
            row->setData(0, kRuleRole, rule);
            row->setFlags(Qt::ItemIsEnabled);
        } else {
            row->setText(0, FromAnsi(*item->text));
            row->setTextAlignment(0, alignment[0]);
            if (!hostColumns)
                row->setData(0, kLevelRole, int(item->level));
        }
        item->controlPosition = indexOfTopLevelItem(row);
        item->changed = false;
        last = row;
        if (int(i) == current)
            setCurrentItem(row);
    }
    setHeaderLabels(names);
    setHeaderHidden(!hostColumns);
    if (hostColumns)
        setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    for (int c = 0; c < columns; ++c) {
        resizeColumnToContents(c);
        headerItem()->setTextAlignment(c, alignment[size_t(c)]);
    }
    if (currentItem())
        scrollToItem(currentItem());
    m_filling = false;
    return 1;
}

int CWMListCtrl::GetSelectedIndex() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return -1;
    const int row = indexOfTopLevelItem(selected.front());
    const std::optional<size_t> host = FindItemByPosition(m_list, row);
    return host ? int(*host) : row;
}

std::optional<std::pair<int, int>> CWMListCtrl::listSelection() const
{
    return std::pair(GetSelectedIndex(), topLevelItemCount());
}

bool CWMListCtrl::setListSelection(int index)
{
    m_filling = true;
    QTreeWidgetItem *row = index >= 0 ? topLevelItem(index) : nullptr;
    if (row) {
        setCurrentItem(row);
        scrollToItem(row);
    } else {
        clearSelection();
    }
    m_filling = false;
    return true;
}

std::optional<QString> CWMListCtrl::entryText(int index) const
{
    const HostItem *item = index >= 0 ? m_list.at(size_t(index)) : nullptr;
    if (!item || !item->text)
        return std::nullopt;
    return FromAnsi(*item->text);
}

void CWMListCtrl::keyPressEvent(QKeyEvent *e)
{
    if (m_filling)
        return QTreeWidget::keyPressEvent(e);
    if (ControlKeyDown(m_owner, *e) || FireHostKeyCode(m_owner, *e))
        return;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_owner &&
        m_owner->HasEventCallback(wEVENT_Click)) {
        FireValue(m_owner, wEVENT_Click, uint16_t(GetSelectedIndex()));
        return;
    }
    if (!e->text().isEmpty() && e->text()[0].isPrint() && FireCharacter(m_owner, e->text()[0].unicode()))
        return;
    QTreeWidget::keyPressEvent(e);
}

void CWMListCtrl::keyReleaseEvent(QKeyEvent *e)
{
    QTreeWidget::keyReleaseEvent(e);
    switch (e->key()) {
    case Qt::Key_PageUp: case Qt::Key_Home: case Qt::Key_Up: SkipRuleRow(false); break;
    case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Down: SkipRuleRow(true); break;
    default: break;
    }
}

void CWMListCtrl::SkipRuleRow(bool down)
{
    QTreeWidgetItem *now = currentItem();
    if (!now || !RuleKind(*now))
        return;
    const int at = indexOfTopLevelItem(now);
    auto find = [this, at](int step) -> QTreeWidgetItem * {
        for (int i = at + step; i >= 0 && i < topLevelItemCount(); i += step)
            if (!RuleKind(*topLevelItem(i)))
                return topLevelItem(i);
        return nullptr;
    };
    QTreeWidgetItem *to = find(down ? 1 : -1);
    if (!to)
        to = find(down ? -1 : 1);
    if (to) {
        setCurrentItem(to);
        scrollToItem(to);
    }
}

void CWMListCtrl::mousePressEvent(QMouseEvent *e)
{
    // A press on no row or on a rule row changes nothing.
    QTreeWidgetItem *row = itemAt(e->position().toPoint());
    if (!row || RuleKind(*row))
        return;
    if (e->button() == Qt::RightButton && RouteRightButton(m_owner, *e))
        return;
    QTreeWidget::mousePressEvent(e);
}

void CWMListCtrl::focusInEvent(QFocusEvent *e)
{
    QTreeWidget::focusInEvent(e);
    PropagateStatusText(m_owner);
    if (m_owner)
        m_owner->FireEvent(wEVENT_GotFocus, nullptr);
}

void CWMListCtrl::focusOutEvent(QFocusEvent *e)
{
    QTreeWidget::focusOutEvent(e);
    if (m_owner)
        m_owner->FireEvent(wEVENT_LostFocus, nullptr);
}

} // namespace remotegui::ui
