// Exported catalogue, user and privilege functions: one request each. The library moves the
// catalogue records whole and converts only the texts the server sends in its own set.
#include "qdb_api.h"

#include "dbclient/ClientList.h"
#include "dbclient/FieldInfo.h"
#include "dbclient/Trace.h"

#include <cerrno>
#include <cstring>

using namespace qdb;
using A = qdb::Arg;

namespace {

// Array answers: the packet carries the caller's count, the answer the count returned. The
// conversion covers the returned entries; a count past the caller's is the server's fault
// and an error, never a reason to touch more of the buffer.
int32_t convertEntries(CClientData &c, int32_t rc, int32_t wanted, int32_t returned,
                       char *buffer, size_t entrySize, size_t textSize)
{
    if (!c.answered || !buffer)
        return rc;
    if (returned < 0 || returned > wanted) {
        trace::line("array answer: the server returned %d entries of %d asked\n", returned, wanted);
        c.lastError = EPROTO;
        return c.ret_val = QDB_FAILURE;
    }
    for (int32_t i = 0; i < returned; ++i)
        c.fromServer(std::span(reinterpret_cast<uint8_t *>(buffer) + size_t(i) * entrySize, textSize));
    return rc;
}

// A zero-terminated text inside a fixed record, converted up to its zero or the record's end.
void convertText(CClientData &c, char *record, size_t at, size_t end)
{
    char *text = record + at;
    c.fromServer(std::span(reinterpret_cast<uint8_t *>(text), strnlen(text, end - at)));
}

} // namespace

int32_t Q_AddConstrain(const char *p1, const void *p2) { return call(kChange, 42, {A::text(p1), A::bytes(p2, 364)}); }
int32_t Q_AddField(const char *p1, const char *p2, const void *p3)
{
    return call(kChange, 55, {A::text(p1), A::text(p2), A::bytes(p3, 132)});
}
int32_t Q_AddFXREF(const char *p1, const char *p2, const char *p3, const char *p4,
                   const char *p5, const char *p6, const char *p7)
{
    return call(kChange, 47, {A::text(p1), A::text(p2), A::text(p3), A::text(p4), A::text(p5),
                              A::text(p6), A::text(p7)});
}
int32_t Q_AddIFields(const char *p1, const char *p2, int32_t p3)
{
    return call(kChange, 64, {A::text(p1), A::text(p2), A::value(p3)});
}
int32_t Q_AddTXREF(const char *p1, const char *p2, const char *p3, const char *p4,
                   const char *p5, const char *p6, const char *p7)
{
    return call(kChange, 48, {A::text(p1), A::text(p2), A::text(p3), A::text(p4), A::text(p5),
                              A::text(p6), A::text(p7)});
}
int32_t Q_AddUser(const char *p1, const char *p2, const char *p3)
{
    return call(kChange, 96, {A::text(p1), A::text(p2), A::text(p3)});
}
int32_t Q_CanBeDelete(const char *p1) { return call(kChange, 62, {A::text(p1)}); }
int32_t Q_CFUsers(const char *p1) { return call(kChange, 101, {A::text(p1)}); }
int32_t Q_Create(const char *p1, int32_t p2, int32_t p3)
{
    return call(kChange, 91, {A::text(p1), A::value(p2), A::value(p3)});
}
int32_t Q_CreTable(const char *p1, const char *p2, const char *p3, const void *p4)
{
    return call(kChange, 70, {A::text(p1), A::text(p2), A::text(p3), A::bytes(p4, 113)});
}
int32_t Q_CurrentKey(char *key, int32_t length) { return call(kQuery, 35, {A::filled(key, length), A::value(length)}); }

int32_t Q_DataBase(int32_t entries, char *names)
{
    return withClient([&](CClientData &c) -> int32_t {
        int32_t returned = 0;
        A count = A::value(entries);
        count.wordOut = &returned;
        int32_t rc = c.request(kQuery, 83, {count, A::filledArray(names, entries, 9)});
        return convertEntries(c, rc, entries, returned, names, 9, 9);
    });
}

int32_t Q_DbTables(int32_t entries, char *names)
{
    return withClient([&](CClientData &c) -> int32_t {
        int32_t returned = 0;
        A count = A::value(entries);
        count.wordOut = &returned;
        int32_t rc = c.request(kQuery, 71, {count, A::filledArray(names, entries, 33)});
        return convertEntries(c, rc, entries, returned, names, 33, 33);
    });
}

