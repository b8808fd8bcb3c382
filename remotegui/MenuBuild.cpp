/*
 * Walks a flat item list recursively, one Fill per menu level, and grows the entry tree while
 * collecting the accelerators of all levels in one table. Append turns one item into an entry and
 * decides whether the items behind it form its sub-menu; the index it hands back tells Fill where
 * to go on. Radio marks are settled only when a group ends, because a later item may take the mark
 * from an earlier one, which also clears a flag in the caller's list.
 */
#include "remotegui/MenuBuild.h"

#include <cctype>

namespace remotegui {

namespace {

struct SpecialKey {
    uint16_t code;
    const char *name;
    uint16_t vk;
};

constexpr SpecialKey kSpecialKeys[] = {
    {0x101, "Up", VK_UP},     {0x102, "Down", VK_DOWN},     {0x103, "Left", VK_LEFT},
    {0x104, "Right", VK_RIGHT}, {0x105, "Home", VK_HOME},   {0x106, "End", VK_END},
    {0x107, "PgUp", VK_PRIOR}, {0x108, "PdDown", VK_NEXT},  {0x109, "Tab", VK_TAB},
    {0x10A, "BackSpace", VK_BACK}, {0x10B, "Ins", VK_INSERT}, {0x10C, "Del", VK_DELETE},
    {0x14D, "Enter", VK_RETURN},
};
constexpr uint16_t kF1 = 0x10D, kF16 = 0x11C;

bool IsSeparator(const HostItem &item) { return (item.flags & kItemSeparator) == kItemSeparator; }

// The radio group a menu level is filling.
struct RadioGroup {
    bool open = false;
    // A position rather than a pointer, since the entry vector may reallocate while the group
    // grows.
    size_t firstEntry = 0;
    std::optional<uint32_t> checked;
    std::optional<size_t> checkedHost;
};

class Builder {
public:
    Builder(ItemList &list, bool popup) : m_list(list), m_popup(popup) {}

    BuiltMenu Build()
    {
        Fill(m_menu.entries, 0, 0);
        return std::move(m_menu);
    }

private:
    std::optional<size_t> NextItem(size_t i) const
    {
        for (size_t j = i + 1; j < m_list.size(); ++j)
            if (m_list.at(j))
                return j;
        return std::nullopt;
    }

    // The first item after i that is not deeper than level.
    size_t SkipDeeper(size_t i, uint32_t level) const
    {
        std::optional<size_t> j = NextItem(i);
        while (j && m_list.at(*j)->level > level)
            j = NextItem(*j);
        return j ? *j : m_list.size();
    }

    // The items of one level from index i on, up to the first of a lower level.
    size_t Fill(std::vector<MenuEntry> &into, size_t i, uint32_t level)
    {
        RadioGroup group;
        while (i < m_list.size()) {
            const HostItem *item = m_list.at(i);
            // Empty slots are passed over, and so are items deeper than this level that no entry
            // took as its sub-menu, such as a level 2 item right after a level 0 one.
            if (!item || item->level > level) {
                ++i;
                continue;
            }
            if (item->level < level)
                break;
            // A separator leaves the radio group open, so radio items on both sides of it share
            // one mark.
            if (IsSeparator(*item)) {
                MenuEntry e;
                e.kind = MenuEntry::Kind::Separator;
                e.hostIndex = i;
                into.push_back(std::move(e));
                ++i;
                continue;
            }
            i = Append(into, i, level, group);
        }
        // A group that ends the menu gets its mark too.
        Close(group, into);
        return i;
    }

