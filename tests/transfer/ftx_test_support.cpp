/*
 * Runs file transfers between a temporary local folder and the test host's file store. connect()
 * starts the host, opens the session and fills link from the profile; takeSerialLine() can then
 * redirect that link, and run() builds a fresh owner and engine over it. The link and the folders
 * are shared by all transfers of one test, so a setting changed for one run stays for the next.
 */
#include "ftx_test_support.h"

#include "app/wiring/FtxHostChecks.h"
#include "connection/PacketValues.h"
#include "connection/SessionSockets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>

namespace ftxtest {

namespace fs = std::filesystem;

std::string transportName(Transport t)
{
    return t == Transport::Udp ? "Udp" : t == Transport::Tcp ? "Tcp" : "Encrypted";
}

void TestOwner::notify(transfer::XferNotice n, uint64_t, uint64_t b)
{
    if (n != transfer::XferNotice::Progress)
        return;
    lastPosition = b;
    // The count falls with each report and the cancel comes when it was already 0, so 2 cancels at
    // the third report. It then rests at -1 and does not fire again.
    if (cancelAfterProgress >= 0 && cancelAfterProgress-- == 0)
        SetCanceled();
}

void FtxTest::SetUp()
{
    CycleTest::SetUp();
    std::string base = (fs::path(::testing::TempDir()) / "ftxXXXXXX").string();
    // mkdtemp() writes the final name over the X's in place, so base must be a writable string.
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    root = base;
    localDir = root / "pc";
    fs::create_directories(localDir);
    files = std::make_shared<sessiontest::HostFileStore>(root / "host");
}

void FtxTest::TearDown()
{
    // The shell was given a bare pointer to serialLine, so it is detached before the session is
    // taken down.
    shell.serialLineOpen = false;
    shell.serialHost = nullptr;
    CycleTest::TearDown();
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(root, ec);
}

void FtxTest::connect(Transport t)
{
    sessiontest::CycleTestHost::Options options;
    options.files = files;
    options.version = hostVersion;
    if (t == Transport::Encrypted)
        options.encryption = {{1, 2, 3, 4}, {}, {}};
    startHost(options);
    host->addAccount("ALICE", "secret");
    if (t != Transport::Udp)
        shell.setExtOptions(connection::ext::kNeverUdpWithQWindows);
    if (t == Transport::Encrypted) {
        shell.encryption = true;
        shell.encryptMode = 0x8004;
    }
    // A failed ASSERT returns from connect() only, leaving link unfilled; the calling test goes on
    // unless it checks for the failure.
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    // This replaces the whole packet block, so the time-out below has to be set after it.
    link.packet = connection::packetValues(profile);
    ASSERT_EQ(link.packet.useTcp, t != Transport::Udp);
    // One try of a file request's length on UDP (a shorter profile time-out gives none).
    link.packet.timeOut = 5;
    link.sessionLevel = profile.m_nHostLevel;
    link.tcpFilePath = t != Transport::Udp;
    link.stallMs = 400;
    link.closeWaitMs = 3000;
    app::ui::SetFtxHostChecks(link, profile);
}

// Call it after connect(), which sets tcpFilePath from the transport and would undo the switch
// made here.
void FtxTest::takeSerialLine()
{
    serialLine = std::make_unique<SerialFileLine>(files);
    shell.serialHost = serialLine.get();
    shell.serialLineOpen = true;
    link.serialLine = true;
    link.tcpFilePath = false;
}

Outcome FtxTest::run(int direction, const std::string &source, const std::string &target, uint16_t options,
                     transfer::TranslateMode mode)
{
    // The owner outlives the run, so a test can look at its records until the next run replaces
    // it.
    owner = std::make_unique<TestOwner>(options);
    // The hook runs before the engine exists, so what it sets holds from the first notice.
    if (prepareOwner)
        prepareOwner(*owner);
    const auto start = std::chrono::steady_clock::now();
    transfer::CTransferFile engine(link, *owner, source, target, direction, mode, true);
    Outcome o;
    o.ok = engine.Transfer();
    o.error = engine.error();
    // Asked only after a failure, so result stays 0 for a transfer that worked. Its time counts in
    // seconds.
    if (!o.ok)
        o.result = engine.ReportError(false);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // This flag is shared by the session code, so it is cleared to keep a cancelled run from
    // affecting the next.
    session::packetcanceled = false;
    return o;
}

Outcome FtxTest::send(const fs::path &localFile, const std::string &hostName, uint16_t options,
                      transfer::TranslateMode mode)
{
    return run(transfer::CTransferFile::kSend, localFile.string(), hostName, options, mode);
}

Outcome FtxTest::receive(const std::string &hostName, const fs::path &localFile, uint16_t options,
                         transfer::TranslateMode mode)
{
    return run(transfer::CTransferFile::kReceive, hostName, localFile.string(), options, mode);
}

size_t FtxTest::localEntries() const
{
    size_t n = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(localDir))
        ++n;
    return n;
}

bool FtxTest::hostSaw(const std::string &prefix) const
{
    // rfind() from position 0 can match only at the start, so this tests for a prefix without
    // searching the whole command.
    for (const auto &c : files->commandsRun())
        if (c.rfind(prefix, 0) == 0)
            return true;
    return false;
}

void writeFile(const fs::path &file, const std::string &bytes)
{
    fs::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file on return.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string randomBytes(size_t n, unsigned seed)
{
    // The generator's sequence is fixed by the C++ standard, so the same seed gives the same bytes
    // on each run.
    std::mt19937 g(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = char(g());
    return s;
}

bool sameFiles(const fs::path &a, const fs::path &b)
{
    // The child becomes cmp; if that cannot be started it leaves with 127, which counts as not
    // equal. _exit() keeps it from running the test process's exit handlers.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("cmp", "cmp", "-s", a.c_str(), b.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whole seconds only, and -1 when the file cannot be examined.
int64_t mtimeOf(const fs::path &file)
{
    struct stat st{};
    return ::stat(file.c_str(), &st) == 0 ? int64_t(st.st_mtim.tv_sec) : -1;
}

void setMtime(const fs::path &file, int64_t seconds)
{
    // The first entry is the access time, the second the modification time; both are set.
    const timespec t[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    ::utimensat(AT_FDCWD, file.c_str(), t, 0);
}

} // namespace ftxtest