int32_t Q_DelConstrain(const char *p1, int32_t p2) { return call(kChange, 43, {A::text(p1), A::value(p2)}); }
int32_t Q_DelDB(void) { return call(kChange, 85, {}); }
int32_t Q_DelDefaultValue(const char *p1) { return call(kChange, 131, {A::text(p1)}); }
int32_t Q_DelField(const char *p1) { return call(kChange, 56, {A::text(p1)}); }
int32_t Q_DelFXREF(const char *p1, const char *p2, const char *p3, const char *p4)
{
    return call(kChange, 49, {A::text(p1), A::text(p2), A::text(p3), A::text(p4)});
}
int32_t Q_DelIFields(const char *p1, const char *p2) { return call(kChange, 65, {A::text(p1), A::text(p2)}); }
int32_t Q_DelTable(const char *p1, int32_t p2) { return call(kChange, 72, {A::text(p1), A::value(p2)}); }
int32_t Q_DelTXREF(const char *p1, const char *p2, const char *p3, const char *p4)
{
    return call(kChange, 50, {A::text(p1), A::text(p2), A::text(p3), A::text(p4)});
}
int32_t Q_DelUser(const char *p1, const char *p2, const char *p3)
{
    return call(kChange, 97, {A::text(p1), A::text(p2), A::text(p3)});
}
int32_t Q_DelXREF(const char *p1) { return call(kChange, 125, {A::text(p1)}); }
int32_t Q_DFUsers(const char *p1) { return call(kChange, 102, {A::text(p1)}); }

int32_t Q_Exist(const char *p1, char *p2, int32_t *p3)
{
    char spare[64] = {};
    return call(kQuery, 92, {A::text(p1), A::filled(p2 ? p2 : spare, 64), A::filledValue(p3)});
}

int32_t Q_ExpCheck(const char *p1, const char *p2) { return call(kChange, 93, {A::text(p1), A::text(p2)}); }

int32_t Q_ExportDB(const char *p1, const char *p2, const char *localFile)
{
    return withClient([&](CClientData &c) -> int32_t {
        if (!localFile || !*localFile)
            return QDB_INVALID_ARGUMENT;
        if (c.InitPkt() != QDB_OK)
            return c.ret_val;
        const A args[] = {A::text(p1), A::text(p2), A::text(localFile)};
        int32_t rc = c.SendPkt(kExport, 88, args, {{}, localFile});
        return rc == QDB_OK ? c.ret_val : rc;
    });
}

int32_t Q_FieldConstrain(const char *p1, int32_t *p2, char *p3)
{
    return call(kQuery, 46, {A::text(p1), A::filledValue(p2), A::filled(p3, 250)});
}
int32_t Q_FsfToQdb(char *p1, int32_t p2, int32_t p3, const char *p4)
{
    return call(kQuery, 82, {A::filled(p1, 1500), A::value(p2), A::value(p3), A::text(p4)});
}

int32_t Q_GetAccounts(char *accounts, int32_t entries)
{
    return withClient([&](CClientData &c) -> int32_t {
        int32_t returned = 0;
        A count = A::value(entries);
        count.wordOut = &returned;
        int32_t rc = c.request(kQuery, 116, {A::filledArray(accounts, entries, 12), count});
        return convertEntries(c, rc, entries, returned, accounts, 12, 8);
    });
}

int32_t Q_GetConstrain(const char *p1, int32_t p2, char *p3)
{
    return call(kQuery, 45, {A::text(p1), A::value16(p2), A::filled(p3, 364)});
}

int32_t Q_GetDataBase(char *database)
{
    return withClient([&](CClientData &c) -> int32_t {
        constexpr size_t kSize = 773, kFirstText = 5, kSecondText = 261;
        int32_t rc = c.request(kQuery, 84, {A::filled(database, kSize)});
        if (c.answered && database) {
            convertText(c, database, kFirstText, kSecondText);
            convertText(c, database, kSecondText, kSize);
        }
        return rc;
    });
}

int32_t Q_GetDefaultValue(const char *p1, char *p2) { return call(kQuery, 130, {A::text(p1), A::filled(p2, 513)}); }

int32_t Q_GetField(const char *p1, char *p2, char *p3)
{
    return withClient([&](CClientData &c) -> int32_t { return fieldDefinition(c, p1, p2, p3); });
}

