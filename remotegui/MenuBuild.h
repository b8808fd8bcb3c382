// A host menu's item list turned into the tree a menu shows: levels become sub-menus, radio
// items form groups with one mark, images come from the image list, and accelerator keys add
// their names to the texts and entries to the form's accelerator table. Pure data; the
// widgets make menus of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "remotegui/ItemList.h"

namespace remotegui {

// Item flags of menus.
inline constexpr uint32_t kMenuKey = 0x000001FF, kMenuShift = 0x00001000, kMenuCtrl = 0x00002000,
                          kMenuAlt = 0x00004000, kMenuDisabled = 0x00200000, kMenuChecked = 0x00400000,
                          kMenuRadio = 0x00800000, kMenuHidden = 0x20000000;

// Accelerator entries as the form's table holds them.
inline constexpr uint8_t FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;

struct AccelEntry {
    uint8_t flags;
    uint16_t key; // a virtual key with FVIRTKEY, else a character
    uint16_t cmd;
    bool operator==(const AccelEntry &) const = default;
};

struct MenuEntry {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    std::string text; // the item's text, then a tab and the accelerator's name
    uint32_t id = 0;
    bool disabled = false, checked = false;
    bool radio = false; // shown with the radio mark while checked
    // Image-list numbers (the host's minus one) for the unchecked and checked look; -1 none.
    int image = -1, checkedImage = -1;
    size_t hostIndex = 0;
    std::vector<MenuEntry> children;
};

struct BuiltMenu {
    std::vector<MenuEntry> entries;
    std::vector<AccelEntry> accelerators;
};

// Builds the menu of a list (a pop-up menu or a menu bar). A checked radio item that the host
// changed takes its group's mark, and the checked bit of the item that had it is cleared in
// the list.
BuiltMenu BuildMenu(ItemList &list, bool popup);

// The name an accelerator adds to an item's text (after the tab) and its table entry.
struct Accelerator {
    std::string name;
    AccelEntry entry;
};
Accelerator MakeAccelerator(uint32_t flags, uint16_t cmd);

// The entry of a command id, searched through the sub-menus.
const MenuEntry *FindMenuEntry(const BuiltMenu &menu, uint32_t id);

// The host's virtual keys the accelerators name.
inline constexpr uint16_t VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SPACE = 0x20, VK_PRIOR = 0x21,
                          VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
                          VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70;

} // namespace remotegui
