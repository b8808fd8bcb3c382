/* A plain C99 program that uses the library as another program would: every function of
 * qdb_api.h and qdb_array.h once, against the test server, each result checked.
 *   every_call <host:port> <folder>    runs every call; exit code 0 when all came out right
 *   every_call --exit-live <host:port> logs in, prints "ready", and returns from main with the
 *                                      session open once a line arrives on stdin */
#include "qdb_api.h"
#include "qdb_array.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Failures are counted rather than ending the run, so one wrong result doesn't hide those after
   it. */
static int failures;

/* The call is evaluated once, into got_, so calls with side effects can be passed. The expected
   value is expanded again in the message and should be a plain value. The do/while (0) makes the
   macro one statement that takes a semicolon. Numbers print in decimal: a version other than
   0x1260 is reported as "not 4704". */
#define EXPECT(call, expected)                                                                \
    do {                                                                                      \
        int32_t got_ = (call);                                                                \
        if (got_ != (expected)) {                                                             \
            printf("%s:%d: %s gave %d, not %d\n", __FILE__, __LINE__, #call, (int)got_,       \
                   (int)(expected));                                                          \
            ++failures;                                                                       \
        }                                                                                     \
    } while (0)

/* The text is expanded twice, once to compare and once to print, so pass a variable and not a
   call. It must be a non-null, terminated string. */
#define EXPECT_TEXT(text, expected)                                                           \
    do {                                                                                      \
        if (strcmp((text), (expected)) != 0) {                                                \
            printf("%s:%d: %s is \"%s\", not \"%s\"\n", __FILE__, __LINE__, #text, (text),    \
                   (expected));                                                               \
            ++failures;                                                                       \
        }                                                                                     \
    } while (0)

/* Results that are answers rather than errors: the calls expecting them have worked, although they
   don't return QDB_OK. */
enum { ACTIVE = 2600, LOCKED = 2301, STOPPED = 2606 };

/* Buffers for the catalogue records, the largest 29700 bytes. */
static char b1[32768], b2[32768], b3[32768];

/* Leaves the context connected and logged in as demo, which the later steps up to ending() depend
   on. */
static void session(const char *host, int32_t port)
{
    char host257[QDB_HOST_NAME_MAX + 1], message[64], text129[129];
    char *servers[4] = {NULL, NULL, NULL, NULL};
    uint8_t options[4] = {0, 2, 0, 0};
    int32_t version = 0;

    EXPECT(QDB_Init("demo", "secret"), QDB_FAILURE); /* no context before QDB_SelHost */
    EXPECT(QDB_SelHost(host), QDB_OK);
    EXPECT(QDB_IsActive(host), ACTIVE);
    /* The expected result is neither QDB_OK nor the 10000 passed in: this call returns a value,
       not a status. */
    EXPECT(QDB_SetTimeout(10000), 30000);
    EXPECT(QDB_Connection(2), QDB_OK);
    EXPECT(QDB_Connection(0), QDB_OK);
    EXPECT(SetConnectionOptions(options), QDB_OK);
    EXPECT(QDB_GetServers(servers, 1, port), 1); /* one wanted: no wait for more */
    /* The 18 characters compared are the name, the address and both commas; what follows the
       second comma is left out. The null test comes first because strncmp may not be given a null
       pointer. */
    if (!servers[0] || strncmp(servers[0], "QDBTEST,127.0.0.1,", 18) != 0) {
        printf("QDB_GetServers found \"%s\"\n", servers[0] ? servers[0] : "");
        ++failures;
    }
    free(servers[0]);
    /* The refused login comes first to show that the same context still accepts the right password
       afterwards. */
    EXPECT(QDB_Init("demo", "wrong"), 2111);
    EXPECT(QDB_Init("demo", "secret"), QDB_OK);
    EXPECT(QDB_GetVersion(&version), QDB_OK);
    EXPECT(version, 0x1260);
    EXPECT(QDB_GetHost(host257), QDB_OK);
    /* The host was selected as host:port but comes back without its port. The literal also means
       that this program has to be run against 127.0.0.1. */
    EXPECT_TEXT(host257, "127.0.0.1");
    EXPECT(QDB_TCPError(message), 0);
    EXPECT(Q_GetError(7, text129), QDB_OK);
    EXPECT(QDB_GetError(7, text129), QDB_OK);
}

