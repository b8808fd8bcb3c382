// The context's local cache: up to 5 databases in use, each with up to 25 tables whose complete
// field lists were fetched when the table was selected. Field lookups for the current table are
// answered from here without a request.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "qdb_api.h"

namespace qdb {

constexpr size_t kDatabaseSlots = 5;
constexpr size_t kTablesPerSlot = 25;
constexpr size_t kDatabaseNameWidth = 8;
constexpr size_t kTableNameWidth = 32;
constexpr size_t kDescriptorSize = QDB_FIELD_DESCRIPTOR_SIZE;
constexpr size_t kMaxFields = QDB_MAX_FIELDS;
constexpr size_t kFieldListSize = QDB_FIELD_LIST_SIZE;
constexpr uint8_t kNone = 255;

// Field descriptor offsets.
namespace desc {
constexpr size_t kName = 0, kType = 33, kSubtype = 34, kLength = 35;
}

// name cut to width characters and padded with blanks.
std::string padName(std::string_view name, size_t width);

struct TableBlock {
    std::string name; // blank-padded to 32
    std::array<uint8_t, kFieldListSize> fields {};
};

struct DatabaseSlot {
    std::string name; // blank-padded to 8; empty when free
    uint8_t currentTable = kNone;
    std::array<std::unique_ptr<TableBlock>, kTablesPerSlot> tables;

    void clear();
    int find(std::string_view paddedTable) const; // entry or -1
};

class DatabaseSlots {
public:
    void reset();
    // After the server took the database in use: a free slot gets it; a full cache records
    // nothing (the database gets a slot when it is selected).
    void use(std::string_view database);
    void unuse(std::string_view database);
    // After the server made the database current. A database without a slot takes one,
    // evicting a slot that is not current when all are taken, so the cache never answers for
    // another database than the server's current one.
    void select(std::string_view database);

    DatabaseSlot *current();
    // The cached block of the current database's current table, or null.
    const TableBlock *currentTable();

private:
    int find(std::string_view paddedDatabase) const;
    int freeSlot() const;

    uint8_t m_current = kNone;
    std::array<DatabaseSlot, kDatabaseSlots> m_slots;
    size_t m_nextEviction = 0;
};

} // namespace qdb
