// Instance table operations under the block's lock; see CMapInstance.h.
#include "support/CMapInstance.h"

#include "support/CInstanceTbl.h"

#include "platform/namedlock.h"

#include <cstring>
#include <sstream>

CMapInstance::CMapInstance(std::string_view name, int32_t size, bool global) : CSharedMem(name, size, global) {}

CMapInstance::~CMapInstance() = default;

std::string CMapInstance::slotLockName(size_t index) const
{
    return m_strName + "_Slot" + std::to_string(index);
}

bool CMapInstance::holdSlot(size_t index)
{
    if (m_heldSlots.count(index))
        return true;
    try {
        auto lock = std::make_unique<platform::NamedLock>(slotLockName(index));
        if (!lock->tryLock())
            return false;
        m_heldSlots.emplace(index, std::move(lock));
        return true;
    } catch (const std::exception &) {
        return false; // a slot whose lock cannot be had is not given out
    }
}

void CMapInstance::releaseSlot(size_t index)
{
    m_heldSlots.erase(index); // the lock's destructor releases it
}

bool CMapInstance::reclaimDeadSlots(CInstanceTbl &table)
{
    bool changed = false;
    for (size_t i = 0; i < table.GetSize(); ++i) {
        if (table.GetAt(i) == 0 || m_heldSlots.count(i))
            continue;
        try {
            platform::NamedLock probe(slotLockName(i));
            if (probe.tryLock()) { // nobody holds the slot: its instance has ended
                table.SetAt(i, 0);
                changed = true;
            }
        } catch (const std::exception &) {
            // Without its lock file nothing can be said about the slot: it stays as it is.
        }
    }
    return changed;
}

template <typename Op> bool CMapInstance::withTable(Write write, Op op)
{
    uint8_t *mem = GetMemPtr();
    platform::NamedLockGuard guard(*m_pSema, kLockTimeout);
    if (!guard)
        return false;
    const size_t size = size_t(m_nSize);
    std::istringstream in(std::string(reinterpret_cast<const char *>(mem), size));
    CInstanceTbl table;
    // Every slot takes at least two characters ("0 "), which bounds any count a torn or
    // foreign text may claim.
    table.ReadData(in, size / 2);
    const bool reclaimed = reclaimDeadSlots(table);
    if (!op(table))
        return false;
    if (write == Write::Yes || reclaimed) {
        std::ostringstream out;
        table.WriteData(out);
        const std::string text = out.str();
        if (text.size() > size)
            return false; // the block keeps its last whole table
        std::memcpy(mem, text.data(), text.size());
    }
    return true;
}

int CMapInstance::InstanceToIndex(uint32_t id)
{
    if (!GetMemPtr() || id == 0)
        return -1;
    int index = -1;
    const bool stored = withTable(Write::Yes, [&](CInstanceTbl &table) {
        // The first free slot whose lock can be had; a slot freed by another instance while
        // its owner still runs keeps that owner's lock and is passed over.
        index = table.AssignIndex(id, size_t(m_nSize) / 2, [this](size_t i) { return holdSlot(i); });
        return index >= 0;
    });
    if (!stored && index >= 0) {
        // The table could not be written: the slot is not ours after all.
        releaseSlot(size_t(index));
        index = -1;
    }
    return index;
}

bool CMapInstance::ResetIndexOfInstance(int index)
{
    if (!GetMemPtr() || index < 0)
        return false;
    bool done = false;
    withTable(Write::Yes, [&](CInstanceTbl &table) {
        if (size_t(index) >= table.GetSize())
            return false;
        table.UnAssignIndex(size_t(index));
        releaseSlot(size_t(index));
        done = true;
        return true;
    });
    return done;
}

bool CMapInstance::ResetIndexOfEndedInstance(int index)
{
    if (!GetMemPtr() || index < 0)
        return false;
    bool free = false;
    // Every pass over the table frees the slots nobody holds; what is left is held.
    withTable(Write::No, [&](CInstanceTbl &table) {
        free = size_t(index) >= table.GetSize() || table.GetAt(size_t(index)) == 0;
        return true;
    });
    return free;
}

bool CMapInstance::IsHigherInstance(int index)
{
    if (!GetMemPtr() || index < 0 || index > UINT16_MAX)
        return false;
    bool higher = false;
    withTable(Write::Yes, [&](CInstanceTbl &table) {
        higher = table.IsHigherInstance(uint16_t(index));
        return true;
    });
    return higher;
}

bool CMapInstance::SearchInstance(uint32_t id)
{
    if (!GetMemPtr())
        return false;
    bool found = false;
    withTable(Write::No, [&](CInstanceTbl &table) {
        found = table.SearchInstance(id);
        return true;
    });
    return found;
}

int CMapInstance::CountInstances(std::string *trace)
{
    if (!GetMemPtr())
        return -1;
    int count = -1;
    withTable(Write::No, [&](CInstanceTbl &table) {
        count = table.CountInstances(trace);
        return true;
    });
    return count;
}
