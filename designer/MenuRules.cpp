// Validation of menu entries and the ids of menu items.
#include "designer/MenuRules.h"

#include <algorithm>

#include "designer/CQhResFile.h"
#include "designer/ScriptTables.h"

namespace designer {

namespace {

// Lists the keys for menu accelerators, checks a menu's entries and gives its items their ids.
// AssignMenuItemIds first looks for an item of the same id name in the file's menus and otherwise
// takes the lowest free id. New ids come from 0x4000 up to, but not including, 0xDFFF; without a
// file the fixed id is used.
constexpr int32_t kFirstMenuItemId = 0x4000, kMenuItemIdEnd = 0xDFFF, kIdWithoutFile = 0x8000;


bool isIdNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.';
}

template <class F> void forEachMenuItem(const CQhResFile *file, F f)
{
    if (!file)
        return;
    file->ForEachRes([&](const CQhRes &r) {
        if (r.kind == ResKind::Menu && r.menu)
            for (const auto &item : r.menu->items)
                f(item);
    });
}

} // namespace

std::vector<MenuKey> MenuEditorKeys()
{
    static const std::string_view kCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<MenuKey> keys;
    // For digits and capital letters the character code is also the Windows virtual key code.
    for (size_t i = 0; i < kCharacters.size(); ++i)
        keys.push_back({kCharacters.substr(i, 1), uint32_t(kCharacters[i])});
    for (const auto &named : kAcceleratorNames)
        if (named.code != 0x100) // Esc closes menus; it is no accelerator
            keys.push_back({named.name, named.code});
    return keys;
}

// Reports the first problem with the index of its entry. Separators skip the text and name checks
// but must still have a valid level.
MenuCheck ValidateMenuEntries(const std::vector<ListItem> &entries)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        const ListItem &e = entries[i];
        if (!IsMenuSeparator(e)) {
            // An entry with text but no id name counts as a popup, so the next entry must lie
            // deeper.
            if (!e.text.empty() && e.idName.empty() &&
                !(i + 1 < entries.size() && entries[i + 1].level > e.level))
                return {MenuProblem::PopupWithoutSubmenu, i};
            if (!std::all_of(e.idName.begin(), e.idName.end(), isIdNameCharacter))
                return {MenuProblem::BadIdName, i};
        }
        // Taking -1 before the first entry forces it to level 0. A level may rise by one at a time
        // but drop by any number: 0, 1, 3 fails at index 2.
        const int32_t before = i == 0 ? -1 : entries[i - 1].level;
        if ((i == 0 && e.level != 0) || e.level > before + 1 || e.level < 0 || e.level >= kMaxMenuDepth)
            return {MenuProblem::BadLevel, i};
    }
    return {};
}

int32_t FindMenuItemIdByName(const CQhResFile *file, const ListItem &item)
{
    if (item.idName.empty())
        return 0;
    int32_t found = 0;
    forEachMenuItem(file, [&](const ListItem &other) {
        // The first id other than 0 wins. The item itself is left out by address, so a copy of it
        // still finds the original in the file.
        if (!found && &other != &item && other.idName == item.idName)
            found = other.id;
    });
    return found;
}

std::optional<int32_t> NextFreeMenuItemId(const CQhResFile *file, const std::vector<int32_t> &alsoUsed)
{
    if (!file)
        return kIdWithoutFile;
    std::vector<bool> used(kMenuItemIdEnd - kFirstMenuItemId, false);
    auto mark = [&](int32_t id) {
        // Ids outside the range are ignored, which also keeps the index within the vector.
        if (id >= kFirstMenuItemId && id < kMenuItemIdEnd)
            used[size_t(id - kFirstMenuItemId)] = true;
    };
    forEachMenuItem(file, [&](const ListItem &i) { mark(i.id); });
    for (int32_t id : alsoUsed)
        mark(id);
    // Gaps are filled first: with 0x4000 and 0x4002 used, the result is 0x4001.
    auto free = std::find(used.begin(), used.end(), false);
    if (free == used.end())
        return std::nullopt;
    return kFirstMenuItemId + int32_t(free - used.begin());
}

bool AssignMenuItemIds(const CQhResFile *file, std::vector<ListItem> &items)
{
    std::vector<int32_t> assigned;
    for (auto &item : items) {
        if (IsMenuSeparator(item))
            continue;
        int32_t id = FindMenuItemIdByName(file, item);
        if (!id) {
            // The ids given so far are passed along because the file's menus need not hold them
            // yet.
            auto next = NextFreeMenuItemId(file, assigned);
            // On failure the items before this one keep their new ids.
            if (!next)
                return false;
            id = *next;
        }
        item.id = id;
        assigned.push_back(id);
    }
    return true;
}

} // namespace designer
