// Each request family as a table: the command word, function number and argument lengths the
// server receives, and which caller buffers the answer fills. The server fills every argument
// of an unknown query with 0xA0 + its index, so a buffer shows which argument reached it.
#include "QdbFixture.h"

#include <cstring>

#include "platform/bytes.h"
#include <functional>
#include <vector>

using namespace qdbtest;

namespace {

// Caller memory for one call: buffers and numbers the answer may fill. Each buffer keeps
// a guard byte past the size the call names, to show nothing is written beyond it.
struct Memory {
    // The vectors start zeroed, which the guard check in checkRow relies on. 30001 bytes leave
    // room past the largest span in the tables, the 29700 bytes of XRefFromField, so reading index
    // 29700 stays inside the vector.
    std::vector<char> buf[3] = {std::vector<char>(30001), std::vector<char>(30001),
                                std::vector<char>(30001)};
    // Zero can't be mistaken for an answer: the smallest fill pattern read back as a number is
    // 0xA0A0A0A0, so a number the call never stored fails its check.
    int32_t n[3] = {0, 0, 0};
};

enum class Into { Buffer, Number };
// One expected landing place of an answer. The argument index decides the byte pattern, while
// which selects the caller's memory, so two swapped output pointers show up as the wrong pattern.
struct Filled {
    int arg;      // argument index in the packet
    Into into;
    int which;    // buf[which] or n[which]
    int32_t size; // bytes of a buffer
};

// The expected lengths double as the expected argument count. An empty filled list means checkRow
// looks at no caller memory for that row, so it is no proof that the call fills nothing.
struct Row {
    const char *name;
    std::function<int32_t(Memory &)> call;
    uint16_t command;
    int32_t funId;
    std::vector<int32_t> lengths;
    std::vector<Filled> filled;
};

// Runs one row against fresh memory and compares the request the server recorded. A failed ASSERT
// leaves this function only, so the calling loop still goes on with the next row; SCOPED_TRACE
// puts the row's name into each failure message.
void checkRow(QdbTestServer &server, const Row &row)
{
    SCOPED_TRACE(row.name);
    Memory m;
    // The rows of a test share one server, so what earlier rows or the login left must go before
    // the count of exactly one request means anything.
    server.clearRequests();
    ASSERT_EQ(row.call(m), QDB_OK);
    auto all = server.requests();
    ASSERT_EQ(all.size(), 1u);
    const ReceivedRequest &r = all.front();
    EXPECT_EQ(r.command, row.command);
    EXPECT_EQ(r.funId, row.funId);
    // The packet leaves the client with failure already in its result field, so the field holds
    // success only once an answer has put it there.
    EXPECT_EQ(r.retVal, QDB_FAILURE);
    ASSERT_EQ(r.argNum, row.lengths.size());
    // 161 is the size of a packet with no arguments. CreateIndex with lengths 2, 2 and 4 must
    // therefore announce 161 + 8 = 169 bytes.
    uint32_t total = 161;
    for (size_t i = 0; i < row.lengths.size(); ++i) {
        EXPECT_EQ(r.lengths[i], row.lengths[i]) << "argument " << i;
        total += uint32_t(row.lengths[i]);
    }
    EXPECT_EQ(r.lenIo, total);
    for (const Filled &f : row.filled) {
        // The same formula the server fills by: argument 2 gives 0xA2 in each of its bytes.
        const uint8_t pattern = uint8_t(0xA0 + f.arg);
        if (f.into == Into::Number) {
            // Multiplying by 0x01010101 repeats the byte four times, so argument 1 gives
            // 0xA1A1A1A1. With four equal bytes the check says nothing about byte order.
            EXPECT_EQ(uint32_t(m.n[f.which]), pattern * 0x01010101u) << "argument " << f.arg;
            continue;
        }
        const auto &b = m.buf[f.which];
        // The first and last bytes show that the answer starts at the right argument and reaches
        // the named size. The last index is size - 1, so a Filled entry needs a size of at least
        // 1; a row with a zero span must leave the list empty.
        EXPECT_EQ(uint8_t(b[0]), pattern) << "argument " << f.arg;
        EXPECT_EQ(uint8_t(b[size_t(f.size) - 1]), pattern) << "argument " << f.arg;
        // This is the guard byte. It is still zero from the vector's construction unless the call
        // wrote one byte too many.
        EXPECT_EQ(b[size_t(f.size)], 0) << "argument " << f.arg << " overran its buffer";
    }
}

class Requests : public QdbTest {};

// Shorthands that keep the tables narrow: the digit is the index into Memory's buf or n, and the
// first parameter is the argument's index in the packet. B1(2, 20) reads as argument 2 landing in
// buf[1] with 20 bytes.
const Filled B0(int arg, int32_t size) { return {arg, Into::Buffer, 0, size}; }
const Filled B1(int arg, int32_t size) { return {arg, Into::Buffer, 1, size}; }
const Filled B2(int arg, int32_t size) { return {arg, Into::Buffer, 2, size}; }
// The size of 4 is there for completeness, as checkRow skips the size for numbers and compares the
// whole value.
const Filled N0(int arg) { return {arg, Into::Number, 0, 4}; }
const Filled N1(int arg) { return {arg, Into::Number, 1, 4}; }
// The pointer stays good for the whole row because nothing resizes the vectors after Memory is
// built.
char *b(Memory &m, int i) { return m.buf[i].data(); }

// The two command words differ in the top bit. Rows with C list no filled memory, since the answer
// to such a request is a bare four-byte verdict; any row that expects data back must use Q.
constexpr uint16_t Q = 0x0001, C = 0x8001;

// Texts travel with their closing zero, so "db" counts 3 and "f.bak" 6. A call without parameters
// has an empty length list and sends no arguments.
TEST_F(Requests, IndexesLocksTransactionsAndMaintenance)
{
    login();
    // The order matters where calls depend on each other: each of EndTransaction, Commit and
    // RollBack has a BeginTransaction before it, and the index is created before it is erased.
    // Keep such pairs together when adding rows.
    const Row rows[] = {
        {"DBLock", [](Memory &) { return QDB_DBLock("db"); }, C, 7, {3}, {}},
        {"DBUnLock", [](Memory &) { return QDB_DBUnLock("db"); }, C, 8, {3}, {}},
        {"DBIsLock", [](Memory &) { return QDB_DBIsLock("db"); }, C, 9, {3}, {}},
        {"BeginTransaction", [](Memory &) { return QDB_BeginTransaction(); }, C, 14, {}, {}},
        {"EndTransaction", [](Memory &) { return QDB_EndTransaction(); }, C, 15, {}, {}},
        {"LockTable", [](Memory &) { return QDB_LockTable("t"); }, C, 16, {2}, {}},
        {"TRStatus", [](Memory &m) { return QDB_TRStatus(&m.n[0]); }, Q, 17, {4}, {}},
        {"BeginTransaction", [](Memory &) { return QDB_BeginTransaction(); }, C, 14, {}, {}},
        {"Commit", [](Memory &) { return QDB_Commit(); }, C, 18, {}, {}},
        {"BeginTransaction", [](Memory &) { return QDB_BeginTransaction(); }, C, 14, {}, {}},
        {"RollBack", [](Memory &) { return QDB_RollBack(); }, C, 19, {}, {}},
        {"BackupTable", [](Memory &) { return QDB_BackupTable("t", "f.bak"); }, C, 20, {2, 6}, {}},
        {"RestoreTable", [](Memory &) { return QDB_RestoreTable("t", "f"); }, C, 21, {2, 2}, {}},
        {"CreateIndex", [](Memory &) { return QDB_CreateIndex("i", "t", "k+x"); }, C, 36, {2, 2, 4}, {}},
        {"EraseIndex", [](Memory &) { return QDB_EraseIndex("i"); }, C, 37, {2}, {}},
        {"RebuildIndex", [](Memory &) { return QDB_RebuildIndex("i"); }, C, 38, {2}, {}},
        {"CompactTable", [](Memory &) { return QDB_CompactTable("t"); }, C, 115, {2}, {}},
        {"ClearTable", [](Memory &) { return QDB_ClearTable("t", 5); }, C, 117, {2, 2}, {}},
        {"FFCopy", [](Memory &) { return QDB_FFCopy("a", "b"); }, C, 122, {2, 2}, {}},
        {"RecUnLock", [](Memory &) { return QDB_RecUnLock("r"); }, C, 135, {2}, {}},
        {"XRefTest", [](Memory &) { return QDB_XRefTest("a", "b"); }, C, 136, {2, 2}, {}},
        {"WhoLock", [](Memory &m) { return QDB_WhoLock("t", b(m, 0)); }, Q, 138, {2, 33}, {}},
    };
    // The rows run in table order within the one session opened above.
    for (const Row &row : rows)
        checkRow(server, row);
}

TEST_F(Requests, RecordsAndFields)
{
    openItems();
    // Where the caller names a size, that size is the span and the number itself follows as a
    // 4-byte argument. PutField with "abcdef" and 3 sends three bytes and no closing zero, while
    // TestField with "abc" and 4 includes it. An empty text, as in Read, still takes one byte.
    const Row rows[] = {
        {"Seek", [](Memory &) { return QDB_Seek("k", "v"); }, C, 22, {2, 2}, {}},
        {"Read", [](Memory &) { return QDB_Read("1", ""); }, C, 23, {2, 1}, {}},
        {"AppendBlank", [](Memory &) { return QDB_AppendBlank(); }, C, 24, {}, {}},
        {"Write", [](Memory &) { return QDB_Write(); }, C, 25, {}, {}},
        {"GetField", [](Memory &m) { return QDB_GetField("F", b(m, 0), 7); }, Q, 27, {2, 7, 4}, {}},
        {"PutField", [](Memory &) { return QDB_PutField("F", "abcdef", 3); }, C, 28, {2, 3, 4}, {}},
        {"TestField", [](Memory &) { return QDB_TestField("F", "abc", 4); }, C, 29, {2, 4, 4}, {}},
        {"FRead", [](Memory &m) { return QDB_FRead("t", "F", b(m, 0), 5); }, Q, 32, {2, 2, 5, 4}, {}},
        {"FWrite", [](Memory &) { return QDB_FWrite("t", "F", "vv", 2); }, Q, 33, {2, 2, 2, 4}, {}},
        {"CpyField", [](Memory &) { return QDB_CpyField("a", "b", "c", "d"); }, C, 40, {2, 2, 2, 2}, {}},
        {"2CpyField", [](Memory &) { return QDB_2CpyField("a", "b", "c", "d", "e", "f"); }, C, 41,
         {2, 2, 2, 2, 2, 2}, {}},
        {"IsNull", [](Memory &m) { return QDB_IsNull("F", b(m, 0)); }, Q, 133, {2, 2}, {B0(1, 2)}},
        {"Delete", [](Memory &) { return QDB_Delete("x"); }, C, 26, {2}, {}},
    };
    for (const Row &row : rows)
        checkRow(server, row);
}

TEST_F(Requests, Catalogue)
{
    login();
    // Stands in for any record the calls take. Its 1500 zero bytes cover the largest span read
    // from it, 364 for a constraint. The lambdas hold it by reference, so it must be declared
    // before the rows and outlive them.
    char record[1500] = {};
    // Some spans are a count times an entry size: GetUsers with 3 gives 3 * 64 = 192, and
    // TablesPerUser with 4 gives 4 * 32 = 128. A count of 0 still sends the request, with a span
    // of 0. Exist without buffers sends the same lengths as with them, so null pointers must not
    // shrink the packet.
    const Row rows[] = {
        {"AddConstrain", [&](Memory &) { return Q_AddConstrain("t", record); }, C, 42, {2, 364}, {}},
        {"AddField", [&](Memory &) { return Q_AddField("t", "f", record); }, C, 55, {2, 2, 132}, {}},
        {"AddFXREF", [](Memory &) { return Q_AddFXREF("a", "b", "c", "d", "e", "f", "g"); }, C, 47,
         {2, 2, 2, 2, 2, 2, 2}, {}},
        {"AddIFields", [](Memory &) { return Q_AddIFields("i", "f", 3); }, C, 64, {2, 2, 4}, {}},
        {"AddUser", [](Memory &) { return Q_AddUser("u", "p", "g"); }, C, 96, {2, 2, 2}, {}},
        {"CanBeDelete", [](Memory &) { return Q_CanBeDelete("t"); }, C, 62, {2}, {}},
        {"CFUsers", [](Memory &) { return Q_CFUsers("x"); }, C, 101, {2}, {}},
        {"Create", [](Memory &) { return Q_Create("d", 1, 2); }, C, 91, {2, 4, 4}, {}},
        {"CreTable", [&](Memory &) { return Q_CreTable("a", "b", "c", record); }, C, 70, {2, 2, 2, 113}, {}},
        {"CurrentKey", [](Memory &m) { return Q_CurrentKey(b(m, 0), 20); }, Q, 35, {20, 4}, {B0(0, 20)}},
        {"DelConstrain", [](Memory &) { return Q_DelConstrain("t", 2); }, C, 43, {2, 4}, {}},
        {"DelDB", [](Memory &) { return Q_DelDB(); }, C, 85, {}, {}},
        {"DelTable", [](Memory &) { return Q_DelTable("t", 1); }, C, 72, {2, 4}, {}},
        {"DelUser", [](Memory &) { return Q_DelUser("u", "g", "x"); }, C, 97, {2, 2, 2}, {}},
        {"Exist", [](Memory &m) { return Q_Exist("t", b(m, 0), &m.n[0]); }, Q, 92, {2, 64, 4},
         {B0(1, 64), N0(2)}},
        {"Exist without buffers", [](Memory &) { return Q_Exist("t", nullptr, nullptr); }, Q, 92, {2, 64, 4}, {}},
        {"FieldConstrain", [](Memory &m) { return Q_FieldConstrain("f", &m.n[0], b(m, 0)); }, Q, 46,
         {2, 4, 250}, {N0(1), B0(2, 250)}},
        {"FsfToQdb", [](Memory &m) { return Q_FsfToQdb(b(m, 0), 1, 2, "x"); }, Q, 82, {1500, 4, 4, 2},
         {B0(0, 1500)}},
        {"GetConstrain", [](Memory &m) { return Q_GetConstrain("t", 70000, b(m, 0)); }, Q, 45, {2, 2, 364},
         {B0(2, 364)}},
        {"GetDefaultValue", [](Memory &m) { return Q_GetDefaultValue("f", b(m, 0)); }, Q, 130, {2, 513},
         {B0(1, 513)}},
        {"GetFsf", [](Memory &m) { return Q_GetFsf(b(m, 0)); }, Q, 74, {2}, {B0(0, 2)}},
        {"GetFXREF", [](Memory &m) { return Q_GetFXREF("a", "b", "c", "d", b(m, 0)); }, Q, 54,
         {2, 2, 2, 2, 297}, {B0(4, 297)}},
        {"GetIDTable", [](Memory &m) { return Q_GetIDTable("a", "b", b(m, 0)); }, Q, 79, {2, 2, 7}, {B0(2, 7)}},
        {"GetIndex", [](Memory &m) { return Q_GetIndex("i", b(m, 0)); }, Q, 69, {2, 36}, {B0(1, 36)}},
        {"GetPhysName", [](Memory &m) { return Q_GetPhysName(b(m, 0)); }, Q, 73, {256}, {B0(0, 256)}},
        {"GetPrivileges", [](Memory &m) { return Q_GetPrivileges("a", "b", "c", "d", &m.n[0]); }, Q, 137,
         {2, 2, 2, 2, 4}, {N0(4)}},
        {"GetSelector", [](Memory &m) { return Q_GetSelector(b(m, 0), b(m, 1)); }, Q, 121, {508, 2},
         {B0(0, 508), B1(1, 2)}},
        {"GetTable", [](Memory &m) { return Q_GetTable(b(m, 0)); }, Q, 75, {113}, {B0(0, 113)}},
        {"GetTXREF", [](Memory &m) { return Q_GetTXREF("a", "b", "c", "d", b(m, 0)); }, Q, 53,
         {2, 2, 2, 2, 297}, {B0(4, 297)}},
        {"GetUsers", [](Memory &m) { return Q_GetUsers("g", 3, b(m, 0)); }, Q, 100, {2, 4, 192}, {B0(2, 192)}},
        {"GetUsers none", [](Memory &m) { return Q_GetUsers("g", 0, b(m, 0)); }, Q, 100, {2, 4, 0}, {}},
        {"GetXRef", [](Memory &m) { return Q_GetXRef("x", b(m, 0)); }, Q, 128, {2, 671}, {B0(1, 671)}},
        {"GFields", [](Memory &m) { return Q_GFields(b(m, 0), 99); }, Q, 60, {99, 4}, {B0(0, 99)}},
        {"Grant", [](Memory &) { return Q_Grant("a", "b", "c", "d", 7); }, C, 103, {2, 2, 2, 2, 4}, {}},
        {"IndexFields", [](Memory &m) { return Q_IndexFields("i", &m.n[0], b(m, 0)); }, Q, 67, {2, 4, 3900},
         {N0(1), B0(2, 3900)}},
        {"Internal", [](Memory &m) { return Q_Internal(1, b(m, 0), 10, b(m, 1), 20); }, Q, 34, {4, 10, 20},
         {B0(1, 10), B1(2, 20)}},
        {"LastUpdate", [](Memory &m) { return Q_LastUpdate("t", b(m, 0), b(m, 1), b(m, 2)); }, Q, 132,
         {2, 11, 9, 2}, {B0(1, 11), B1(2, 9), B2(3, 2)}},
        {"NewDB", [](Memory &) { return Q_NewDB("a", "b", "c", 1, "e"); }, C, 86, {2, 2, 2, 2, 2}, {}},
        {"NumDB", [](Memory &m) { return Q_NumDB(&m.n[0], &m.n[1]); }, Q, 87, {4, 4}, {N0(0), N1(1)}},
        {"NumTables", [](Memory &m) { return Q_NumTables(&m.n[0], &m.n[1]); }, Q, 76, {4, 4}, {N0(0), N1(1)}},
        {"NumTBPerUser", [](Memory &m) { return Q_NumTBPerUser("a", "b", "c", &m.n[0], &m.n[1]); }, Q, 111,
         {2, 2, 2, 4, 4}, {N0(3), N1(4)}},
        {"NumUsers", [](Memory &m) { return Q_NumUsers("g", &m.n[0], &m.n[1]); }, Q, 99, {2, 4, 4},
         {N0(1), N1(2)}},
        {"NumUsrPerTB", [](Memory &m) { return Q_NumUsrPerTB("a", "b", &m.n[0], &m.n[1]); }, Q, 110,
         {2, 2, 4, 4}, {N0(2), N1(3)}},
        {"PutDefaultValue", [](Memory &) { return Q_PutDefaultValue("f", "v"); }, C, 129, {2, 2}, {}},
        {"ReadUser", [](Memory &m) { return Q_ReadUser("u", "g", b(m, 0)); }, Q, 95, {2, 2, 10000},
         {B0(2, 10000)}},
        {"RebTable", [](Memory &) { return Q_RebTable(1, 2); }, C, 77, {4, 4}, {}},
        {"Rename", [](Memory &) { return Q_Rename("a", "b"); }, C, 81, {2, 2}, {}},
        {"Revoke", [](Memory &) { return Q_Revoke("a", "b", "c", "d", 1); }, C, 104, {2, 2, 2, 2, 4}, {}},
        {"Structure", [](Memory &m) { return Q_Structure(b(m, 0), b(m, 1), &m.n[0]); }, Q, 80,
         {64, 1500, 4}, {B0(0, 64), B1(1, 1500), N0(2)}},
        {"TableAlias", [](Memory &m) { return Q_TableAlias(b(m, 0), &m.n[0]); }, Q, 90, {3300, 4},
         {B0(0, 3300), N0(1)}},
        {"TableFields", [](Memory &m) { return Q_TableFields(&m.n[0], b(m, 0)); }, Q, 59, {4, 9900},
         {N0(0), B0(1, 9900)}},
        {"TableIndex", [](Memory &m) { return Q_TableIndex(&m.n[0], b(m, 0)); }, Q, 68, {4, 3600},
         {N0(0), B0(1, 3600)}},
        {"TablesPerUser", [](Memory &m) { return Q_TablesPerUser("a", "b", "c", b(m, 0), 4); }, Q, 113,
         {2, 2, 2, 128, 4}, {B0(3, 128)}},
        {"TBGrantAll", [](Memory &) { return Q_TBGrantAll("a", "b", 1); }, C, 106, {2, 2, 4}, {}},
        {"TBRefFrom", [](Memory &m) { return Q_TBRefFrom(b(m, 0)); }, Q, 126, {3304}, {B0(0, 3304)}},
        {"TBRefTo", [](Memory &m) { return Q_TBRefTo(b(m, 0)); }, Q, 127, {3304}, {B0(0, 3304)}},
        {"UpdConstrain", [&](Memory &) { return Q_UpdConstrain("t", record); }, C, 44, {2, 364}, {}},
        {"UpdField", [&](Memory &) { return Q_UpdField("t", "f", record); }, C, 57, {2, 2, 132}, {}},
        {"UpdTable", [&](Memory &) { return Q_UpdTable(record); }, C, 78, {113}, {}},
        {"UpdUser", [](Memory &) { return Q_UpdUser("a", "b", "c", "d"); }, C, 98, {2, 2, 2, 2}, {}},
        {"UsrGrantAll", [](Memory &) { return Q_UsrGrantAll("a", "b", "c", 1); }, C, 108, {2, 2, 2, 4}, {}},
        {"UsrPerTable", [](Memory &m) { return Q_UsrPerTable("a", "b", b(m, 0), 2); }, Q, 112,
         {2, 2, 128, 4}, {B0(2, 128)}},
        {"ValidUser", [](Memory &) { return Q_ValidUser("d", "u", "p"); }, Q, 94, {2, 2, 2}, {}},
        {"XRefFromField", [](Memory &m) { return Q_XRefFromField("f", b(m, 0), &m.n[0]); }, Q, 51,
         {2, 29700, 4}, {B0(1, 29700), N0(2)}},
        {"XRefToField", [](Memory &m) { return Q_XRefToField("f", b(m, 0), &m.n[0]); }, Q, 52,
         {2, 29700, 4}, {B0(1, 29700), N0(2)}},
    };
    // Each row gets its own Memory, so bytes filled by one row can't satisfy the checks of the
    // next.
    for (const Row &row : rows)
        checkRow(server, row);
}

// Each offset is the sum of the lengths before it: "ix" takes 3 bytes at 0, "items" 6 bytes at 3,
// and "CODE" starts at 9. No padding goes between them.
TEST_F(Requests, ArgumentsLieBackToBackWithTheirOffsets)
{
    login();
    ASSERT_EQ(QDB_CreateIndex("ix", "items", "CODE"), QDB_OK);
    ReceivedRequest r = last();
    EXPECT_EQ(r.offsets[0], 0);
    EXPECT_EQ(r.offsets[1], 3);
    EXPECT_EQ(r.offsets[2], 9);
    EXPECT_EQ(r.text(2), "CODE");
    // The header has 16 argument slots. The unused ones must be zero, and the bitwise or is zero
    // only when both the length and the offset are.
    for (int i = 3; i < 16; ++i)
        EXPECT_EQ(r.lengths[i] | r.offsets[i], 0);
}

TEST_F(Requests, PacketWithoutArgumentsIsTheHeaderAlone)
{
    login();
    ASSERT_EQ(QDB_BeginTransaction(), QDB_OK);
    ReceivedRequest r = last();
    EXPECT_EQ(r.lenIo, 161u);
    EXPECT_EQ(r.argNum, 0);
    // A plain session in the default mode: 3 has none of the bits that kept connections (0x10,
    // 0x20), the catalogue login (0x0100) or unconverted names (0x0200) add.
    EXPECT_EQ(r.clientType, 3);
    EXPECT_GT(r.userId, 0);
}

// Some numbers travel as two bytes although the call takes a wider one. 70000 is 65536 + 4464, so
// the server receives 4464, and the call reports no error for the lost part.
TEST_F(Requests, TwoByteArgumentsCarryTheLowBits)
{
    login();
    ASSERT_EQ(QDB_ClearTable("t", 70000), QDB_OK);
    EXPECT_EQ(last().word(1), 70000 % 65536);
}

TEST_F(Requests, InputTextsAreNeverWrittenBack)
{
    login();
    // The server's answer fills every argument; the caller's constant text stays as it was.
    static const char table[] = "ORDERS";
    // One byte longer than the 513-byte span of the answer, so the text keeps a closing zero even
    // when the whole span is filled.
    char value[514] = {};
    ASSERT_EQ(Q_GetDefaultValue(table, value), QDB_OK);
    EXPECT_STREQ(table, "ORDERS");
    // 0xA1 is the pattern of argument 1, which proves that the answer was read. Without it the
    // unchanged table name would prove little.
    EXPECT_EQ(uint8_t(value[0]), 0xA1);
}

// A change's answer is its 4-byte verdict and nothing else, whatever the server sends: here
// it sends a whole packet with every argument overwritten, which a client reading a whole
// answer for a change would lay over the caller's record.
TEST_F(Requests, ChangesLeaveCallerBuffersAlone)
{
    login();
    // The hook is set after login(), so the login itself gets its normal answers.
    server.setHook([](const ReceivedRequest &r, Reply &reply) {
        // The packet is as long as the request and filled with X, then given a valid signature,
        // length and result, so that a client reading it as a whole answer would accept it and
        // copy the X bytes.
        std::vector<uint8_t> packet(r.lenIo, 'X');
        std::memcpy(packet.data(), "QDBServer", 9);
        platform::storeLe32(&packet[149], r.lenIo);
        platform::storeLe32(&packet[157], QDB_OK);
        reply.bytes = packet;
    });
    char record[364];
    std::memset(record, 'r', sizeof record);
    char field[132];
    std::memset(field, 'f', sizeof field);
    // The calls in a braced list run from left to right, so the QDB_PutField request is the last
    // one when last() looks at it below.
    const int32_t verdicts[] = {Q_UpdConstrain("t", record), Q_AddField("t", "f", field),
                                Q_UpdTable(record), QDB_PutField("F", record, 8)};
    // The client takes the first four bytes as the verdict. Here they are the start of the
    // signature, "QDBS", which read in little-endian order is 0x53424451.
    for (int32_t verdict : verdicts)
        EXPECT_EQ(verdict, int32_t(platform::loadLe32(reinterpret_cast<const uint8_t *>("QDBS"))));
    // Both ends of the 364 bytes that Q_UpdConstrain was given are checked; an X in either would
    // mean that the answer was laid over the record.
    EXPECT_EQ(record[0], 'r');
    EXPECT_EQ(record[363], 'r');
    EXPECT_EQ(field[0], 'f');
    EXPECT_EQ(last().args[1][0], 'r');
}

// The server places its answers by the spans in the request, so a null pointer still reserves its
// full length, sent as zeros. The call succeeds and drops the data it has nowhere to put.
TEST_F(Requests, NullBuffersReserveTheirSpanAndTakeNothingBack)
{
    login();
    ASSERT_EQ(Q_GetSelector(nullptr, nullptr), QDB_OK);
    ReceivedRequest r = last();
    EXPECT_EQ(r.lengths[0], 508);
    EXPECT_EQ(r.args[0][0], 0);
    EXPECT_EQ(r.lengths[1], 2);
}

TEST_F(Requests, AnswersAreReadByOurOwnOffsets)
{
    login();
    // The hook changes an answer that is already filled. Bytes 85 to 148 are the 16 four-byte
    // offsets, which all become 0x77777777, far outside the packet.
    server.setHook([](const ReceivedRequest &, Reply &reply) {
        for (size_t i = 85; i < 149; ++i)
            reply.bytes[i] = 0x77; // an offset table that points anywhere
    });
    char selector[508] = {}, second[2] = {};
    ASSERT_EQ(Q_GetSelector(selector, second), QDB_OK);
    // These two bytes are neighbours in the packet, the last of argument 0 and the first of
    // argument 1, so an offset wrong by one in either direction would show.
    EXPECT_EQ(uint8_t(selector[507]), 0xA0);
    EXPECT_EQ(uint8_t(second[0]), 0xA1);
}

// The span is worked out before anything is sent. 0x7FFFFFFF entries of 64 bytes don't fit in 32
// bits, so that count is refused like a negative one instead of wrapping round to a small span.
TEST_F(Requests, NegativeSizesAreRefusedBeforeSending)
{
    login();
    char key[8];
    EXPECT_EQ(Q_CurrentKey(key, -5), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(Q_GetUsers("g", -1, key), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(Q_GetUsers("g", 0x7FFFFFFF, key), QDB_INVALID_ARGUMENT);
    // The count of zero also relies on login() leaving no recorded requests behind.
    EXPECT_EQ(server.requestCount(), 0u);
}

} // namespace
