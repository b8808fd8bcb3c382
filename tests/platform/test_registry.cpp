// The registry store: typed values, key trees, case rules, the read-only machine defaults,
// reported errors, and several processes writing one database at once.
#include "platform/registry.h"

#include "tests/common/childprocess.h"
#include "tests/common/testprocess.h"

#include <gtest/gtest.h>

#include <functional>

#include <fstream>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
// Failures show the type number and the bytes, not gtest's dump of the object.
void PrintTo(const RegValue &v, std::ostream *os)
{
    *os << "type " << uint32_t(v.type) << " [";
    for (uint8_t b : v.data)
        *os << ' ' << std::hex << int(b) << std::dec;
    *os << " ]";
}
} // namespace platform

using platform::RegKeyInfo;
using platform::RegNamedValue;
using platform::Registry;
using platform::RegistryError;
using platform::RegRoot;
using platform::RegType;
using platform::RegValue;
using orvextest::inChild;

namespace {

constexpr auto HKCU = RegRoot::CurrentUser;
constexpr auto HKU = RegRoot::Users;

RegValue raw(RegType type, std::string_view bytes)
{
    return RegValue{type, std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::path(ORVEXWS_TEST_ROOT) / "test_platform_registry" / info->name();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "user");
        fs::permissions(m_dir, fs::perms(0755));
    }
    fs::path userDb() const { return m_dir / "user" / "registry.db"; }
    fs::path machineDir() const { return m_dir / "machine"; }
    fs::path machineDb() const { return machineDir() / "registry.db"; }
    std::unique_ptr<Registry> open() const { return std::make_unique<Registry>(userDb(), machineDb()); }

    fs::path m_dir;
};

// Runs body(p) for p = 0 .. processes - 1 in forked children that all start at the same moment
// (a pipe's end of file opens the gate for all at once); each child's exit code is 0 when its
// body returned without throwing.
void allAtOnce(int processes, const std::function<void(int)> &body)
{
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(gate[1]);
            char go;
            int rc = ::read(gate[0], &go, 1) == 0 ? 0 : 97;
            try {
                body(p);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "child %d: %s\n", p, e.what());
                rc = 1;
            }
            ::_exit(rc);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

TEST_F(RegistryTest, TypedValuesSurviveReopeningInBothRoots)
{
    const struct {
        const char *name;
        RegValue value;
    } cases[] = {
        {"Text", RegValue::text("C:\\orvex\\bin")},
        {"EmptyText", RegValue::text("")},
        {"Expand", RegValue::text("%HOME%\\x", RegType::ExpandSz)},
        {"Multi", raw(RegType::MultiSz, std::string_view("one\0two\0\0", 9))},
        {"TextWithoutZero", raw(RegType::Sz, "abc")},
        {"Binary", RegValue::binary(std::vector<uint8_t>{0x00, 0xFF, 0x00, 0x7F})},
        {"EmptyBinary", RegValue::binary({})},
        {"Dword", RegValue::dword(0xDEADBEEF)},
        {"", RegValue::text("the unnamed default value")},
    };
    for (RegRoot root : {HKCU, HKU}) {
        std::string key = root == HKU ? ".DEFAULT\\Software\\QSC\\.Default" : "Software\\QSC\\App";
        {
            auto reg = open();
            for (const auto &c : cases)
                reg->setValue(root, key, c.name, c.value);
        }
        auto reg = open();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            auto v = reg->value(root, key, c.name);
            ASSERT_TRUE(v.has_value());
            EXPECT_EQ(*v, c.value);
        }
    }
}

