// The instance table in a shared block: every running instance gets a small slot number that
// no other running instance has, and can learn whether it is the highest one still running.
//
// An instance holds a named lock for each slot it was given. The lock dies with its holder, so
// a slot whose lock is free belongs to no running instance: every operation frees such slots
// before it works on the table, and the slot of an instance that crashed is reclaimed.
#pragma once

#include "support/CSharedMem.h"

#include <map>

class CInstanceTbl;

class QSC_INET_API CMapInstance : public CSharedMem {
public:
    explicit CMapInstance(std::string_view name = {}, int32_t size = 2048, bool global = false);
    ~CMapInstance() override;

    // The slot now held for id (an id unique to the running instance, such as its process
    // id); -1 when there is no memory, the table's lock could not be had, or id is 0 (which
    // would read as a free slot).
    int InstanceToIndex(uint32_t id);
    // Frees the slot; false when there is no memory, the index is negative or past the table.
    bool ResetIndexOfInstance(int index);
    // Frees the slot of an instance that ended, unless a running instance (this one included)
    // holds it: a slot named by a stale record may have been given out again meanwhile. True
    // when the slot is free now.
    bool ResetIndexOfEndedInstance(int index);
    // True when the slot is in use and no slot above it is.
    bool IsHigherInstance(int index);
    bool SearchInstance(uint32_t id);
    // Distinct ids in use, with one trace line per used slot; -1 when there is no memory.
    int CountInstances(std::string *trace = nullptr);

private:
    enum class Write { No, Yes };
    // Runs op on the table under the block's lock, after freeing the slots of dead instances,
    // and writes the table back when asked (or when a slot was freed). False when the lock
    // could not be had.
    template <typename Op> bool withTable(Write write, Op op);
    bool reclaimDeadSlots(CInstanceTbl &table);
    std::string slotLockName(size_t index) const;
    // Takes the slot's lock for this object; false when someone else holds it.
    bool holdSlot(size_t index);
    void releaseSlot(size_t index);

    std::map<size_t, std::unique_ptr<platform::NamedLock>> m_heldSlots;
};