/* The order matters: ORDERS is opened, selected and closed first, so that ITEMS is the current
   table when records() starts reading. */
static void tables(void)
{
    static char list[QDB_FIELD_LIST_SIZE];
    char database9[9], table33[33];

    EXPECT(QDB_UseDB("SALES"), QDB_OK);
    EXPECT(QDB_SelDB("SALES"), QDB_OK);
    EXPECT(QDB_GetDB(database9), QDB_OK);
    /* Names come back padded with blanks to eight characters, here SALES and three blanks, and the
       terminator fills the ninth byte of the buffer. */
    EXPECT_TEXT(database9, "SALES   ");
    EXPECT(QDB_OpenTable("ORDERS", "", ""), QDB_OK);
    EXPECT(QDB_SelTable("ORDERS", ""), QDB_OK);
    EXPECT(QDB_CloseTable("ORDERS"), QDB_OK);
    EXPECT(QDB_SelTable("ITEMS", ""), QDB_OK);
    EXPECT(QDB_GetTable(table33), QDB_OK);
    /* The blank after the name is part of the comparison, so a longer name such as ITEMS2 would
       not pass. */
    EXPECT(strncmp(table33, "ITEMS ", 6), 0);
    EXPECT(QDB_Alias("ITEMS", "IT", ""), QDB_OK);
    EXPECT(Q_InfoFields("CODE", list), QDB_OK);
    EXPECT(strncmp(list, "CODE ", 5), 0);
    EXPECT(Q_PFields(list, QDB_FIELD_LIST_SIZE), QDB_OK);
    EXPECT(QDB_UnUseDB("NOTUSED"), QDB_OK);
}

/* Works through one current record: values put into it by one call are read back by the next, so
   the order of the lines decides what each check expects. For example, Z1 from QDB_PutField is
   what QDB_FRead returns, and Z2 from QDB_FWrite is what QDB_MatGetFields finds. */
static void records(void)
{
    char code7[7], price8[8], flag2[2];
    char *values[3] = {NULL, NULL, NULL};
    const char *written[3] = {"W1", "Wardrobe", "150"};
    int i;

    EXPECT(QDB_Seek("0", ""), QDB_OK);
    EXPECT(QDB_Read("0", ""), QDB_OK);
    EXPECT(QDB_GetField("CODE", code7, QDB_SIZE_TEXT), QDB_OK);
    EXPECT_TEXT(code7, "A1");
    /* A number field's value is 8 bytes, and so is the buffer: nothing goes past it. */
    EXPECT(QDB_GetField("PRICE", price8, QDB_SIZE_FROM_FIELD), QDB_OK);
    /* With this size nothing promises a terminator after the eight bytes, so only the first four
       characters are compared and price8 is not treated as a string. */
    EXPECT(strncmp(price8, "12.5", 4), 0);
    EXPECT(QDB_PutField("CODE", "Z1", QDB_SIZE_FROM_FIELD), QDB_OK);
    EXPECT(QDB_TestField("CODE", "Z1", QDB_SIZE_FROM_FIELD), QDB_OK);
    EXPECT(QDB_FRead("x", "CODE", code7, QDB_SIZE_TEXT), QDB_OK);
    EXPECT_TEXT(code7, "Z1");
    EXPECT(QDB_FWrite("x", "CODE", "Z2", QDB_SIZE_FROM_FIELD), QDB_OK);
    /* The array starts with null pointers and is then passed from call to call with the earlier
       strings still in it, so the reads meet both empty and filled slots. The caller frees what is
       left once, after the last read. */
    EXPECT(QDB_MatGetFields("CODE,NAME", values), QDB_OK);
    EXPECT_TEXT(values[0], "Z2");
    EXPECT(QDB_MatGetFieldsN("NAME,PRICE", values, 3), QDB_OK);
    EXPECT_TEXT(values[1], "12.5");
    EXPECT(QDB_MatGetFieldsN("*", values, 3), QDB_INVALID_ARGUMENT);
    EXPECT(QDB_GetRead("k", "", "CODE", values), QDB_OK);
    EXPECT(QDB_GetReadN("k", "", "CODE,NAME,PRICE", values, 3), QDB_OK);
    /* Without a count, the field list alone says how many entries are used: one name here, so only
       W1 is taken. The N form below is told there are three entries and accepts a list of two
       names. */
    EXPECT(QDB_MatPutFields("CODE", written), QDB_OK);
    EXPECT(QDB_MatPutFieldsN("CODE,NAME", written, 3), QDB_OK);
    EXPECT(QDB_PutWrite("CODE,NAME,PRICE", written), QDB_OK);
    /* Values pair with names by position, so this list would put 150 into NAME. The unknown field
       in the middle makes the call fail, and the read that follows must still find Wardrobe: a
       refused list changes nothing in NAME. */
    EXPECT(QDB_PutWriteN("CODE,NOSUCH,NAME", written, 3), QDB_FIELD_NOT_FOUND);
    EXPECT(QDB_GetReadN("k", "", "CODE,NAME,PRICE", values, 3), QDB_OK);
    EXPECT_TEXT(values[1], "Wardrobe");
    for (i = 0; i < 3; ++i)
        free(values[i]);
    EXPECT(QDB_IsNull("CODE", flag2), QDB_OK);
    /* The names here and in similar calls below are placeholders; just the returned status is
       checked, not an effect on data. */
    EXPECT(QDB_CpyField("a", "b", "c", "d"), QDB_OK);
    EXPECT(QDB_2CpyField("a", "b", "c", "d", "e", "f"), QDB_OK);
    EXPECT(QDB_AppendBlank(), QDB_OK);
    EXPECT(QDB_Write(), QDB_OK);
    EXPECT(QDB_Delete(""), QDB_OK);
}

