// The byte-string arrays and the many-value calls over them.
#include "QdbFixture.h"
#include "qdb_array.h"

#include <memory>
#include <string>

using namespace qdbtest;

namespace {

struct ArrayDeleter {
    void operator()(QDB_Array *a) const { QDB_ArrayDestroy(a); }
};
using ArrayPtr = std::unique_ptr<QDB_Array, ArrayDeleter>;

ArrayPtr makeArray(std::initializer_list<QDB_ArrayBound> bounds)
{
    return ArrayPtr(QDB_ArrayCreate(int32_t(bounds.size()), bounds.begin()));
}

std::string element(const QDB_Array *a, int32_t index)
{
    const char *bytes = nullptr;
    int32_t length = -1;
    if (QDB_ArrayGet(a, index, &bytes, &length) != QDB_OK)
        return "<none>";
    return std::string(bytes, size_t(length));
}

ArrayPtr textArray(int32_t lowerBound, std::initializer_list<std::string> texts)
{
    ArrayPtr a = makeArray({{lowerBound, int32_t(texts.size())}});
    int32_t i = lowerBound;
    for (const std::string &t : texts)
        EXPECT_EQ(QDB_ArrayPut(a.get(), i++, t.data(), int32_t(t.size())), QDB_OK);
    return a;
}

TEST(ByteArrays, ShapesBoundsAndElements)
{
    EXPECT_EQ(QDB_ArrayCreate(0, nullptr), nullptr);
    const QDB_ArrayBound negative {0, -1};
    EXPECT_EQ(QDB_ArrayCreate(1, &negative), nullptr);
    const QDB_ArrayBound huge[2] {{0, 1 << 16}, {0, 1 << 16}};
    EXPECT_EQ(QDB_ArrayCreate(2, huge), nullptr);

    ArrayPtr a = makeArray({{-2, 3}});
    int32_t lower = 0, count = 0;
    ASSERT_EQ(QDB_ArrayBounds(a.get(), &lower, &count), QDB_OK);
    EXPECT_EQ(lower, -2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(element(a.get(), -2), "");
    EXPECT_EQ(QDB_ArrayPut(a.get(), 0, "a\0b", 3), QDB_OK);
    EXPECT_EQ(element(a.get(), 0), std::string("a\0b", 3)); // bytes as given, zero kept
    EXPECT_EQ(QDB_ArrayPut(a.get(), 1, "x", 1), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(QDB_ArrayPut(a.get(), -3, "x", 1), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(QDB_ArrayPut(a.get(), -1, "x", -1), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(element(a.get(), 1), "<none>");

    ArrayPtr square = makeArray({{0, 2}, {0, 2}});
    EXPECT_EQ(QDB_ArrayDimensions(square.get()), 2);
    EXPECT_EQ(QDB_ArrayBounds(square.get(), &lower, &count), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(QDB_ArrayPut(square.get(), 0, "x", 1), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(QDB_ArrayDimensions(nullptr), 0);
}

class Arrays : public QdbTest {
protected:
    void SetUp() override
    {
        QdbTest::SetUp();
        openItems();
        ASSERT_EQ(QDB_Read("0", ""), QDB_OK);
        server.clearRequests();
    }
};

TEST_F(Arrays, ReadsCreateAnArrayOf300)
{
    QDB_Array *raw = nullptr;
    ASSERT_EQ(DB_GetRead("k", "", "CODE,NAME", &raw), QDB_OK);
    ArrayPtr values(raw);
    int32_t lower = -1, count = 0;
    ASSERT_EQ(QDB_ArrayBounds(values.get(), &lower, &count), QDB_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(count, 300);
    EXPECT_EQ(element(values.get(), 0), "A1"); // byte length 2: the text's length
    EXPECT_EQ(element(values.get(), 1), "Lamp");
    EXPECT_EQ(element(values.get(), 2), "");
    EXPECT_EQ(last().funId, 118);

    // An array of the caller's, from lower bound 5, gets the values from there on, and only
    // as many as it holds.
    ArrayPtr mine = makeArray({{5, 2}});
    raw = mine.get();
    ASSERT_EQ(DB_MatGetFields("NAME,CODE,PRICE", &raw), QDB_OK);
    EXPECT_EQ(raw, mine.get());
    EXPECT_EQ(element(raw, 5), "Lamp");
    EXPECT_EQ(element(raw, 6), "A1");
}

TEST_F(Arrays, OtherShapesAreRefusedBeforeAnyRequest)
{
    ArrayPtr square = makeArray({{0, 2}, {0, 2}});
    QDB_Array *raw = square.get();
    EXPECT_EQ(DB_MatGetFields("CODE", &raw), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(DB_GetRead("k", "", "CODE", &raw), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(DB_PutWrite("CODE", &raw), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(DB_MatPutFields("CODE", &raw), QDB_INVALID_ARGUMENT);
    QDB_Array *none = nullptr;
    EXPECT_EQ(DB_PutWrite("CODE", &none), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(DB_MatGetFields("CODE", nullptr), QDB_INVALID_ARGUMENT);
    // A write array shorter than the fields named.
    ArrayPtr one = textArray(0, {"Z9"});
    raw = one.get();
    EXPECT_EQ(DB_PutWrite("CODE,NAME", &raw), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(Arrays, AnEmptyElementEndsTheValues)
{
    ArrayPtr values = textArray(1, {"Z1", "Chair", "", "77"});
    QDB_Array *raw = values.get();
    ASSERT_EQ(DB_PutWrite("CODE,NAME,PRICE,QTY", &raw), QDB_OK);
    EXPECT_EQ(last().funId, 119);
    QDB_Array *back = nullptr;
    ASSERT_EQ(DB_MatGetFields("CODE,NAME,PRICE,QTY", &back), QDB_OK);
    ArrayPtr read(back);
    EXPECT_EQ(element(back, 0), "Z1");
    EXPECT_EQ(element(back, 1), "Chair");
    EXPECT_EQ(element(back, 2), "");
    EXPECT_EQ(element(back, 3), "");
    ASSERT_EQ(DB_MatPutFields("NAME", &raw), QDB_OK);
    EXPECT_EQ(last().funId, 31);
}

TEST_F(Arrays, ServersFoundFillAnArrayOfTheirNumber)
{
    QDB_Array *raw = nullptr;
    ASSERT_EQ(DB_GetServers(&raw, 4, server.port()), 1);
    ArrayPtr servers(raw);
    int32_t count = 0;
    ASSERT_EQ(QDB_ArrayBounds(raw, nullptr, &count), QDB_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(element(raw, 0), "QDBTEST,127.0.0.1,003-01234,07");
    ArrayPtr square = makeArray({{0, 1}, {0, 1}});
    QDB_Array *wrong = square.get();
    EXPECT_EQ(DB_GetServers(&wrong, 4, server.port()), QDB_INVALID_ARGUMENT);
}

TEST(ArraysWithoutServer, NoServerLeavesANullArrayNull)
{
    QDB_Array *raw = nullptr;
    // Nothing listens on the discard port of this machine.
    EXPECT_EQ(DB_GetServers(&raw, 4, 9), 0);
    EXPECT_EQ(raw, nullptr);
}

} // namespace
