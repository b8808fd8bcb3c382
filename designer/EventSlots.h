// The rules of an item's event slots: which events its kind offers, the handler name proposed
// for an event, adding and removing handlers, and Cancel of an editing round.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "designer/ControlRec.h"

namespace designer {

enum SlotEdit : uint8_t { kSlotUnchanged = 0, kSlotDeleted = 1, kSlotAdded = 2 };

// The events an item of a kind can be given a handler for, in the order they are listed.
std::vector<uint32_t> EventsOffered(int type);

// "On", the event name after its first '_', and the item's name: OnClickOk1; empty when the
// event name has no '_'.
std::string ProposeHandlerName(std::string_view eventName, std::string_view itemName);

// The first slot that holds a handler for the event, -1 when none does.
int FindHandlerSlot(const ControlRec &item, uint32_t code);

enum class AddHandlerResult { Added, NoFreeSlot, BadName, NotOffered };
// Puts the handler into the first slot that is free or holds the event.
AddHandlerResult AddHandler(ControlRec &item, uint32_t code, std::string_view name);
// Clears the first slot of the event; false when there is none.
bool RemoveHandler(ControlRec &item, uint32_t code);

// An editing round: the slots are kept for Cancel and the edit marks cleared.
void BeginEventEdit(ControlRec &item);
void CancelEventEdit(ControlRec &item);

} // namespace designer
