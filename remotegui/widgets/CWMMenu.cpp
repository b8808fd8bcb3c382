/*
 * Turns the host's item list into Qt menus and reports choices, highlights and help requests
 * through callbacks. Changing the list only requests a refill; Rebuild later makes the entries
 * with BuildMenu, Fill turns them into actions level by level, and attach hands the result to the
 * owner. The functions that return the menu or an item's details run a waiting refill first, so
 * that they match the list as last set. In the other direction, action signals and the event
 * filter lead to onCommand, onHighlight and onHelp.
 */
#include "remotegui/widgets/CWMMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QKeyEvent>

namespace remotegui {

namespace {

// The check mark the host gave an action, which a click must not change.
constexpr const char *kHostChecked = "hostChecked";

// Digits, capital letters and the space bar have the same codes in Qt; other keys need
// translating. 0 means no Qt key, which AcceleratorKey passes on.
int QtKeyOfVirtualKey(uint16_t vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || vk == VK_SPACE)
        return vk;
    // Both sides number the function keys in sequence, so VK_F1 + 4 becomes Qt::Key_F5.
    if (vk >= VK_F1 && vk < VK_F1 + 16)
        return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_TAB: return Qt::Key_Tab;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_RETURN: return Qt::Key_Return;
    default: return 0;
    }
}

} // namespace

int AcceleratorKey(const AccelEntry &entry)
{
    // Without FVIRTKEY the entry holds a character. Qt's letter keys are the capitals, so 's' has
    // to become 'S'.
    int key = entry.flags & FVIRTKEY ? QtKeyOfVirtualKey(entry.key) : QChar(entry.key).toUpper().unicode();
    // Tested before the modifiers are added, or an unknown key would come out as a bare modifier
    // and no longer be 0.
    if (key == 0)
        return 0;
    if (entry.flags & FSHIFT)
        key |= Qt::SHIFT;
    if (entry.flags & FCONTROL)
        key |= Qt::CTRL;
    if (entry.flags & FALT)
        key |= Qt::ALT;
    return key;
}

CWMMenu::CWMMenu(bool popup, int attachValue) : m_popup(popup), m_attachValue(attachValue)
{
    setObjectName("WMMenu");
}

CWMMenu::~CWMMenu()
{
    // Both are QPointers: a bar already deleted along with its window reads as null here, and
    // deleting null does nothing.
    delete m_bar;
    delete m_menu;
}

void CWMMenu::SetList(std::optional<ItemList> list)
{
    m_list = std::move(list);
    // Taking the list away requests no rebuild, so the menu built last stays as it is.
    if (m_list)
        m_refill.Request();
}

bool CWMMenu::StoreListItem(size_t index, std::optional<HostItem> item)
{
    if (!m_list || m_busy)
        return false;
    StoreItem(*m_list, index, std::move(item));
    m_refill.Request();
    return true;
}

int CWMMenu::Refill()
{
    // The rebuild below serves a waiting request too, so that one is dropped.
    m_refill.Cancel();
    return Rebuild();
}

QMenuBar *CWMMenu::menuBar() const
{
    m_refill.RunNow();
    return m_bar;
}

int CWMMenu::Rebuild()
{
    if (!m_list)
        return 0;
    if (m_busy)
        return 1;
    // Marks the build so that a nested Rebuild returns at once and StoreListItem leaves the list
    // alone while it is being read.
    m_busy = true;
    m_built = BuildMenu(*m_list, m_popup);
    // The copy was made from the previous entries; GetTrackMenu makes a new one when it is next
    // needed.
    m_disabledCopy.reset();
    const QPointer<QMenuBar> oldBar = m_bar;
    const QPointer<QMenu> oldMenu = m_menu;
    if (m_popup) {
        m_menu = new QMenu;
        Watch(*m_menu);
        Fill(*m_menu, m_built.entries, false);
    } else {
        m_bar = new QMenuBar;
        Fill(*m_bar, m_built.entries, false);
    }
    // Cleared before attach runs, so the owner may store items again from within the callback.
    m_busy = false;
    if (attach)
        attach(*this);
    // The previous menu goes once the new one is in its place (a window may have deleted it).
    delete oldBar;
    delete oldMenu;
    return (m_menu || m_bar) ? 1 : 0;
}

