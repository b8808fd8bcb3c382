// Host menu lists as the menus they make: levels, radio groups, accelerators, hidden items.
#include <gtest/gtest.h>

#include "remotegui/MenuBuild.h"

namespace remotegui {
namespace {

using Kind = MenuEntry::Kind;

// Sets just the four fields these tests vary. The rest keep HostItem's defaults, and
// ImagesAreImageListNumbers relies on that for its item without pictures.
HostItem Item(const char *text, uint32_t id, uint32_t level, uint32_t flags = 0)
{
    HostItem item;
    item.text = text;
    item.id = id;
    item.level = level;
    item.flags = flags;
    return item;
}

// Each item goes into an optional slot, so a test can later insert std::nullopt as an empty one.
ItemList List(std::initializer_list<HostItem> items)
{
    ItemList list;
    for (const HostItem &i : items)
        list.items.emplace_back(i);
    return list;
}

TEST(MenuBuild, LevelsMakeSubMenus)
{
    ItemList list = List({Item("File", 1, 0), Item("Open", 11, 1), Item("Save", 12, 1), Item("Help", 2, 0)});
    // The gap falls between Open and Save, so it would show if an empty slot closed the File menu
    // early.
    list.items.insert(list.items.begin() + 2, std::nullopt); // an empty slot is passed over
    const BuiltMenu m = BuildMenu(list, false);
    ASSERT_EQ(m.entries.size(), 2u);
    EXPECT_EQ(m.entries[0].kind, Kind::Popup);
    EXPECT_EQ(m.entries[0].text, "File");
    ASSERT_EQ(m.entries[0].children.size(), 2u);
    EXPECT_EQ(m.entries[0].children[0].id, 11u);
    EXPECT_EQ(m.entries[0].children[1].text, "Save");
    EXPECT_EQ(m.entries[1].kind, Kind::Command);
    EXPECT_EQ(m.entries[1].id, 2u);

    // The levels run 0, 1, 2, 1, 3, 0. A holds B and D, and B holds C. E jumps from D's level 1 to
    // level 3, so D stays a plain command and E is not among A's children either.
    ItemList deep = List({Item("A", 1, 0), Item("B", 2, 1), Item("C", 3, 2), Item("D", 4, 1), Item("E", 5, 3),
                          Item("F", 6, 0)});
    const BuiltMenu d = BuildMenu(deep, true);
    ASSERT_EQ(d.entries.size(), 2u);
    ASSERT_EQ(d.entries[0].children.size(), 2u);
    EXPECT_EQ(d.entries[0].children[0].kind, Kind::Popup);
    EXPECT_EQ(d.entries[0].children[0].children[0].text, "C");
    EXPECT_EQ(d.entries[0].children[1].kind, Kind::Command) << "a level skipped opens nothing";
    EXPECT_EQ(d.entries[1].text, "F");
    // The search goes down into sub menus: C lies two levels below the top. An unknown id gives
    // null.
    EXPECT_EQ(FindMenuEntry(d, 3)->text, "C");
    EXPECT_EQ(FindMenuEntry(d, 99), nullptr);
}

TEST(MenuBuild, AcceleratorsBelowTheBarAndInPopups)
{
    // Function keys count up from 0x10D for F1, so the F16 in the next test is 0x10D + 15 = 0x11C.
    const uint32_t ctrlF1 = 0x10D | kMenuCtrl;
    ItemList bar = List({Item("Open", 7, 0, ctrlF1), Item("Edit", 8, 0), Item("Copy", 9, 1, 'c' | kMenuCtrl)});
    const BuiltMenu b = BuildMenu(bar, false);
    EXPECT_EQ(b.entries[0].text, "Open") << "the bar's own entries get no accelerator";
    EXPECT_EQ(b.entries[1].children[0].text, "Copy\tCtrl+C");
    ASSERT_EQ(b.accelerators.size(), 1u);
    // The lower-case 'c' of the flags becomes the virtual key 'C', and the command is the item's
    // id.
    EXPECT_EQ(b.accelerators[0], (AccelEntry{FVIRTKEY | FNOINVERT | FCONTROL, 'C', 9}));

    // The same top-level item gets its key name and accelerator once the second argument says the
    // menu is a popup and not a bar.
    ItemList popup = List({Item("Open", 7, 0, ctrlF1)});
    const BuiltMenu p = BuildMenu(popup, true);
    EXPECT_EQ(p.entries[0].text, "Open\tCtrl+F1");
    ASSERT_EQ(p.accelerators.size(), 1u);
    EXPECT_EQ(p.accelerators[0], (AccelEntry{FVIRTKEY | FNOINVERT | FCONTROL, VK_F1, 7}));
}

TEST(MenuBuild, AcceleratorNamesAndEntries)
{
    // Letters are upper-cased and, like digits and the named keys, become virtual keys. '+' stays
    // a character, so its entry lacks FVIRTKEY. The modifier names come in the fixed order Shift,
    // Ctrl, Alt.
    const struct {
        uint32_t flags;
        const char *name;
        AccelEntry entry;
    } cases[] = {
        {0x11C, "F16", {FVIRTKEY | FNOINVERT, 0x7F, 5}},
        {0x101 | kMenuShift | kMenuCtrl | kMenuAlt, "Shift+Ctrl+Alt+Up", {FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT, VK_UP, 5}},
        {0x108, "PdDown", {FVIRTKEY | FNOINVERT, VK_NEXT, 5}},
        {0x10A | kMenuAlt, "Alt+BackSpace", {FVIRTKEY | FNOINVERT | FALT, VK_BACK, 5}},
        {0x14D, "Enter", {FVIRTKEY | FNOINVERT, VK_RETURN, 5}},
        {'x' | kMenuShift, "Shift+X", {FVIRTKEY | FNOINVERT | FSHIFT, 'X', 5}},
        {'7', "7", {FVIRTKEY | FNOINVERT, '7', 5}},
        {'+' | kMenuCtrl, "Ctrl++", {FNOINVERT | FCONTROL, '+', 5}},
    };
    for (const auto &c : cases) {
        // The 5 is the command id, which comes back as the last field of each expected entry.
        const Accelerator a = MakeAccelerator(c.flags, 5);
        EXPECT_EQ(a.name, c.name);
        EXPECT_EQ(a.entry, c.entry) << c.name;
    }
}

TEST(MenuBuild, DisabledAndHiddenItems)
{
    ItemList list = List({Item("Cut", 1, 0, 'x' | kMenuCtrl | kMenuDisabled), Item("Secret", 2, 0, 's' | kMenuCtrl | kMenuHidden),
                          Item("Sub", 3, 0, kMenuHidden), Item("Inside", 31, 1), Item("-", 0, 0, kItemSeparator),
                          Item("Tick", 4, 0, kMenuChecked)});
    const BuiltMenu m = BuildMenu(list, true);
    // Six items leave three entries: Cut, the separator and Tick. Secret is hidden, and the hidden
    // Sub takes its child Inside with it.
    ASSERT_EQ(m.entries.size(), 3u);
    EXPECT_TRUE(m.entries[0].disabled);
    // The key name is still shown on the disabled item, although no accelerator is made for it.
    EXPECT_EQ(m.entries[0].text, "Cut\tCtrl+X");
    EXPECT_EQ(m.entries[1].kind, Kind::Separator);
    EXPECT_TRUE(m.entries[2].checked);
    EXPECT_FALSE(m.entries[2].radio);
    ASSERT_EQ(m.accelerators.size(), 1u) << "a disabled item has none; a hidden one still has its own";
    EXPECT_EQ(m.accelerators[0].cmd, 2);
}

TEST(MenuBuild, RadioGroupsHaveOneMark)
{
    // A, B and C form one group, which Plain ends. B and C are both checked, and with neither
    // marked as changed the first of them, B, gets the mark.
    ItemList list = List({Item("A", 1, 0, kMenuRadio), Item("B", 2, 0, kMenuRadio | kMenuChecked),
                          Item("C", 3, 0, kMenuRadio | kMenuChecked), Item("Plain", 4, 0)});
    const BuiltMenu m = BuildMenu(list, true);
    ASSERT_EQ(m.entries.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(m.entries[i].radio);
        EXPECT_EQ(m.entries[i].checked, i == 1) << i;
    }
    EXPECT_FALSE(m.entries[3].radio);
    // The build left C's mark out of the menu only. The next step needs the bit still set in the
    // list.
    EXPECT_TRUE(list.at(2)->flags & kMenuChecked) << "an unchanged item keeps its bit in the list";

    // The host checked C anew: it takes the mark and B loses its bit.
    list.at(2)->changed = true;
    const BuiltMenu changed = BuildMenu(list, true);
    EXPECT_FALSE(changed.entries[1].checked);
    EXPECT_TRUE(changed.entries[2].checked);
    // BuildMenu writes to the list it is given: the loser's bit is cleared, so a later build finds
    // a single checked item.
    EXPECT_FALSE(list.at(1)->flags & kMenuChecked);

    // No plain item follows Z, so the group has to be settled at the end of the list as well.
    ItemList last = List({Item("X", 1, 0), Item("Y", 2, 0, kMenuRadio), Item("Z", 3, 0, kMenuRadio | kMenuChecked)});
    const BuiltMenu l = BuildMenu(last, true);
    EXPECT_FALSE(l.entries[1].checked);
    EXPECT_TRUE(l.entries[2].checked && l.entries[2].radio) << "a group that ends the menu";
}

TEST(MenuBuild, ImagesAreImageListNumbers)
{
    // The item's numbers start at 1 and the entry's at 0: image 3 becomes 2 and selectedImage 1
    // becomes 0. An item with no picture gets -1.
    HostItem item = Item("Pic", 1, 0);
    item.image = 3;
    item.selectedImage = 1;
    ItemList list = List({item, Item("None", 2, 0)});
    const BuiltMenu m = BuildMenu(list, true);
    EXPECT_EQ(m.entries[0].image, 2);
    EXPECT_EQ(m.entries[0].checkedImage, 0);
    EXPECT_EQ(m.entries[1].image, -1);
    EXPECT_EQ(m.entries[1].checkedImage, -1);
}

TEST(ItemLists, CloneAndLookups)
{
    ItemList list = List({Item("a", 5, 0), Item("b", 6, 0)});
    list.items.insert(list.items.begin() + 1, std::nullopt);
    // Slots 0 and 2 share position 1, so the lookup by position has to skip the column item to
    // reach slot 2.
    list.at(0)->flags = kItemColumn;
    list.at(0)->controlPosition = 1;
    list.at(2)->controlPosition = 1;
    const ItemList copy = list;
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy.at(1), nullptr) << "empty slots stay empty";
    EXPECT_EQ(FindItemByPosition(copy, 1), 2u) << "never a column item";
    // The result is a slot index that counts the empty slot: id 6 is the second item but sits in
    // slot 2.
    EXPECT_EQ(FindItemByCommand(copy, 6), 2u);
    EXPECT_EQ(FindItemByCommand(copy, 7), std::nullopt);
}

} // namespace
} // namespace remotegui
