// The event slots an item offers and takes, the menu editor's checks and ids, and the file
// of generated source.
#include <gtest/gtest.h>

#include <algorithm>

#include "DesignerTestSupport.h"
#include "designer/CodeFile.h"
#include "designer/EventSlots.h"
#include "designer/MenuRules.h"

using namespace designer;
using namespace designer_test;

namespace {

// A plain linear search, because the list is ordered by event name and its codes need not ascend.
// A binary search by code could miss an event.
bool offers(int type, uint32_t code)
{
    auto e = EventsOffered(type);
    return std::find(e.begin(), e.end(), code) != e.end();
}

// The id stays as ListItem makes it, since handing out ids is the work of AssignMenuItemIds.
ListItem entry(const char *text, const char *idName, int level, uint32_t flags = 0)
{
    ListItem i;
    i.text = text;
    i.idName = idName;
    i.level = level;
    i.flags = flags;
    return i;
}

} // namespace

TEST(EventSlots, EventsOfferedByKind)
{
    EXPECT_EQ(EventsOffered(kCodeLabel), (std::vector<uint32_t>{33, 34}));
    EXPECT_FALSE(offers(kCodePush, 68));
    EXPECT_FALSE(offers(kCodeDate, 24));
    EXPECT_FALSE(offers(kCodeDate, 17));
    EXPECT_TRUE(offers(kCodeDate, 68));
    // Runs over every type number up to the form's. Codes 49 and 66 belong to the form alone, 256
    // and 257 to no type.
    for (int type = 0; type <= kCodeForm; ++type) {
        EXPECT_EQ(offers(type, 49), type == kCodeForm) << type;
        EXPECT_EQ(offers(type, 66), type == kCodeForm) << type;
        EXPECT_FALSE(offers(type, 256));
        EXPECT_FALSE(offers(type, 257));
    }
    // Listed alphabetically: Change before Click.
    EXPECT_EQ(EventsOffered(kCodeCheck).front(), 68u);
}

TEST(EventSlots, AddRemoveAndCancel)
{
    // The proposal is "On", the event name without its wEVENT_ prefix, then the item's name. An
    // event name without that prefix gives an empty proposal.
    EXPECT_EQ(ProposeHandlerName("wEVENT_Click", "Ok1"), "OnClickOk1");
    EXPECT_EQ(ProposeHandlerName("Click", "Ok1"), "");

    for (int type : {int(kCodeForm), int(kCodeSpin), int(kCodeDate), int(kCodeText)}) {
        ControlRec item;
        item.type = type;
        item.events[0] = {33, "OnClick"};
        // The edit must begin before the first change: CancelEventEdit below has to bring back
        // OnClick after its slot was emptied and used again.
        BeginEventEdit(item);
        EXPECT_EQ(FindHandlerSlot(item, 33), 0);
        // Removing marks slot 0 as deleted and frees it at once, so the next AddHandler takes it
        // and its mark goes from kSlotDeleted to kSlotAdded.
        EXPECT_TRUE(RemoveHandler(item, 33));
        EXPECT_EQ(item.slotEdits[0], kSlotDeleted);
        EXPECT_EQ(AddHandler(item, 72, "OnLost"), AddHandlerResult::Added);
        EXPECT_EQ(item.events[0].code, 72u); // the first free slot
        EXPECT_EQ(item.slotEdits[0], kSlotAdded);
        CancelEventEdit(item);
        EXPECT_EQ(item.events[0].handler, "OnClick") << type;
        EXPECT_EQ(item.events[1].code, 0u);
        EXPECT_EQ(item.slotEdits[0], kSlotUnchanged);
    }

    ControlRec push;
    push.type = kCodePush;
    // Code 33 is offered here and slots are free, so the name alone is refused. It ends up as bare
    // text in an events line, where a space or a bracket cannot stand.
    EXPECT_EQ(AddHandler(push, 33, "On Click"), AddHandlerResult::BadName);
    EXPECT_EQ(AddHandler(push, 33, "x();system(\"y\")"), AddHandlerResult::BadName);
    EXPECT_EQ(AddHandler(push, 68, "OnChange"), AddHandlerResult::NotOffered);
    // Every slot holds a code other than 33, so the refusal comes from the lack of room and not
    // from a handler 33 already has.
    for (auto &s : push.events)
        s = {34, "OnContext"};
    EXPECT_EQ(AddHandler(push, 33, "OnClick"), AddHandlerResult::NoFreeSlot);
}

