/*
 * Turns what the user does in a CWMMenu (choose, ask for help, highlight) into Context events for
 * host objects or status text on a form. The constructor wires the menu's callbacks to the
 * handlers below, which build the event values and look up the receiving form. A menu bar uses the
 * form stored by attachMenuTo, while a context menu finds its form anew through its owner's link.
 * The image list half holds pictures that menus use through PicturesOf.
 */
#include "remotegui/ui/MenuControls.h"

#include "remotegui/CDwm.h"
#include "remotegui/ui/CWMDialog.h"
#include "terminal/CWMObj.h"

namespace remotegui::ui {

using namespace terminal;

namespace {
// Bytes 4-7 of a menu event: the form's menu bar or a context menu, and whether a key chose it.
constexpr uint32_t kSourceMenuBar = 1, kSourceContextMenu = 2, kSourceAccelerator = 4, kSourceHelp = 0x80;
// The menu's check-mark size, which the image list's pictures take.
constexpr QSize kMenuImageSize(16, 16);
} // namespace

MenuControl::MenuControl(QWidget *parent, bool popup) : QWidget(parent), m_menu(popup, 0)
{
    setObjectName("WMMenu");
    m_menu.onCommand = [this](uint32_t id) { Chosen(id); };
    m_menu.onHelp = [this](uint32_t id) { HelpAsked(id); };
    m_menu.onHighlight = [this](std::optional<uint32_t> id) { Highlighted(id); };
    // Uses whatever form attachMenuTo stored last; before that, or once the form is destroyed, the
    // bar is attached to nothing.
    m_menu.attach = [this](CWMMenu &m) {
        if (!m.GetPopupFlag() && m_form)
            m_form->AttachMenuBar(m.menuBar());
    };
}

void MenuControl::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    if (owner)
        owner->SetupEvents();
}

std::optional<int> MenuControl::setItemList(ItemList list)
{
    m_menu.SetList(std::move(list));
    return 0;
}

// Gives no value when there is no list to store into, as distinct from -1 when the list refuses
// the item.
std::optional<int> MenuControl::storeItem(size_t index, std::optional<HostItem> &item)
{
    if (!m_menu.list())
        return std::nullopt;
    return m_menu.StoreListItem(index, std::move(item)) ? 0 : -1;
}

std::optional<QString> MenuControl::entryText(int index) const
{
    const ItemList *list = m_menu.list();
    // The sign is tested before the cast, since -1 as size_t would become a huge index.
    const HostItem *item = list && index >= 0 ? list->at(size_t(index)) : nullptr;
    return item && item->text ? std::optional(FromAnsi(*item->text)) : std::nullopt;
}

bool MenuControl::attachMenuTo(HostControl *target)
{
    if (m_menu.GetPopupFlag())
        return true;
    // Overwrites the earlier form even when the target is null or no form dialog, so a failed call
    // leaves the menu without a form.
    m_form = target ? dynamic_cast<CWMDialog *>(target->widget()) : nullptr;
    if (m_form && m_menu.menuBar())
        m_form->AttachMenuBar(m_menu.menuBar());
    return m_form != nullptr;
}

bool MenuControl::trackContextMenu(int x, int y, bool hostListens)
{
    QMenu *shown = m_menu.GetTrackMenu(hostListens);
    if (!shown)
        return false;
    // popup() returns at once; the choice arrives later through onCommand, so true only means that
    // the menu was shown.
    shown->popup(QPoint(x, y));
    return true;
}

bool MenuControl::setImageList(HostControl *imageList)
{
    m_menu.UseImages(PicturesOf(imageList));
    return true;
}

