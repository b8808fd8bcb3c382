// Exported index, lock, transaction and table maintenance functions: one request each; the
// server keeps all their state.
#include "qdb_api.h"

#include "dbclient/ClientList.h"

using namespace qdb;
using A = qdb::Arg;

int32_t QDB_DBLock(const char *p1) { return call(kChange, 7, {A::text(p1)}); }
int32_t QDB_DBUnLock(const char *p1) { return call(kChange, 8, {A::text(p1)}); }
int32_t QDB_DBIsLock(const char *p1) { return call(kChange, 9, {A::text(p1)}); }
int32_t QDB_BeginTransaction(void) { return call(kChange, 14, {}); }
int32_t QDB_EndTransaction(void) { return call(kChange, 15, {}); }
int32_t QDB_LockTable(const char *p1) { return call(kChange, 16, {A::text(p1)}); }
int32_t QDB_TRStatus(int32_t *status) { return call(kQuery, 17, {A::filledValue(status)}); }
int32_t QDB_Commit(void) { return call(kChange, 18, {}); }
int32_t QDB_RollBack(void) { return call(kChange, 19, {}); }
int32_t QDB_BackupTable(const char *p1, const char *p2) { return call(kChange, 20, {A::text(p1), A::text(p2)}); }
int32_t QDB_RestoreTable(const char *p1, const char *p2) { return call(kChange, 21, {A::text(p1), A::text(p2)}); }
int32_t QDB_CreateIndex(const char *p1, const char *p2, const char *p3)
{
    return call(kChange, 36, {A::text(p1), A::text(p2), A::text(p3)});
}
int32_t QDB_EraseIndex(const char *p1) { return call(kChange, 37, {A::text(p1)}); }
int32_t QDB_RebuildIndex(const char *p1) { return call(kChange, 38, {A::text(p1)}); }
int32_t QDB_CompactTable(const char *p1) { return call(kChange, 115, {A::text(p1)}); }
int32_t QDB_ClearTable(const char *p1, int32_t p2) { return call(kChange, 117, {A::text(p1), A::value16(p2)}); }
int32_t QDB_FFCopy(const char *p1, const char *p2) { return call(kChange, 122, {A::text(p1), A::text(p2)}); }
int32_t QDB_RecUnLock(const char *p1) { return call(kChange, 135, {A::text(p1)}); }
int32_t QDB_XRefTest(const char *p1, const char *p2) { return call(kChange, 136, {A::text(p1), A::text(p2)}); }
int32_t QDB_WhoLock(const char *p1, char *owner) { return call(kQuery, 138, {A::text(p1), A::filled(owner, 33)}); }
