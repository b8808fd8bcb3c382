// The host's list box: one row per host item, rule rows for "---" and "===", and columns
// with a header when the host defines them with column items or when its texts line up in
// columns (named by a header row or by a label above the list, shown after the user's yes
// where the remote-GUI options ask). Raises Click, Change, keys and focus; the selection is
// told to the host by host item index.
#pragma once

#include <QTreeWidget>

#include "remotegui/ItemList.h"
#include "remotegui/ListColumns.h"
#include "remotegui/pictures/ImageListPictures.h"
#include "remotegui/ui/HostControl.h"
#include "remotegui/widgets/DeferredRefill.h"

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

// The remote-GUI option word's column bits and the user's answer to the columns question.
class ListColumnChoice {
public:
    static constexpr uint32_t kShowColumns = 0x20000000, kAskColumns = 0x40000000;
    struct Answer {
        bool yes = false;
        bool askNoMore = false; // the user ticked "do not ask again"
    };
    virtual ~ListColumnChoice() = default;
    virtual uint32_t Options() const = 0;
    virtual void SetOptions(uint32_t options) = 0;
    // The Yes/No question about the columns found; none when it could not be asked.
    virtual std::optional<Answer> Ask(int columns, bool yesDefault) = 0;
};

class CWMListCtrl final : public QTreeWidget, public HostControl, public ImageListUser {
public:
    explicit CWMListCtrl(QWidget *parent);
    ~CWMListCtrl() override;
    void SetOwnerObj(terminal::CWMObj *owner);
    // Where the list reads and keeps the column options; the show-columns answer starts from it.
    void SetColumnChoice(ListColumnChoice *choice);

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::ListView; }
    const ItemList *itemList() const override { return &m_list; }
    std::optional<int> setItemList(ItemList list) override;
    // A row appended costs the same however long the list is, with columns too (unless the
    // row changes how they are laid out) and in a sorted list: appended rows join the view
    // together, a moment later (the view lays out all its rows for each insertion), each at
    // its sorted place.
    std::optional<int> storeItem(size_t index, std::optional<HostItem> &item) override;
    std::optional<std::pair<int, int>> listSelection() const override;
    bool setListSelection(int index) override;
    std::optional<QString> entryText(int index) const override;
    // The host's sort column, sort key and edited column (see HostWindow::setListProperty).
    // A host's sort stays over new lists; the user's header click sorts until the next list.
    // A cell edited in place becomes its host item's text, and the host gets Change with that
    // item's index; cells of columns found in the texts are not edited.
    std::optional<int32_t> setListProperty(int property, int32_t value) override;
    std::optional<int32_t> listProperty(int property) const override;
    // Rows show the pictures of the image list by their items' image numbers (first column).
    bool setImageList(HostControl *imageList) override;
    void ImagesChanged() override { ShowPictures(); }

    // The host index of the selected row; -1 when no row is selected.
    int GetSelectedIndex() const;
    // Rule rows are drawn as lines: 1 single ("---"), 2 double ("===").
    static int RuleKind(const QTreeWidgetItem &row);

protected:
    // Only the host's edit column is edited, whichever cell of the row the user chose.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    // The pictures of the entries shown now, after the image list changed.
    void ShowPictures();
    int Refill();
    // Columns of the texts: the layout, named by the header row or a label above the list,
    // kept when the user wants columns; none otherwise.
    std::optional<TextColumns> TextColumnsToShow();
    // The first label above the list whose text names every column; it is hidden meanwhile.
    std::optional<std::vector<std::string>> HeaderLabelNames(size_t columns);
    void ShowHeaderLabelAgain();
    void FillHostColumns();
    void FillTextRows(std::optional<TextColumns> layout);
    QTreeWidgetItem *AddRow(size_t index, const QStringList &cells);
    QTreeWidgetItem *MakeRow(size_t index, const QStringList &cells) const;
    // Rows in the view and those appended that are still to join it.
    int RowCount() const { return topLevelItemCount() + int(m_pendingRows.size()); }
    void ShowPendingRows();
    // The cells of a text appended to a list that shows text columns; none when the row
    // changes their layout or alignment.
    std::optional<QStringList> TextCellsOfAppended(const std::string &text);
    // Rows before the first data row when the texts give a header: the host index of a row is
    // its number plus this.
    int RowOffset() const;
    // Moves the selection off a rule row in the direction of the key.
    void SkipRuleRow(bool down);
    // Sorts the rows by a column (1 on) with the host's key; the host items keep their rows.
    // The first inOrder rows are in that order already.
    void SortRows(int column, bool descending, int inOrder = 0);
    // The row of the last host item before index that has one.
    int RowOfItemBefore(size_t index) const;
    void CellEdited(QTreeWidgetItem &row, int column);

    terminal::CWMObj *m_owner = nullptr;
    ListColumnChoice *m_choice = nullptr;
    ItemList m_list;
    bool m_filling = false;
    bool m_asked = false, m_showColumns = true;
    bool m_grown = false, m_columnsShown = false;
    // The text columns shown now (their header flags move the host's indexes).
    std::optional<TextColumns> m_textColumns;
    // The sort shown (column 1 on, 0 the host's order), the host's own sort and key, and the
    // column the user may edit (1 on, 0 none).
    int m_sortColumn = 0, m_hostSortColumn = 0;
    bool m_sortDescending = false;
    int32_t m_sortKey = 0;
    int m_editColumn = 0;
    size_t m_longestText = 0; // of the items the text columns were found in
    int32_t m_headerLabel = -1; // window number of the label that names the columns
    // Appended rows not yet in the view (owned here until then); whatever reads the rows
    // shows them first.
    std::vector<QTreeWidgetItem *> m_pendingRows;
    // A cell of the sort column changed in a row already shown: the whole list sorts again.
    bool m_resortDue = false;
    mutable DeferredRefill m_showRows{[this] { ShowPendingRows(); }};
};

} // namespace remotegui::ui
