// The host's item lists of menus, lists, combo boxes, trees and image lists: one record per
// item with its texts, pictures, command id, flags and level. Lists are values: a handler
// changes a copy and hands it to the control, which keeps it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace remotegui {

// What an image list loaded for an item (the pictures library defines it).
struct ItemPicture;
enum class PictureKind : uint8_t { Bitmap = 0, Icon = 1, Cursor = 2 };

inline constexpr uint32_t kItemColumn = 4, kItemSeparator = 0x08200000;

// An item index of the host's 16-bit fields. A control holds at most 65,535 items, numbered
// 0 to 65,534, so the index is unsigned and the all-ones word is the host's -1: no item.
inline constexpr int ItemIndex(uint16_t word) { return word == 0xFFFF ? -1 : int(word); }

struct HostItem {
    std::optional<std::string> text, text2, text3;
    int32_t image = 0, selectedImage = 0; // number + 1; 0: none
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t level = 0;
    // The picture loaded for the item, shared by the copies of the list that keep it.
    std::shared_ptr<const ItemPicture> picture;
    PictureKind pictureKind = PictureKind::Bitmap;
    std::optional<std::array<uint8_t, 18>> fileRecord;
    uint64_t controlHandle = 0;
    int32_t controlPosition = 0;
    uint32_t extra = 0;
    bool filled = false;
    // Set by the handler that changed the item; cleared once the control took the list.
    bool changed = false;
    // The image list could not load the item's picture: it is not tried again.
    bool failed = false;
};

struct ItemList {
    uint32_t kind = 0;
    std::vector<std::optional<HostItem>> items; // slots may be empty

    size_t size() const { return items.size(); }
    HostItem *at(size_t i) { return i < items.size() && items[i] ? &*items[i] : nullptr; }
    const HostItem *at(size_t i) const { return i < items.size() && items[i] ? &*items[i] : nullptr; }
};

// One item of cwSetItem or cwSetTree: an item replaces the one at the index or, past the end,
// grows the list to it (the slots between stay empty); none deletes the item at the index
// (the ones after it move up).
void StoreItem(ItemList &list, size_t index, std::optional<HostItem> item);
// The first item that is no column item at the control position; its index.
std::optional<size_t> FindItemByPosition(const ItemList &list, int32_t position);
std::optional<size_t> FindItemByCommand(const ItemList &list, uint32_t id);

// Where a tree item of a flat list goes: under the nearest preceding item of a lower level.
struct TreeParent {
    // The parent's control handle; 0: the item goes to the root.
    uint64_t handle = 0;
    // The parent found is not one level up: the host skipped a level.
    std::optional<uint32_t> skippedFrom;
    // An item below the root found no parent with a control handle.
    bool missing = false;
};
TreeParent FindParentHandle(const ItemList &list, size_t index);

} // namespace remotegui
