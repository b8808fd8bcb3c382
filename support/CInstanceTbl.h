// The table of instance slots kept as text in a shared block: "<count> <id> <id> ... ", each
// number unsigned decimal followed by one blank. A slot holding 0 is free; the table never
// shrinks. It lives only inside one operation of CMapInstance.
#pragma once

#include "support/QscInetExport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

class QSC_INET_API CInstanceTbl {
public:
    // Fills the table from the text form. Reading stops at the first byte that is no number
    // (a new block is all zero bytes: an empty table); a count larger than the text could hold
    // is cut to maxSlots, and missing values read as free slots.
    void ReadData(std::istream &in, size_t maxSlots);
    void WriteData(std::ostream &out) const;

    // Index of the first free slot among the first maxSlots (slots past the table's end count
    // as free, so the id is appended when none inside is) that mayTake (none: any) accepts;
    // that slot now holds id. -1 when there is none.
    int AssignIndex(uint32_t id, size_t maxSlots = SIZE_MAX, const std::function<bool(size_t)> &mayTake = {});
    void UnAssignIndex(size_t index);
    // True when one of the first `leading` slots (0: all) holds id.
    bool SearchInstance(uint32_t id, size_t leading = 0) const;
    // Number of distinct non-zero ids; with a trace, one line per used slot.
    int CountInstances(std::string *trace = nullptr) const;
    // True when the slot is in use and every slot above it is free.
    bool IsHigherInstance(uint16_t index) const;

    size_t GetSize() const { return m_slots.size(); }
    // Grows the table with free slots (it never shrinks).
    void SetSize(size_t size) { m_slots.resize(std::max(size, m_slots.size()), 0); }
    uint32_t GetAt(size_t index) const { return m_slots.at(index); }
    void SetAt(size_t index, uint32_t id) { m_slots.at(index) = id; }
    const std::vector<uint32_t> &Slots() const { return m_slots; }

private:
    std::vector<uint32_t> m_slots;
};