// Adds the entries to a menu or bar, calling itself for submenus. The new actions and submenus are
// children of the widget they go into and are deleted with it. With disabled set, the items of
// every level are greyed, and neither hovering nor closing is reported.
void CWMMenu::Fill(QWidget &into, const std::vector<MenuEntry> &entries, bool disabled)
{
    QActionGroup *group = nullptr;
    for (const MenuEntry &e : entries) {
        if (e.kind == MenuEntry::Kind::Separator) {
            auto *separator = new QAction(&into);
            separator->setSeparator(true);
            into.addAction(separator);
            continue;
        }
        // Radio entries that follow one another share a group, and the first entry without the
        // flag ends it. Separators were handled above, so a group continues across them.
        if (!e.radio)
            group = nullptr;
        const QString text = QString::fromStdString(e.text);
        if (e.kind == MenuEntry::Kind::Popup) {
            auto *sub = new QMenu(text, &into);
            if (!disabled)
                Watch(*sub);
            Fill(*sub, e.children, disabled);
            sub->setEnabled(!disabled && !e.disabled);
            into.addAction(sub->menuAction());
            continue;
        }
        auto *action = new QAction(text, &into);
        // eventFilter reads the id back from here when F1 is pressed.
        action->setData(uint(e.id));
        action->setEnabled(!disabled && !e.disabled);
        // An action that is not checkable ignores setChecked, and a radio item needs its mark's
        // place even while it is off.
        action->setCheckable(e.checked || e.radio);
        action->setChecked(e.checked);
        if (e.radio) {
            // The group gives the radio mark's look; the host decides which item holds it.
            if (!group) {
                group = new QActionGroup(&into);
                // This policy also allows a group with no item marked, which the host's list may
                // ask for.
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            group->addAction(action);
        }
        // A checked entry with image 2 and checked image 5 shows 5; with a checked image of -1 it
        // falls back to 2.
        const int image = e.checked && e.checkedImage >= 0 ? e.checkedImage : e.image;
        if (images() && image >= 0)
            if (const QImage *bitmap = images()->GetMenuBitmap(size_t(image)))
                action->setIcon(QIcon(QPixmap::fromImage(*bitmap)));
        // Only a text with a tab gets a shortcut: for "Save\tCtrl+S" the part before the tab is
        // shorter than the whole, without a tab both are equal. Of several accelerators for the
        // command, the last usable one stays.
        const std::string tab = e.text.substr(0, e.text.find('\t'));
        for (const AccelEntry &a : m_built.accelerators)
            if (a.cmd == uint16_t(e.id) && e.text.size() != tab.size())
                if (const int key = AcceleratorKey(a))
                    action->setShortcut(QKeySequence(key));
        const uint32_t id = e.id;
        action->setProperty(kHostChecked, e.checked);
        action->installEventFilter(this);
        // Qt has already toggled a checkable action when this signal arrives, so the marks are put
        // back before the command is reported.
        connect(action, &QAction::triggered, this, [this, action, id] {
            // The host keeps the check marks (a radio group's too); a click only tells it.
            const QList<QAction *> marks = action->actionGroup() ? action->actionGroup()->actions() : QList{action};
            for (QAction *a : marks)
                a->setChecked(a->property(kHostChecked).toBool());
            if (onCommand)
                onCommand(id);
            // The mark from eventFilter holds for one command; left set, a later mouse click would
            // pass for a key.
            m_byKey = false;
        });
        if (!disabled)
            connect(action, &QAction::hovered, this, [this, id] {
                if (onHighlight)
                    onHighlight(id);
            });
        into.addAction(action);
    }
}

void CWMMenu::Watch(QMenu &menu)
{
    menu.installEventFilter(this);
    connect(&menu, &QMenu::aboutToHide, this, [this] {
        if (onHighlight)
            onHighlight(std::nullopt);
    });
}

bool CWMMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Only noted, not consumed: the action still receives the event and then triggers, with
    // m_byKey already set.
    if (event->type() == QEvent::Shortcut && qobject_cast<QAction *>(watched))
        m_byKey = true;
    if (event->type() == QEvent::KeyPress && onHelp) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const auto *menu = qobject_cast<QMenu *>(watched);
        const QAction *item = menu ? menu->activeAction() : nullptr;
        // Separators carry no data and submenu entries have a menu, so F1 on them goes on to Qt.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && item && !item->menu() &&
            item->data().isValid()) {
            onHelp(item->data().toUInt());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QMenu *CWMMenu::GetTrackMenu(bool hostListensToContext)
{
    m_refill.RunNow();
    if (hostListensToContext || !m_menu) {
        m_disabledCopy.reset();
        return m_menu;
    }
    // Made on first use and kept until the next rebuild or until the host listens to Context. The
    // caller does not own the returned menu.
    if (!m_disabledCopy) {
        m_disabledCopy = std::make_unique<QMenu>();
        Fill(*m_disabledCopy, m_built.entries, true);
    }
    return m_disabledCopy.get();
}

std::optional<CWMMenu::ItemInfo> CWMMenu::GetItemInfo(uint32_t id) const
{
    m_refill.RunNow();
    const MenuEntry *entry = FindMenuEntry(m_built, id);
    if (!entry || !m_list)
        return std::nullopt;
    // Starts from the built entry; when the list has an item with this command, its texts, index
    // and flags replace the empty ones.
    ItemInfo info{entry->text, {}, {}, entry->hostIndex, 0};
    if (const std::optional<size_t> i = FindItemByCommand(*m_list, id)) {
        const HostItem &item = *m_list->at(*i);
        info.text2 = item.text2.value_or("");
        info.text3 = item.text3.value_or("");
        info.hostIndex = *i;
        info.flags = item.flags;
    }
    return info;
}

} // namespace remotegui
