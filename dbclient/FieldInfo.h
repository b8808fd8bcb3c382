// Field information for the current table: from the cache when the table is cached, else
// from the server. Shared by the table and record functions.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "dbclient/CClientData.h"

namespace qdb {

// s without the blanks at either end.
std::string_view trimBlanks(std::string_view s);
// The names of a comma-separated field list, blanks trimmed, empty names dropped.
std::vector<std::string_view> fieldNames(std::string_view list);

// Q_InfoFields: fills list (12900 bytes) with the descriptors of the named fields.
int32_t infoFields(CClientData &c, const char *names, uint8_t *list);

// Q_GetField: the 132-byte definition of a field; a null value buffer sends "*".
int32_t fieldDefinition(CClientData &c, const char *name, char *value513, char *definition132);

// The current database's table cache after the server selected or refreshed the table:
// loads its field list when it is not cached and makes it current.
int32_t cacheTable(CClientData &c, std::string_view table);
// Drops a cached table; 2021 without a current database, 2001 when it is not cached.
int32_t dropTable(CClientData &c, std::string_view table);

} // namespace qdb
