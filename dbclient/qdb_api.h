// The flat C interface of libqdb_api.so: programs reach the host's database server through
// these functions. Each calling thread owns one client context, made by QDB_SelHost and released
// when the thread ends. Every function returns a 32-bit code; QDB_OK (1000) is success.
// The names are plain C symbols: the Windows standard calling convention and the decorated
// "_name@N" aliases have no meaning here, so Q_Structure too goes under its plain name.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#define QDB_EXTERN extern "C"
#else
#define QDB_EXTERN extern
#endif
#define QDB_API QDB_EXTERN __attribute__((visibility("default"))) int32_t

// Return codes of the library; the server's own codes pass through unchanged.
enum {
    QDB_OK = 1000,
    QDB_FAILURE = 2001,
    QDB_INVALID_ARGUMENT = 2003,
    QDB_NO_MEMORY = 2004,
    QDB_FIELD_NOT_FOUND = 2013,
    QDB_CONNECT_FAILED = 2016,
    QDB_NO_DATABASE = 2021,
    QDB_TEMP_FILE_FAILED = 2120,
    QDB_SERVER_ACTIVE = 2600,
    QDB_SERVER_NOT_FOUND = 2601,
    QDB_SERVER_STILL_ACTIVE = 2605,
    QDB_SERVER_STOPPED = 2606,
    QDB_VERSION_UNSUPPORTED = 2700,
    QDB_NO_SCRIPT = 3003,
};

// Sizes of the records the library moves whole.
enum {
    QDB_FIELD_DESCRIPTOR_SIZE = 43,
    QDB_MAX_FIELDS = 300,
    QDB_FIELD_LIST_SIZE = QDB_FIELD_DESCRIPTOR_SIZE * QDB_MAX_FIELDS,
    QDB_HOST_NAME_MAX = 256,
};

// Size codes of the single-field calls (QDB_GetField, QDB_FRead, QDB_PutField, QDB_TestField,
// QDB_FWrite); any size of 0 or more is used as given.
enum {
    // Reading: the size the field's type gives (8 for numbers, 2 for "I" fields, 10 for dates,
    // 256 for memo and binary fields, else the field's length); the buffer must hold that size,
    // and nothing is written past it, so a value that fills it has no terminating zero.
    // Writing: the value is a text, sent with its zero (QDB_FWrite: without it).
    QDB_SIZE_FROM_FIELD = -1,
    // Reading only: the value goes into a buffer of the library, the caller's is not written.
    QDB_SIZE_INTO_LIBRARY = -2,
    // Writing only: the value is binary and the field's type says how many bytes are sent
    // (8 for numbers, 2 for "I" fields); for other fields the value is a text as with -1.
    QDB_SIZE_BINARY = -3,
    // Reading only: as QDB_SIZE_FROM_FIELD, and a terminating zero follows the value; the
    // buffer must hold the field's size plus one byte.
    QDB_SIZE_TEXT = -4,
};
// With a size of 0 or more a read moves exactly that many bytes into the buffer, as the
// server sent them: a value that fills them has no terminating zero.

// Session, discovery and tracing.
// host is "name[:port]" or "a.b.c.d[:port]", port 2500 when not given. The server must answer
// a UDP probe within 2 seconds.
QDB_API QDB_SelHost(const char *host);
QDB_API QDB_IsActive(const char *host);
// Discovery: one UDP datagram to the broadcast address of EVERY network interface that is up
// (so every machine on those networks sees it), then the replies collected for 2 seconds.
// The environment variable ORVEXWS_QDB_DISCOVERY_ADDRESS, set to a dotted address, sends
// the one datagram there instead (127.0.0.1 keeps discovery on this machine).
// Fills up to maxServers entries of servers (an array of at least maxServers entries) with
// texts "name,address,nnn-nnnnn,nn" that the library allocates: entries must be null or texts
// of an earlier call, which frees them; free() the last call's texts when done.
QDB_API QDB_GetServers(char **servers, int32_t maxServers, int32_t port);
QDB_API QDB_Stop(const char *host);
// Every login is judged by the server; a session still open is ended first.
QDB_API QDB_Init(const char *user, const char *password);
QDB_API Q_Run(const char *user, const char *password, char *data, int32_t dataLength,
              int32_t *version);