    size_t Append(std::vector<MenuEntry> &into, size_t i, uint32_t level, RadioGroup &group)
    {
        HostItem &item = *m_list.at(i);
        MenuEntry e;
        e.hostIndex = i;
        e.text = item.text.value_or("");
        e.disabled = item.flags & kMenuDisabled;
        e.checked = item.flags & kMenuChecked;
        // Keys of a menu bar's own entries open their menus; only those below them are accelerators.
        if ((item.flags & kMenuKey) && (level > 0 || m_popup)) {
            const Accelerator a = MakeAccelerator(item.flags, uint16_t(item.id));
            e.text += "\t" + a.name;
            if (!e.disabled)
                m_menu.accelerators.push_back(a.entry);
        }
        // The accelerator is already in the table by now, so a hidden item that is not disabled
        // keeps its key, while its text and its sub-menu are left out.
        if (item.flags & kMenuHidden)
            return SkipDeeper(i, level);
        // Only the next filled slot counts, and only when it is exactly one level deeper. Fill
        // returns the first item back at this level or above, where the walk goes on.
        if (const std::optional<size_t> next = NextItem(i); next && m_list.at(*next)->level == level + 1) {
            e.kind = MenuEntry::Kind::Popup;
            const size_t after = Fill(e.children, *next, level + 1);
            into.push_back(std::move(e));
            return after;
        }
        e.id = item.id;
        if (item.flags & kMenuRadio) {
            if (!group.open) {
                group.open = true;
                group.firstEntry = into.size();
            }
            // The first checked item takes the mark, and a later one takes it over only if the
            // host changed it. With item 10 checked and item 11 checked and changed, 11 wins: 10
            // loses its flag in the list, and Close clears its mark in the tree. Had 11 not been
            // changed, 10 would keep the mark and 11 would lose its own in the tree alone.
            if (e.checked && (item.changed || !group.checked)) {
                if (group.checkedHost && *group.checkedHost != i)
                    m_list.at(*group.checkedHost)->flags &= ~kMenuChecked;
                group.checked = item.id;
                group.checkedHost = i;
            }
            e.radio = true;
        } else {
            Close(group, into);
        }
        // Image numbers in the list count from 1, and 0 leaves the entry's -1 for no image.
        if (item.image > 0)
            e.image = item.image - 1;
        if (item.selectedImage > 0)
            e.checkedImage = item.selectedImage - 1;
        into.push_back(std::move(e));
        return i + 1;
    }

    // One mark in the group: on its checked item, none on the others.
    static void Close(RadioGroup &group, std::vector<MenuEntry> &into)
    {
        if (!group.open)
            return;
        for (size_t k = group.firstEntry; k < into.size(); ++k)
            if (into[k].radio)
                into[k].checked = group.checked && into[k].id == *group.checked;
        group = RadioGroup{};
    }

    ItemList &m_list;
    const bool m_popup;
    BuiltMenu m_menu;
};

// Depth-first, so the first match in menu order wins. Only commands are compared because
// separators and pop-ups keep id 0. The pointer goes into the menu's own vectors and dies with
// them.
const MenuEntry *FindIn(const std::vector<MenuEntry> &entries, uint32_t id)
{
    for (const MenuEntry &e : entries) {
        if (e.kind == MenuEntry::Kind::Command && e.id == id)
            return &e;
        if (const MenuEntry *found = FindIn(e.children, id))
            return found;
    }
    return nullptr;
}

} // namespace

Accelerator MakeAccelerator(uint32_t flags, uint16_t cmd)
{
    Accelerator a{{}, {FNOINVERT, 0, cmd}};
    if (flags & kMenuShift) {
        a.name += "Shift+";
        a.entry.flags |= FSHIFT;
    }
    if (flags & kMenuCtrl) {
        a.name += "Ctrl+";
        a.entry.flags |= FCONTROL;
    }
    if (flags & kMenuAlt) {
        a.name += "Alt+";
        a.entry.flags |= FALT;
    }
    const uint16_t code = uint16_t(flags & kMenuKey);
    // 0x10F gives the name F3 (0x10F - 0x10D + 1) and the key 0x72 (VK_F1 + 2).
    if (code >= kF1 && code <= kF16) {
        a.name.append("F").append(std::to_string(code - kF1 + 1));
        a.entry.flags |= FVIRTKEY;
        a.entry.key = uint16_t(VK_F1 + (code - kF1));
        return a;
    }
    for (const SpecialKey &k : kSpecialKeys)
        if (k.code == code) {
            a.name += k.name;
            a.entry.flags |= FVIRTKEY;
            a.entry.key = k.vk;
            return a;
        }
    const char upper = char(std::toupper(code & 0xFF));
    a.name += upper;
    // Letters, digits and space have a virtual key of their own on every layout; the key of
    // another character depends on the layout, so it stays a character.
    if (std::isalnum(static_cast<unsigned char>(upper)) || upper == ' ') {
        a.entry.flags |= FVIRTKEY;
        a.entry.key = uint16_t(static_cast<unsigned char>(upper));
    } else {
        a.entry.key = uint16_t(std::tolower(code & 0xFF));
    }
    return a;
}

BuiltMenu BuildMenu(ItemList &list, bool popup) { return Builder(list, popup).Build(); }

const MenuEntry *FindMenuEntry(const BuiltMenu &menu, uint32_t id) { return FindIn(menu.entries, id); }

} // namespace remotegui