int32_t Q_GetFsf(char *p1) { return call(kQuery, 74, {A::filled(p1, 2)}); }
int32_t Q_GetFXREF(const char *p1, const char *p2, const char *p3, const char *p4, char *p5)
{
    return call(kQuery, 54, {A::text(p1), A::text(p2), A::text(p3), A::text(p4), A::filled(p5, 297)});
}
int32_t Q_GetIDTable(const char *p1, const char *p2, char *p3)
{
    return call(kQuery, 79, {A::text(p1), A::text(p2), A::filled(p3, 7)});
}
int32_t Q_GetIndex(const char *p1, char *p2) { return call(kQuery, 69, {A::text(p1), A::filled(p2, 36)}); }
int32_t Q_GetPhysName(char *p1) { return call(kQuery, 73, {A::filled(p1, 256)}); }
int32_t Q_GetPrivileges(const char *p1, const char *p2, const char *p3, const char *p4, int32_t *p5)
{
    return call(kQuery, 137, {A::text(p1), A::text(p2), A::text(p3), A::text(p4), A::filledValue(p5)});
}
int32_t Q_GetSelector(char *p1, char *p2) { return call(kQuery, 121, {A::filled(p1, 508), A::filled(p2, 2)}); }
int32_t Q_GetTable(char *p1) { return call(kQuery, 75, {A::filled(p1, 113)}); }
int32_t Q_GetTXREF(const char *p1, const char *p2, const char *p3, const char *p4, char *p5)
{
    return call(kQuery, 53, {A::text(p1), A::text(p2), A::text(p3), A::text(p4), A::filled(p5, 297)});
}
int32_t Q_GetUsers(const char *p1, int32_t entries, char *users)
{
    return call(kQuery, 100, {A::text(p1), A::value(entries), A::filledArray(users, entries, 64)});
}
int32_t Q_GetXRef(const char *p1, char *p2) { return call(kQuery, 128, {A::text(p1), A::filled(p2, 671)}); }
int32_t Q_GFields(char *p1, int32_t length) { return call(kQuery, 60, {A::filled(p1, length), A::value(length)}); }
int32_t Q_Grant(const char *p1, const char *p2, const char *p3, const char *p4, int32_t p5)
{
    return call(kChange, 103, {A::text(p1), A::text(p2), A::text(p3), A::text(p4), A::value(p5)});
}

int32_t Q_ImportDB(const char *p1, const char *p2, const char *uploadFile, const char *downloadFile)
{
    return withClient([&](CClientData &c) -> int32_t {
        if (!uploadFile || !*uploadFile || !downloadFile || !*downloadFile)
            return QDB_INVALID_ARGUMENT;
        if (c.InitPkt() != QDB_OK)
            return c.ret_val;
        const A args[] = {A::text(p1), A::text(p2), A::text(uploadFile), A::text(downloadFile)};
        int32_t rc = c.SendPkt(kImport, 89, args, {uploadFile, downloadFile});
        return rc == QDB_OK ? c.ret_val : rc;
    });
}

