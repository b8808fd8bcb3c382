/*
 * Shows a host's list in a flat tree widget: as plain rows, as columns the host names, or as
 * columns detected in the texts. The items stay in m_list in the host's order, and controlPosition
 * names the row that shows an item; sorting rewrites these positions, so events and selections
 * keep to host indexes. setItemList fills everything through Refill, while storeItem adds one item
 * and parks a new row in m_pendingRows until the rows are shown. m_filling marks the control's own
 * changes, which must raise no events, and makes setItemList and storeItem refuse.
 */
#include "remotegui/ui/CWMListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <utility>

#include "remotegui/DwmStrings.h"
#include "remotegui/PropertyNames.h"
#include "remotegui/ui/ControlEvents.h"
#include "remotegui/ui/MenuControls.h"
#include "remotegui/ui/QtHostWindows.h"
#include "terminal/CWMObj.h"
#include "terminal/ObjTreeWalk.h"

namespace remotegui::ui {

using namespace terminal;

namespace {

// Both roles are stored on column 0 only. The rule role holds 1 or 2 and reads as 0 on ordinary
// rows; an item of level 3 is painted 30 pixels further in.
constexpr int kLevelRole = Qt::UserRole + 1, kRuleRole = Qt::UserRole + 2, kIndentPixels = 10;
// The host's sort key.
constexpr int32_t kSortDescending = 1, kSortByNumber = 2;
// Alignment bits of a column item; left (0x08) is also what no bit gives.
constexpr uint32_t kAlignCentre = 0x10, kAlignRight = 0x20;

// The right bit wins when both are set: 0x30 gives right alignment.
Qt::Alignment columnAlignment(uint32_t flags)
{
    if (flags & kAlignRight)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (flags & kAlignCentre)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// The first character alone decides, so "-----" gives 1 and "=====" gives 2. An empty text gives
// 0, because text[0] of an empty std::string is its terminating null.
int ruleOf(const std::string &text) { return text[0] == '-' ? 1 : text[0] == '=' ? 2 : 0; }

// Rule rows: a grey line over a black one across the row's middle; other rows indented by
// their item's level.
class RowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Read from column 0 whatever cell is being painted, so that the line runs on through all
        // the columns of a rule row.
        const int rule = index.siblingAtColumn(0).data(kRuleRole).toInt();
        if (!rule) {
            QStyleOptionViewItem indented = option;
            if (index.column() == 0)
                indented.rect.adjust(index.data(kLevelRole).toInt() * kIndentPixels, 0, 0, 0);
            QStyledItemDelegate::paint(painter, indented, index);
            return;
        }
        // The delegate's own painting is skipped for a rule row, so its "---" or "===" text never
        // appears; the plain background takes its place.
        painter->fillRect(option.rect, option.palette.base());
        const int m = option.rect.center().y(), left = option.rect.left(), right = option.rect.right();
        auto line = [&](int y, QColor colour) {
            painter->setPen(colour);
            painter->drawLine(left, y, right, y);
        };
        // With the middle at y = 10, a single rule draws grey at 10 and black at 11; a double one
        // draws grey at 8, black at 9, grey at 11 and black at 12.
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
    // The tree's own indentation is off because RowDelegate shifts the text by the item's level.
    setIndentation(0);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setHeaderHidden(true);
    setColumnCount(1);
    setItemDelegate(new RowDelegate(this));
    setFont(QtHostWindows::FixedFont());
    connect(this, &QTreeWidget::itemClicked, this, [this] {
        if (!m_filling)
            FireValue(m_owner, wEVENT_Click, uint16_t(GetSelectedIndex()));
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *now) {
        if (!m_filling && now) {
            const int row = indexOfTopLevelItem(now);
            const std::optional<size_t> host = FindItemByPosition(m_list, row);
            // When no item claims the row, the index is worked out from the row's place plus the
            // header items that have no row.
            FireValue(m_owner, wEVENT_Change, uint16_t(host ? int(*host) : row + RowOffset()));
        }
    });
    // A click on a column's header sorts the rows by it, a second click the other way, by
    // the host's sort key; the host's indexes stay with their rows.
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_filling || isHeaderHidden())
            return;
        // The header flips its own indicator before it tells of the click: the order is kept here.
        const bool again = m_sortColumn == column + 1;
        SortRows(column + 1, again ? !m_sortDescending : false);
    });
    // A cell the user edited: its host item takes the text, and the host hears of it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *row, int column) {
        // itemChanged also comes for changes of flags, icons and alignment made by the code here;
        // m_filling keeps those from being taken for an edit.
        if (!m_filling && m_editColumn == column + 1)
            CellEdited(*row, column);
    });
}

// Pending rows are not in the tree yet, so the widget would not delete them with its own items.
CWMListCtrl::~CWMListCtrl() { qDeleteAll(m_pendingRows); }