QDB_API QDB_Finish(void);
QDB_API Q_NoRun(char *data, int32_t dataLength);
QDB_API QDB_Connection(int32_t mode);
QDB_API SetConnectionOptions(const uint8_t *options4);
QDB_API QDB_GetHost(char *host257);
QDB_API QDB_TCPError(char *message);
QDB_API QDB_GetVersion(int32_t *version);
QDB_API Q_GetError(int32_t code, char *text129);
QDB_API QDB_GetError(int32_t code, char *text129);
QDB_API SetDebugTempPath(int32_t traceOn, const char *traceFolder, const char *tempFolder);
// The longest wait of an exchange, for the whole process: connecting, or a stretch in which
// no byte moves either way (default 30000 ms; 0 or less brings the default back). A wait that
// runs out fails the call with 2001, and QDB_TCPError then reports ETIMEDOUT. The logout at a
// thread's end, or at the program's end, waits no longer either. Returns the previous limit.
QDB_API QDB_SetTimeout(int32_t milliseconds);

// Databases, tables and field information.
QDB_API QDB_UseDB(const char *database);
QDB_API QDB_UnUseDB(const char *database);
QDB_API QDB_SelDB(const char *database);
QDB_API QDB_GetDB(char *database9);
QDB_API QDB_OpenTable(const char *table, const char *p2, const char *p3);
QDB_API QDB_CloseTable(const char *table);
QDB_API QDB_SelTable(const char *table, const char *p2);
QDB_API QDB_GetTable(char *table33);
QDB_API QDB_Alias(const char *p1, const char *p2, const char *p3);
QDB_API Q_InfoFields(const char *fieldNames, char *fieldList12900);
QDB_API Q_PFields(const char *fieldList, int32_t length);

// Records and fields.
// Many-field calls take a comma-separated list of field names, or "*" for every field of the
// current table; a name that is not a field of the table fails the call with 2013 before any
// request. Their value arrays need one entry per field named (for "*", one per field of the
// table, at most QDB_MAX_FIELDS): the calls ending in N take the array's entry count and refuse
// a shorter array with 2003 before any request; the calls without it cannot check and must
// be given an array that long. Value arrays of reads hold texts the library allocates (each a
// terminated text of the field's length + 1 bytes): non-null entries must come from an
// earlier read, which frees them; free() each entry when done. Value arrays of writes hold
// the caller's texts, each cut to its field's length; a null entry writes an empty value.
QDB_API QDB_Seek(const char *p1, const char *p2);
QDB_API QDB_Read(const char *p1, const char *p2);
QDB_API QDB_AppendBlank(void);
QDB_API QDB_Write(void);
QDB_API QDB_Delete(const char *p1);
QDB_API QDB_GetField(const char *field, char *value, int32_t size);
QDB_API QDB_PutField(const char *field, const char *value, int32_t size);
QDB_API QDB_TestField(const char *field, const char *value, int32_t size);
QDB_API QDB_MatGetFields(const char *fieldNames, char **values);
QDB_API QDB_MatGetFieldsN(const char *fieldNames, char **values, int32_t count);
QDB_API QDB_MatPutFields(const char *fieldNames, const char *const *values);
QDB_API QDB_MatPutFieldsN(const char *fieldNames, const char *const *values, int32_t count);
QDB_API QDB_FRead(const char *p1, const char *field, char *value, int32_t size);
QDB_API QDB_FWrite(const char *p1, const char *field, const char *value, int32_t size);
QDB_API QDB_CpyField(const char *p1, const char *p2, const char *p3, const char *p4);
QDB_API QDB_2CpyField(const char *p1, const char *p2, const char *p3, const char *p4,
                      const char *p5, const char *p6);
QDB_API QDB_GetRead(const char *p1, const char *p2, const char *fieldNames, char **values);
QDB_API QDB_GetReadN(const char *p1, const char *p2, const char *fieldNames, char **values,
                     int32_t count);
QDB_API QDB_PutWrite(const char *fieldNames, const char *const *values);
QDB_API QDB_PutWriteN(const char *fieldNames, const char *const *values, int32_t count);
QDB_API QDB_IsNull(const char *field, char *flag2);

// Indexes, locks, transactions and table maintenance.
QDB_API QDB_DBLock(const char *p1);
QDB_API QDB_DBUnLock(const char *p1);
QDB_API QDB_DBIsLock(const char *p1);
QDB_API QDB_BeginTransaction(void);
QDB_API QDB_EndTransaction(void);
QDB_API QDB_LockTable(const char *p1);
QDB_API QDB_TRStatus(int32_t *status);
QDB_API QDB_Commit(void);
QDB_API QDB_RollBack(void);
QDB_API QDB_BackupTable(const char *p1, const char *p2);
QDB_API QDB_RestoreTable(const char *p1, const char *p2);
QDB_API QDB_CreateIndex(const char *p1, const char *p2, const char *p3);
QDB_API QDB_EraseIndex(const char *p1);
QDB_API QDB_RebuildIndex(const char *p1);
QDB_API QDB_CompactTable(const char *p1);
QDB_API QDB_ClearTable(const char *p1, int32_t p2);
QDB_API QDB_FFCopy(const char *p1, const char *p2);
QDB_API QDB_RecUnLock(const char *p1);
QDB_API QDB_XRefTest(const char *p1, const char *p2);
QDB_API QDB_WhoLock(const char *p1, char *owner33);

