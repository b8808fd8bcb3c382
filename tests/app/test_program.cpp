// The orvexws program as a process: a start without its emulation table ends with a message
// and a failure code, a second instance started with a profile that the first one has open
// hands it over and ends, a start runs the newer version the web update staged, and the end
// signal ends a start that is still setting its session up.
#include "StringTables.h"
#include "tests/common/listeningsocket.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <signal.h>

namespace app::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string clash = stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        // Local socket paths must stay short: the runtime folder lies in /tmp.
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(home.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "ORVEXWS_MACHINE_DIR"})
            env.insert(var, home.path() + "/" + var);
    }

    std::unique_ptr<QProcess> launch(const QString &executable, const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(executable, args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // A copy of the program in a folder with no data beside it; its libraries are where an
    // installation has them, beside its folder.
    QString lonelyCopy() const
    {
        const fs::path root = home.path().toStdString();
        const fs::path lonely = root / "bin" / "orvexws";
        fs::create_directories(lonely.parent_path());
        fs::copy_file(program.toStdString(), lonely);
        const fs::path libraries = root / ORVEXWS_INSTALL_LIBDIR;
        fs::create_directories(libraries.parent_path());
        fs::create_directory_symlink(ORVEXWS_LIBRARY_DIR, libraries);
        return QString::fromStdString(lonely.string());
    }

    QTemporaryDir runtime{"/tmp/oxws-XXXXXX"};
    QTemporaryDir home;
    QProcessEnvironment env;
    const QString program = QString::fromStdString((fs::path(ORVEXWS_BINARY_DIR) / "bin" / "orvexws").string());
};

TEST_F(ProgramTest, WithoutItsEmulationTableTheProgramEndsWithItsMessageAndCodeMinusOne)
{
    auto p = launch(lonelyCopy(), {"/TIMEOUT=1"});
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitCode(), 255); // -1
    const std::string said = p->readAllStandardError().toStdString();
    EXPECT_NE(said.find("WY99GT.CLS"), std::string::npos);
    EXPECT_NE(said.find("emulation table could not be read"), std::string::npos) << said; // message 6002
}

TEST_F(ProgramTest, ASecondInstanceWithTheSameProfileHandsItToTheFirst)
{
    const fs::path profile = fs::path(home.path().toStdString()) / "LOCAL.QPF";
    std::ofstream(profile) << "[Display]\r\n";
    auto first = launch(program, {"/TIMEOUT=1", QString::fromStdString(profile.string())});
    // The first instance is up once its channel listens; a loaded machine starts a sanitized
    // program slowly, so the wait is bounded generously and ends early if the program does.
    const fs::path socket = fs::path(runtime.path().toStdString()) / "orvexws" / "instance-1.sock";
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (!orvextest::listens(socket) && first->state() != QProcess::NotRunning &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(orvextest::listens(socket)) << first->readAllStandardError().toStdString();

    auto second = launch(program, {"/TIMEOUT=1", QString::fromStdString(profile.string())});
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    // The close paths are the frame tests'; this process's runtime folder is not the
    // instances', so it cannot reach them over the channel.
    first->kill();
    first->waitForFinished(5000);
}

// SIGTERM while the start is still on its session (the demo host's port is not the Q-Windows
// server's, so the program asks which to prefer, and nobody answers): the program ends all the
// same, not merely its session, within 3 seconds.
TEST_F(ProgramTest, TheEndSignalEndsAStartThatIsStillSettingUpItsSession)
{
    const fs::path profile = fs::path(home.path().toStdString()) / "DEMO.QPF";
    const QString demoHost = QString::fromStdString((fs::path(ORVEXWS_BINARY_DIR) / "bin" / "orvexws_demo_host").string());
    auto host = launch(demoHost, {"--any-port", QString::fromStdString(profile.string()), "60"});
    // The host says so once its profile is written and closed.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!host->canReadLine() && host->state() == QProcess::Running && std::chrono::steady_clock::now() < deadline)
        host->waitForReadyRead(1000);
    ASSERT_TRUE(host->readLine().startsWith("demo host: DEMOHOST")) << "the demo host wrote no profile";
    auto p = launch(program, {QString::fromStdString(profile.string())});
    // The program is up once its channel listens; its start goes on from there.
    const fs::path socket = fs::path(runtime.path().toStdString()) / "orvexws" / "instance-1.sock";
    while (!orvextest::listens(socket) && p->state() != QProcess::NotRunning &&
           std::chrono::steady_clock::now() < deadline + 60s)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(orvextest::listens(socket)) << p->readAllStandardError().toStdString();
    ::kill(pid_t(p->processId()), SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_TRUE(p->waitForFinished(20000)) << "the program ran on after SIGTERM";
    // Nobody is there to answer its box: the end does not wait for one.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 3s);
    for (auto *process : {p.get(), host.get()})
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
}

// A staged version 9.99.00 whose program is the given script.
fs::path stageFakeVersion(const fs::path &dataHome, const std::string &script)
{
    const fs::path root = dataHome / "orvexws";
    const fs::path program = root / "versions/9.99.00/bin/orvexws";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << script;
    for (const fs::path &p : {root, root / "versions", root / "versions/9.99.00", program.parent_path(), program})
        fs::permissions(p, fs::perms::owner_all);
    fs::create_symlink("versions/9.99.00", root / "current");
    return root;
}

TEST_F(ProgramTest, AStartRunsTheStagedNewerVersionWithItsArguments)
{
    const fs::path root = stageFakeVersion(home.path().toStdString() + "/XDG_DATA_HOME",
                                           "#!/bin/sh\nprintf '%s\\n' \"$ORVEXWS_STAGED_START\" \"$@\" > \"$0.ran\"\nexit 3\n");
    auto p = launch(program, {"/TIMEOUT=1", "two words", "--x"});
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitCode(), 3) << p->readAllStandardError().toStdString();
    std::ifstream ran(root / "versions/9.99.00/bin/orvexws.ran");
    std::stringstream said;
    said << ran.rdbuf();
    EXPECT_EQ(said.str(), "9.99.00\n/TIMEOUT=1\ntwo words\n--x\n");
}

struct NotStarted {
    const char *name;
    const char *script;
    const char *mark; // ORVEXWS_STAGED_START of the start; nullptr: not set
    const char *why;
};

void PrintTo(const NotStarted &c, std::ostream *os) { *os << c.name; }

class StagedNotStarted : public ProgramTest, public ::testing::WithParamInterface<NotStarted> {};

TEST_P(StagedNotStarted, TheRunningVersionGoesOnAndSaysWhy)
{
    const NotStarted &c = GetParam();
    stageFakeVersion(home.path().toStdString() + "/XDG_DATA_HOME", c.script);
    if (c.mark)
        env.insert("ORVEXWS_STAGED_START", c.mark);
    // Going on, the copy with no data beside it ends at its missing emulation table.
    auto p = launch(lonelyCopy(), {"/TIMEOUT=1"});
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitCode(), 255);
    const std::string said = p->readAllStandardError().toStdString();
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
    EXPECT_NE(said.find("emulation table could not be read"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StagedNotStarted,
    ::testing::Values(NotStarted{"ItCannotStart", "#!/nonexistent/interpreter\nexit 3\n", nullptr,
                                 "version 9.99.00 is staged but could not start: No such file"},
                      NotStarted{"ThisStartCameFromAStagedOne", "#!/bin/sh\nexit 3\n", "9.99.00",
                                 "this start came from version 9.99.00"}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace app::ui
