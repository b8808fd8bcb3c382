// The external editor's text commands: parsed as they arrive, the exchange file written safely,
// and the whole road from a peer process through the instance channel to the frame, which
// lists the session test host's folder into "IPC.DAT" for Python to read back.
#include "app/ui/CMainFrame.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/EditorCommands.h"
#include "app/ui/FrameSession.h"

#include "StringTables.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "session/CQWSWSock.h"
#include "session/SessionShell.h"
#include "tests/host/session/SessionTestHost.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char **environ;

namespace app::ui {
namespace {

using namespace std::chrono_literals;
using Kind = EditorRequest::Kind;

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(EditorRequests, PrefixesWithTheirCaseAndTheLengthCut)
{
    const struct {
        std::string text;
        Kind kind;
        std::string argument;
    } cases[] = {
        {"Quilledit:GetRemoteDir:/usr/*.TXT", Kind::GetRemoteDir, "/usr/*.TXT"},
        {"Quilledit:GetRemoteDir:", Kind::GetRemoteDir, ""},
        {"Quilledit:GetFile:A.TXT", Kind::GetFile, "A.TXT"},
        {"Quilledit:GetFilX:A.TXT", Kind::GetFilX, "A.TXT"},
        {"Quilledit:Execute:LS", Kind::Execute, "LS"},
        {"Quilledit:Run:ED", Kind::Run, "ED"},
        {"quilledit:getremotedir:*", Kind::None, ""},
        {"Quilledit:Other:x", Kind::None, ""},
        {std::string("Quilledit:Run:AB\0CD", 20), Kind::Run, "AB"},
        {"Quilledit:Run:" + std::string(245, 'x'), Kind::Run, std::string(245, 'x')},
        {"Quilledit:Run:" + std::string(386, 'y'), Kind::Run, std::string(245, 'y')},
    };
    for (const auto &c : cases) {
        const EditorRequest r = ParseEditorRequest(bytesOf(c.text));
        EXPECT_EQ(r.kind, c.kind) << c.text.substr(0, 40);
        EXPECT_EQ(r.argument, c.argument) << c.text.substr(0, 40);
    }
}

TEST(EditorRequests, TheExchangeFileIsPrivateAndNeverALink)
{
    const std::filesystem::path dir = std::filesystem::path(ORVEXWS_TEST_ROOT) / "editor_exchange";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "IPC.DAT";
    std::ofstream(file) << "older and longer content of the file";
    std::filesystem::permissions(file, std::filesystem::perms::all);
    ASSERT_TRUE(WriteDirListing(file, {}));
    EXPECT_EQ(std::filesystem::file_size(file), 4u);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const std::filesystem::path target = dir / "elsewhere";
    std::ofstream(target) << "keep";
    const std::filesystem::path link = dir / "LINK.DAT";
    std::filesystem::create_symlink(target, link);
    EXPECT_FALSE(WriteDirListing(link, {}));
    EXPECT_EQ(std::filesystem::file_size(target), 4u);
}

// The session layer's view of a connected work station with its own service socket, as the
// session cycle gives it.
class ConnectedShell : public session::SessionShell {
public:
    ConnectedShell()
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&local), sizeof local);
    }
    ~ConnectedShell() override { ::close(m_socket); }
    bool IsConnected() const override { return true; }
    int serviceSocket() const override { return m_socket; }

private:
    int m_socket = -1;
};

// A connected session whose packet requests go to the session test host.
class HostSession : public FrameSession {
public:
    HostSession(CMainFrame &frame, uint16_t port) : m_frame(frame), m_port(port) {}
    bool Connect() override
    {
        platform::postMessage(m_frame.id(), wm::WM_CHANGESTATE, 1);
        return true;
    }
    bool FinishConnection() override { return true; }
    std::string ProfileFile() const override { return {}; }
    bool SaveProfileAs(const std::string &) override { return false; }
    std::string HostName() const override { return "TESTHOST"; }
    std::optional<session::PacketProfile> PacketValues() const override
    {
        session::PacketProfile p;
        p.addressText = "127.0.0.1";
        p.serverName = "TESTHOST";
        p.port = p.lastUsedPort = m_port;
        p.useTcp = false;
        p.timeOut = 4;
        p.process = 77;
        return p;
    }

private:
    CMainFrame &m_frame;
    uint16_t m_port;
};

class EditorPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string clash = stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        app.sessionFactory = [this](COrvexwsApp &, CMainFrame &owner) {
            return std::make_unique<HostSession>(owner, host.port());
        };
        ASSERT_TRUE(app.InitInstance({"orvexws", "/TIMEOUT=1"}));
        frame = app.mainFrame();
        platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kConnect);
        ASSERT_EQ(platform::pumpUntil([&] { return frame->IsConnected(); }, 3s), platform::WaitResult::Done);
        ASSERT_TRUE(session::wsock().Setup());
        ASSERT_TRUE(session::wsock().QWS_WSAStartup());
        session::setSessionShell(&shell);
    }
    void TearDown() override { session::setSessionShell(nullptr); }

    // Runs the peer process to its end while the frame serves it; its exit code.
    int runPeer(const std::string &text)
    {
        const std::string instance = std::to_string(app.m_nwin);
        std::vector<char *> argv = {const_cast<char *>(EDITOR_PEER), const_cast<char *>(instance.c_str()),
                                    const_cast<char *>(text.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, EDITOR_PEER, nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        int status = -1;
        platform::pumpUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20s);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Python reads the exchange file back: the count and each entry's name.
    std::string pythonListing() const
    {
        const std::string script =
            "import struct,sys\n"
            "d=open(sys.argv[1],'rb').read()\n"
            "(n,)=struct.unpack_from('<I',d,0)\n"
            "assert len(d)==4+800*n, len(d)\n"
            "print(n, *[d[4+800*i:4+800*(i+1)].split(b'\\0')[0].decode('latin-1') for i in range(n)])\n";
        const std::filesystem::path py = std::filesystem::path(ORVEXWS_TEST_ROOT) / "editor_listing.py";
        std::ofstream(py) << script;
        const std::string run = "python3 '" + py.string() + "' '" + ExchangeFilePath().string() + "' 2>&1";
        std::string out;
        if (FILE *p = ::popen(run.c_str(), "r")) {
            char buf[512];
            while (std::fgets(buf, sizeof buf, p))
                out += buf;
            ::pclose(p);
        }
        return out;
    }

    sessiontest::SessionTestHost host{std::chrono::seconds(30)};
    ConnectedShell shell;
    COrvexwsApp app;
    CMainFrame *frame = nullptr;
};

TEST_F(EditorPeer, ListsTheHostFolderIntoTheExchangeFile)
{
    if (IsSkipped())
        return;
    using sessiontest::Reaction;
    using sessiontest::Record;
    host.script(sessiontest::FIND, Reaction::answer(Record(802).u16(0, 0).text(2, "ALPHA.TXT")));
    host.script(sessiontest::FIND_NEXT, Reaction::answer(Record(802).u16(0, 0).text(2, "BETA.TXT")));
    host.setDefault(sessiontest::FIND_NEXT, Reaction::error());
    ASSERT_EQ(runPeer("Quilledit:GetRemoteDir:/DATA/*.TXT"), 0);
    const auto finds = host.received(sessiontest::FIND);
    ASSERT_EQ(finds.size(), 1u);
    EXPECT_EQ(finds[0].text(2, 256), "/DATA/*.TXT");
    EXPECT_EQ(pythonListing(), "2 ALPHA.TXT BETA.TXT\n");
    struct stat st {};
    ASSERT_EQ(::stat(ExchangeFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A request in other letters is ignored; the listing stays.
    ASSERT_EQ(runPeer("quilledit:getremotedir:*"), 0);
    EXPECT_EQ(pythonListing(), "2 ALPHA.TXT BETA.TXT\n");

    // A failed listing leaves the count 0 alone.
    host.script(sessiontest::FIND, Reaction::error());
    ASSERT_EQ(runPeer("Quilledit:GetRemoteDir:/NONE/*"), 0);
    EXPECT_EQ(pythonListing(), "0\n");
}

TEST_F(EditorPeer, HostCommandsRunInTheirModes)
{
    if (IsSkipped())
        return;
    ASSERT_EQ(runPeer("Quilledit:Execute:LS -L"), 0);
    ASSERT_EQ(runPeer("Quilledit:Run:EDIT"), 0);
    const auto runs = host.received(sessiontest::CMD_EXEC_ORVEX);
    ASSERT_EQ(runs.size(), 2u);
}

} // namespace
} // namespace app::ui
