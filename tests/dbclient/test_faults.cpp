// Answers cut into pieces, cut short, or lying about sizes: the client reads exactly what it
// needs, and a value that does not fit is an error code, never a write past a buffer.
#include "QdbFixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "platform/bytes.h"

using namespace qdbtest;

namespace {

class Faults : public QdbTest {};

TEST_F(Faults, SplitAnswersArriveWhole)
{
    for (Split split : {Split::SingleBytes, Split::OddPieces}) {
        server.setSplit(split);
        ASSERT_EQ(QDB_Init("demo", "secret"), QDB_OK);
        ASSERT_EQ(QDB_UseDB("SALES"), QDB_OK);
        ASSERT_EQ(QDB_SelDB("SALES"), QDB_OK);
        ASSERT_EQ(QDB_SelTable("ITEMS", ""), QDB_OK);
        std::vector<char> list(QDB_FIELD_LIST_SIZE);
        ASSERT_EQ(Q_InfoFields("QTY", list.data()), QDB_OK);
        EXPECT_EQ(std::string(list.data(), 3), "QTY");
        int32_t status = 0;
        ASSERT_EQ(Q_NumDB(&status, nullptr), QDB_OK);
        EXPECT_EQ(uint32_t(status), 0xA0A0A0A0u);
        ASSERT_EQ(QDB_Finish(), QDB_OK);
    }
}

TEST_F(Faults, ShortAnswersFailAndLeaveBuffersAlone)
{
    login();
    for (size_t cut : {size_t(0), size_t(1), size_t(160), size_t(164)}) {
        server.setHook([cut](const ReceivedRequest &, Reply &reply) { reply.cutAfter = cut; });
        int32_t status = 1234;
        EXPECT_EQ(Q_NumDB(&status, nullptr), QDB_FAILURE) << "cut after " << cut;
        EXPECT_EQ(status, 1234);
    }
    server.setHook([](const ReceivedRequest &, Reply &reply) { reply.cutAfter = 2; });
    EXPECT_EQ(QDB_Write(), QDB_FAILURE); // two bytes of a four-byte verdict
    server.setHook([](const ReceivedRequest &, Reply &reply) { reply.cutAfter = 0; });
    EXPECT_EQ(QDB_Write(), QDB_FAILURE); // closed without a verdict
}

TEST_F(Faults, AnswersOfAnotherSizeAreRefused)
{
    login();
    for (int32_t delta : {-4, 4, 1000}) {
        server.setHook([delta](const ReceivedRequest &, Reply &reply) {
            platform::storeLe32(&reply.bytes[149], uint32_t(int32_t(reply.bytes.size()) + delta));
            if (delta > 0)
                reply.bytes.resize(reply.bytes.size() + size_t(delta), 0xEE);
        });
        char owner[33];
        std::memset(owner, 'o', sizeof owner);
        EXPECT_EQ(QDB_WhoLock("t", owner), QDB_FAILURE) << delta;
        EXPECT_EQ(owner[0], 'o');
        char message[64];
        EXPECT_EQ(QDB_TCPError(message), EPROTO);
    }
    server.setHook([](const ReceivedRequest &, Reply &reply) { reply.bytes[0] = 'X'; });
    char owner[33];
    EXPECT_EQ(QDB_WhoLock("t", owner), QDB_FAILURE);
}

TEST_F(Faults, ArrayCountsBeyondTheRequestAreErrors)
{
    login();
    for (int32_t lie : {3, -1, 0x7FFFFFFF}) {
        server.setHook([lie](const ReceivedRequest &r, Reply &reply) {
            if (r.funId != 83 && r.funId != 71 && r.funId != 116)
                return;
            platform::storeLe32(&reply.bytes[161 + size_t(r.offsets[r.funId == 116 ? 1 : 0])], uint32_t(lie));
        });
        // Exactly sized heap buffers: a conversion past them would be caught.
        auto names = std::make_unique<char[]>(2 * 9);
        EXPECT_EQ(Q_DataBase(2, names.get()), QDB_FAILURE) << lie;
        auto tables = std::make_unique<char[]>(2 * 33);
        EXPECT_EQ(Q_DbTables(2, tables.get()), QDB_FAILURE) << lie;
        auto accounts = std::make_unique<char[]>(2 * 12);
        EXPECT_EQ(Q_GetAccounts(accounts.get(), 2), QDB_FAILURE) << lie;
    }
}

// A server that describes eight fields where the caller named one: the many-field calls touch
// no entry past the caller's (exactly sized arrays) and send no record.
TEST_F(Faults, MoreDescriptorsThanNamesAreRefused)
{
    login();
    ASSERT_EQ(QDB_UseDB("SALES"), QDB_OK);
    ASSERT_EQ(QDB_SelDB("SALES"), QDB_OK);
    // The table's field list is refused, so nothing is cached and every call asks the server.
    server.setHook([](const ReceivedRequest &r, Reply &reply) {
        if (r.funId == 63)
            platform::storeLe32(&reply.bytes[157], uint32_t(QDB_FAILURE));
    });
    ASSERT_NE(QDB_SelTable("ITEMS", ""), QDB_OK);
    server.setHook([](const ReceivedRequest &r, Reply &reply) {
        if (r.funId != 63)
            return;
        uint8_t *list = &reply.bytes[161 + size_t(r.offsets[1])];
        for (size_t i = 1; i < 8; ++i)
            std::memcpy(list + i * QDB_FIELD_DESCRIPTOR_SIZE, list, QDB_FIELD_DESCRIPTOR_SIZE);
    });
    server.clearRequests();
    auto values = std::make_unique<char *[]>(1);
    values[0] = nullptr;
    EXPECT_EQ(QDB_MatGetFields("CODE", values.get()), QDB_FIELD_NOT_FOUND);
    EXPECT_EQ(QDB_GetRead("k", "", "CODE", values.get()), QDB_FIELD_NOT_FOUND);
    EXPECT_EQ(values[0], nullptr);
    auto in = std::make_unique<const char *[]>(1);
    in[0] = "A1";
    EXPECT_EQ(QDB_PutWrite("CODE", in.get()), QDB_FIELD_NOT_FOUND);
    for (const ReceivedRequest &r : server.requests())
        EXPECT_EQ(r.funId, 63) << "only field lists were asked for";
}

TEST_F(Faults, ImplausibleFieldLengthsAreRefused)
{
    login();
    ASSERT_EQ(QDB_UseDB("SALES"), QDB_OK);
    ASSERT_EQ(QDB_SelDB("SALES"), QDB_OK);
    server.setHook([](const ReceivedRequest &r, Reply &reply) {
        if (r.funId == 63) // the first field claims almost 2 GiB
            platform::storeLe32(&reply.bytes[161 + size_t(r.offsets[1]) + 35], 0x7FFFFFF0u);
    });
    ASSERT_EQ(QDB_SelTable("ITEMS", ""), QDB_OK);
    server.clearRequests();
    char *values[2] = {nullptr, nullptr};
    EXPECT_EQ(QDB_MatGetFields("CODE", values), QDB_FAILURE);
    EXPECT_EQ(values[0], nullptr);
    const char *in[1] = {"x"};
    EXPECT_EQ(QDB_PutWrite("CODE", in), QDB_FAILURE);
    char value[8];
    EXPECT_EQ(QDB_GetField("CODE", value, -1), QDB_FAILURE);
    EXPECT_EQ(server.requestCount(), 0u) << "no record request follows a refused description";
}

TEST_F(Faults, DownloadShorterThanAnnouncedFails)
{
    login();
    std::vector<uint8_t> stream(64, 0);
    stream[16] = 16;
    platform::storeLe32(&stream[24], 100);
    stream.insert(stream.end(), 10, 'd');
    server.setDownload(stream);
    server.setHook([](const ReceivedRequest &, Reply &reply) { reply.cutAfter = 0; });
    const std::string file = runtimeFolder() + "/short.db";
    EXPECT_EQ(Q_ExportDB("SALES", "x", file.c_str()), QDB_FAILURE);
    std::filesystem::remove(file);
}

TEST_F(Faults, SqlBlockLongerThanWhatArrivesFails)
{
    login();
    std::vector<uint8_t> stream;
    platform::LeWriter(stream).u32(0xFFFFFFF0u);
    stream.insert(stream.end(), 100, 's');
    server.setSqlStream(stream);
    server.setHook([](const ReceivedRequest &, Reply &reply) { reply.cutAfter = 0; });
    const std::string file = runtimeFolder() + "/sql.txt";
    EXPECT_EQ(QDB_SqlRun("#S", file.c_str(), nullptr, 0), QDB_FAILURE);
    std::filesystem::remove(file);
}

TEST_F(Faults, FilesAbove4GiBAreNotUploaded)
{
    login();
    const std::string big = runtimeFolder() + "/big.db";
    const std::string back = big + ".back";
    {
        FILE *f = std::fopen(big.c_str(), "w");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(::ftruncate(fileno(f), (off_t(1) << 32) + 1), 0); // sparse: no disk used
        std::fclose(f);
    }
    EXPECT_EQ(Q_ImportDB("SALES", "x", big.c_str(), back.c_str()), QDB_FAILURE);
    char message[64];
    EXPECT_EQ(QDB_TCPError(message), EFBIG);
    std::filesystem::remove(big);
    std::filesystem::remove(back);
}

} // namespace