void CWMListCtrl::ShowPendingRows()
{
    if (m_pendingRows.empty() && !m_resortDue)
        return;
    const QList<QTreeWidgetItem *> rows(m_pendingRows.begin(), m_pendingRows.end());
    m_pendingRows.clear();
    // The rows already in the tree count as sorted and only the new ones need sorting, unless a
    // new cell has changed the sort column of an old row; then 0 makes SortRows sort them all. The
    // count has to be taken before the new rows go in.
    const int sorted = m_resortDue ? 0 : topLevelItemCount();
    m_resortDue = false;
    addTopLevelItems(rows);
    // In a sorted list the rows appended join their places, among rows that are in order.
    if (m_sortColumn > 0)
        SortRows(m_sortColumn, m_sortDescending, sorted);
    // The view lays out all its rows again after an insertion: done here, its time counts in
    // the share the stream of appends leaves to the showing of rows.
    executeDelayedItemsLayout();
}

bool CWMListCtrl::setImageList(HostControl *imageList)
{
    UseImages(PicturesOf(imageList));
    return true;
}

void CWMListCtrl::ShowPictures()
{
    // Rows still pending must be in the tree first, since the loops below reach icons through row
    // positions.
    m_showRows.RunNow();
    if (images())
        setIconSize(images()->imageSize());
    // All icons are cleared first, so that a row whose item has no picture in the new list does
    // not keep its old one.
    for (int e = 0; e < topLevelItemCount(); ++e)
        topLevelItem(e)->setIcon(0, QIcon());
    for (const std::optional<HostItem> &item : m_list.items)
        if (item && item->controlPosition >= 0 && item->controlPosition < topLevelItemCount())
            topLevelItem(item->controlPosition)->setIcon(0, IconOf(&*item));
}

void CWMListCtrl::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    if (owner)
        for (uint16_t event : {wEVENT_Change, wEVENT_Click, wEVENT_KeyPress, wEVENT_GotFocus, wEVENT_LostFocus})
            owner->EnableEvent(event, kEventNoCallback);
}

// Without a choice object, detected columns are shown. The setting is read by the next fill; the
// rows on screen stay as they are.
void CWMListCtrl::SetColumnChoice(ListColumnChoice *choice)
{
    m_choice = choice;
    m_showColumns = !choice || (choice->Options() & ListColumnChoice::kShowColumns);
}

// Replaces the whole list and gives 0, or -1 without touching it while the control is changing its
// rows, for instance when an event raised from CellEdited leads back here.
std::optional<int> CWMListCtrl::setItemList(ItemList list)
{
    if (m_filling)
        return -1;
    m_list = std::move(list);
    return Refill() == 1 ? 0 : -1;
}

