// The host's combo box (and drive list): entries from the host's items, indented by their
// level. Raises Change when the selection moves and Click when a choice is confirmed.
#pragma once

#include <QComboBox>

#include "remotegui/ItemList.h"
#include "remotegui/pictures/ImageListPictures.h"
#include "remotegui/ui/HostControl.h"

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

class CWMCBox final : public QComboBox, public HostControl, public ImageListUser {
public:
    explicit CWMCBox(QWidget *parent);
    void SetOwnerObj(terminal::CWMObj *owner);

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::ComboBox; }
    QString controlText() const override { return currentText(); }
    const ItemList *itemList() const override { return &m_list; }
    std::optional<int> setItemList(ItemList list) override;
    // An item appended or changed in place costs the same however long the list is.
    std::optional<int> storeItem(size_t index, std::optional<HostItem> &item) override;
    std::optional<std::pair<int, int>> listSelection() const override;
    bool setListSelection(int index) override;
    std::optional<QString> entryText(int index) const override;
    // Entries show the pictures of the image list by their items' image numbers.
    bool setImageList(HostControl *imageList) override;
    void ImagesChanged() override { ShowPictures(); }

    // The host index of the selected entry; -1 when none is selected.
    int GetSelectedItem() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    // The pictures of the entries shown now, after the image list changed.
    void ShowPictures();
    // 1 when every item was taken; 0 without a list; also 1 while a refill runs.
    int Refill();
    // Adds the entry of host index i at the end; false when the item has no text.
    bool AddEntry(size_t i);

    terminal::CWMObj *m_owner = nullptr;
    ItemList m_list;
    bool m_filling = false;
};

} // namespace remotegui::ui
