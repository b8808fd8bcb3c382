// The host's tree list: a flat item list in which each item's level puts it under the nearest
// preceding item of a lower level; items may start expanded. Raises Change when another item
// is selected, Click on a double click, and the keys; nothing while it is being filled.
#pragma once

#include <QTreeWidget>

#include "remotegui/ItemList.h"
#include "remotegui/pictures/ImageListPictures.h"
#include "remotegui/ui/HostControl.h"

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

class CWMTreeCtrl final : public QTreeWidget, public HostControl, public ImageListUser {
public:
    explicit CWMTreeCtrl(QWidget *parent);
    void SetOwnerObj(terminal::CWMObj *owner);

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::Tree; }
    const ItemList *itemList() const override { return &m_list; }
    std::optional<int> setItemList(ItemList list) override;
    // An item appended or changed in place costs the same however long the tree is.
    std::optional<int> storeItem(size_t index, std::optional<HostItem> &item) override;
    std::optional<std::pair<int, int>> listSelection() const override;
    bool setListSelection(int index) override;
    std::optional<QString> entryText(int index) const override;
    // Items show the pictures of the image list by their image numbers.
    bool setImageList(HostControl *imageList) override;
    void ImagesChanged() override { ShowPictures(); }

    // The host index of the selected item; -1 when none is selected.
    int GetSelectedIndex() const;
    // 0 when the item made for host item index is selected; -1 when there is none.
    int SelectIndex(int index);
    // The tree item made for a host item; none when it has none.
    QTreeWidgetItem *NodeOf(int index) const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    // The desktop tree's lines: dotted from each item to its parent's line and on to its next
    // sibling, with the plus and minus boxes of the items that have children.
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

private:
    // 1 when every item was placed; 0 without a list; also 1 while a refill runs.
    int Refill();
    // Makes the tree item of host index i under its parent; false when the item has no text.
    bool PlaceItem(size_t i, std::vector<QTreeWidgetItem *> &expanded);
    void ShowPicture(size_t i);
    void ShowPictures();

    terminal::CWMObj *m_owner = nullptr;
    ItemList m_list;
    bool m_filling = false;
    // The tree item of each host index (null for items without text).
    std::vector<QTreeWidgetItem *> m_nodes;
};

} // namespace remotegui::ui
