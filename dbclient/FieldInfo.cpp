// The field-list cache lookups. A list names at most 300 fields, the size of the answer
// buffer, so a longer list is refused rather than written past it.
#include "dbclient/FieldInfo.h"

#include <cstring>
#include <new>
#include <vector>

namespace qdb {
namespace {

constexpr int32_t kFunInfoFields = 63;

int32_t fromCache(const TableBlock &table, std::string_view names, uint8_t *list)
{
    if (!names.empty() && names.front() == '*') {
        std::memcpy(list, table.fields.data(), kFieldListSize);
        return QDB_OK;
    }
    std::vector<std::string_view> wanted = fieldNames(names);
    if (wanted.size() > kMaxFields)
        return QDB_INVALID_ARGUMENT;
    size_t copied = 0;
    for (std::string_view name : wanted) {
        std::string padded = padName(name, kTableNameWidth);
        for (size_t i = 0; i < kMaxFields; ++i) {
            const uint8_t *d = &table.fields[i * kDescriptorSize];
            if (d[desc::kName] == 0)
                break;
            if (std::memcmp(d + desc::kName, padded.data(), kTableNameWidth) == 0) {
                std::memcpy(list + copied++ * kDescriptorSize, d, kDescriptorSize);
                break;
            }
        }
    }
    return copied ? QDB_OK : QDB_FIELD_NOT_FOUND;
}

} // namespace

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> fieldNames(std::string_view list)
{
    std::vector<std::string_view> names;
    while (true) {
        size_t comma = list.find(',');
        std::string_view name = trimBlanks(list.substr(0, comma));
        if (!name.empty())
            names.push_back(name);
        if (comma == list.npos)
            return names;
        list.remove_prefix(comma + 1);
    }
}

int32_t infoFields(CClientData &c, const char *names, uint8_t *list)
{
    if (!list)
        return QDB_INVALID_ARGUMENT;
    if (const TableBlock *table = c.slots.currentTable()) {
        c.ret_val = fromCache(*table, names ? names : "", list);
        return c.ret_val;
    }
    return c.request(kQuery, kFunInfoFields,
                     {Arg::text(names), Arg::filled(list, int32_t(kFieldListSize))});
}

int32_t fieldDefinition(CClientData &c, const char *name, char *value, char *definition)
{
    constexpr int32_t kFunGetField = 58, kValueSize = 513, kDefinitionSize = 132;
    Arg second = value ? Arg::filled(value, kValueSize) : Arg::bytes("*", 1);
    return c.request(kQuery, kFunGetField,
                     {Arg::text(name), second, Arg::filled(definition, kDefinitionSize)});
}

int32_t cacheTable(CClientData &c, std::string_view table)
{
    DatabaseSlot *slot = c.slots.current();
    if (!slot)
        return QDB_NO_DATABASE;
    std::string padded = padName(table, kTableNameWidth);
    int entry = slot->find(padded);
    if (entry < 0) {
        for (size_t i = 0; i < slot->tables.size() && entry < 0; ++i)
            if (!slot->tables[i])
                entry = int(i);
        if (entry < 0)
            return QDB_FAILURE;
        auto block = std::unique_ptr<TableBlock>(new (std::nothrow) TableBlock);
        if (!block)
            return QDB_NO_MEMORY;
        block->name = padded;
        const uint8_t previous = slot->currentTable;
        // With no current table the field list comes from the server.
        slot->currentTable = kNone;
        int32_t rc = infoFields(c, "*", block->fields.data());
        if (rc != QDB_OK) {
            slot->currentTable = previous;
            return rc;
        }
        slot->tables[size_t(entry)] = std::move(block);
    }
    slot->currentTable = uint8_t(entry);
    return QDB_OK;
}

int32_t dropTable(CClientData &c, std::string_view table)
{
    DatabaseSlot *slot = c.slots.current();
    if (!slot)
        return QDB_NO_DATABASE;
    int entry = slot->find(padName(table, kTableNameWidth));
    if (entry < 0)
        return QDB_FAILURE;
    slot->tables[size_t(entry)].reset();
    if (slot->currentTable == entry)
        slot->currentTable = kNone;
    return QDB_OK;
}

} // namespace qdb