/* Locks are released and transactions ended within this function, so nothing stays held for the
   steps after it. */
static void maintenance(void)
{
    char owner33[33];
    /* Starts at -1 so that the 1 expected during the open transaction can only have come from the
       call. */
    int32_t status = -1;

    EXPECT(QDB_DBLock("SALES"), QDB_OK);
    EXPECT(QDB_DBIsLock("SALES"), LOCKED);
    EXPECT(QDB_DBUnLock("SALES"), QDB_OK);
    EXPECT(QDB_DBIsLock("SALES"), QDB_OK);
    EXPECT(QDB_LockTable("ITEMS"), QDB_OK);
    EXPECT(QDB_WhoLock("ITEMS", owner33), QDB_OK);
    EXPECT_TEXT(owner33, "demo");
    EXPECT(QDB_RecUnLock("ITEMS"), QDB_OK);
    /* Three transactions, because each can be ended just once and there are three calls that end
       one: commit, roll back and end. */
    EXPECT(QDB_BeginTransaction(), QDB_OK);
    EXPECT(QDB_TRStatus(&status), QDB_OK);
    EXPECT(status, 1);
    EXPECT(QDB_Commit(), QDB_OK);
    EXPECT(QDB_BeginTransaction(), QDB_OK);
    EXPECT(QDB_RollBack(), QDB_OK);
    EXPECT(QDB_BeginTransaction(), QDB_OK);
    EXPECT(QDB_EndTransaction(), QDB_OK);
    EXPECT(QDB_BackupTable("ITEMS", "items.bak"), QDB_OK);
    EXPECT(QDB_RestoreTable("ITEMS", "items.bak"), QDB_OK);
    EXPECT(QDB_CreateIndex("BYCODE", "ITEMS", "CODE"), QDB_OK);
    EXPECT(QDB_EraseIndex("BYCODE"), QDB_OK);
    EXPECT(QDB_RebuildIndex("BYCODE"), QDB_OK);
    EXPECT(QDB_CompactTable("ITEMS"), QDB_OK);
    EXPECT(QDB_ClearTable("ORDERS", 1), QDB_OK);
    EXPECT(QDB_FFCopy("a", "b"), QDB_OK);
    EXPECT(QDB_XRefTest("a", "b"), QDB_OK);
}

static void scripts(const char *folder)
{
    char results[512], upload[512], download[512];
    FILE *f;

    snprintf(results, sizeof results, "%s/results.txt", folder);
    snprintf(upload, sizeof upload, "%s/upload.db", folder);
    snprintf(download, sizeof download, "%s/download.db", folder);
    EXPECT(SetDebugTempPath(0, NULL, folder), 0);
    /* The third argument gives the value for &1, so this runs as QTY > -5. A plain number is
       accepted outside quotes and x inside them, but the value with quotes of its own, two lines
       down, would change the shape of the statement and is refused. */
    EXPECT(QDB_SqlRun("#SELECT * FROM ITEMS WHERE QTY > &1", results, "&1=-5", 0), QDB_OK);
    EXPECT(QDB_SqlRun("#SELECT '&1'", results, "&1=x", 0), QDB_OK);
    EXPECT(QDB_SqlRun("#SELECT &1", results, "&1=x' OR '1'='1", 0), QDB_INVALID_ARGUMENT);
    EXPECT(Q_ExportDB("SALES", "x", download), QDB_OK);
    f = fopen(upload, "w");
    if (f) {
        fputs("database", f);
        /* Closing writes out the buffered text; before that the import could find an empty file. */
        fclose(f);
    }
    EXPECT(Q_ImportDB("SALES", "x", upload, download), QDB_OK);
}