void MenuControl::Chosen(uint32_t id)
{
    if (!m_owner)
        return;
    const EventData values = ItemValues(id, m_menu.commandByKey() ? kSourceAccelerator : 0);
    // A context menu's command is the focused control's before it is the menu's owner's.
    const CWMObj *form = m_menu.GetPopupFlag() ? ContextForm() : nullptr;
    // The order decides who gets the command: the active child, then the menu's owner, then the
    // dialog's fallback. The first FireEvent that returns true ends it, so a command is not
    // handled twice.
    CWMObj *active = form ? form->GetActiveChild() : nullptr;
    if (active && active->FireEvent(wEVENT_Context, &values))
        return;
    if (m_owner->FireEvent(wEVENT_Context, &values))
        return;
    if (CWMDialog *dialog = CommandForm())
        dialog->CommandNotHandled(uint16_t(id), m_menu.commandByKey(), m_menu.GetPopupFlag(), *m_owner);
}

void MenuControl::HelpAsked(uint32_t id)
{
    CWMDialog *dialog = CommandForm();
    // Help goes to the form's own object, not to m_owner as a chosen command does.
    CWMObj *form = dialog ? dialog->owner() : nullptr;
    if (!form)
        return;
    const EventData values = ItemValues(id, kSourceHelp);
    form->FireEvent(wEVENT_Context, &values);
}

void MenuControl::Highlighted(std::optional<uint32_t> id)
{
    CWMDialog *dialog = CommandForm();
    if (!dialog)
        return;
    if (!id) {
        dialog->ShowIdleStatus();
        return;
    }
    // An id without item info clears the status text, whereas no id at all brings back the idle
    // text.
    const std::optional<CWMMenu::ItemInfo> info = m_menu.GetItemInfo(*id);
    dialog->showStatusText(info ? FromAnsi(info->text2) : QString());
}

EventData MenuControl::ItemValues(uint32_t id, uint32_t how) const
{
    EventData values;
    values.wParam1 = uint16_t(id);
    const std::optional<CWMMenu::ItemInfo> info = m_menu.GetItemInfo(id);
    // The id is cut to its low 16 bits (0x12345 becomes 0x2345), but the lookup uses all of it.
    // 0xFFFF stands for an item that was not found.
    values.wParam2 = info ? uint16_t(info->hostIndex) : uint16_t(0xFFFF);
    // The source bits don't overlap, so adding combines them: a context menu item chosen by key
    // gives 2 + 4 = 6, help on a menu bar item 1 + 0x80 = 0x81.
    values.lParam1 = (m_menu.GetPopupFlag() ? kSourceContextMenu : kSourceMenuBar) + how;
    return values;
}

CWMObj *MenuControl::ContextForm() const
{
    auto *dwm = dynamic_cast<CDwm *>(CWMObj::remoteGui());
    const CWMObj *target = dwm && m_owner ? dwm->links().OwnerOf(*m_owner) : nullptr;
    return target ? target->GetFormObj(true) : nullptr;
}

CWMDialog *MenuControl::CommandForm() const
{
    if (!m_menu.GetPopupFlag())
        return m_form;
    // Goes from the form object to its window, control and widget; a missing link or another kind
    // of window at any step yields null.
    const CWMObj *form = ContextForm();
    const auto *window = form ? dynamic_cast<const ControlWindow *>(form->GetWnd()) : nullptr;
    HostControl *control = window ? window->control() : nullptr;
    return control ? dynamic_cast<CWMDialog *>(control->widget()) : nullptr;
}

ImageListPictures *PicturesOf(HostControl *control)
{
    auto *list = dynamic_cast<ImageListControl *>(control);
    return list ? &list->pictures() : nullptr;
}

ImageListControl::ImageListControl(QWidget *parent, ImageListPictures::Resolver resolve)
    : QWidget(parent), m_pictures(kMenuImageSize, std::move(resolve))
{
    setObjectName("ImgList");
}

std::optional<int> ImageListControl::setItemList(ItemList list)
{
    // The new list must be in place before the users are notified, as they refill from it.
    m_pictures.SetList(std::move(list));
    m_pictures.NotifyUsers();
    return 0;
}

} // namespace remotegui::ui