// Gives 0 when the item went in on its own and -1 while the control is busy. An empty result means
// that the item was not taken: it is still unmoved in the caller's hands and needs a whole fill.
std::optional<int> CWMListCtrl::storeItem(size_t index, std::optional<HostItem> &item)
{
    if (m_filling)
        return -1;
    // Only an appended item can go in on its own (into a sorted list too: it joins its place
    // with the other rows appended meanwhile); a column's name takes a whole fill.
    if (!item || !item->text || item->text->empty() || (item->flags & kItemColumn) || index != m_list.size())
        return std::nullopt;
    const std::string text = *item->text;
    const int rule = ruleOf(text);
    // The level is a column number only when the host named the columns; in plain rows and
    // detected columns it is an indent, and the item starts a row in column 0.
    const int column = m_columnsShown && !m_textColumns ? int(item->level) : 0;
    std::optional<QStringList> cells;
    if (!m_columnsShown)
        cells = QStringList{rule == 1 ? "---" : rule == 2 ? "===" : FromAnsi(text)};
    else if (m_textColumns)
        cells = rule ? std::nullopt : TextCellsOfAppended(text);
    else if (column < columnCount() && (column == 0 || rule || RowCount() > 0))
        cells = QStringList{rule == 1 ? "---" : rule == 2 ? "===" : FromAnsi(text)};
    if (!cells)
        return std::nullopt;

    m_filling = true;
    m_list.items.push_back(std::move(item));
    // This reference into the list's storage holds only until the next item is added.
    HostItem &added = *m_list.at(index);
    QTreeWidgetItem *row = nullptr;
    int rowAt = RowCount() - 1;
    if (column > 0 && !rule) {
        // A cell of the host's last row, in its column's alignment; a sort may have moved that
        // row, and a new cell in the sort column moves it again.
        if (m_pendingRows.empty()) {
            // In an unsorted tree the host's last row is simply the bottom one; after a sort it
            // has to be found through the items that came before this one.
            rowAt = m_sortColumn > 0 ? RowOfItemBefore(index) : topLevelItemCount() - 1;
            row = topLevelItem(rowAt);
            // Only a cell in the sort column can change the order. The flag makes ShowPendingRows
            // sort again even when no new row is waiting.
            m_resortDue = m_resortDue || column == m_sortColumn - 1;
        } else {
            // While rows are pending, the host's last row is the last of them, not one in the
            // tree.
            row = m_pendingRows.back();
        }
        row->setText(column, cells->front());
        row->setTextAlignment(column, Qt::Alignment(headerItem()->textAlignment(column)));
    } else {
        ++rowAt;
        row = MakeRow(index, *cells);
        m_pendingRows.push_back(row);
        if (rule) {
            row->setData(0, kRuleRole, rule);
            // Enabled but not selectable, so a rule row cannot become the selection.
            row->setFlags(Qt::ItemIsEnabled);
        } else {
            row->setData(0, kLevelRole, int(added.level));
            for (int c = 0; c < cells->size(); ++c)
                row->setTextAlignment(c, m_columnsShown ? Qt::Alignment(headerItem()->textAlignment(c))
                                                        : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        }
    }
    // Only the new row can make a column wider.
    if (!rule)
        for (int c = column; c < column + cells->size(); ++c) {
            const int indent = c == 0 ? int(added.level) * kIndentPixels : 0;
            // The width is the text, the indent, the focus margins and 8 pixels to spare: a text
            // of 60 pixels at level 2 with a margin of 2 wants 60 + 20 + 4 + 8 = 92. Columns only
            // widen here; a whole fill can narrow them again.
            const int wanted = fontMetrics().horizontalAdvance(row->text(c)) + indent +
                               2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
            if (wanted > columnWidth(c))
                setColumnWidth(c, wanted);
        }
    // For a new row this is its place at the end in order of arrival, not yet its sorted place.
    // SortRows translates it once the row has joined the tree, so pending rows must go in in the
    // order they were made.
    added.controlPosition = rowAt;
    added.changed = false;
    if (int(index) == ItemIndex(uint16_t(m_list.kind))) {
        // The list's current index: selected at once.
        m_showRows.Cancel();
        // A row can be made current only when it is in the tree, so the waiting ones go in now;
        // m_filling is still set, and the host gets no Change for its own choice.
        ShowPendingRows();
        setCurrentItem(row);
        row->setSelected(true);
    } else {
        m_showRows.Request();
    }
    m_filling = false;
    return 0;
}

// Cuts an appended text by the present layout, or gives nothing when the whole list has to be laid
// out again. The new item is not in m_list yet, so the sizes tested here are those of the earlier
// items.
std::optional<QStringList> CWMListCtrl::TextCellsOfAppended(const std::string &text)
{
    // The layout stays as it is only for a data row that lines up with it and is no longer
    // than the longest text; the rows before a header and a rule at the end are the whole
    // list's to tell.
    TextColumns &layout = *m_textColumns;
    // The longest text comes from the last fill: with a longest text of 40 characters, one of 41
    // is refused and one of 40 may go in.
    if (m_list.size() < 2 || layout.bottomRule || text.size() > m_longestText || !FitsTextColumns(text, layout) ||
        IsRuleLine(text, layout.separator))
        return std::nullopt;
    std::vector<std::string> pieces = CutColumns(text, layout);
    // The guesses are made on a copy, so a refusal halfway through the pieces leaves the
    // alignments of the shown layout alone.
    std::vector<ListColumn> columns = layout.columns;
    QStringList cells;
    for (size_t j = 0; j < pieces.size(); ++j) {
        GuessAlignment(pieces[j], columns[j]);
        // A column that changes its alignment is aligned again over all its rows.
        if (columns[j].align != layout.columns[j].align)
            return std::nullopt;
        cells << FromAnsi(TrimPiece(pieces[j], columns[j].align));
    }
    layout.columns = std::move(columns);
    return cells;
}

int CWMListCtrl::RuleKind(const QTreeWidgetItem &row) { return row.data(0, kRuleRole).toInt(); }

// The number of leading host items that became the header. With a header and a rule below it, host
// item 5 is row 3 in the host's order; sorted rows are found through controlPosition instead.
int CWMListCtrl::RowOffset() const
{
    if (!m_textColumns || !m_textColumns->header)
        return 0;
    return m_textColumns->headerRule ? 2 : 1;
}

// Builds all rows anew from m_list: drops the old ones, settles whether there are columns, fills,
// fits the widths and then applies the host's sort. A call made during another change returns at
// once and does nothing.
int CWMListCtrl::Refill()
{
    if (m_filling)
        return 1;
    m_filling = true;
    m_showRows.Cancel();
    // clear() deletes only the rows in the tree; those still waiting have to be deleted here, or
    // they would later join the new list.
    qDeleteAll(m_pendingRows);
    m_pendingRows.clear();
    m_resortDue = false;
    clear();
    // The host's order again, until the user sorts (or in the host's own sort, below).
    header()->setSortIndicatorShown(false);
    m_sortColumn = 0;
    m_textColumns.reset();
    const bool hostColumns = std::any_of(m_list.items.begin(), m_list.items.end(), [](const auto &item) {
        return item && (item->flags & kItemColumn);
    });
    // Columns that the host names come first; texts are searched for columns only when no item is
    // a column's name.
    std::optional<TextColumns> text = hostColumns ? std::nullopt : TextColumnsToShow();
    const bool columns = hostColumns || text;
    setFont(columns ? QtHostWindows::DialogFont() : QtHostWindows::FixedFont());
    // The header takes room of its own: the window grows while it shows.
    if (columns != m_columnsShown && (columns || m_grown)) {
        resize(width(), height() + (columns ? 8 : -8));
        // The height is given back only if it was taken: 200 becomes 208 when columns appear and
        // 200 again when they go, and repeated fills of the same sort leave it alone.
        m_grown = columns;
    }
    m_columnsShown = columns;
    if (hostColumns)
        FillHostColumns();
    else
        FillTextRows(std::move(text));
    setHeaderHidden(!columns);
    for (int c = 0; c < columnCount(); ++c)
        resizeColumnToContents(c);
    m_filling = false;
    // The host's sort column outlasts a fill. If the new list has fewer columns than that,
    // SortRows returns and the rows stay in the host's order.
    if (m_hostSortColumn > 0)
        SortRows(m_hostSortColumn, m_sortKey & kSortDescending);
    if (currentItem())
        scrollToItem(currentItem());
    return 1;
}

// Finds the row of the nearest earlier item that has one. A cell's item carries its row's
// position, so meeting a cell is as good as meeting the row's first item; column names are passed
// over.
int CWMListCtrl::RowOfItemBefore(size_t index) const
{
    for (size_t i = index; i-- > 0;)
        if (const HostItem *item = m_list.at(i); item && !(item->flags & kItemColumn) && item->controlPosition >= 0)
            return item->controlPosition;
    return topLevelItemCount() - 1;
}

// Takes all rows out, orders them and puts them back, then moves every item's controlPosition
// along. The column counts from 1, and one out of range changes nothing. The first inOrder rows
// must already be in this very order, or the merge gives a wrong result.
void CWMListCtrl::SortRows(int column, bool descending, int inOrder)
{
    m_showRows.RunNow();
    if (column < 1 || column > columnCount())
        return;
    // The earlier value is put back at the end, since storeItem can come here through
    // ShowPendingRows with m_filling already set and still needs it afterwards.
    const bool wasFilling = std::exchange(m_filling, true);
    m_sortColumn = column;
    m_sortDescending = descending;
    const int c = column - 1;
    const bool byNumber = m_sortKey & kSortByNumber;
    // Taking the rows out loses the current item, so it is remembered and made current again
    // below.
    QTreeWidgetItem *current = currentItem();
    const QList<QTreeWidgetItem *> taken = invisibleRootItem()->takeChildren();
    // Each row's key is read once: the sort compares them many times.
    struct Row {
        QTreeWidgetItem *item;
        // The row's position before the sort, from which rowNow is built.
        int before;
        QString text;
        bool isNumber = false;
        double number = 0;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(taken.size()));
    for (int r = 0; r < taken.size(); ++r) {
        Row row{taken[r], r, taken[r]->text(c).trimmed(), false, 0};
        // The whole trimmed text must be a number: "12.5" counts as one, "12 kg" sorts as text.
        if (byNumber)
            row.number = row.text.toDouble(&row.isNumber);
        rows.push_back(std::move(row));
    }
    // Numbers before texts, by value; texts in the alphabet's order whatever their case.
    auto less = [byNumber](const Row &a, const Row &b) {
        if (byNumber) {
            if (a.isNumber != b.isNumber)
                return a.isNumber;
            if (a.isNumber)
                return a.number < b.number;
        }
        const int order = QString::compare(a.text, b.text, Qt::CaseInsensitive);
        // Texts that differ only in case are ordered by a second, exact comparison, so "AB" and
        // "ab" have a fixed order.
        return order != 0 ? order < 0 : QString::compare(a.text, b.text) < 0;
    };
    // Descending swaps the two rows instead of negating the result, because a negated test would
    // call equal rows less than each other and break the sort's contract. It also puts texts
    // before numbers.
    auto order = [&](const Row &a, const Row &b) { return descending ? less(b, a) : less(a, b); };
    // Rows already in this order are merged with the others, sorted on their own.
    const auto middle = rows.begin() + std::clamp<std::ptrdiff_t>(inOrder, 0, std::ptrdiff_t(rows.size()));
    // With 1000 rows in order and 5 appended, only the 5 are sorted and then merged in. Both steps
    // are stable, so equal rows keep their earlier order.
    std::stable_sort(middle, rows.end(), order);
    std::inplace_merge(rows.begin(), middle, rows.end(), order);
    QList<QTreeWidgetItem *> sorted;
    sorted.reserve(qsizetype(rows.size()));
    std::vector<int> rowNow(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        sorted.push_back(rows[r].item);
        // Indexed by the old position: a row that moved from 4 to 0 gives rowNow[4] = 0.
        rowNow[size_t(rows[r].before)] = int(r);
    }
    addTopLevelItems(sorted);
    // Cells of one row share its position and so move together; items at -1 have no row and are
    // left out.
    for (std::optional<HostItem> &item : m_list.items)
        if (item && item->controlPosition >= 0 && size_t(item->controlPosition) < rowNow.size())
            item->controlPosition = rowNow[size_t(item->controlPosition)];
    if (current) {
        setCurrentItem(current);
        current->setSelected(true);
    }
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(c, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_filling = wasFilling;
}

// Columns count from 1 here and 0 switches the sort or the editing off. Gives 0 when done, -1 for
// a column out of range and nothing for a property this list does not have.
std::optional<int32_t> CWMListCtrl::setListProperty(int property, int32_t value)
{
    switch (property) {
    case HP_LIST_SORT_COL:
        if (value < 0 || value > columnCount())
            return -1;
        m_hostSortColumn = value;
        // The host's own order is not kept in the tree, so the rows are built again from m_list;
        // m_hostSortColumn is already 0, which keeps Refill from sorting.
        if (value == 0)
            Refill();
        else
            SortRows(value, m_sortKey & kSortDescending);
        return 0;
    case HP_LIST_SORTBY:
        // Other bits are dropped: a value of 7 is kept as 3.
        m_sortKey = value & (kSortDescending | kSortByNumber);
        // Without a host sort column the rows stay where they are. A later header click uses the
        // number bit but brings its own direction.
        if (m_hostSortColumn > 0)
            SortRows(m_hostSortColumn, m_sortKey & kSortDescending);
        return 0;
    case HP_LIST_EDIT:
        if (value < 0 || value > columnCount())
            return -1;
        m_editColumn = value;
        setEditTriggers(value > 0 ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  : QAbstractItemView::NoEditTriggers);
        return 0;
    default:
        return std::nullopt;
    }
}

std::optional<int32_t> CWMListCtrl::listProperty(int property) const
{
    switch (property) {
    // The column the rows are sorted by now, which may come from a click on the header and not
    // from the host.
    case HP_LIST_SORT_COL: return m_sortColumn;
    case HP_LIST_SORTBY: return m_sortKey;
    case HP_LIST_EDIT: return m_editColumn;
    default: return std::nullopt;
    }
}

bool CWMListCtrl::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // In detected columns a cell is only a piece of its item's text, so it cannot be edited on its
    // own.
    if (m_editColumn == 0 || m_filling || m_textColumns || !index.isValid())
        return false;
    QTreeWidgetItem *row = itemFromIndex(index);
    if (!row || RuleKind(*row))
        return false;
    // The row's cells are editable only while the user edits one.
    m_filling = true;
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    m_filling = false;
    // The editor opens in the host's edit column, whichever cell of the row was double-clicked.
    const bool started = QTreeWidget::edit(index.siblingAtColumn(m_editColumn - 1), trigger, event);
    if (!started) {
        m_filling = true;
        // No editor opened, so the flag goes back at once; after a real edit CellEdited takes it
        // away.
        row->setFlags(row->flags() & ~Qt::ItemIsEditable);
        m_filling = false;
    }
    return started;
}

// Stores the edited text in the host item behind the cell and raises Change with that item's
// index. m_filling stays set until the event has been fired, so the flag change is not taken for
// another edit.
void CWMListCtrl::CellEdited(QTreeWidgetItem &row, int column)
{
    m_filling = true;
    row.setFlags(row.flags() & ~Qt::ItemIsEditable);
    const int at = indexOfTopLevelItem(&row);
    // The item that holds the cell: the row's own, or in host columns the item of that column.
    std::optional<size_t> host;
    for (size_t i = 0; i < m_list.size() && !host; ++i)
        if (const HostItem *item = m_list.at(i); item && !(item->flags & kItemColumn) &&
                                                  item->controlPosition == at && int(item->level) == column)
            host = i;
    // In a list without columns the level is an indent, so an item of level 2 fails the column
    // test above although it fills column 0; its position alone finds it.
    if (!host && column == 0)
        host = FindItemByPosition(m_list, at);
    if (host) {
        m_list.at(*host)->text = ToAnsi(row.text(column));
        FireValue(m_owner, wEVENT_Change, uint16_t(*host));
    }
    m_filling = false;
}

// Decides whether the texts are shown in columns. A layout without a header line needs names from
// a label above the list; then the user may be asked, and the answer or the stored option settles
// it. An empty result means plain rows.
std::optional<TextColumns> CWMListCtrl::TextColumnsToShow()
{
    std::optional<TextColumns> layout = DetectTextColumns(m_list);
    if (layout && !layout->header) {
        const auto names = HeaderLabelNames(layout->columns.size());
        if (names)
            for (size_t c = 0; c < names->size(); ++c)
                layout->columns[c].name = (*names)[c];
        else
            layout.reset();
    }
    if (layout && m_choice && (m_choice->Options() & ListColumnChoice::kAskColumns) && !m_asked) {
        // Set before the question is put, so a list asks once and later fills go by the answer.
        m_asked = true;
        const uint32_t options = m_choice->Options();
        const auto answer = m_choice->Ask(int(layout->columns.size()), options & ListColumnChoice::kShowColumns);
        if (answer) {
            m_showColumns = answer->yes;
            if (answer->askNoMore)
                m_choice->SetOptions((options & ~(ListColumnChoice::kAskColumns | ListColumnChoice::kShowColumns)) |
                                     (answer->yes ? ListColumnChoice::kShowColumns : 0));
        }
    }
    if (!m_showColumns)
        layout.reset();
    if (!layout)
        ShowHeaderLabelAgain();
    return layout;
}

// Looks for the first label of the form that ends at or above the list's top edge and whose text
// parses into this number of columns. Its text becomes the header, and the label itself is hidden.
std::optional<std::vector<std::string>> CWMListCtrl::HeaderLabelNames(size_t columns)
{
    CWMObj *form = m_owner ? m_owner->GetFormObj(true) : nullptr;
    const QPoint top = mapToGlobal(QPoint(0, 0));
    std::optional<std::vector<std::string>> names;
    // The form's objects in order, containers' children after them.
    if (form)
        WalkDescendants(*form, [&](CWMObj &child) {
            const auto rect = child.HasWnd() ? child.GetWnd()->screenRect() : std::nullopt;
            if (child.typeCode() != wCLASS_LABEL || !rect || rect->bottom > top.y() ||
                !(names = ParseHeaderText(child.GetWnd()->text(), columns)))
                return Walk::Descend;
            if (m_headerLabel != child.windowNumber())
                ShowHeaderLabelAgain();
            m_headerLabel = child.windowNumber();
            child.GetWnd()->show(false);
            return Walk::Stop;
        });
    return names;
}

void CWMListCtrl::ShowHeaderLabelAgain()
{
    DwmServices *dwm = CWMObj::remoteGui();
    // The label is remembered by window number and looked up each time, so one that has gone
    // meanwhile is passed over; -1 stands for none.
    CWMObj *label = dwm && m_headerLabel >= 0 ? dwm->LookupWindow(m_headerLabel) : nullptr;
    if (label && label->HasWnd())
        label->GetWnd()->show(true);
    m_headerLabel = -1;
}

// The row has no parent yet and belongs to the caller until it is put into the tree.
QTreeWidgetItem *CWMListCtrl::MakeRow(size_t index, const QStringList &cells) const
{
    auto *row = new QTreeWidgetItem;
    for (int c = 0; c < cells.size(); ++c)
        row->setText(c, cells[c]);
    row->setIcon(0, IconOf(m_list.at(index)));
    return row;
}

// Puts the row into the tree at once and selects it if it is the list's current index. Both fills
// run with m_filling set, so this selection raises no Change.
QTreeWidgetItem *CWMListCtrl::AddRow(size_t index, const QStringList &cells)
{
    QTreeWidgetItem *row = MakeRow(index, cells);
    addTopLevelItem(row);
    if (int(index) == ItemIndex(uint16_t(m_list.kind))) {
        setCurrentItem(row);
        row->setSelected(true);
    }
    return row;
}

// Levels are column numbers here: items of levels 0, 1, 2, 0 give two rows, the first with three
// cells. A column above 0 with no row before it, or a rule, starts a row of its own.
void CWMListCtrl::FillHostColumns()
{
    // Column items (flag bit 4) name the columns by their level; the others are rows of
    // column 0 or cells of the last row.
    int columns = 1;
    for (const std::optional<HostItem> &item : m_list.items)
        if (item)
            columns = std::max(columns, int(item->level) + 1);
    setColumnCount(columns);
    std::vector<Qt::Alignment> alignment(size_t(columns), Qt::AlignLeft | Qt::AlignVCenter);
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << QString();
    // The highest column a column item names, and the item of the highest column used.
    int defined = -1;
    size_t highest = 0;
    QTreeWidgetItem *last = nullptr;
    for (size_t i = 0; i < m_list.size(); ++i) {
        HostItem *item = m_list.at(i);
        if (!item || !item->text)
            continue;
        const int column = int(item->level);
        // Item 0 may be an empty place in the list, so the first real item replaces it whatever
        // its level.
        if (!m_list.at(highest) || column > int(m_list.at(highest)->level))
            highest = i;
        if (item->flags & kItemColumn) {
            if (!names[column].isEmpty())
                NoteControlWarning(ColumnNamedTwiceText(column, ToAnsi(names[column]), i, *item->text));
            // After the warning the later name wins.
            names[column] = FromAnsi(*item->text);
            // Cells take the alignment known when they are reached, so a column item aligns only
            // the cells that follow it, besides its header.
            alignment[size_t(column)] = columnAlignment(item->flags);
            defined = std::max(defined, column);
            item->controlPosition = -1; // a column's name has no row of its own
            continue;
        }
        const int rule = ruleOf(*item->text);
        if (column > 0 && last && !rule) {
            last->setText(column, FromAnsi(*item->text));
            last->setTextAlignment(column, alignment[size_t(column)]);
            // The cell's item shares its row's position, which lets CellEdited and SortRows find
            // it.
            item->controlPosition = indexOfTopLevelItem(last);
            continue;
        }
        QTreeWidgetItem *row = rule ? AddRow(i, {rule == 1 ? "---" : "==="})
                                    : AddRow(i, {FromAnsi(*item->text)});
        if (rule) {
            row->setData(0, kRuleRole, rule);
            row->setFlags(Qt::ItemIsEnabled);
        } else {
            row->setTextAlignment(0, alignment[0]);
        }
        item->controlPosition = indexOfTopLevelItem(row);
        item->changed = false;
        last = row;
    }
    // With columns 0 and 1 named and an item at level 3, defined is 1 and the warning starts at
    // column 2.
    if (const HostItem *top = m_list.at(highest); top && int(top->level) > defined)
        NoteControlWarning(ColumnsUndefinedText(defined + 1, columns, highest, top->text.value_or("")));
    setHeaderLabels(names);
    for (int c = 0; c < columns; ++c)
        headerItem()->setTextAlignment(c, alignment[size_t(c)]);
}

// Fills plain rows when there is no layout, else cuts each text into the layout's columns. Header
// line, header rule and closing rule get position -1 and no row. The alignments are guessed as the
// rows go by and applied at the end.
void CWMListCtrl::FillTextRows(std::optional<TextColumns> layout)
{
    const size_t columns = layout ? layout->columns.size() : 1;
    setColumnCount(int(columns));
    std::vector<QTreeWidgetItem *> rows;
    m_longestText = 0;
    for (size_t i = 0; i < m_list.size(); ++i) {
        HostItem *item = m_list.at(i);
        if (!item || !item->text || item->text->empty())
            continue;
        m_longestText = std::max(m_longestText, item->text->size());
        if (layout && layout->bottomRule && i + 1 == m_list.size()) {
            item->controlPosition = -1;
            continue;
        }
        const bool headerRow = layout && layout->header && i == 0;
        const bool headerRule = layout && layout->headerRule && i == 1;
        // The header and its rule are kept from being taken for rule rows, whatever character they
        // begin with.
        const int rule = headerRow || headerRule ? 0 : ruleOf(*item->text);
        if (rule) {
            QTreeWidgetItem *row = AddRow(i, {rule == 1 ? "---" : "==="});
            row->setData(0, kRuleRole, rule);
            row->setFlags(Qt::ItemIsEnabled);
            item->controlPosition = indexOfTopLevelItem(row);
            item->changed = false;
            continue;
        }
        std::vector<std::string> pieces = layout ? CutColumns(*item->text, *layout) : std::vector{*item->text};
        QStringList cells;
        for (size_t j = 0; j < pieces.size(); ++j) {
            std::string &piece = pieces[j];
            // A header written as "[Name  Amount]" loses its opening bracket here and has its
            // closing one blanked below, so that neither shows in a column's name.
            if (headerRow && j == 0 && !piece.empty() && piece[0] == '[')
                piece.erase(0, 1);
            if (headerRow && j + 1 == pieces.size() && !piece.empty() && piece.back() == ']')
                piece.back() = ' ';
            // The header's rule consists of line characters and must not sway the guess.
            if (layout && !headerRule)
                GuessAlignment(piece, layout->columns[j]);
            if (layout)
                piece = TrimPiece(piece, layout->columns[j].align);
            if (headerRow)
                layout->columns[j].name = TrimPiece(piece, ColumnAlign::Centre);
            cells << FromAnsi(piece);
        }
        if (headerRow || headerRule) {
            item->controlPosition = -1; // no row of its own
            continue;
        }
        QTreeWidgetItem *row = AddRow(i, cells);
        row->setData(0, kLevelRole, int(item->level));
        rows.push_back(row);
        item->controlPosition = indexOfTopLevelItem(row);
        item->changed = false;
    }
    QStringList names;
    for (size_t c = 0; c < columns; ++c) {
        const ListColumn *column = layout ? &layout->columns[c] : nullptr;
        names << (column && column->name ? FromAnsi(*column->name) : QString());
        const Qt::Alignment a = !column                             ? Qt::AlignLeft
                                : column->align == ColumnAlign::Right  ? Qt::AlignRight
                                : column->align == ColumnAlign::Centre ? Qt::AlignHCenter
                                                                       : Qt::AlignLeft;
        // Any later row can still change a column's guess, so the rows are collected and aligned
        // only after the last text has been read.
        for (QTreeWidgetItem *row : rows)
            row->setTextAlignment(int(c), a | Qt::AlignVCenter);
        headerItem()->setTextAlignment(int(c), a | Qt::AlignVCenter);
    }
    setHeaderLabels(names);
    // Kept for TextCellsOfAppended, RowOffset and edit; after a plain fill it is empty.
    m_textColumns = std::move(layout);
}

// Gives the host's index of the selected row, or -1 without one; the Click event passes it on as
// 16 bits, where -1 becomes 65535.
int CWMListCtrl::GetSelectedIndex() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return -1;
    const int row = indexOfTopLevelItem(selected.front());
    const std::optional<size_t> host = FindItemByPosition(m_list, row);
    return host ? int(*host) : row + RowOffset();
}

