/*
 * Sets and reads one item of a list-like host window. The packet's little-endian words name the
 * window (byte 16), the item (byte 18) and its level, image and flags (bytes 20, 22 and 24); texts
 * travel beside it, in through GetInStrings and out through SetOutData. Both commands resolve the
 * window, then its item list, then the index, and answer 0, or -1 at the first step that fails.
 */
#include "remotegui/TreeCommands.h"

#include "platform/bytes.h"
#include "remotegui/CDwm.h"
#include "remotegui/DwmStrings.h"
#include "remotegui/HostText.h"
#include "remotegui/HostWindows.h"

namespace remotegui {

using namespace terminal;
using platform::loadLe16;
using platform::storeLe16;

namespace {

constexpr const char *kTreeKinds = "wCLASS_TREE_LIST or wCLASS_LIST_BOX or wCLASS_COMBO_BOX";
// Texts as Windows shows them: ANSI, each carriage return followed by a line feed.
constexpr int kAnsiWithLineFeeds = 2;

// Sets obj even when the result is null, which also happens when the object's window is not a
// HostWindow. A non-null result means obj is set too, so the callers may then name it in their
// error texts.
HostWindow *windowOf(CDwm &dwm, std::span<uint8_t> p, CWMObj *&obj)
{
    obj = dwm.LookupWindow(int16_t(loadLe16(p.data() + 16)), LookupMode::Find);
    return obj ? dynamic_cast<HostWindow *>(obj->GetWnd()) : nullptr;
}

} // namespace

int32_t DoSetTree(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = nullptr;
    HostWindow *window = windowOf(dwm, p, obj);
    if (!window)
        return -1;
    const ItemList *current = window->itemList();
    if (!current) {
        dwm.ReportCmdError(ItemClassText("cwSetTree", obj->windowNumber(), obj->typeCode(), kTreeKinds));
        return -1;
    }
    const int index = ItemIndex(loadLe16(p.data() + 18));
    const std::optional<InStrings> in = dwm.GetInStrings(1, kAnsiWithLineFeeds);
    HostItem item;
    // An empty text counts as none, so together with flags other than the separator's it leads to
    // the deletion below.
    if (in && !in->texts.empty() && !in->texts[0].empty())
        item.text = in->texts[0];
    item.level = loadLe16(p.data() + 20);
    // The packet's image number is one below the stored one: -1 is kept as 0 and 4 as 5. DoGetTree
    // takes the one off again.
    item.image = int16_t(loadLe16(p.data() + 22)) + 1;
    item.flags = loadLe16(p.data() + 24);
    if (in)
        item.fileRecord = in->trailer;
    item.filled = true;
    item.changed = true;

    // An item without text that is no separator deletes the one at the index.
    const bool kept = item.text || item.flags == kItemSeparator;
    // Stays empty when nothing is tried, that is for a negative index or a deletion at or past the
    // end; the check below then treats it as -1.
    std::optional<int> rc;
    if (index >= 0 && (kept || size_t(index) < current->size()))
        rc = window->storeItem(size_t(index), kept ? std::optional<HostItem>(std::move(item)) : std::nullopt);
    if (rc.value_or(-1) != 0) {
        const std::string text = in && !in->texts.empty() ? in->texts[0] : std::string();
        dwm.SetErrorText(ItemNotStoredText(index, text, rc.value_or(-1)));
        return -1;
    }
    return 0;
}

int32_t DoGetTree(CDwm &dwm, std::span<uint8_t> p)
{
    CWMObj *obj = nullptr;
    HostWindow *window = windowOf(dwm, p, obj);
    if (!window)
        return -1;
    const ItemList *list = window->itemList();
    if (!list) {
        dwm.ReportCmdError(ItemClassText("cwGetTree", obj->windowNumber(), obj->typeCode(), kTreeKinds));
        return -1;
    }
    const int index = ItemIndex(loadLe16(p.data() + 18));
    const HostItem *item = index >= 0 ? list->at(size_t(index)) : nullptr;
    if (!item)
        return -1;
    storeLe16(p.data() + 20, uint16_t(item->level));
    storeLe16(p.data() + 22, uint16_t(item->image - 1));
    storeLe16(p.data() + 24, uint16_t(item->flags));
    // Both texts are sent, each closed by a zero, so that the second can be found even when the
    // first is missing.
    std::string data;
    for (const std::optional<std::string> &text : {item->text, item->text2}) {
        std::string part = text.value_or(std::string());
        data += TextToHost(part, true);
        data.push_back('\0');
    }
    dwm.SetOutData(std::span(reinterpret_cast<const uint8_t *>(data.data()), data.size()));
    return 0;
}

} // namespace remotegui
