// Sizes worked out from field descriptions, and the many-field record buffers.
#include "QdbFixture.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace qdbtest;

namespace {

class Records : public QdbTest {
protected:
    void SetUp() override
    {
        QdbTest::SetUp();
        openItems();
        ASSERT_EQ(QDB_Read("0", ""), QDB_OK);
        server.clearRequests();
    }
};

TEST_F(Records, ReadSizesFollowTheFieldType)
{
    struct Case {
        const char *field;
        int32_t size;
    } cases[] = {{"CODE", 6}, {"PRICE", 8}, {"WHEN", 10}, {"MEMO", 256}, {"QTY", 2}};
    for (const Case &c : cases) {
        char value[300] = {};
        ASSERT_EQ(QDB_GetField(c.field, value, -1), QDB_OK) << c.field;
        EXPECT_EQ(last().word(2), c.size) << c.field;
        EXPECT_EQ(last().lengths[1], c.size) << c.field;
    }
    char code[8] = {};
    ASSERT_EQ(QDB_GetField("CODE", code, -1), QDB_OK);
    EXPECT_STREQ(code, "A1");
    // Cached fields cost no field request.
    for (const auto &r : server.requests())
        EXPECT_NE(r.funId, 63);
}

TEST_F(Records, LibraryBufferLeavesTheCallersAlone)
{
    char value[8] = "keep";
    ASSERT_EQ(QDB_GetField("CODE", value, -2), QDB_OK);
    EXPECT_STREQ(value, "keep");
    EXPECT_EQ(last().lengths[1], 6);
}

TEST_F(Records, FieldsOfOtherTablesAskTheServer)
{
    char value[16] = {};
    ASSERT_EQ(QDB_FRead("x", "ORDERS.ORDNO", value, -1), QDB_OK);
    auto all = server.requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].funId, 58);
    EXPECT_EQ(all[0].lengths[1], 1);
    EXPECT_EQ(all[0].text(1), "*");
    EXPECT_EQ(all[1].funId, 32);
    EXPECT_EQ(all[1].lengths[2], 10);
}

TEST_F(Records, WriteSizes)
{
    ASSERT_EQ(QDB_PutField("CODE", "abc", -1), QDB_OK);
    EXPECT_EQ(last().lengths[1], 4);
    ASSERT_EQ(QDB_FWrite("x", "CODE", "abc", -1), QDB_OK);
    EXPECT_EQ(last().lengths[2], 3);
    // A text into a number field is a text; only a value said to be binary takes its size
    // from the field. The buffers are exactly as long as the values.
    auto text = std::make_unique<char[]>(3);
    std::memcpy(text.get(), "12", 3);
    ASSERT_EQ(QDB_PutField("PRICE", text.get(), QDB_SIZE_FROM_FIELD), QDB_OK);
    EXPECT_EQ(last().lengths[1], 3);
    auto number = std::make_unique<char[]>(8);
    std::memcpy(number.get(), "\1\2\3\4\5\6\7\x08", 8);
    ASSERT_EQ(QDB_TestField("PRICE", number.get(), QDB_SIZE_BINARY), QDB_OK);
    EXPECT_EQ(last().lengths[1], 8);
    auto shortNumber = std::make_unique<char[]>(2);
    ASSERT_EQ(QDB_PutField("QTY", shortNumber.get(), QDB_SIZE_BINARY), QDB_OK);
    EXPECT_EQ(last().lengths[1], 2);
    ASSERT_EQ(QDB_PutField("CODE", "abc", QDB_SIZE_BINARY), QDB_OK);
    EXPECT_EQ(last().lengths[1], 4);
    EXPECT_EQ(QDB_PutField("NOPE", "abc", -1), kNoSuchObject);
    EXPECT_EQ(QDB_PutField("CODE", "abc", -7), QDB_INVALID_ARGUMENT);
}

