// Event slots of an item and the events its kind offers.
#include "designer/EventSlots.h"

#include <algorithm>

#include "designer/HostNames.h"

namespace designer {

namespace {

// Decides which events an item's kind offers and keeps the handlers in the item's fixed array of
// event slots. AddHandler checks a code against EventsOffered before it writes a slot, and a slot
// with code 0 is free. Adding and removing also mark the slot at the same index in slotEdits. An
// editing round starts with BeginEventEdit, whose copy of the slots CancelEventEdit puts back.
enum : uint32_t {
    kChange = 68, kClick = 33, kContext = 34, kGotFocus = 65, kKeyDown = 18, kKeyPress = 24,
    kKeyScan = 17, kKeyUp = 20, kLostFocus = 72, kResize = 49, kScroll = 129, kTerminate = 66,
};

// The listing order of the events: alphabetical by name.
constexpr uint32_t kListOrder[] = {kChange, kClick, kContext, kGotFocus, kKeyDown, kKeyPress,
                                   kKeyScan, kKeyUp, kLostFocus, kResize, kScroll, kTerminate};

// Gives the events beyond click and context, which EventsOffered adds for every kind. A kind that
// is not listed gets an empty list and so offers just those two.
std::vector<uint32_t> furtherEvents(int type)
{
    const std::vector<uint32_t> keys = {kGotFocus, kKeyDown, kKeyPress, kKeyScan, kKeyUp, kLostFocus};
    auto with = [&](std::initializer_list<uint32_t> more) {
        std::vector<uint32_t> v = keys;
        v.insert(v.end(), more);
        return v;
    };
    switch (type) {
    case kCodeForm: return with({kResize, kTerminate});
    case kCodeText: case kCodeSpin: case kCodeHScroll: case kCodeVScroll:
        return with({kChange, kScroll});
    case kCodeCheck: case kCodeOption: case kCodeCombo: case kCodeList: case kCodeTree:
    case kCodeComboEx: case kCodeListView:
        return with({kChange});
    case kCodePush: return keys;
    case kCodeDate: return {kGotFocus, kKeyDown, kKeyUp, kLostFocus, kChange};
    default: return {};
    }
}

} // namespace

std::vector<uint32_t> EventsOffered(int type)
{
    std::vector<uint32_t> offered = furtherEvents(type);
    offered.push_back(kClick);
    offered.push_back(kContext);
    std::vector<uint32_t> listed;
    // Walking kListOrder sets the order of the result, whatever order the kinds were written in. A
    // new event code must be entered there too, or it is dropped here without notice.
    for (uint32_t code : kListOrder)
        if (std::find(offered.begin(), offered.end(), code) != offered.end())
            listed.push_back(code);
    return listed;
}

std::string ProposeHandlerName(std::string_view eventName, std::string_view itemName)
{
    size_t underscore = eventName.find('_');
    if (underscore == std::string_view::npos)
        return {};
    return "On" + std::string(eventName.substr(underscore + 1)) + std::string(itemName);
}

int FindHandlerSlot(const ControlRec &item, uint32_t code)
{
    // A slot that has the code but an empty handler name does not count as a handler.
    for (size_t i = 0; i < kEventSlots; ++i)
        if (item.events[i].code == code && !item.events[i].handler.empty())
            return int(i);
    return -1;
}

AddHandlerResult AddHandler(ControlRec &item, uint32_t code, std::string_view name)
{
    const auto offered = EventsOffered(item.type);
    // The event is checked before the name, and both before the slots, so a refused call leaves
    // the item unchanged.
    if (std::find(offered.begin(), offered.end(), code) == offered.end())
        return AddHandlerResult::NotOffered;
    if (!IsHostIdentifier(name))
        return AddHandlerResult::BadName;
    for (size_t i = 0; i < kEventSlots; ++i) {
        EventSlot &slot = item.events[i];
        if (slot.code == 0 || slot.code == code) {
            slot = {code, std::string(name)};
            item.slotEdits[i] = kSlotAdded;
            return AddHandlerResult::Added;
        }
    }
    return AddHandlerResult::NoFreeSlot;
}

bool RemoveHandler(ControlRec &item, uint32_t code)
{
    for (size_t i = 0; i < kEventSlots; ++i)
        if (item.events[i].code == code) {
            // The slot is emptied in place and later slots do not move up, which keeps the indexes
            // of events, slotEdits and eventBackup in step.
            item.events[i] = {};
            item.slotEdits[i] = kSlotDeleted;
            return true;
        }
    return false;
}

void BeginEventEdit(ControlRec &item)
{
    item.slotEdits = {};
    item.eventBackup = item.events;
}

// Needs a BeginEventEdit before it for the same item, since it restores whatever eventBackup
// holds.
void CancelEventEdit(ControlRec &item)
{
    item.events = item.eventBackup;
    item.slotEdits = {};
}

} // namespace designer