TEST_F(RegistryTest, TypedAccessorsRefuseOtherShapes)
{
    EXPECT_EQ(RegValue::text("abc").data.size(), 4u);
    EXPECT_EQ(raw(RegType::Sz, std::string_view("ab\0cd", 5)).asText(), "ab");
    EXPECT_EQ(RegValue::text("x", RegType::ExpandSz).asText(), "x");
    EXPECT_EQ(RegValue::dword(7).asText(), std::nullopt);
    EXPECT_EQ(RegValue::dword(0x01020304).data, (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(RegValue::dword(0x01020304).asDword(), 0x01020304u);
    EXPECT_EQ(raw(RegType::Dword, "abc").asDword(), std::nullopt);
    EXPECT_EQ(RegValue::text("1234").asDword(), std::nullopt);
}

TEST_F(RegistryTest, NamesIgnoreAsciiCaseAndKeepTheirFirstSpelling)
{
    auto reg = open();
    reg->setValue(HKCU, "Software\\QSC\\OrvexWS\\Frame InFo", "Path", RegValue::text("/opt"));
    EXPECT_TRUE(reg->keyExists(HKCU, "SOFTWARE\\qsc\\orvexws\\FRAME INFO"));
    EXPECT_EQ(reg->value(HKCU, "software\\QSC\\ORVEXWS\\frame info", "PATH")->asText(), "/opt");

    // Writing under another spelling reaches the same key and value and renames nothing.
    reg->setValue(HKCU, "SOFTWARE\\QSC\\ORVEXWS\\Frame Info\\Sub", "PATH", RegValue::text("/usr"));
    reg->setValue(HKCU, "software\\qsc\\orvexws\\frame info", "PATH", RegValue::text("/srv"));
    EXPECT_EQ(reg->subkeys(HKCU, ""), std::vector<std::string>{"Software"});
    EXPECT_EQ(reg->subkeys(HKCU, "SOFTWARE\\QSC"), std::vector<std::string>{"OrvexWS"});
    EXPECT_EQ(reg->subkeys(HKCU, "Software\\QSC\\OrvexWS"), std::vector<std::string>{"Frame InFo"});
    auto vals = reg->values(HKCU, "Software\\QSC\\OrvexWS\\Frame InFo");
    ASSERT_EQ(vals.size(), 1u);
    EXPECT_EQ(vals[0].name, "Path");
    EXPECT_EQ(vals[0].value.asText(), "/srv");

    // Only ASCII letters fold: other bytes of the host character set compare exactly.
    reg->setValue(HKCU, "K", "\xC9t\xE9", RegValue::dword(1));
    EXPECT_FALSE(reg->value(HKCU, "K", "\xE9t\xE9").has_value());
    EXPECT_TRUE(reg->value(HKCU, "k", "\xC9T\xE9").has_value());
}

TEST_F(RegistryTest, EnumeratesSubkeysByNameAndValuesByFirstWrite)
{
    auto reg = open();
    const std::string k = "Software\\QSC\\App";
    for (const char *sub : {"printer", "Host", "COM1 Info", "menu", "LastConnData"})
        reg->createKey(HKCU, k + "\\" + sub);
    reg->setValue(HKCU, k, "Zeta", RegValue::dword(1));
    reg->setValue(HKCU, k, "alpha", RegValue::text("longest value"));
    reg->setValue(HKCU, k, "Mid", RegValue::binary({}));
    reg->setValue(HKCU, k, "zeta", RegValue::dword(2));  // rewritten: keeps its place

    EXPECT_EQ(reg->subkeys(HKCU, k),
              (std::vector<std::string>{"COM1 Info", "Host", "LastConnData", "menu", "printer"}));
    auto vals = reg->values(HKCU, k);
    ASSERT_EQ(vals.size(), 3u);
    EXPECT_EQ(vals[0].name, "Zeta");
    EXPECT_EQ(vals[0].value, RegValue::dword(2));
    EXPECT_EQ(vals[1].name, "alpha");
    EXPECT_EQ(vals[2].name, "Mid");

    auto info = reg->info(HKCU, k);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->subkeys, 5u);
    EXPECT_EQ(info->maxSubkeyName, std::string("LastConnData").size());
    EXPECT_EQ(info->values, 3u);
    EXPECT_EQ(info->maxValueName, 5u);
    EXPECT_EQ(info->maxValueData, std::string("longest value").size() + 1);

    auto leaf = reg->info(HKCU, k + "\\Host");
    ASSERT_TRUE(leaf.has_value());
    EXPECT_EQ(leaf->subkeys + leaf->values + leaf->maxValueData, 0u);

    EXPECT_FALSE(reg->info(HKCU, k + "\\Missing").has_value());
    EXPECT_TRUE(reg->subkeys(HKCU, k + "\\Missing").empty());
    EXPECT_TRUE(reg->values(HKCU, k + "\\Missing").empty());
}

TEST_F(RegistryTest, DeletesKeysValuesAndTrees)
{
    auto reg = open();
    const std::string app = "Software\\QSC\\App";
    reg->setValue(HKCU, app + "\\Running", "Count", RegValue::dword(2));
    reg->setValue(HKCU, app + "\\Updates\\Prod\\Deep", "State", RegValue::dword(1));
    reg->setValue(HKCU, app + "\\Updates", "Download Folder", RegValue::text("D:\\dl\\"));
    reg->setValue(HKCU, "Software\\QSC\\App2", "Kept", RegValue::dword(3));

    EXPECT_TRUE(reg->deleteValue(HKCU, app + "\\Running", "count"));
    EXPECT_FALSE(reg->deleteValue(HKCU, app + "\\Running", "Count"));
    EXPECT_FALSE(reg->deleteValue(HKCU, app + "\\Nowhere", "Count"));
    EXPECT_TRUE(reg->keyExists(HKCU, app + "\\Running"));

    // A key with subkeys stays; a leaf goes with its values.
    EXPECT_FALSE(reg->deleteKey(HKCU, app + "\\Updates"));
    EXPECT_TRUE(reg->keyExists(HKCU, app + "\\Updates\\Prod\\Deep"));
    EXPECT_TRUE(reg->deleteKey(HKCU, app + "\\RUNNING"));
    EXPECT_FALSE(reg->keyExists(HKCU, app + "\\Running"));
    EXPECT_FALSE(reg->deleteKey(HKCU, app + "\\Running"));

    EXPECT_TRUE(reg->deleteTree(HKCU, app));
    EXPECT_FALSE(reg->keyExists(HKCU, app));
    EXPECT_FALSE(reg->deleteTree(HKCU, app));
    EXPECT_EQ(reg->subkeys(HKCU, "Software\\QSC"), std::vector<std::string>{"App2"});
    EXPECT_EQ(reg->value(HKCU, "Software\\QSC\\App2", "Kept"), RegValue::dword(3));

    // A key made again under the old name starts empty.
    reg->createKey(HKCU, app + "\\Updates\\Prod\\Deep");
    EXPECT_TRUE(reg->values(HKCU, app + "\\Updates").empty());
    EXPECT_FALSE(reg->value(HKCU, app + "\\Updates\\Prod\\Deep", "State").has_value());
}

// Deleting a tree removes every row below it from the database, not only the way to it: the
// sqlite3 tool counts what the file still holds.
TEST_F(RegistryTest, DeletingATreeLeavesNoRowsInTheFile)
{
    {
        auto reg = open();
        reg->setValue(HKCU, "Software\\QSC\\Kept", "v", RegValue::dword(1));
        for (const char *key : {"Software\\QSC\\App\\A\\Deep\\Deeper", "Software\\QSC\\App\\A\\Side",
                                "Software\\QSC\\App\\B"})
            reg->setValue(HKCU, key, "v", RegValue::text(key));
        ASSERT_TRUE(reg->deleteTree(HKCU, "Software\\QSC\\App"));
    }
    // Software, QSC and Kept, and Kept's value.
    EXPECT_EQ(orvextest::run("sqlite3 '" + userDb().string() + "' 'SELECT count(*) FROM keys; SELECT count(*) FROM vals'"),
              "3\n1\n");
}

TEST_F(RegistryTest, RejectsMalformedPathsAndRootDeletion)
{
    auto reg = open();
    for (const char *bad : {"a\\\\b", "\\a", "a\\", "\\"})
        EXPECT_THROW(reg->setValue(HKCU, bad, "v", RegValue::dword(1)), std::invalid_argument) << bad;
    EXPECT_THROW(reg->deleteTree(HKCU, ""), std::invalid_argument);
    EXPECT_THROW(reg->deleteKey(HKU, ""), std::invalid_argument);
    // The root itself holds values like any key.
    reg->setValue(HKCU, "", "Top", RegValue::dword(5));
    EXPECT_EQ(reg->value(HKCU, "", "top"), RegValue::dword(5));
}

TEST_F(RegistryTest, MissingMachineDefaultsReadEmptyAndStaySeparate)
{
    auto reg = open();
    const char *key = ".DEFAULT\\Software\\QSC\\.Default";
    EXPECT_FALSE(reg->value(HKU, key, "Anything").has_value());
    EXPECT_FALSE(reg->keyExists(HKU, key));
    EXPECT_TRUE(reg->subkeys(HKU, "").empty());
    EXPECT_FALSE(reg->deleteTree(HKU, ".DEFAULT"));
    EXPECT_FALSE(fs::exists(machineDir())) << "reading must not create the machine store";

    // An administrator's write creates it; the per-user tree does not see it.
    reg->setValue(HKU, key, "Language", RegValue::text("EN"));
    EXPECT_TRUE(fs::exists(machineDb()));
    EXPECT_EQ(reg->value(HKU, key, "Language")->asText(), "EN");
    EXPECT_FALSE(reg->value(HKCU, key, "Language").has_value());
}

TEST_F(RegistryTest, NormalUserReadsMachineDefaultsButCannotWriteThem)
{
    const char *key = ".DEFAULT\\Software\\QSC\\OrvexWS\\Host";
    open()->setValue(HKU, key, "New_Client_Serial", RegValue::text("123456"));
    ::chmod(machineDb().c_str(), 0644);

    if (!orvextest::canActAsOrdinaryUser(machineDir()))
        GTEST_SKIP() << "running as root where the user nobody cannot reach " << machineDir();
    if (::geteuid() != 0) {
        fs::permissions(machineDir(), fs::perms(0555));
        fs::permissions(machineDb(), fs::perms(0444));
    }
    int rc = inChild([&] {
        if (!orvextest::becomeOrdinaryUser())
            return 90;
        Registry reg(m_dir / "nowhere" / "registry.db", machineDb());
        if (reg.value(HKU, key, "new_client_serial") != RegValue::text("123456"))
            return 1;
        if (reg.subkeys(HKU, ".DEFAULT\\Software\\QSC\\OrvexWS") != std::vector<std::string>{"Host"})
            return 2;
        try {
            reg.setValue(HKU, key, "New_Client_Serial", RegValue::text("666"));
            return 3;
        } catch (const RegistryError &e) {
            if (std::string(e.what()).find("read-only") == std::string::npos)
                return 4;
        }
        try {
            reg.deleteTree(HKU, ".DEFAULT");
            return 5;
        } catch (const RegistryError &) {
        }
        return 0;
    });
    fs::permissions(machineDir(), fs::perms(0755));
    fs::permissions(machineDb(), fs::perms(0644));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(open()->value(HKU, key, "New_Client_Serial"), RegValue::text("123456"));
}

TEST_F(RegistryTest, ReportsStoresThatCannotBeOpenedOrWritten)
{
    // A folder that cannot hold a database: a plain file stands where it should be.
    std::ofstream(m_dir / "blocker") << "x";
    Registry blocked(m_dir / "blocker" / "registry.db", m_dir / "blocker" / "machine" / "registry.db");
    try {
        blocked.setValue(HKCU, "Software\\QSC", "v", RegValue::dword(1));
        FAIL() << "a write to an impossible folder was not reported";
    } catch (const RegistryError &e) {
        std::string what = e.what();
        EXPECT_NE(what.find("value \"v\" of HKEY_CURRENT_USER\\Software\\QSC"), std::string::npos) << what;
        EXPECT_NE(what.find((m_dir / "blocker").string()), std::string::npos) << what;
    }
    EXPECT_THROW(blocked.value(HKCU, "Software", "v"), RegistryError);
    EXPECT_THROW(blocked.setValue(HKU, ".DEFAULT", "v", RegValue::dword(1)), RegistryError);

    // A file that is not a database is an error, never an empty registry.
    std::ofstream(userDb()) << std::string(4096, 'g');
    EXPECT_THROW(open()->value(HKCU, "Software", "v"), RegistryError);
}

TEST_F(RegistryTest, FailedTransactionLeavesNothingBehind)
{
    auto reg = open();
    reg->setValue(HKCU, "App", "Count", RegValue::dword(1));
    EXPECT_THROW(reg->atomically(HKCU,
                                 [&] {
                                     reg->setValue(HKCU, "App", "Count", RegValue::dword(2));
                                     reg->setValue(HKCU, "App\\New", "x", RegValue::dword(3));
                                     throw std::runtime_error("stop");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(reg->value(HKCU, "App", "Count"), RegValue::dword(1));
    EXPECT_FALSE(reg->keyExists(HKCU, "App\\New"));
}

// Calls in one transaction find the same keys again without asking the file each time: a key
// deleted, made again or rolled back inside one is found as it now stands.
TEST_F(RegistryTest, CallsInOneTransactionFindKeysAsTheyNowStand)
{
    auto reg = open();
    reg->setValue(HKCU, "App\\Section", "a", RegValue::dword(1));
    reg->setValue(HKCU, "App\\Other", "b", RegValue::dword(2));
    reg->atomically(HKCU, [&] {
        EXPECT_EQ(reg->value(HKCU, "App\\Section", "a"), RegValue::dword(1));
        EXPECT_TRUE(reg->deleteTree(HKCU, "App\\Section"));
        EXPECT_FALSE(reg->keyExists(HKCU, "App\\Section"));
        EXPECT_EQ(reg->value(HKCU, "App\\Section", "a"), std::nullopt);
        reg->setValue(HKCU, "App\\Section", "c", RegValue::dword(3));
        EXPECT_EQ(reg->value(HKCU, "App\\Other", "b"), RegValue::dword(2));
        EXPECT_EQ(reg->value(HKCU, "app\\SECTION", "c"), RegValue::dword(3));
    });
    EXPECT_EQ(reg->value(HKCU, "App\\Section", "c"), RegValue::dword(3));
    auto other = open(); // another connection, between this one's transactions
    other->deleteTree(HKCU, "App\\Section");
    other->setValue(HKCU, "App\\Between", "z", RegValue::dword(0)); // takes the freed key number
    other->setValue(HKCU, "App\\Section", "d", RegValue::dword(6));
    EXPECT_EQ(reg->value(HKCU, "App\\Section", "d"), RegValue::dword(6)) << "as another connection left it";
    EXPECT_THROW(reg->atomically(HKCU,
                                 [&] {
                                     reg->setValue(HKCU, "App\\Gone", "x", RegValue::dword(4));
                                     throw std::runtime_error("stop");
                                 }),
                 std::runtime_error);
    reg->setValue(HKCU, "App\\Gone", "y", RegValue::dword(5));
    EXPECT_EQ(reg->value(HKCU, "App\\Gone", "y"), RegValue::dword(5)) << "the key rolled back is made again";
    EXPECT_EQ(reg->value(HKCU, "App\\Gone", "x"), std::nullopt);
}

TEST_F(RegistryTest, ConcurrentProcessesLoseNoWrite)
{
    constexpr int kProcesses = 4;
    constexpr int kValuesEach = 150;
    const std::string key = "Software\\QSC\\OrvexWS\\Running";

    // Every child opens the fresh database at the same moment, so creating it races too.
    allAtOnce(kProcesses, [&](int p) {
        Registry reg(userDb(), machineDb());
        for (int i = 0; i < kValuesEach; ++i) {
            reg.setValue(HKCU, key, "hWnd" + std::to_string(p) + "_" + std::to_string(i),
                         RegValue::dword(uint32_t(p * 1000 + i)));
            reg.atomically(HKCU, [&] {
                auto count = reg.value(HKCU, key, "Count");
                uint32_t n = count ? count->asDword().value_or(0) : 0;
                reg.setValue(HKCU, key, "Count", RegValue::dword(n + 1));
            });
        }
    });

    auto reg = open();
    EXPECT_EQ(reg->value(HKCU, key, "Count"), RegValue::dword(kProcesses * kValuesEach));
    auto vals = reg->values(HKCU, key);
    EXPECT_EQ(vals.size(), size_t(kProcesses * kValuesEach + 1));
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kValuesEach; ++i)
            EXPECT_EQ(reg->value(HKCU, key, "hWnd" + std::to_string(p) + "_" + std::to_string(i)),
                      RegValue::dword(uint32_t(p * 1000 + i)))
                << p << " " << i;
}

// Processes that meet a database nobody has made yet all wait for its making, however their
// first writes interleave (switching a new database to WAL needs it alone for a moment).
TEST_F(RegistryTest, ProcessesOpeningANewDatabaseAtOnceLoseNoWrite)
{
    constexpr int kRounds = 50;
    constexpr int kProcesses = 3;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path user = m_dir / ("round" + std::to_string(round)) / "registry.db";
        fs::create_directories(user.parent_path());
        allAtOnce(kProcesses, [&](int p) {
            Registry reg(user, machineDb());
            reg.setValue(HKCU, "App", "p" + std::to_string(p), RegValue::dword(uint32_t(p)));
        });
        Registry reg(user, machineDb());
        EXPECT_EQ(reg.values(HKCU, "App").size(), size_t(kProcesses)) << "round " << round;
    }
}

TEST(SharedRegistry, LivesPrivatelyInTheConfigFolder)
{
    Registry::shared().setValue(HKCU, "Software\\QSC\\Test", "v", RegValue::dword(1));
    fs::path db = fs::path(std::getenv("XDG_CONFIG_HOME")) / "orvexws" / "registry.db";
    struct stat st {};
    ASSERT_EQ(::stat(db.c_str(), &st), 0) << db;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::path wal = db.string() + "-wal";
    ASSERT_EQ(::stat(wal.c_str(), &st), 0) << wal;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Registry::shared().value(HKCU, "software\\qsc\\test", "V"), RegValue::dword(1));
}

} // namespace