TEST_F(Records, ManyFieldsReadTrimNumbersAndCutMemos)
{
    char *values[4] = {nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(QDB_MatGetFields("PRICE,NAME,MEMO", values), QDB_OK);
    EXPECT_STREQ(values[0], "12.5");
    EXPECT_STREQ(values[1], "Lamp");
    EXPECT_EQ(std::strlen(values[2]), 255u);
    ReceivedRequest r = last();
    EXPECT_EQ(r.funId, 30);
    EXPECT_EQ(r.lengths[1], 9 + 21 + 256);
    EXPECT_EQ(r.args[0][2 * 43 + 35], 255); // the memo's descriptor says 255
    // A second read frees and replaces the texts of the first.
    ASSERT_EQ(QDB_GetRead("k", "", "CODE", values), QDB_OK);
    EXPECT_STREQ(values[0], "A1");
    EXPECT_EQ(last().funId, 118);
    EXPECT_EQ(last().text(0), "k");
    for (char *v : values)
        std::free(v);
}

TEST_F(Records, ManyFieldsWriteCutValuesToTheirFields)
{
    const char *values[] = {"ABCDEFGHIJ", nullptr, "Chair"};
    ASSERT_EQ(QDB_PutWrite("CODE,PRICE,NAME", values), QDB_OK);
    ReceivedRequest r = last();
    EXPECT_EQ(r.funId, 119);
    EXPECT_EQ(r.args[0][0], 'C');
    char code[8] = {};
    ASSERT_EQ(QDB_GetField("CODE", code, -1), QDB_OK);
    EXPECT_STREQ(code, "ABCDEF");
    char name[24] = {};
    ASSERT_EQ(QDB_GetField("NAME", name, -1), QDB_OK);
    EXPECT_STREQ(name, "Chair");
    ASSERT_EQ(QDB_MatPutFields("NAME", values), QDB_OK);
    EXPECT_EQ(last().funId, 31);
}

// One unknown name among known ones would shift every later value into the wrong field.
TEST_F(Records, UnknownFieldsSendNoRecordRequest)
{
    char *values[3] = {nullptr, nullptr, nullptr};
    EXPECT_EQ(QDB_MatGetFields("NOPE", values), QDB_FIELD_NOT_FOUND);
    EXPECT_EQ(QDB_MatGetFields("CODE,NOPE,NAME", values), QDB_FIELD_NOT_FOUND);
    EXPECT_EQ(QDB_GetReadN("k", "", "CODE,NOPE", values, 3), QDB_FIELD_NOT_FOUND);
    const char *in[] = {"Z9", "ignored", "Stool"};
    EXPECT_EQ(QDB_PutWrite("CODE,NOSUCH,NAME", in), QDB_FIELD_NOT_FOUND);
    EXPECT_EQ(QDB_MatPutFieldsN("CODE,NOSUCH", in, 3), QDB_FIELD_NOT_FOUND);
    EXPECT_EQ(server.requestCount(), 0u);
    for (char *v : values)
        EXPECT_EQ(v, nullptr);
    char name[21] = {};
    ASSERT_EQ(QDB_GetField("NAME", name, QDB_SIZE_FROM_FIELD), QDB_OK);
    EXPECT_STREQ(name, "Lamp");
}

// Arrays and buffers of exactly the size the header asks for: whatever is written past them
// is caught by the address sanitizer.
TEST_F(Records, CountedArraysRefuseShortOnes)
{
    auto values = std::make_unique<char *[]>(3);
    EXPECT_EQ(QDB_MatGetFieldsN("*", values.get(), 3), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(QDB_GetReadN("k", "", "CODE,NAME,PRICE,QTY", values.get(), 3), QDB_INVALID_ARGUMENT);
    const char *in[] = {"a", "b", "c"};
    EXPECT_EQ(QDB_PutWriteN("*", in, 3), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(QDB_MatPutFieldsN("CODE,NAME", in, 1), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(QDB_MatGetFieldsN("CODE", values.get(), -1), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(server.requestCount(), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(values[i], nullptr);

    auto all = std::make_unique<char *[]>(6);
    ASSERT_EQ(QDB_MatGetFieldsN("*", all.get(), 6), QDB_OK);
    EXPECT_STREQ(all[0], "A1");
    EXPECT_STREQ(all[2], "12.5");
    ASSERT_EQ(QDB_PutWriteN("CODE,NAME,PRICE", in, 3), QDB_OK);
    ASSERT_EQ(QDB_GetReadN("k", "", "CODE,NAME,PRICE", all.get(), 3), QDB_OK);
    EXPECT_STREQ(all[1], "b");
    for (int i = 0; i < 6; ++i)
        std::free(all[i]);
}

// A program sizes its buffer by the size the field's type gives (char v[8] for a number):
// a read with QDB_SIZE_FROM_FIELD writes nothing past it. Buffers are exactly that long, so
// a byte past them is caught by the address sanitizer, and filled values show it.
TEST_F(Records, ReadsFromTheFieldStayInsideTheirSize)
{
    const char *full[] = {"ABCDEF", "12345678", "20261224"};
    ASSERT_EQ(QDB_PutWrite("CODE,PRICE,WHEN", full), QDB_OK);
    struct Case {
        const char *field;
        size_t size;
        std::string value;
    } cases[] = {{"CODE", 6, "ABCDEF"},
                 {"PRICE", 8, "12345678"},
                 {"WHEN", 10, std::string("20261224\0\0", 10)},
                 {"MEMO", 256, std::string(256, 'm')},
                 {"QTY", 2, std::string(2, '\0')}};
    for (const Case &c : cases) {
        auto exact = std::make_unique<char[]>(c.size);
        std::memset(exact.get(), 'x', c.size);
        ASSERT_EQ(QDB_GetField(c.field, exact.get(), QDB_SIZE_FROM_FIELD), QDB_OK) << c.field;
        EXPECT_EQ(std::string(exact.get(), c.size), c.value) << c.field;
        std::memset(exact.get(), 'x', c.size);
        ASSERT_EQ(QDB_FRead("x", c.field, exact.get(), QDB_SIZE_FROM_FIELD), QDB_OK) << c.field;
        EXPECT_EQ(std::string(exact.get(), c.size), c.value) << c.field;

        // Who wants a text asks for one and gives the byte for its zero.
        auto text = std::make_unique<char[]>(c.size + 1);
        std::memset(text.get(), 'x', c.size + 1);
        ASSERT_EQ(QDB_GetField(c.field, text.get(), QDB_SIZE_TEXT), QDB_OK) << c.field;
        EXPECT_EQ(last().lengths[1], int32_t(c.size)) << c.field;
        EXPECT_EQ(std::string(text.get(), c.size), c.value) << c.field;
        EXPECT_EQ(text[c.size], 0) << c.field;
        std::memset(text.get(), 'x', c.size + 1);
        ASSERT_EQ(QDB_FRead("x", c.field, text.get(), QDB_SIZE_TEXT), QDB_OK) << c.field;
        EXPECT_EQ(text[c.size], 0) << c.field;
    }
    // A size given is moved as given, binary values included: nothing is written past it.
    auto raw = std::make_unique<char[]>(6);
    ASSERT_EQ(QDB_GetField("CODE", raw.get(), 6), QDB_OK);
    EXPECT_EQ(std::string(raw.get(), 6), "ABCDEF");
    char keep[4] = "k";
    ASSERT_EQ(QDB_GetField("CODE", keep, QDB_SIZE_INTO_LIBRARY), QDB_OK);
    EXPECT_STREQ(keep, "k");
    // The text code is for reading only.
    EXPECT_EQ(QDB_PutField("CODE", "abc", QDB_SIZE_TEXT), QDB_INVALID_ARGUMENT);
}

} // namespace
