// The host's list box: one row per host item, rule rows for "---" and "===", and columns
// with a header when the host defines them with column items. Raises Click, Change, keys and
// focus; the selection is told to the host by host item index.
#pragma once

#include <QTreeWidget>

#include "remotegui/ItemList.h"
#include "remotegui/ui/HostControl.h"

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

class CWMListCtrl final : public QTreeWidget, public HostControl {
public:
    explicit CWMListCtrl(QWidget *parent);
    void SetOwnerObj(terminal::CWMObj *owner);

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::ListView; }
    const ItemList *itemList() const override { return &m_list; }
    std::optional<int> setItemList(ItemList list) override;
    std::optional<std::pair<int, int>> listSelection() const override;
    bool setListSelection(int index) override;
    std::optional<QString> entryText(int index) const override;

    // The host index of the selected row; -1 when no row is selected.
    int GetSelectedIndex() const;
    // Rule rows are drawn as lines: 1 single ("---"), 2 double ("===").
    static int RuleKind(const QTreeWidgetItem &row);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    int Refill();
    // Moves the selection off a rule row in the direction of the key.
    void SkipRuleRow(bool down);

    terminal::CWMObj *m_owner = nullptr;
    ItemList m_list;
    bool m_filling = false;
};

} // namespace remotegui::ui
