// One item of a list, combo, tree or menu control, or one column of a list view: the record
// that list blocks hold and menus are read into.
#pragma once

#include <cstdint>
#include <string>

namespace designer {

struct ListItem {
    // The numeric part is ten 32-bit fields, the first of which is its own size in bytes.
    static constexpr uint32_t kNumericSize = 40;

    uint32_t inUse = 0;
    uint32_t number = 0;  // menus: running number; list-view columns: position
    uint32_t word = 1;    // list-view columns: alignment
    int32_t image1 = -1;
    int32_t image2 = -1;
    int32_t level = 0;    // menus: 0 for items directly under the menu
    uint32_t flags = 0;
    int32_t id = 0;
    uint32_t spare = 0;
    std::string text;
    std::string status;
    std::string spareText;
    std::string idName;

    bool operator==(const ListItem &) const = default;
};

} // namespace designer