/* The calls run in order of name, not of use, so a deletion in the middle must not upset later
   ones: Q_GetUsers still expects SALES after Q_DelDB. The shared buffers serve as input and output
   in turn, so a call may receive whatever an earlier one left in b1. */
static void catalogue(void)
{
    int32_t n1 = 0, n2 = 0;
    memset(b1, 0, sizeof b1);
    EXPECT(Q_AddConstrain("ITEMS", b1), QDB_OK);
    EXPECT(Q_AddField("ITEMS", "F", b1), QDB_OK);
    EXPECT(Q_AddFXREF("a", "b", "c", "d", "e", "f", "g"), QDB_OK);
    EXPECT(Q_AddIFields("i", "f", 1), QDB_OK);
    EXPECT(Q_AddTXREF("a", "b", "c", "d", "e", "f", "g"), QDB_OK);
    EXPECT(Q_AddUser("SALES", "u", "p"), QDB_OK);
    EXPECT(Q_CanBeDelete("ITEMS"), QDB_OK);
    EXPECT(Q_CFUsers("SALES"), QDB_OK);
    EXPECT(Q_Create("NEWDB", 1, 2), QDB_OK);
    EXPECT(Q_CreTable("T", "d", "f", b1), QDB_OK);
    EXPECT(Q_CurrentKey(b1, 64), QDB_OK);
    EXPECT(Q_DataBase(4, b1), QDB_OK);
    /* Checked straight away, because the next call writes its own result over b1. */
    EXPECT_TEXT(b1, "SALES");
    EXPECT(Q_DbTables(4, b1), QDB_OK);
    EXPECT_TEXT(b1, "ITEMS");
    EXPECT(Q_DelConstrain("ITEMS", 1), QDB_OK);
    EXPECT(Q_DelDB(), QDB_OK);
    EXPECT(Q_DelDefaultValue("F"), QDB_OK);
    EXPECT(Q_DelField("F"), QDB_OK);
    EXPECT(Q_DelFXREF("a", "b", "c", "d"), QDB_OK);
    EXPECT(Q_DelIFields("i", "f"), QDB_OK);
    EXPECT(Q_DelTable("T", 0), QDB_OK);
    EXPECT(Q_DelTXREF("a", "b", "c", "d"), QDB_OK);
    EXPECT(Q_DelUser("SALES", "u", "p"), QDB_OK);
    EXPECT(Q_DelXREF("x"), QDB_OK);
    EXPECT(Q_DFUsers("SALES"), QDB_OK);
    EXPECT(Q_Exist("ITEMS", NULL, NULL), QDB_OK);
    EXPECT(Q_ExpCheck("a", "b"), QDB_OK);
    EXPECT(Q_FieldConstrain("F", &n1, b1), QDB_OK);
    EXPECT(Q_FsfToQdb(b1, 1, 2, "f"), QDB_OK);
    EXPECT(Q_GetAccounts(b1, 4), QDB_OK);
    EXPECT_TEXT(b1, "demo");
    EXPECT(Q_GetConstrain("ITEMS", 1, b1), QDB_OK);
    EXPECT(Q_GetDataBase(b1), QDB_OK);
    EXPECT(Q_GetDefaultValue("F", b1), QDB_OK);
    EXPECT(Q_GetField("ITEMS.CODE", b1, b2), QDB_OK);
    EXPECT(Q_GetFsf(b1), QDB_OK);
    EXPECT(Q_GetFXREF("a", "b", "c", "d", b1), QDB_OK);
    EXPECT(Q_GetIDTable("a", "b", b1), QDB_OK);
    EXPECT(Q_GetIndex("i", b1), QDB_OK);
    EXPECT(Q_GetPhysName(b1), QDB_OK);
    EXPECT(Q_GetPrivileges("a", "b", "c", "d", &n1), QDB_OK);
    EXPECT(Q_GetSelector(b1, b2), QDB_OK);
    EXPECT(Q_GetTable(b1), QDB_OK);
    EXPECT(Q_GetTXREF("a", "b", "c", "d", b1), QDB_OK);
    EXPECT(Q_GetUsers("SALES", 4, b1), QDB_OK);
    EXPECT(Q_GetXRef("x", b1), QDB_OK);
    EXPECT(Q_GFields(b1, 128), QDB_OK);
    EXPECT(Q_Grant("a", "b", "c", "d", 1), QDB_OK);
    EXPECT(Q_IndexFields("i", &n1, b1), QDB_OK);
    EXPECT(Q_Internal(1, b1, 16, b2, 16), QDB_OK);
    EXPECT(Q_IsAuthorizated("a", "b", "c", "d", 1), QDB_OK);
    EXPECT(Q_LastUpdate("ITEMS", b1, b2, b3), QDB_OK);
    EXPECT(Q_NewDB("a", "b", "c", 1, "e"), QDB_OK);
    EXPECT(Q_NumDB(&n1, &n2), QDB_OK);
    EXPECT(Q_NumTables(&n1, &n2), QDB_OK);
    EXPECT(Q_NumTBPerUser("a", "b", "c", &n1, &n2), QDB_OK);
    EXPECT(Q_NumUsers("SALES", &n1, &n2), QDB_OK);
    EXPECT(Q_NumUsrPerTB("a", "b", &n1, &n2), QDB_OK);
    EXPECT(Q_PutDefaultValue("F", "0"), QDB_OK);
    EXPECT(Q_ReadUser("SALES", "demo", b1), QDB_OK);
    EXPECT(Q_RebTable(1, 2), QDB_OK);
    EXPECT(Q_Rename("a", "b"), QDB_OK);
    EXPECT(Q_Revoke("a", "b", "c", "d", 1), QDB_OK);
    EXPECT(Q_Structure(b1, b2, &n1), QDB_OK);
    EXPECT(Q_TableAlias(b1, &n1), QDB_OK);
    /* Mind the argument order: the count comes before the buffer here and in Q_IndexFields, but
       after it in Q_Structure and the Q_XRef calls. */
    EXPECT(Q_TableFields(&n1, b1), QDB_OK);
    EXPECT(Q_TableIndex(&n1, b1), QDB_OK);
    EXPECT(Q_TablesPerUser("a", "b", "c", b1, 4), QDB_OK);
    EXPECT(Q_TBDeleteAll("a", "b"), QDB_OK);
    EXPECT(Q_TBGrantAll("a", "b", 1), QDB_OK);
    EXPECT(Q_TBRefFrom(b1), QDB_OK);
    EXPECT(Q_TBRefTo(b1), QDB_OK);
    EXPECT(Q_TBRevokeAll("a", "b", 1), QDB_OK);
    EXPECT(Q_UpdConstrain("ITEMS", b1), QDB_OK);
    EXPECT(Q_UpdField("ITEMS", "F", b1), QDB_OK);
    EXPECT(Q_UpdIFields("i", "f", 1), QDB_OK);
    EXPECT(Q_UpdTable(b1), QDB_OK);
    EXPECT(Q_UpdUser("a", "b", "c", "d"), QDB_OK);
    EXPECT(Q_UsrGrantAll("a", "b", "c", 1), QDB_OK);
    EXPECT(Q_UsrPerTable("a", "b", b1, 4), QDB_OK);
    EXPECT(Q_UsrRevokeAll("a", "b", "c", 1), QDB_OK);
    EXPECT(Q_ValidUser("SALES", "demo", "secret"), QDB_OK);
    EXPECT(Q_XRefFromField("F", b1, &n1), QDB_OK);
    EXPECT(Q_XRefToField("F", b1, &n1), QDB_OK);
}