int32_t Q_IndexFields(const char *p1, int32_t *p2, char *p3)
{
    return call(kQuery, 67, {A::text(p1), A::filledValue(p2), A::filled(p3, 3900)});
}
int32_t Q_Internal(int32_t p1, char *p2, int32_t p3, char *p4, int32_t p5)
{
    return call(kQuery, 34, {A::value(p1), A::filled(p2, p3), A::filled(p4, p5)});
}
int32_t Q_IsAuthorizated(const char *p1, const char *p2, const char *p3, const char *p4, int32_t p5)
{
    return call(kChange, 105, {A::text(p1), A::text(p2), A::text(p3), A::text(p4), A::value(p5)});
}
int32_t Q_LastUpdate(const char *p1, char *p2, char *p3, char *p4)
{
    return call(kQuery, 132, {A::text(p1), A::filled(p2, 11), A::filled(p3, 9), A::filled(p4, 2)});
}
int32_t Q_NewDB(const char *p1, const char *p2, const char *p3, int32_t p4, const char *p5)
{
    return call(kChange, 86, {A::text(p1), A::text(p2), A::text(p3), A::value16(p4), A::text(p5)});
}
int32_t Q_NumDB(int32_t *p1, int32_t *p2) { return call(kQuery, 87, {A::filledValue(p1), A::filledValue(p2)}); }
int32_t Q_NumTables(int32_t *p1, int32_t *p2) { return call(kQuery, 76, {A::filledValue(p1), A::filledValue(p2)}); }
int32_t Q_NumTBPerUser(const char *p1, const char *p2, const char *p3, int32_t *p4, int32_t *p5)
{
    return call(kQuery, 111, {A::text(p1), A::text(p2), A::text(p3), A::filledValue(p4), A::filledValue(p5)});
}
int32_t Q_NumUsers(const char *p1, int32_t *p2, int32_t *p3)
{
    return call(kQuery, 99, {A::text(p1), A::filledValue(p2), A::filledValue(p3)});
}
int32_t Q_NumUsrPerTB(const char *p1, const char *p2, int32_t *p3, int32_t *p4)
{
    return call(kQuery, 110, {A::text(p1), A::text(p2), A::filledValue(p3), A::filledValue(p4)});
}
int32_t Q_PutDefaultValue(const char *p1, const char *p2) { return call(kChange, 129, {A::text(p1), A::text(p2)}); }
int32_t Q_ReadUser(const char *p1, const char *p2, char *p3)
{
    return call(kQuery, 95, {A::text(p1), A::text(p2), A::filled(p3, 10000)});
}
int32_t Q_RebTable(int32_t p1, int32_t p2) { return call(kChange, 77, {A::value(p1), A::value(p2)}); }
int32_t Q_Rename(const char *p1, const char *p2) { return call(kChange, 81, {A::text(p1), A::text(p2)}); }
int32_t Q_Revoke(const char *p1, const char *p2, const char *p3, const char *p4, int32_t p5)
{
    return call(kChange, 104, {A::text(p1), A::text(p2), A::text(p3), A::text(p4), A::value(p5)});
}
int32_t Q_Structure(char *p1, char *p2, int32_t *p3)
{
    return call(kQuery, 80, {A::filled(p1, 64), A::filled(p2, 1500), A::filledValue(p3)});
}
int32_t Q_TableAlias(char *p1, int32_t *p2) { return call(kQuery, 90, {A::filled(p1, 3300), A::filledValue(p2)}); }
int32_t Q_TableFields(int32_t *p1, char *p2) { return call(kQuery, 59, {A::filledValue(p1), A::filled(p2, 9900)}); }
int32_t Q_TableIndex(int32_t *p1, char *p2) { return call(kQuery, 68, {A::filledValue(p1), A::filled(p2, 3600)}); }
int32_t Q_TablesPerUser(const char *p1, const char *p2, const char *p3, char *tables, int32_t entries)
{
    return call(kQuery, 113, {A::text(p1), A::text(p2), A::text(p3), A::filledArray(tables, entries, 32),
                              A::value(entries)});
}
int32_t Q_TBDeleteAll(const char *p1, const char *p2) { return call(kChange, 114, {A::text(p1), A::text(p2)}); }
int32_t Q_TBGrantAll(const char *p1, const char *p2, int32_t p3)
{
    return call(kChange, 106, {A::text(p1), A::text(p2), A::value(p3)});
}
int32_t Q_TBRefFrom(char *p1) { return call(kQuery, 126, {A::filled(p1, 3304)}); }
int32_t Q_TBRefTo(char *p1) { return call(kQuery, 127, {A::filled(p1, 3304)}); }
int32_t Q_TBRevokeAll(const char *p1, const char *p2, int32_t p3)
{
    return call(kChange, 107, {A::text(p1), A::text(p2), A::value(p3)});
}
int32_t Q_UpdConstrain(const char *p1, const void *p2) { return call(kChange, 44, {A::text(p1), A::bytes(p2, 364)}); }
int32_t Q_UpdField(const char *p1, const char *p2, const void *p3)
{
    return call(kChange, 57, {A::text(p1), A::text(p2), A::bytes(p3, 132)});
}
int32_t Q_UpdIFields(const char *p1, const char *p2, int32_t p3)
{
    return call(kChange, 66, {A::text(p1), A::text(p2), A::value(p3)});
}
int32_t Q_UpdTable(const void *p1) { return call(kChange, 78, {A::bytes(p1, 113)}); }
int32_t Q_UpdUser(const char *p1, const char *p2, const char *p3, const char *p4)
{
    return call(kChange, 98, {A::text(p1), A::text(p2), A::text(p3), A::text(p4)});
}
int32_t Q_UsrGrantAll(const char *p1, const char *p2, const char *p3, int32_t p4)
{
    return call(kChange, 108, {A::text(p1), A::text(p2), A::text(p3), A::value(p4)});
}
int32_t Q_UsrPerTable(const char *p1, const char *p2, char *users, int32_t entries)
{
    return call(kQuery, 112, {A::text(p1), A::text(p2), A::filledArray(users, entries, 64), A::value(entries)});
}
int32_t Q_UsrRevokeAll(const char *p1, const char *p2, const char *p3, int32_t p4)
{
    return call(kChange, 109, {A::text(p1), A::text(p2), A::text(p3), A::value(p4)});
}

int32_t Q_ValidUser(const char *database, const char *user, const char *password)
{
    return withClient([&](CClientData &c) -> int32_t {
        std::string d = c.toServer(database), u = c.toServer(user), p = c.toServer(password);
        int32_t rc = c.request(kQuery, 94, {A::text(d.c_str()), A::text(u.c_str()), A::text(p.c_str())});
        trace::line("Q_ValidUser: session %d database '%s' user '%s' rc=%d\n", c.user_id,
                    database ? database : "", user ? user : "", rc);
        return rc;
    });
}

int32_t Q_XRefFromField(const char *p1, char *p2, int32_t *p3)
{
    return call(kQuery, 51, {A::text(p1), A::filled(p2, 29700), A::filledValue(p3)});
}
int32_t Q_XRefToField(const char *p1, char *p2, int32_t *p3)
{
    return call(kQuery, 52, {A::text(p1), A::filled(p2, 29700), A::filledValue(p3)});
}