// SQL scripts: script is a file name, or the script text itself when it begins with "#".
// arguments holds entries "&<n>=<value>" separated by ";" (a value ends at the next ";", so a
// value cannot hold one; blanks may stand between entries). An argument string with any other
// text ("&1=a;b", where the value "a;b" would be cut) is refused with 2003.
// In the script, "&" followed by decimal digits refers to parameter <n> (the digits end the
// reference: "&12" is parameter 12); a "&" without a digit after it is script text. The value
// is written in the reference's place wherever the reference is: a script quotes a text
// itself ("WHERE NAME = '&1'") and names a table or a number bare ("FROM &1 WHERE ID = &2").
// What a caller passes, by the place of the reference:
// - inside a '...' string or a "..." name: the text. A value whose quote characters all come
//   in pairs is taken as written for that string, as plain substitution needed it
//   ("O''Brien" stays O''Brien, the string holds O'Brien); any other value has each quote
//   doubled ("O'Brien" becomes O''Brien, the string holds O'Brien). To store a doubled quote
//   itself, pass it four times. No value can end the string or name.
// - in a "--" comment: no line break; in a "/* */" comment: no "/*" or "*/".
// - elsewhere one token: a number (a sign, digits, at most one "."), a name of letters,
//   digits, "_", "$" and "." ("ORDER BY &1" with NAME), a complete '...' string or "..." name
//   with its inner quotes doubled ("= &1" with '2024-05-31' for a date), or empty; or a list of
//   numbers and '...' strings separated by commas ("IN (&1)" with 1,2,3). A signed number right
//   after a "-" is put in parentheses ("BALANCE-&1" with -100 becomes BALANCE-(-100)), so no
//   comment begins. Anything else ("NAME DESC", a bare 2024-05-31) is refused.
// A reference without an entry, a value that does not fit its place or an argument string
// that is no sequence of entries fails the call with 2003, and nothing is sent after a 2003.
QDB_API QDB_SqlRun(const char *script, const char *resultFile, const char *arguments,
                   int32_t flags);

// Catalogue, users and privileges.
QDB_API Q_AddConstrain(const char *p1, const void *constraint364);
QDB_API Q_AddField(const char *p1, const char *p2, const void *field132);
QDB_API Q_AddFXREF(const char *p1, const char *p2, const char *p3, const char *p4,
                   const char *p5, const char *p6, const char *p7);
QDB_API Q_AddIFields(const char *p1, const char *p2, int32_t p3);
QDB_API Q_AddTXREF(const char *p1, const char *p2, const char *p3, const char *p4,
                   const char *p5, const char *p6, const char *p7);
QDB_API Q_AddUser(const char *p1, const char *p2, const char *p3);
QDB_API Q_CanBeDelete(const char *p1);
QDB_API Q_CFUsers(const char *p1);
QDB_API Q_Create(const char *p1, int32_t p2, int32_t p3);
QDB_API Q_CreTable(const char *p1, const char *p2, const char *p3, const void *table113);
QDB_API Q_CurrentKey(char *key, int32_t length);
QDB_API Q_DataBase(int32_t entries, char *names9);
QDB_API Q_DbTables(int32_t entries, char *names33);
QDB_API Q_DelConstrain(const char *p1, int32_t p2);
QDB_API Q_DelDB(void);
QDB_API Q_DelDefaultValue(const char *p1);
QDB_API Q_DelField(const char *p1);
QDB_API Q_DelFXREF(const char *p1, const char *p2, const char *p3, const char *p4);
QDB_API Q_DelIFields(const char *p1, const char *p2);
QDB_API Q_DelTable(const char *p1, int32_t p2);
QDB_API Q_DelTXREF(const char *p1, const char *p2, const char *p3, const char *p4);
QDB_API Q_DelUser(const char *p1, const char *p2, const char *p3);
QDB_API Q_DelXREF(const char *p1);
QDB_API Q_DFUsers(const char *p1);
QDB_API Q_Exist(const char *p1, char *p2_64, int32_t *p3);
QDB_API Q_ExpCheck(const char *p1, const char *p2);
QDB_API Q_ExportDB(const char *p1, const char *p2, const char *localFile);
QDB_API Q_FieldConstrain(const char *p1, int32_t *p2, char *p3_250);
QDB_API Q_FsfToQdb(char *p1_1500, int32_t p2, int32_t p3, const char *p4);
QDB_API Q_GetAccounts(char *accounts12, int32_t entries);
QDB_API Q_GetConstrain(const char *p1, int32_t p2, char *constraint364);
QDB_API Q_GetDataBase(char *database773);
QDB_API Q_GetDefaultValue(const char *p1, char *value513);
QDB_API Q_GetField(const char *p1, char *p2_513, char *field132);
QDB_API Q_GetFsf(char *p1_2);
QDB_API Q_GetFXREF(const char *p1, const char *p2, const char *p3, const char *p4,
                   char *xref297);