static void arrays(int32_t port)
{
    /* Lower bound 1 and three elements, so the valid indices are 1 to 3 and the put at index 4
       below is refused. */
    QDB_ArrayBound bound = {1, 3};
    QDB_Array *values = QDB_ArrayCreate(1, &bound), *read = NULL, *servers = NULL;
    const char *bytes = NULL;
    int32_t lower = -1, count = -1, length = -1;

    if (!values) {
        printf("QDB_ArrayCreate failed\n");
        ++failures;
        return;
    }
    EXPECT(QDB_Read("0", ""), QDB_OK);
    EXPECT(QDB_ArrayDimensions(values), 1);
    EXPECT(QDB_ArrayBounds(values, &lower, &count), QDB_OK);
    /* Checks both numbers in one go: 1 * 10 + 3 is 13, while swapped values would give 31. */
    EXPECT(lower * 10 + count, 13);
    EXPECT(QDB_ArrayPut(values, 1, "V1", 2), QDB_OK);
    EXPECT(QDB_ArrayPut(values, 2, "Vase", 4), QDB_OK);
    EXPECT(QDB_ArrayPut(values, 4, "x", 1), QDB_INVALID_ARGUMENT);
    EXPECT(QDB_ArrayGet(values, 2, &bytes, &length), QDB_OK);
    EXPECT(length, 4);
    /* Elements pair with fields in order from the lower bound: CODE gets V1 from index 1 and NAME
       gets Vase from index 2. The third element stays unused. */
    EXPECT(DB_PutWrite("CODE,NAME", &values), QDB_OK);
    EXPECT(DB_MatPutFields("CODE", &values), QDB_OK);
    /* read is still null, so the call creates the array. Arrays made by the library count from 0,
       which puts NAME at index 1 here although it was at index 2 in values. */
    EXPECT(DB_MatGetFields("CODE,NAME", &read), QDB_OK);
    EXPECT(QDB_ArrayGet(read, 1, &bytes, &length), QDB_OK);
    EXPECT_TEXT(bytes, "Vase");
    EXPECT(DB_GetRead("k", "", "CODE", &read), QDB_OK);
    EXPECT(QDB_ArrayGet(read, 0, &bytes, &length), QDB_OK);
    EXPECT_TEXT(bytes, "V1");
    EXPECT(DB_GetServers(&servers, 1, port), 1);
    EXPECT(QDB_ArrayBounds(servers, &lower, &count), QDB_OK);
    EXPECT(count, 1);
    QDB_ArrayDestroy(servers);
    QDB_ArrayDestroy(read);
    QDB_ArrayDestroy(values);
}

