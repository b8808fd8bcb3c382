// Text form and slot rules of the instance table; see CInstanceTbl.h.
#include "support/CInstanceTbl.h"

#include "support/StrPrintf.h"

#include <algorithm>

void CInstanceTbl::ReadData(std::istream &in, size_t maxSlots)
{
    m_slots.clear();
    unsigned long count = 0;
    if (!(in >> count) || count == 0)
        return;
    m_slots.assign(std::min<size_t>(count, maxSlots), 0);
    for (uint32_t &slot : m_slots) {
        unsigned long id = 0;
        if (!(in >> id))
            break;
        slot = uint32_t(id);
    }
}

void CInstanceTbl::WriteData(std::ostream &out) const
{
    out << m_slots.size() << ' ';
    for (uint32_t id : m_slots)
        out << id << ' ';
}

int CInstanceTbl::AssignIndex(uint32_t id, size_t maxSlots, const std::function<bool(size_t)> &mayTake)
{
    for (size_t i = 0; i < maxSlots; ++i) {
        if (i < m_slots.size() && m_slots[i] != 0)
            continue;
        if (mayTake && !mayTake(i))
            continue;
        SetSize(i + 1);
        m_slots[i] = id;
        return int(i);
    }
    return -1;
}

void CInstanceTbl::UnAssignIndex(size_t index)
{
    if (index < m_slots.size())
        m_slots[index] = 0;
}

bool CInstanceTbl::SearchInstance(uint32_t id, size_t leading) const
{
    auto end = leading == 0 || leading >= m_slots.size() ? m_slots.end() : m_slots.begin() + leading;
    return std::find(m_slots.begin(), end, id) != end;
}

int CInstanceTbl::CountInstances(std::string *trace) const
{
    int distinct = 0;
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i] && std::find(m_slots.begin(), m_slots.begin() + i, m_slots[i]) == m_slots.begin() + i)
            ++distinct;
    if (trace)
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i])
                *trace += StrPrintf("\n[%u/%u]-Inst[%u]=%u (%p)", 0u, unsigned(distinct), unsigned(i),
                                    m_slots[i], reinterpret_cast<void *>(uintptr_t(m_slots[i])));
    return distinct;
}

bool CInstanceTbl::IsHigherInstance(uint16_t index) const
{
    if (index >= m_slots.size() || m_slots[index] == 0)
        return false;
    return std::all_of(m_slots.begin() + index + 1, m_slots.end(), [](uint32_t id) { return id == 0; });
}
