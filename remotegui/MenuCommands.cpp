/*
 * Lets the host write and read single items of menu bars and context menus, and settles which
 * image list a window draws from. The item commands share one path: find the window, find its menu
 * object (made on demand when writing), then work on the item list held by the menu's widget.
 * Menus, owners and image lists are tied together in CDwm's links, and a change made to them here
 * is followed by ApplyImageLists, which works out the list of each window again.
 */
#include "remotegui/MenuCommands.h"

#include "remotegui/CDwm.h"
#include "remotegui/CommandFields.h"
#include "remotegui/DwmStrings.h"
#include "remotegui/HostText.h"
#include "remotegui/HostWindows.h"

namespace remotegui {

using namespace terminal;

namespace {

// Null for a missing object and for a widget that is not a HostWindow alike, so callers need one
// test only.
HostWindow *HostWindowOf(const CWMObj *obj) { return obj ? dynamic_cast<HostWindow *>(obj->GetWnd()) : nullptr; }

bool IsMenuClass(int32_t type) { return type == wCLASS_MENU || type == wCLASS_CONTEXT_MENU; }

int s16(std::span<const uint8_t> p, size_t at) { return int16_t(Field16(p, at)); }

// The window a menu command names and the menu object its items go to; none (reported) when
// the window is missing or cannot have such a menu.
CWMObj *TargetMenu(CDwm &dwm, std::span<const uint8_t> p, bool context, bool create, const char *command)
{
    CWMObj *obj = dwm.LookupWindow(s16(p, 16), LookupMode::Find);
    if (!obj || !obj->HasWnd())
        return nullptr;
    if (!context && obj->windowKind() != WindowKind::Dialog) {
        dwm.SetErrorText(ItemClassText(command, obj->windowNumber(), obj->typeCode(), "wCLASS_FORM (CWMDialog)"));
        return nullptr;
    }
    return dwm.MenuObjectOf(*obj, context, create);
}

int32_t SetMenuItem(CDwm &dwm, std::span<uint8_t> p, bool context)
{
    const char *command = context ? "cwSetContext" : "cwSetMenu";
    CWMObj *menu = TargetMenu(dwm, p, context, true, command);
    HostWindow *window = HostWindowOf(menu);
    if (!window)
        return -1;
    const std::optional<InStrings> in = dwm.GetInStrings(2, 2);
    HostItem item;
    // An empty text stays unset, which further down marks the item for deletion unless it is a
    // separator.
    if (in && !in->texts.empty() && !in->texts[0].empty())
        item.text = in->texts[0];
    if (in && in->texts.size() > 1 && !in->texts[1].empty())
        item.text2 = in->texts[1];
    item.level = Field16(p, 20);
    // Shifted by one so that 0 can mean no image: the host's -1 is stored as 0, its 0 as 1.
    // GetMenuItem takes the one off again.
    item.image = s16(p, 22) + 1;
    item.selectedImage = s16(p, 24) + 1;
    item.id = Field16(p, 26);
    item.flags = Field32(p, 28);
    if (in)
        item.fileRecord = in->trailer;
    // The changed mark lets a checked radio item take over its group's mark when BuildMenu runs on
    // the list.
    item.filled = item.changed = true;

    // An item at the index, or none there to delete it (the items after it move up).
    const int index = s16(p, 18);
    const ItemList *current = window->itemList();
    const size_t size = current ? current->size() : 0;
    const bool keep = item.text || (item.flags & kItemSeparator) == kItemSeparator;
    int rc = -1;
    // A new item is passed on at any index from 0, a deletion only inside the list: with 3 items,
    // deleting index 3 is refused and rc stays -1.
    if (index >= 0 && (keep || size_t(index) < size)) {
        std::optional<HostItem> stored = keep ? std::optional(std::move(item)) : std::nullopt;
        if (current) {
            rc = window->storeItem(size_t(index), std::move(stored)).value_or(-1);
        } else {
            ItemList first;
            StoreItem(first, size_t(index), std::move(stored));
            rc = window->setItemList(std::move(first)).value_or(-1);
        }
    }
    if (rc != 0)
        dwm.SetErrorText(ItemNotStoredText(index, in && !in->texts.empty() ? in->texts[0] : std::string(), rc));
    return rc;
}

int32_t GetMenuItem(CDwm &dwm, std::span<uint8_t> p, bool context)
{
    // Reading passes create as false, so asking about a window without a menu answers -1 and
    // leaves no new menu behind.
    const HostWindow *window = HostWindowOf(TargetMenu(dwm, p, context, false, context ? "cwGetContext" : "cwGetMenu"));
    const ItemList *list = window ? window->itemList() : nullptr;
    const int index = s16(p, 18);
    const HostItem *item = list && index >= 0 ? list->at(size_t(index)) : nullptr;
    if (!item)
        return -1;
    SetField16(p, 20, uint16_t(item->level));
    SetField16(p, 22, uint16_t(item->image - 1));
    SetField16(p, 24, uint16_t(item->selectedImage - 1));
    SetField16(p, 26, uint16_t(item->id));
    SetField32(p, 28, item->flags);
    std::string text = item->text.value_or(""), text2 = item->text2.value_or("");
    TextToHost(text, true);
    TextToHost(text2, true);
    // Both terminators are sent even for unset texts, so the second text can always be found
    // behind the first NUL.
    const std::string data = text + '\0' + text2 + '\0';
    dwm.SetOutData(std::span(reinterpret_cast<const uint8_t *>(data.data()), data.size()));
    return 0;
}

} // namespace

int32_t DoSetMenu(CDwm &dwm, std::span<uint8_t> p) { return SetMenuItem(dwm, p, false); }
int32_t DoSetContext(CDwm &dwm, std::span<uint8_t> p) { return SetMenuItem(dwm, p, true); }
int32_t DoGetMenu(CDwm &dwm, std::span<uint8_t> p) { return GetMenuItem(dwm, p, false); }
int32_t DoGetContext(CDwm &dwm, std::span<uint8_t> p) { return GetMenuItem(dwm, p, true); }

int32_t DoImageList(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = dwm.LookupWindow(s16(p, 16), LookupMode::Find);
    if (!obj)
        return -1;
    CWMObj *images = dwm.LookupWindow(s16(p, 18), LookupMode::Quiet);
    if (images && images->typeCode() != wCLASS_IMAGE_LIST) {
        dwm.SetErrorText(ItemClassText("cwImageList", images->windowNumber(), images->typeCode(),
                                       "wCLASS_IMAGE_LIST (CWMImgListBox)"));
        // A wrong class is reported but then handled like a missing list window, and the command
        // still answers 0.
        images = nullptr;
    }
    dwm.links().SetImageList(*obj, images);
    dwm.ApplyImageLists();
    return 0;
}

CWMObj *CDwm::MenuObjectOf(CWMObj &obj, bool context, bool create)
{
    if (CWMObj *menu = context ? m_links.ContextMenuOf(obj) : m_links.MenuBarOf(obj))
        return menu;
    if (!create)
        return nullptr;
    // Made under the terminal view, it belongs to the object all the same.
    const CreationBlock block{0, 0, 0, 0, context ? wCLASS_CONTEXT_MENU : wCLASS_MENU, 0};
    CWMObj *menu = m_windows.Find(OpenChild(block, true, -1));
    if (menu)
        LinkMenuObject(*menu, obj);
    return menu;
}

void CDwm::LinkMenuObject(CWMObj &menu, CWMObj &target)
{
    CWMObj *owner = &target;
    if (menu.typeCode() == wCLASS_CONTEXT_MENU) {
        m_links.SetContextMenu(target, menu);
        target.SetContextMenuOn(true);
    } else {
        // A menu bar asked for on a window inside a form is hung on the form; a context menu stays
        // with the window itself.
        if (target.typeCode() != wCLASS_FORM)
            if (CWMObj *form = target.GetFormObj(true))
                owner = form;
        m_links.SetMenuBar(*owner, menu);
    }
    menu.SetOwner(owner);
    if (HostWindow *window = HostWindowOf(&menu))
        window->attachMenuTo(HostWindowOf(owner));
    // Comes after the links are set, since a menu finds its image list through its owner.
    ApplyImageLists();
}

CWMObj *CDwm::GetImgList(const CWMObj &obj) const
{
    // The nearest list wins: the window's own, then for an owned menu whatever its owner finds,
    // then the form's own. A menu on a list box with no images of its own thus shows those of the
    // form around the box.
    if (CWMObj *own = m_links.OwnImageListOf(obj))
        return own;
    if (IsMenuClass(obj.typeCode()))
        if (const CWMObj *owner = m_links.OwnerOf(obj))
            return GetImgList(*owner);
    if (obj.typeCode() != wCLASS_FORM)
        if (const CWMObj *form = obj.GetFormObj(true); form && form != &obj)
            return m_links.OwnImageListOf(*form);
    return nullptr;
}

void CDwm::ApplyImageLists()
{
    // Windows without a list are given null, so one that has lost its list is updated too.
    for (int32_t n = 1; n <= m_windows.highest(); ++n)
        if (CWMObj *obj = m_windows.Find(n); obj && !obj->isDying())
            if (HostWindow *window = HostWindowOf(obj))
                window->setImageList(HostWindowOf(GetImgList(*obj)));
}

int CDwm::TrackContextMenu(CWMObj &obj, int x, int y)
{
    CWMObj *menu = m_links.ContextMenuOf(obj);
    // Without a menu of its own the window shows its form's.
    if (!menu)
        if (CWMObj *form = obj.GetFormObj(true))
            menu = m_links.ContextMenuOf(*form);
    HostWindow *window = HostWindowOf(menu);
    if (!window)
        return 0;
    // A host that does not listen to Context sees the items but can choose none.
    const bool listens = obj.HasEventCallback(wEVENT_Context) || menu->HasEventCallback(wEVENT_Context);
    return window->trackContextMenu(x, y, listens) ? 1 : 0;
}

} // namespace remotegui
