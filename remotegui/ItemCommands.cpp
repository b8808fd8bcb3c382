/*
 * Handles the five item commands: the handlers find the window named in the command packet and
 * move items or the selection between the host and that window's control. Texts from the host go
 * through ParseItemText on their way in, and texts going back go through TextToHost. A control
 * that offers no list for the command is reported as a class error naming the kinds that would do.
 * Results leave as a return code, as words written back into the packet, or as out data.
 */
#include "remotegui/ItemCommands.h"

#include <cstring>

#include "platform/bytes.h"
#include "remotegui/CDwm.h"
#include "remotegui/DwmStrings.h"
#include "remotegui/HostText.h"
#include "remotegui/HostWindows.h"
#include "remotegui/ItemText.h"

namespace remotegui {

using namespace terminal;
using platform::loadLe16;
using platform::storeLe16;

namespace {

constexpr const char *kListKinds = "wCLASS_COMBO_BOX or wCLASS_LIST_BOX or wCLASS_TREE_LIST";
constexpr const char *kTextKinds =
    "wCLASS_COMBO_BOX or wCLASS_LIST_BOX or wCLASS_TREE_LIST or wCLASS_CONTEXT_MENU or wCLASS_MENU";
// The kind is read at offset 16 and the count at 18; the first text starts at 22.
constexpr size_t kSetListHeader = 16 + 6;

struct Target {
    CWMObj *obj = nullptr;
    HostWindow *window = nullptr;
};

// Needs at least 18 bytes in the packet. An object can be found while its window is not a
// HostWindow, so callers test the two pointers separately.
Target targetOf(CDwm &dwm, std::span<uint8_t> p)
{
    Target t;
    t.obj = dwm.LookupWindow(int16_t(loadLe16(p.data() + 16)), LookupMode::Find);
    if (t.obj)
        t.window = dynamic_cast<HostWindow *>(t.obj->GetWnd());
    return t;
}

// Dereferences the object, so it may be called only after the lookup found one.
void reportClass(CDwm &dwm, const Target &t, const char *command, const char *expected)
{
    dwm.ReportCmdError(ItemClassText(command, t.obj->windowNumber(), t.obj->typeCode(), expected));
}

} // namespace

int32_t DoSetList(CDwm &dwm, std::span<uint8_t> p)
{
    const auto second = dwm.GetSecondPacket();
    const Target t = targetOf(dwm, p);
    if (!second || !t.window || second->size() < kSetListHeader)
        return -1;
    ItemList list;
    list.kind = loadLe16(second->data() + 16);
    const uint16_t count = loadLe16(second->data() + 18);
    const ItemTextConversion convert = dwm.ItemConversion(false);
    size_t at = kSetListHeader;
    // Stops at the count or at the end of the data, whichever comes first, so too large a count
    // just gives a shorter list.
    for (uint16_t i = 0; i < count && at < second->size(); ++i) {
        const auto *start = reinterpret_cast<const char *>(second->data() + at);
        // The last text may lack its terminating zero, so the scan is bounded by the bytes left.
        const size_t n = strnlen(start, second->size() - at);
        // An empty text still adds an empty slot, which keeps the indexes of the items after it.
        list.items.push_back(ParseItemText(std::string_view(start, n), nullptr, convert));
        at += n + 1;
    }
    const std::optional<int> taken = t.window->setItemList(std::move(list));
    if (!taken)
        reportClass(dwm, t, "cwSetList", kListKinds);
    return taken.value_or(-1);
}

int32_t DoSetIndex(CDwm &dwm, std::span<uint8_t> p)
{
    const Target t = targetOf(dwm, p);
    // An object without a HostWindow is reported like a refused selection; an unknown window
    // number is passed over silently. The result is 0 in all these cases.
    if (t.obj && (!t.window || !t.window->setListSelection(ItemIndex(loadLe16(p.data() + 18)))))
        reportClass(dwm, t, "cwSetIndex", kListKinds);
    return 0;
}

int32_t DoGetIndex(CDwm &dwm, std::span<uint8_t> p)
{
    const Target t = targetOf(dwm, p);
    const auto selection = t.window ? t.window->listSelection() : std::nullopt;
    if (t.obj && !selection)
        reportClass(dwm, t, "cwGetIndex", kListKinds);
    // With no selection the packet gets 0xFFFF, the host's -1, and a zero second word.
    storeLe16(p.data() + 18, uint16_t(selection ? selection->first : -1));
    storeLe16(p.data() + 20, uint16_t(selection ? selection->second : 0));
    return 0;
}

int32_t DoSetItem(CDwm &dwm, std::span<uint8_t> p)
{
    const Target t = targetOf(dwm, p);
    const auto in = dwm.GetInStrings(1, 0);
    if (!t.window || !in)
        return -1;
    const ItemList *current = t.window->itemList();
    if (!current) {
        reportClass(dwm, t, "cwSetItem", kListKinds);
        return -1;
    }
    const int index = ItemIndex(loadLe16(p.data() + 18));
    const std::string text = in->texts.empty() ? std::string() : in->texts[0];
    std::optional<HostItem> item = ParseItemText(text, &in->trailer, dwm.ItemConversion(false));
    // Only an index inside the list, or the one just past its end for a new item, is stored.
    const bool inside = index >= 0 && size_t(index) < current->size();
    // With three items, index 3 appends while 4 and -1 are refused. An empty text parses to no
    // item, which is passed on for an index inside the list but cannot append.
    const bool appended = item && index >= 0 && size_t(index) == current->size();
    int rc = -1;
    if (inside || appended)
        rc = t.window->storeItem(size_t(index), std::move(item)).value_or(-1);
    // Covers refused indexes too, since the code is still -1 for them. The text reported is the
    // host's own, with its codes and before conversion.
    if (rc != 0)
        dwm.SetErrorText(ItemNotStoredText(index, text, rc));
    return rc;
}

int32_t DoGetItem(CDwm &dwm, std::span<uint8_t> p)
{
    const Target t = targetOf(dwm, p);
    if (!t.window)
        return -1;
    // Tells a control without a list, which is reported, from an index without a text, which only
    // returns -1.
    if (!t.window->itemList()) {
        reportClass(dwm, t, "cwGetItem", kTextKinds);
        return -1;
    }
    std::optional<std::string> text = t.window->itemText(ItemIndex(loadLe16(p.data() + 18)));
    if (!text)
        return -1;
    // The conversion runs before the zero is added, so the size sent is that of the converted text
    // plus its terminator.
    TextToHost(*text, true);
    text->push_back('\0');
    dwm.SetOutData(std::span(reinterpret_cast<const uint8_t *>(text->data()), text->size()));
    return 0;
}

} // namespace remotegui