std::optional<std::pair<int, int>> CWMListCtrl::listSelection() const
{
    // Waiting rows go in first, otherwise the count returned would leave them out.
    m_showRows.RunNow();
    return std::pair(GetSelectedIndex(), topLevelItemCount());
}

// Selects by host index and raises no Change, as m_filling is set. A negative index, a header item
// or an index past the end clears the selection, and the result is still true.
bool CWMListCtrl::setListSelection(int index)
{
    m_showRows.RunNow();
    m_filling = true;
    // The host item's own row, wherever a sort put it.
    const HostItem *item = index >= 0 ? m_list.at(size_t(index)) : nullptr;
    const int offset = RowOffset();
    // An item without a row of its own falls back on arithmetic: with an offset of 2, index 5
    // means row 3, and index 1 means no row.
    QTreeWidgetItem *row = item && item->controlPosition >= 0 ? topLevelItem(item->controlPosition)
                           : index >= offset                  ? topLevelItem(index - offset)
                                                              : nullptr;
    if (row) {
        setCurrentItem(row);
        row->setSelected(true);
        scrollToItem(row);
    } else {
        clearSelection();
    }
    m_filling = false;
    return true;
}

// Reads the host's item and not the row, so the answer is the whole uncut text and does not depend
// on sorting or on rows still waiting.
std::optional<QString> CWMListCtrl::entryText(int index) const
{
    const HostItem *item = index >= 0 ? m_list.at(size_t(index)) : nullptr;
    if (!item || !item->text)
        return std::nullopt;
    return FromAnsi(*item->text);
}