/* Has to run last: it closes the session and then tells the server itself to stop. QDB_Stop takes
   the host again because QDB_Finish has already ended the context. */
static void ending(const char *host)
{
    char data[16];
    int32_t version = 0;
    EXPECT(Q_NoRun(data, sizeof data), QDB_OK);
    EXPECT(Q_Run("demo", "secret", data, sizeof data, &version), QDB_OK);
    EXPECT(QDB_Finish(), QDB_OK);
    EXPECT(QDB_Stop(host), STOPPED);
}

static int32_t portOf(const char *host)
{
    const char *colon = strchr(host, ':');
    return colon ? (int32_t)atoi(colon + 1) : 2500;
}

int main(int argc, char **argv)
{
    char line[16];
    /* Both forms have three arguments, so the option is tested first; otherwise it would be taken
       for a host name. */
    if (argc == 3 && strcmp(argv[1], "--exit-live") == 0) {
        if (QDB_SelHost(argv[2]) != QDB_OK || QDB_Init("demo", "secret") != QDB_OK)
            return 2;
        /* Set only after the login, which therefore still runs with the default limit; the short
           one applies to whatever the library does from here on, up to the exit. */
        QDB_SetTimeout(300);
        printf("ready\n");
        /* Output to a pipe is held in a buffer. Without the flush, a parent waiting for "ready"
           before it sends its line would wait for ever, and so would this program. */
        fflush(stdout);
        /* 3 means stdin closed before a line came, which keeps it apart from the 2 for a failed
           login. */
        return fgets(line, sizeof line, stdin) ? 0 : 3;
    }
    if (argc != 3) {
        fprintf(stderr, "usage: every_call <host:port> <folder> | --exit-live <host:port>\n");
        return 2;
    }
    /* Each step builds on the state left by the one before: the login, then the selected table,
       then the records. */
    session(argv[1], portOf(argv[1]));
    tables();
    records();
    maintenance();
    scripts(argv[2]);
    catalogue();
    arrays(portOf(argv[1]));
    ending(argv[1]);
    printf("%d failures\n", failures);
    /* The count itself is not used as the exit code, since only its low eight bits would reach the
       parent and 256 failures would look like success. */
    return failures ? 1 : 0;
}
