// Bookkeeping of the database slots; only called after the server returned success.
#include "dbclient/DatabaseSlots.h"

namespace qdb {

std::string padName(std::string_view name, size_t width)
{
    std::string out(name.substr(0, width));
    out.resize(width, ' ');
    return out;
}

void DatabaseSlot::clear()
{
    name.clear();
    currentTable = kNone;
    for (auto &t : tables)
        t.reset();
}

int DatabaseSlot::find(std::string_view paddedTable) const
{
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i] && tables[i]->name == paddedTable)
            return int(i);
    return -1;
}

void DatabaseSlots::reset()
{
    m_current = kNone;
    for (auto &s : m_slots)
        s.clear();
}

int DatabaseSlots::find(std::string_view paddedDatabase) const
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (!m_slots[i].name.empty() && m_slots[i].name == paddedDatabase)
            return int(i);
    return -1;
}

int DatabaseSlots::freeSlot() const
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].name.empty())
            return int(i);
    return -1;
}

void DatabaseSlots::use(std::string_view database)
{
    std::string padded = padName(database, kDatabaseNameWidth);
    if (find(padded) >= 0)
        return;
    int slot = freeSlot();
    if (slot < 0)
        return;
    m_slots[size_t(slot)].clear();
    m_slots[size_t(slot)].name = padded;
}

void DatabaseSlots::unuse(std::string_view database)
{
    int slot = find(padName(database, kDatabaseNameWidth));
    if (slot < 0)
        return;
    if (m_current == slot)
        m_current = kNone;
    m_slots[size_t(slot)].clear();
}

void DatabaseSlots::select(std::string_view database)
{
    std::string padded = padName(database, kDatabaseNameWidth);
    int slot = find(padded);
    if (slot < 0)
        slot = freeSlot();
    if (slot < 0) {
        // Round robin over the slots that are not current; with five slots one always is.
        do
            m_nextEviction = (m_nextEviction + 1) % m_slots.size();
        while (m_nextEviction == m_current);
        slot = int(m_nextEviction);
    }
    DatabaseSlot &s = m_slots[size_t(slot)];
    if (s.name != padded) {
        s.clear();
        s.name = padded;
    }
    m_current = uint8_t(slot);
}

DatabaseSlot *DatabaseSlots::current()
{
    return m_current == kNone ? nullptr : &m_slots[m_current];
}

const TableBlock *DatabaseSlots::currentTable()
{
    DatabaseSlot *s = current();
    if (!s || s->currentTable == kNone)
        return nullptr;
    const TableBlock *t = s->tables[s->currentTable].get();
    return t && !t->name.empty() && t->name[0] != '\0' ? t : nullptr;
}

} // namespace qdb
