// The external editor's text commands: parsed as they arrive, the exchange file written safely,
// and the whole road from a peer process through the instance channel to the frame, which
// lists the session test host's folder into "IPC.DAT" for Python to read back.
#include "ConnectedFrame.h"
#include "HostFileStore.h"
#include "ProgramSession.h"
#include "app/frame/EditorCommands.h"
#include "platform/bytes.h"
#include "support/LibraryBoxes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char **environ;

namespace app::ui {
namespace {

using namespace std::chrono_literals;
using Kind = EditorRequest::Kind;
// The host's answer code that ends a listing: no (further) file matches.
constexpr uint16_t kNoMoreFiles = 2;

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// Runs the editor's peer process to its end while the pump serves the frame; its exit code.
int runEditorPeer(int instance, const std::string &text, const std::function<bool(std::function<bool()>)> &pump)
{
    const std::string number = std::to_string(instance);
    std::vector<char *> argv = {const_cast<char *>(EDITOR_PEER), const_cast<char *>(number.c_str()),
                                const_cast<char *>(text.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, EDITOR_PEER, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = -1;
    if (!pump([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
        return runEditorPeer(app.m_nwin, text, [](const std::function<bool()> &done) {
            return platform::pumpUntil(done, 20s) == platform::WaitResult::Done;
        });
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
    // The host ends the listing as it does: an answer whose code says nothing more matches.
    host.setDefault(sessiontest::FIND_NEXT, Reaction::answer(Record(802).u16(0, kNoMoreFiles)));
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

std::vector<std::string> g_boxes;

int noteBox(const std::string &text, unsigned, unsigned)
{
    g_boxes.push_back(text);
    return msgbox::kIdOk;
}

std::string contentOf(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(EditorPeer, OnlyAHostCommandThatGotNoAnswerIsTold)
{
    if (IsSkipped())
        return;
    g_boxes.clear();
    const LibraryBoxHandler old = SetLibraryBoxHandler(noteBox);
    using sessiontest::Reaction;
    using sessiontest::Record;
    // The host ran the command and answers its own code: nothing to tell.
    host.script(sessiontest::CMD_EXEC_ORVEX, Reaction::answer(Record(8).u16(0, 5).u32(2, 77)));
    ASSERT_EQ(runPeer("Quilledit:Execute:FALSE"), 0);
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
    // The request failed: the user hears of it.
    host.script(sessiontest::CMD_EXEC_ORVEX, Reaction::error());
    ASSERT_EQ(runPeer("Quilledit:Run:EDIT"), 0);
    EXPECT_EQ(g_boxes.size(), 1u);
    SetLibraryBoxHandler(old);
}

// The whole program on the cycle test host with its file service: the editor's file requests
// fetch a host file into the exchange file over the session.
class EditorFiles : public ::testing::Test, protected programtest::ProgramSession {
protected:
    void SetUp() override
    {
        startWithHostFiles(std::filesystem::path(ORVEXWS_TEST_ROOT) / "editor_files" / caseName(), "test_app_editor");
        if (IsSkipped() || HasFatalFailure())
            return;
        g_boxes.clear();
        m_oldBox = SetLibraryBoxHandler(noteBox);
    }
    void TearDown() override { SetLibraryBoxHandler(m_oldBox); }

    int runPeer(const std::string &text)
    {
        return runEditorPeer(app.m_nwin, text, [&](const std::function<bool()> &done) { return pumpFor(done, 20s); });
    }

    LibraryBoxHandler m_oldBox = nullptr;
};

TEST_F(EditorFiles, GetFileTakesHostTextAndGetFilXTheBytes)
{
    if (IsSkipped())
        return;
    // Host text: its own character set, CR alone between lines.
    writeHostFile("DOCS/NOTE.TXT", "caf\xC9 1\rline 2\r");
    const struct {
        std::string request, content;
    } cases[] = {
        {"Quilledit:GetFile:DOCS/NOTE.TXT", "caf\xE9 1\r\nline 2\r\n"},
        {"Quilledit:GetFilX:DOCS/NOTE.TXT", "caf\xC9 1\rline 2\r"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(runPeer(c.request), 0) << c.request;
        EXPECT_EQ(contentOf(ExchangeFilePath()), c.content) << c.request;
        struct stat st {};
        ASSERT_EQ(::lstat(ExchangeFilePath().c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u) << "the exchange file is this user's alone";
    }
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
}

// The host's file service ends a listing with its answer code: one matching file is one record
// after one further request, and a pattern that matches nothing is an empty listing, silently.
TEST_F(EditorFiles, AListingEndsWhereTheHostSaysItDoes)
{
    if (IsSkipped())
        return;
    writeHostFile("DOCS/ONLY.TXT", "one");
    writeHostFile("DOCS/OTHER.DAT", "two");
    const struct {
        std::string pattern;
        uint32_t records;
        size_t finds, nexts; // the requests the host has had since the start
    } cases[] = {
        {"DOCS/*.TXT", 1, 1, 1},
        {"DOCS/*.NONE", 0, 2, 1},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(runPeer("Quilledit:GetRemoteDir:" + c.pattern), 0) << c.pattern;
        const std::string listing = contentOf(ExchangeFilePath());
        ASSERT_EQ(listing.size(), 4 + 800 * size_t(c.records)) << c.pattern;
        EXPECT_EQ(platform::loadLe32(reinterpret_cast<const uint8_t *>(listing.data())), c.records) << c.pattern;
        EXPECT_EQ(host->count(sessiontest::FIND), c.finds) << c.pattern;
        EXPECT_EQ(host->count(sessiontest::FIND_NEXT), c.nexts) << c.pattern;
    }
    EXPECT_EQ(contentOf(ExchangeFilePath()).size(), 4u);
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
}

TEST_F(EditorFiles, AFileTheHostLacksLeavesNoExchangeFileAndSaysSo)
{
    if (IsSkipped())
        return;
    writeHostFile("OLD.TXT", "an earlier file");
    ASSERT_EQ(runPeer("Quilledit:GetFilX:OLD.TXT"), 0);
    ASSERT_TRUE(std::filesystem::exists(ExchangeFilePath()));
    ASSERT_EQ(runPeer("Quilledit:GetFilX:MISSING.TXT"), 0);
    EXPECT_FALSE(std::filesystem::exists(ExchangeFilePath())) << "the editor would read the earlier file";
    EXPECT_EQ(g_boxes.size(), 1u);
}

} // namespace
} // namespace app::ui
