// The host's tree list: a flat item list in which each item's level puts it under the nearest
// preceding item of a lower level; items may start expanded. Raises Change when another item
// is selected, Click on a double click, and the keys; nothing while it is being filled.
#pragma once

#include <QTreeWidget>

#include "remotegui/ItemList.h"
#include "remotegui/ui/HostControl.h"

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

class CWMTreeCtrl final : public QTreeWidget, public HostControl {
public:
    explicit CWMTreeCtrl(QWidget *parent);
    void SetOwnerObj(terminal::CWMObj *owner);

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::Tree; }
    const ItemList *itemList() const override { return &m_list; }
    std::optional<int> setItemList(ItemList list) override;
    std::optional<std::pair<int, int>> listSelection() const override;
    bool setListSelection(int index) override;
    std::optional<QString> entryText(int index) const override;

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

private:
    // 1 when every item was placed; 0 without a list; also 1 while a refill runs.
    int Refill();

    terminal::CWMObj *m_owner = nullptr;
    ItemList m_list;
    bool m_filling = false;
    // The tree item of each host index (null for items without text).
    std::vector<QTreeWidgetItem *> m_nodes;
};

} // namespace remotegui::ui
