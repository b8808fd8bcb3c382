/*
 * Stores, removes and finds items in a flat list whose slots may be empty, and derives a tree
 * item's parent from the levels before it. The searches run front to back and skip empty slots.
 */
#include "remotegui/ItemList.h"

namespace remotegui {

void StoreItem(ItemList &list, size_t index, std::optional<HostItem> item)
{
    if (!item) {
        // Deleting past the end changes nothing.
        if (index < list.size())
            list.items.erase(list.items.begin() + long(index));
        return;
    }
    if (index >= list.size())
        list.items.resize(index + 1);
    list.items[index] = std::move(item);
}

std::optional<size_t> FindItemByPosition(const ItemList &list, int32_t position)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (const HostItem *item = list.at(i); item && item->flags != kItemColumn && item->controlPosition == position)
            return i;
    return std::nullopt;
}

std::optional<size_t> FindItemByCommand(const ItemList &list, uint32_t id)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (const HostItem *item = list.at(i); item && item->id == id)
            return i;
    return std::nullopt;
}

TreeParent FindParentHandle(const ItemList &list, size_t index)
{
    TreeParent found;
    const HostItem *item = list.at(index);
    if (!item || item->level == 0)
        return found;
    for (size_t i = index; i-- > 0;) {
        const HostItem *before = list.at(i);
        if (!before || before->level >= item->level)
            continue;
        // With levels 0, 1, 3 the item of level 3 goes under the one of level 1, and skippedFrom
        // becomes 1.
        if (before->level != item->level - 1)
            found.skippedFrom = before->level;
        // The parent's handle must already be set, so parents have to enter the control before
        // their children.
        found.handle = before->controlHandle;
        break;
    }
    found.missing = found.handle == 0;
    return found;
}

} // namespace remotegui
