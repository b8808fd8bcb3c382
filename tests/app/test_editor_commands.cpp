// The external editor's text commands: parsed as they arrive, the exchange file written safely,
// and the whole road from a peer process through the instance channel to the frame, which
// lists the session test host's folder into "IPC.DAT" for Python to read back.
#include "ConnectedFrame.h"
#include "app/ui/EditorCommands.h"

#include <gtest/gtest.h>

#include <fstream>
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

class EditorPeer : public ConnectedFrame {
protected:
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
