// The recent-connections dialog; see CMruListDlg.h.
#include "connection/ui/CMruListDlg.h"

#include "connection/ui/SessionDialogs.h"

#include "platform/resources.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

namespace connection::ui {

using session::profile::CMruList;

// Shows the recent hosts in a sortable table and passes the picked one to the list object, where
// chosen() finds it. The rows are built once when the dialog opens; a click on a header sorts that
// same vector and refills the table through FillList. Both ways of closing store the column
// widths, which the next opening loads.
CMruListDlg::CMruListDlg(QWidget *parent) : CGeneralDlg(kTemplate, {}, parent) { RegisterSessionDialogs(); }

// May be null when the template has no such control; the callers here check for it.
QTreeWidget *CMruListDlg::list() const { return item<QTreeWidget>(kList); }

bool CMruListDlg::OnInitDialog()
{
    CGeneralDlg::OnInitDialog();
    QTreeWidget *l = list();
    if (!l)
        return true;
    QStringList headers;
    for (unsigned i = 0; i < CMruList::kColumns; ++i)
        headers << QString::fromStdString(std::string(platform::resources::text(ids::kMruHeaderFirst + i)));
    l->setHeaderHidden(false);
    l->setRootIsDecorated(false);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setAllColumnsShowFocus(true);
    l->setColumnCount(int(CMruList::kColumns));
    l->setHeaderLabels(headers);
    CMruList::Widths widths;
    // Equal shares, at least one pixel each, serve as the defaults handed to LoadHeaderWidths.
    widths.fill(std::max(1, l->width() / int(CMruList::kColumns)));
    widths = CMruList::LoadHeaderWidths(widths);
    for (size_t i = 0; i < CMruList::kColumns; ++i)
        l->setColumnWidth(int(i), widths[i]);
    l->header()->setSectionsClickable(true);
    QObject::connect(l->header(), &QHeaderView::sectionClicked, this, [this](int column) { FillList(size_t(column)); });
    QObject::connect(l, &QTreeWidget::itemDoubleClicked, this, [this] { OnOK(); });
    m_rows = m_list.BuildRows();
    // The rows must be in place before the loop below, which measures their texts.
    FillList(0);
    // A column is never narrower than its title and its texts (widths stored by an earlier
    // run may be the equal shares it started with).
    for (int i = 0; i < int(CMruList::kColumns); ++i) {
        // A kept width of 80 grows to 120 if the contents need 120, but stays 80 if they need 50.
        const int kept = l->columnWidth(i);
        l->resizeColumnToContents(i);
        l->setColumnWidth(i, std::max(kept, l->columnWidth(i)));
    }
    return true;
}

// The rows in the column's order; the host selected before stays selected and in view.
void CMruListDlg::FillList(size_t sortColumn)
{
    QTreeWidget *l = list();
    if (!l)
        return;
    const QTreeWidgetItem *current = l->currentItem();
    // Read before clear(), which deletes the items and leaves current dangling. The row's index
    // identifies the host across sorts; -1 stands for no selection.
    const int selectedIndex = current ? current->data(0, Qt::UserRole).toInt() : -1;
    CMruList::SortRows(m_rows, sortColumn);
    l->clear();
    QTreeWidgetItem *select = nullptr;
    for (const CMruList::Row &row : m_rows) {
        auto *item = new QTreeWidgetItem(l);
        for (size_t c = 0; c < CMruList::kColumns; ++c)
            item->setText(int(c), QString::fromStdString(row.texts[c]));
        item->setData(0, Qt::UserRole, int(row.index));
        // The first row is the fallback until the match turns up: with indexes 2, 0, 1 and 0
        // selected before, select moves from 2 to 0 and stays there.
        if (!select || int(row.index) == selectedIndex)
            select = item;
    }
    if (select) {
        l->setCurrentItem(select);
        l->scrollToItem(select);
    }
}

void CMruListDlg::StoreWidths() const
{
    const QTreeWidget *l = list();
    if (!l)
        return;
    CMruList::Widths widths{};
    for (size_t i = 0; i < CMruList::kColumns; ++i)
        widths[i] = l->columnWidth(int(i));
    CMruList::StoreHeaderWidths(widths);
}

// Double clicks end here too. The choice is read from the text of column 0, so that column must
// keep showing the number; without a current row an empty choice is passed.
void CMruListDlg::OnOK()
{
    const QTreeWidget *l = list();
    const QTreeWidgetItem *picked = l ? l->currentItem() : nullptr;
    // Column 0 holds the host's place in the list, from 1.
    m_list.Choose(picked ? std::optional<unsigned>(picked->text(0).toUInt()) : std::nullopt);
    StoreWidths();
    CGeneralDlg::OnOK();
}

// Keeps the widths but makes no choice.
void CMruListDlg::OnCancel()
{
    StoreWidths();
    CGeneralDlg::OnCancel();
}

} // namespace connection::ui