QDB_API Q_GetIDTable(const char *p1, const char *p2, char *p3_7);
QDB_API Q_GetIndex(const char *p1, char *index36);
QDB_API Q_GetPhysName(char *name256);
QDB_API Q_GetPrivileges(const char *p1, const char *p2, const char *p3, const char *p4,
                        int32_t *p5);
QDB_API Q_GetSelector(char *selector508, char *p2_2);
QDB_API Q_GetTable(char *table113);
QDB_API Q_GetTXREF(const char *p1, const char *p2, const char *p3, const char *p4,
                   char *xref297);
QDB_API Q_GetUsers(const char *p1, int32_t entries, char *users64);
QDB_API Q_GetXRef(const char *p1, char *xref671);
QDB_API Q_GFields(char *p1, int32_t length);
QDB_API Q_Grant(const char *p1, const char *p2, const char *p3, const char *p4, int32_t p5);
QDB_API Q_ImportDB(const char *p1, const char *p2, const char *uploadFile,
                   const char *downloadFile);
QDB_API Q_IndexFields(const char *p1, int32_t *p2, char *p3_3900);
QDB_API Q_Internal(int32_t p1, char *p2, int32_t p3, char *p4, int32_t p5);
QDB_API Q_IsAuthorizated(const char *p1, const char *p2, const char *p3, const char *p4,
                         int32_t p5);
QDB_API Q_LastUpdate(const char *p1, char *date11, char *time9, char *p4_2);
QDB_API Q_NewDB(const char *p1, const char *p2, const char *p3, int32_t p4, const char *p5);
QDB_API Q_NumDB(int32_t *p1, int32_t *p2);
QDB_API Q_NumTables(int32_t *p1, int32_t *p2);
QDB_API Q_NumTBPerUser(const char *p1, const char *p2, const char *p3, int32_t *p4,
                       int32_t *p5);
QDB_API Q_NumUsers(const char *p1, int32_t *p2, int32_t *p3);
QDB_API Q_NumUsrPerTB(const char *p1, const char *p2, int32_t *p3, int32_t *p4);
QDB_API Q_PutDefaultValue(const char *p1, const char *p2);
QDB_API Q_ReadUser(const char *p1, const char *p2, char *user10000);
QDB_API Q_RebTable(int32_t p1, int32_t p2);
QDB_API Q_Rename(const char *p1, const char *p2);
QDB_API Q_Revoke(const char *p1, const char *p2, const char *p3, const char *p4, int32_t p5);
QDB_API Q_Structure(char *p1_64, char *p2_1500, int32_t *p3);
QDB_API Q_TableAlias(char *aliases3300, int32_t *p2);
QDB_API Q_TableFields(int32_t *p1, char *fields9900);
QDB_API Q_TableIndex(int32_t *p1, char *indexes3600);
QDB_API Q_TablesPerUser(const char *p1, const char *p2, const char *p3, char *tables32,
                        int32_t entries);
QDB_API Q_TBDeleteAll(const char *p1, const char *p2);
QDB_API Q_TBGrantAll(const char *p1, const char *p2, int32_t p3);
QDB_API Q_TBRefFrom(char *tables3304);
QDB_API Q_TBRefTo(char *tables3304);
QDB_API Q_TBRevokeAll(const char *p1, const char *p2, int32_t p3);
QDB_API Q_UpdConstrain(const char *p1, const void *constraint364);
QDB_API Q_UpdField(const char *p1, const char *p2, const void *field132);
QDB_API Q_UpdIFields(const char *p1, const char *p2, int32_t p3);
QDB_API Q_UpdTable(const void *table113);
QDB_API Q_UpdUser(const char *p1, const char *p2, const char *p3, const char *p4);
QDB_API Q_UsrGrantAll(const char *p1, const char *p2, const char *p3, int32_t p4);
QDB_API Q_UsrPerTable(const char *p1, const char *p2, char *users64, int32_t entries);
QDB_API Q_UsrRevokeAll(const char *p1, const char *p2, const char *p3, int32_t p4);
QDB_API Q_ValidUser(const char *database, const char *user, const char *password);
QDB_API Q_XRefFromField(const char *p1, char *xrefs29700, int32_t *p3);
QDB_API Q_XRefToField(const char *p1, char *xrefs29700, int32_t *p3);

#undef QDB_API
#undef QDB_EXTERN