TEST(MenuRules, Validation)
{
    const uint32_t separator = kMenuSeparatorFlags;
    // An entry without an id name is a popup and needs a deeper entry after it, unless its flags
    // make it a separator. The first entry stands at level 0, and a later one may go at most one
    // level deeper than its predecessor: 0, 1, 2 passes, 0 then 2 fails at index 1.
    struct Case {
        std::vector<ListItem> entries;
        MenuProblem problem;
        size_t entry;
    } cases[] = {
        {{entry("File", "", 0), entry("Open", "mnu.File_1", 1)}, MenuProblem::None, 0},
        {{entry("Open", "a", 0), entry("File", "", 0)}, MenuProblem::PopupWithoutSubmenu, 1},
        {{entry("A", "a", 0), entry("B", "b", 1), entry("C", "c", 2)}, MenuProblem::None, 0},
        {{entry("A", "a", 0), entry("C", "c", 2)}, MenuProblem::BadLevel, 1},
        {{entry("A", "a", 1)}, MenuProblem::BadLevel, 0},
        {{entry("A", "mnu-File", 0)}, MenuProblem::BadIdName, 0},
        {{entry("A", "a", 0), entry("", "", 0, separator)}, MenuProblem::None, 0},
    };
    for (const auto &c : cases) {
        MenuCheck check = ValidateMenuEntries(c.entries);
        EXPECT_EQ(check.problem, c.problem);
        if (c.problem != MenuProblem::None) {
            EXPECT_EQ(check.entry, c.entry);
        }
    }
}

TEST(MenuRules, ItemIds)
{
    EXPECT_EQ(NextFreeMenuItemId(nullptr), 0x8000);
    auto file = parse(readFile(goldenDir() / "menus.rc"));
    CQhRes *menu = nullptr;
    file->ForEachRes([&](CQhRes &r) {
        if (!menu && r.kind == ResKind::Menu && r.menu && r.menu->items.size() >= 2)
            menu = &r;
    });
    ASSERT_TRUE(menu);
    // The other menus are emptied because their ids count as taken too. Only the two ids set below
    // may decide the result.
    file->ForEachRes([&](CQhRes &r) {
        if (&r != menu && r.menu)
            r.menu->items.clear();
    });
    auto &items = menu->menu->items;
    items.resize(2);
    items[0].idName = "ID_COPY";
    items[1].idName = "ID_MARK";
    items[0].id = 0x4000;
    items[1].id = 0x4002;
    EXPECT_EQ(NextFreeMenuItemId(file.get()), 0x4001);

    // ID_MARK is missing from this list but still holds 0x4002 in the file. With 0x4001 given to
    // ID_NEW, the next free id for ID_OLD is therefore 0x4003.
    std::vector<ListItem> edited = {entry("Copy", "ID_COPY", 0), entry("New", "ID_NEW", 0),
                                    entry("", "", 0, kMenuSeparatorFlags), entry("Old", "ID_OLD", 0)};
    ASSERT_TRUE(AssignMenuItemIds(file.get(), edited));
    EXPECT_EQ(edited[0].id, 0x4000); // the id of the same name in the file
    EXPECT_EQ(edited[1].id, 0x4001);
    EXPECT_EQ(edited[2].id, 0);
    EXPECT_EQ(edited[3].id, 0x4003); // not the one just given to ID_NEW

    // Every id taken: none is free, and none is handed out twice.
    items.resize(0xDFFF - 0x4000);
    // Fills 0x4000 to 0xDFFE. 0xDFFF stays unused and still is not offered, so the usable range
    // ends before it.
    for (int32_t id = 0x4000; id < 0xDFFF; ++id)
        items[size_t(id - 0x4000)].id = id;
    EXPECT_EQ(NextFreeMenuItemId(file.get()), std::nullopt);
    std::vector<ListItem> one = {entry("X", "ID_X", 0)};
    EXPECT_FALSE(AssignMenuItemIds(file.get(), one));
}

TEST(CodeFile, NameAndBytesAsGenerated)
{
    // The directory is dropped and the name is cut at its first dot, so "orders.v2.rc" gives
    // "orders". The second argument picks the ending: 1 for .c, 0 for .basic.
    EXPECT_EQ(DefaultCodeFileName("/home/u/forms/orders.v2.rc", 1), "orders.c");
    EXPECT_EQ(DefaultCodeFileName("orders.rc", 0), "orders.basic");
    auto dir = scratchDir();
    // Mixed line ends show that the text is written as it is, with no translation of line ends.
    const std::string text = "a\r\nb\nEND SUB\n\r\n";
    std::string error;
    ASSERT_TRUE(SaveGeneratedCode((dir / "new.basic").string(), text, error)) << error;
    EXPECT_EQ(readFile(dir / "new.basic"), text);
    // A missing directory is not created. The save returns false and fills in the error text.
    EXPECT_FALSE(SaveGeneratedCode((dir / "missing" / "x.c").string(), text, error));
    EXPECT_FALSE(error.empty());
}