void CWMListCtrl::keyPressEvent(QKeyEvent *e)
{
    m_showRows.RunNow();
    if (m_filling)
        return QTreeWidget::keyPressEvent(e);
    // The host comes first: a key that one of these two calls takes goes no further. Enter then
    // counts as a click if the host handles Click, a printable character is offered as such, and
    // only what is left moves about in the list.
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
    // The key press may have moved the current row onto a rule; on release it moves on in the
    // key's direction.
    case Qt::Key_PageUp: case Qt::Key_Home: case Qt::Key_Up: SkipRuleRow(false); break;
    case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Down: SkipRuleRow(true); break;
    default: break;
    }
}

// Looks for the nearest ordinary row in the given direction, then in the other one: Home landing
// on a rule in row 0 finds nothing above and goes on to row 1. If all rows are rules, nothing
// moves.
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
        // m_filling is not set here, so the host hears a Change for the row the user ends up on.
        setCurrentItem(to);
        scrollToItem(to);
    }
}

void CWMListCtrl::mousePressEvent(QMouseEvent *e)
{
    // The right button asks for the context menu wherever it is pressed, on no row too.
    if (e->button() == Qt::RightButton && RouteRightButton(m_owner, *e))
        return;
    // Any other press on no row or on a rule row changes nothing.
    QTreeWidgetItem *row = itemAt(e->position().toPoint());
    // Leaving out the base class keeps the selection as it was, where the widget itself might have
    // cleared or moved it.
    if (!row || RuleKind(*row))
        return;
    QTreeWidget::mousePressEvent(e);
}

void CWMListCtrl::focusInEvent(QFocusEvent *e)
{
    QTreeWidget::focusInEvent(e);
    // The host is told after the widget has handled its own focus change, and likewise when the
    // focus goes.
    FireGotFocus(m_owner);
}

void CWMListCtrl::focusOutEvent(QFocusEvent *e)
{
    QTreeWidget::focusOutEvent(e);
    FireLostFocus(m_owner);
}

} // namespace remotegui::ui
