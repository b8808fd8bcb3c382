// The host's menu: a menu bar for a form or a pop-up context menu, made from the host's item
// list with one QAction per command id (its data), accelerator shortcuts and the image list's
// pictures. A context menu whose host does not listen to Context shows a copy with every
// item disabled. The menu is made anew from the list after every SetList and item stored,
// once for a stream of them; whatever reads the menu has it made first.
#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "remotegui/MenuBuild.h"
#include "remotegui/pictures/ImageListPictures.h"
#include "remotegui/widgets/DeferredRefill.h"

class QAction;
class QWidget;

namespace remotegui {

class CWMMenu : public QObject, public ImageListUser {
public:
    // popup: a context menu; attachValue: 0 when the creation command made it, 1 when the
    // window object did.
    CWMMenu(bool popup, int attachValue);
    ~CWMMenu() override;

    bool GetPopupFlag() const { return m_popup; }
    int attachValue() const { return m_attachValue; }

    // The menu is rebuilt after every SetList, also before it is attached.
    const ItemList *list() const { return m_list ? &*m_list : nullptr; }
    void SetList(std::optional<ItemList> list);
    // One item as StoreItem stores it, in the menu's own list; false without a list or while
    // a rebuild runs.
    bool StoreListItem(size_t index, std::optional<HostItem> item);
    // Rebuilds at once: 0 without a list, 1 while a rebuild runs, else whether a menu exists.
    int Refill();

    // The own object's image list is taken with UseImages; the menu refills with its pictures.
    void ImagesChanged() override { m_refill.Request(); }

    // The built menu bar; none before the first build or for a pop-up. A window that shows the
    // bar may own it; the menu deletes the bar and the pop-up still there when it goes.
    QMenuBar *menuBar() const;
    // The context menu to show: the built one when the host listens to Context (or none is
    // built), else the disabled copy.
    QMenu *GetTrackMenu(bool hostListensToContext);

    struct ItemInfo {
        std::string menuText, text2, text3;
        size_t hostIndex;
        uint32_t flags;
    };
    std::optional<ItemInfo> GetItemInfo(uint32_t id) const;

    // A command was chosen; while it runs, commandByKey tells whether its accelerator chose it.
    std::function<void(uint32_t id)> onCommand;
    bool commandByKey() const { return m_byKey; }
    // F1 on a highlighted item asks for that item's help.
    std::function<void(uint32_t id)> onHelp;
    // The item now highlighted; none when a menu of it closes.
    std::function<void(std::optional<uint32_t> id)> onHighlight;
    // Runs after every rebuild: the form takes the bar, the object takes the context menu.
    std::function<void(CWMMenu &)> attach;

protected:
    // Notes that an action's shortcut is about to trigger it; takes F1 on a menu's item.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int Rebuild();
    void Fill(QWidget &into, const std::vector<MenuEntry> &entries, bool disabled);
    // A menu of the built ones: its F1 and its closing reach the owner.
    void Watch(QMenu &menu);

    const bool m_popup;
    const int m_attachValue;
    std::optional<ItemList> m_list;
    bool m_busy = false;
    BuiltMenu m_built;
    QPointer<QMenuBar> m_bar;
    QPointer<QMenu> m_menu;
    std::unique_ptr<QMenu> m_disabledCopy;
    bool m_byKey = false;
    // Readers of the menu make it first, also those that only look.
    mutable DeferredRefill m_refill{[this] { Rebuild(); }};
};

// An accelerator entry as one Qt key combination (key and modifiers).
int AcceleratorKey(const AccelEntry &entry);

} // namespace remotegui
