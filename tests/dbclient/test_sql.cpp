// SQL scripts: the uploaded copy, parameter values as literals, the result stream, and
// temporary files that never outlive the call.
#include "QdbFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qdbtest;
namespace fs = std::filesystem;

namespace {

class Sql : public QdbTest {
protected:
    void SetUp() override
    {
        QdbTest::SetUp();
        login();
        // Tests of this program run at once: each gets its own temporary-file folder.
        folder = fs::path(runtimeFolder()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
        SetDebugTempPath(0, nullptr, folder.c_str());
        results = (folder / "results.txt").string();
    }
    void TearDown() override
    {
        fs::remove_all(folder);
        QdbTest::TearDown();
    }
    std::string readResults() const
    {
        std::ifstream in(results, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string uploaded() const
    {
        auto u = last().upload;
        return std::string(u.begin(), u.end());
    }
    size_t temporaryFiles() const
    {
        size_t n = 0;
        for (const auto &e : fs::directory_iterator(folder))
            n += e.path().filename().string().rfind("con", 0) == 0;
        return n;
    }

    fs::path folder;
    std::string results;
};

TEST_F(Sql, ScriptTextIsUploadedWithItsMarkAndZero)
{
    ASSERT_EQ(QDB_SqlRun("#SELECT * FROM ITEMS", results.c_str(), nullptr, 5), QDB_OK);
    ReceivedRequest r = last();
    EXPECT_EQ(r.command, 0xD002);
    EXPECT_EQ(r.funId, 0);
    EXPECT_EQ(r.argNum, 3);
    EXPECT_EQ(r.text(1), results);
    EXPECT_EQ(r.word(2), 5);
    EXPECT_EQ(uploaded(), std::string("#SELECT * FROM ITEMS\0", 21));
    EXPECT_EQ(readResults(), std::string("RESULT:#SELECT * FROM ITEMS\0", 28));
    EXPECT_EQ(temporaryFiles(), 0u);
}

TEST_F(Sql, ScriptFilesWithoutReferencesGoAsTheyAre)
{
    const std::string script = (folder / "script.sql").string();
    std::ofstream(script, std::ios::binary) << "SELECT 'a&b' FROM T;\r\n\x01\xFF";
    ASSERT_EQ(QDB_SqlRun(script.c_str(), results.c_str(), "", 0), QDB_OK);
    EXPECT_EQ(uploaded(), "SELECT 'a&b' FROM T;\r\n\x01\xFF");
}

// A script written for plain substitution goes as it would, and a value that would change the
// statement is refused before anything is sent.
TEST_F(Sql, ParameterValuesCannotChangeTheStatement)
{
    struct Case {
        const char *script, *arguments;
        const char *upload; // null: refused with 2003
    } cases[] = {
        {"SELECT * FROM T WHERE NAME='&1' AND QTY>&2", "&1=x' OR '1'='1;&2=10",
         "SELECT * FROM T WHERE NAME='x'' OR ''1''=''1' AND QTY>10"},
        {"SELECT * FROM &1 WHERE NAME = '&2'", "&1=STOCK;&2=Lamp", "SELECT * FROM STOCK WHERE NAME = 'Lamp'"},
        {"UPDATE A SET BALANCE=BALANCE-&1 WHERE ID=&2", "&1=-100;&2=7",
         "UPDATE A SET BALANCE=BALANCE-(-100) WHERE ID=7"},
        {"SELECT &1-&2", "&1=+5;&2=-.5", "SELECT +5-(-.5)"},
        {"SELECT &1", "&1=1e5", "SELECT 1e5"},
        {"SELECT &1", "&1=--", nullptr},
        {"SELECT '&1'", "&1=", "SELECT ''"},
        {"SELECT 'it''s' , '&1'", "&1=a", "SELECT 'it''s' , 'a'"},
        {"SELECT * FROM T WHERE N=&1", "&1= OR 1=1 OR ", nullptr},
        {"SELECT \"&1\" FROM T", "&1=x", "SELECT \"x\" FROM T"},
        {"SELECT 1 -- &1\nFROM T", "&1=a", "SELECT 1 -- a\nFROM T"},
        {"SELECT 1 /* &1 */ FROM T", "&1=*/ DELETE FROM T /*", nullptr},
        {"SELECT 1 /* x */ + &1", "&1=2", "SELECT 1 /* x */ + 2"},
        {"SELECT 1 -- x\nWHERE N='&1'", "&1=a", "SELECT 1 -- x\nWHERE N='a'"},
        {"SELECT &1", "&1=a\nDELETE FROM T", nullptr},
        {"SELECT 1 -- &1", "&1=a\rb", nullptr},
        {"SELECT 'a&b', 'x&', &1", "&1=1", "SELECT 'a&b', 'x&', 1"},
    };
    for (const Case &c : cases) {
        const std::string script = std::string("#") + c.script;
        server.clearRequests();
        int32_t rc = QDB_SqlRun(script.c_str(), results.c_str(), c.arguments, 0);
        if (!c.upload) {
            EXPECT_EQ(rc, QDB_INVALID_ARGUMENT) << c.script << " with " << c.arguments;
            EXPECT_EQ(server.requestCount(), 0u) << c.script;
            continue;
        }
        ASSERT_EQ(rc, QDB_OK) << c.script << " with " << c.arguments;
        EXPECT_EQ(uploaded(), "#" + std::string(c.upload) + '\0') << c.script;
    }
    EXPECT_EQ(temporaryFiles(), 0u);
}

TEST_F(Sql, UnresolvedReferencesSendNothing)
{
    EXPECT_EQ(QDB_SqlRun("#SELECT &3", results.c_str(), "&1=a", 0), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(QDB_SqlRun("#SELECT &1", results.c_str(), nullptr, 0), QDB_INVALID_ARGUMENT);
    EXPECT_EQ(QDB_SqlRun(nullptr, results.c_str(), nullptr, 0), QDB_NO_SCRIPT);
    EXPECT_EQ(QDB_SqlRun("#x", nullptr, nullptr, 0), QDB_NO_SCRIPT);
    EXPECT_EQ(QDB_SqlRun("/no/such/script.sql", results.c_str(), nullptr, 0), QDB_TEMP_FILE_FAILED);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(temporaryFiles(), 0u);
}

TEST_F(Sql, EndMarkerIsFoundWhereverTheReceivesCut)
{
    std::vector<uint8_t> stream;
    QdbTestServer::appendBlock(stream, std::string(5000, 'r'));
    QdbTestServer::appendBlock(stream, "");
    QdbTestServer::appendBlock(stream, std::string("\x03\x04tail", 6)); // not a marker
    QdbTestServer::appendEndMarker(stream);
    server.setSqlStream(stream);
    for (Split split : {Split::Whole, Split::SingleBytes, Split::OddPieces}) {
        server.setSplit(split);
        ASSERT_EQ(QDB_SqlRun("#S", results.c_str(), nullptr, 0), QDB_OK);
        EXPECT_EQ(readResults(), std::string(5000, 'r') + std::string("\x03\x04tail", 6));
    }
}

TEST_F(Sql, ServerClosingAfterResultsFailsTheCall)
{
    std::vector<uint8_t> stream;
    QdbTestServer::appendBlock(stream, "partial");
    server.setSqlStream(stream);
    server.setHook([](const ReceivedRequest &, Reply &reply) { reply.cutAfter = 0; });
    EXPECT_EQ(QDB_SqlRun("#S", results.c_str(), nullptr, 0), QDB_FAILURE);
    EXPECT_EQ(readResults(), "partial");
}

TEST_F(Sql, ExportAndImportMoveFiles)
{
    const std::string exported = (folder / "export.db").string();
    ASSERT_EQ(Q_ExportDB("SALES", "x", exported.c_str()), QDB_OK);
    EXPECT_EQ(last().command, 0xA001);
    std::ifstream in(exported);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(body, "DB\n");
    EXPECT_EQ(Q_ExportDB("SALES", "x", ""), QDB_INVALID_ARGUMENT);

    const std::string upload = (folder / "upload.db").string(), back = (folder / "back.db").string();
    std::ofstream(upload, std::ios::binary) << std::string(40000, 'u');
    server.setSplit(Split::OddPieces);
    ASSERT_EQ(Q_ImportDB("SALES", "x", upload.c_str(), back.c_str()), QDB_OK);
    EXPECT_EQ(last().command, 0xE001);
    EXPECT_EQ(last().upload.size(), 40000u);
    EXPECT_EQ(fs::file_size(back), 40000u);
}

} // namespace
