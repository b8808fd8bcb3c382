// The host's menu and image list as window objects of a form: hidden windows that hold a
// CWMMenu (menu bar or context menu) or the image list's pictures. A chosen menu item goes to
// the host as a Context event: a context menu's first to the form's focused control, else the
// menu object's (the object it belongs to takes it).
#pragma once

#include <QPointer>
#include <QWidget>

#include "remotegui/pictures/ImageListPictures.h"
#include "remotegui/ui/HostControl.h"
#include "remotegui/widgets/CWMMenu.h"

namespace remotegui::ui {

class CWMDialog;

class MenuControl final : public QWidget, public HostControl {
public:
    MenuControl(QWidget *parent, bool popup);

    // The menu object: it offers no events of its own; its Context is its owner's.
    void SetOwnerObj(terminal::CWMObj *owner);
    CWMMenu &menu() { return m_menu; }

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::Menu; }
    const ItemList *itemList() const override { return m_menu.list(); }
    std::optional<int> setItemList(ItemList list) override;
    // In the menu's own list: an item stored costs the same however long the menu is.
    std::optional<int> storeItem(size_t index, std::optional<HostItem> &item) override;
    std::optional<QString> entryText(int index) const override;
    bool attachMenuTo(HostControl *target) override;
    bool trackContextMenu(int x, int y, bool hostListens) override;
    bool setImageList(HostControl *imageList) override;

private:
    void Chosen(uint32_t id);
    // F1 on an item: its form hears Context with the item's values, the source marked as help.
    void HelpAsked(uint32_t id);
    // The highlighted item's status text on its form's status bar; none: the form's own again.
    void Highlighted(std::optional<uint32_t> id);
    // A menu event's values: the command id, the item's host index and the source, plus how
    // the item was chosen (by its accelerator, or for its help).
    terminal::EventData ItemValues(uint32_t id, uint32_t how) const;
    // A context menu's commands are those of the form of the object it belongs to.
    terminal::CWMObj *ContextForm() const;
    // The form whose commands the menu's are; none when it is not a host form dialog.
    CWMDialog *CommandForm() const;

    CWMMenu m_menu;
    terminal::CWMObj *m_owner = nullptr;
    QPointer<CWMDialog> m_form;
};

// The pictures of a host's image-list control; none for any other control.
ImageListPictures *PicturesOf(HostControl *control);

class ImageListControl final : public QWidget, public HostControl {
public:
    ImageListControl(QWidget *parent, ImageListPictures::Resolver resolve);

    void SetOwnerObj(terminal::CWMObj *) {}
    ImageListPictures &pictures() { return m_pictures; }

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::ImageList; }
    const ItemList *itemList() const override { return &m_pictures.list(); }
    // The users refill themselves with the new pictures.
    std::optional<int> setItemList(ItemList list) override;

private:
    ImageListPictures m_pictures;
};

} // namespace remotegui::ui
