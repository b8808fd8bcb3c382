// Exported database and table functions; the local cache follows the server only after the
// server returned success.
#include "qdb_api.h"

#include "dbclient/ClientList.h"
#include "dbclient/FieldInfo.h"

#include <cstring>

using namespace qdb;

namespace {

std::string_view orEmpty(const char *s) { return s ? s : ""; }

// A request whose single argument is a name converted for the server.
int32_t nameRequest(CClientData &c, int32_t funId, const char *name)
{
    std::string converted = c.toServer(name);
    return c.request(kChange, funId, {Arg::text(converted.c_str())});
}

} // namespace

int32_t QDB_UseDB(const char *database)
{
    return withClient([&](CClientData &c) -> int32_t {
        int32_t rc = nameRequest(c, 3, database);
        if (rc == QDB_OK)
            c.slots.use(orEmpty(database));
        return rc;
    });
}

int32_t QDB_UnUseDB(const char *database)
{
    return withClient([&](CClientData &c) -> int32_t {
        int32_t rc = nameRequest(c, 4, database);
        if (rc == QDB_OK)
            c.slots.unuse(orEmpty(database));
        return rc;
    });
}

int32_t QDB_SelDB(const char *database)
{
    return withClient([&](CClientData &c) -> int32_t {
        int32_t rc = nameRequest(c, 5, database);
        if (rc == QDB_OK)
            c.slots.select(orEmpty(database));
        return rc;
    });
}

int32_t QDB_GetDB(char *database) { return call(kQuery, 6, {Arg::filled(database, 9)}); }

int32_t QDB_OpenTable(const char *table, const char *p2, const char *p3)
{
    return withClient([&](CClientData &c) -> int32_t {
        std::string converted = c.toServer(table);
        return c.request(kChange, 10, {Arg::text(converted.c_str()), Arg::text(p2), Arg::text(p3)});
    });
}

int32_t QDB_CloseTable(const char *table)
{
    return withClient([&](CClientData &c) -> int32_t {
        int32_t rc = nameRequest(c, 11, table);
        if (rc != QDB_OK)
            return rc;
        return c.ret_val = dropTable(c, orEmpty(table));
    });
}

int32_t QDB_SelTable(const char *table, const char *p2)
{
    return withClient([&](CClientData &c) -> int32_t {
        std::string t = c.toServer(table), second = c.toServer(p2);
        int32_t rc = c.request(kChange, 12, {Arg::text(t.c_str()), Arg::text(second.c_str())});
        if (rc != QDB_OK)
            return rc;
        return c.ret_val = cacheTable(c, orEmpty(table));
    });
}

int32_t QDB_GetTable(char *table) { return call(kQuery, 13, {Arg::filled(table, 33)}); }

int32_t QDB_Alias(const char *p1, const char *p2, const char *p3)
{
    return call(kChange, 39, {Arg::text(p1), Arg::text(p2), Arg::text(p3)});
}

int32_t Q_InfoFields(const char *fieldNames, char *fieldList)
{
    return withClient([&](CClientData &c) -> int32_t {
        return infoFields(c, fieldNames, reinterpret_cast<uint8_t *>(fieldList));
    });
}

int32_t Q_PFields(const char *fieldList, int32_t length)
{
    return withClient([&](CClientData &c) -> int32_t {
        char current[33] = {};
        if (int32_t rc = c.request(kQuery, 13, {Arg::filled(current, sizeof current)}); rc != QDB_OK)
            return rc;
        std::string table(current, strnlen(current, sizeof current));
        int32_t rc = c.request(kChange, 61, {Arg::bytes(fieldList, length), Arg::value(length)});
        if (rc != QDB_OK)
            return rc;
        if (int32_t dropped = dropTable(c, table); dropped != QDB_OK)
            return c.ret_val = dropped;
        return c.ret_val = cacheTable(c, table);
    });
}
