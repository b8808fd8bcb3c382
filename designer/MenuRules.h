// The rules the menu editor applies on OK: which entries are acceptable, and the ids the
// items of a menu get.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "designer/ListItem.h"
#include "designer/ScriptTables.h"

namespace designer {

class CQhResFile;

inline constexpr uint32_t kMenuSeparatorFlags = kMenuSeparator;
inline constexpr int kDeepestMenuLevel = 9;

inline bool IsMenuSeparator(const ListItem &item) { return item.flags == kMenuSeparatorFlags; }

struct MenuKey {
    std::string_view name;
    uint32_t code;
};
// The keys a menu item's accelerator can be: digits, letters, then the named keys but Esc.
std::vector<MenuKey> MenuEditorKeys();

enum class MenuProblem {
    None,
    PopupWithoutSubmenu, // an item with a text and no id name must open a submenu
    BadIdName,           // only letters, digits, '_' and '.'
    BadLevel,            // the first level is 0, each at most one deeper than the one before
};

struct MenuCheck {
    MenuProblem problem = MenuProblem::None;
    size_t entry = 0; // the entry to select and show
};

MenuCheck ValidateMenuEntries(const std::vector<ListItem> &entries);

// The id of another item of the file's menu resources with the same id name; 0 when the item
// has no id name or there is no such item.
int32_t FindMenuItemIdByName(const CQhResFile *file, const ListItem &item);

// The lowest id from 0x4000 that no item of the file's menu resources and none of `alsoUsed`
// has; nothing when all up to 0xDFFE are taken; 0x8000 without a file.
std::optional<int32_t> NextFreeMenuItemId(const CQhResFile *file,
                                          const std::vector<int32_t> &alsoUsed = {});

// Gives every item that is not a separator its id: that of its id name, else a free one;
// false when no id is free.
bool AssignMenuItemIds(const CQhResFile *file, std::vector<ListItem> &items);

} // namespace designer
