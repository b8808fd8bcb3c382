// A transfer list over ZMODEM against lrzsz: a shell on the far end of a pty pair echoes each
// typed command line, as a host's terminal line does, and runs sz for "<command> SEND <name> (..."
// and rz for "<command> REC <name>(..." in the folder the host name stands for.
#include "LineFixture.h"
#include "RecordingProgress.h"

#include "transfer/CZmodem.h"
#include "transfer/TtyLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace transfer::test {
namespace {

namespace fs = std::filesystem;

class LrzszShell {
public:
    LrzszShell(int tty, std::string root) : m_tty(tty), m_root(std::move(root)), m_thread([this] { run(); }) {}
    ~LrzszShell()
    {
        m_stop = true;
        m_thread.join();
    }
    // "/DATA/name:S" is <root>/DATA/name.
    std::string pathOf(std::string hostName) const
    {
        if (hostName.size() > 2 && hostName[hostName.size() - 2] == ':')
            hostName.resize(hostName.size() - 2);
        return m_root + hostName;
    }
    std::vector<std::string> commands() const
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }

private:
    void run()
    {
        std::string line;
        while (!m_stop) {
            pollfd p{m_tty, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buf[256];
            const ssize_t n = ::read(m_tty, buf, sizeof buf);
            if (n <= 0)
                continue;
            for (ssize_t i = 0; i < n; ++i) {
                (void)!::write(m_tty, &buf[i], 1); // the echo
                line += buf[i];
                if (buf[i] == '\r') {
                    execute(line);
                    line.clear();
                }
            }
        }
    }
    void execute(const std::string &line)
    {
        {
            std::lock_guard lock(m_mutex);
            m_commands.push_back(line);
        }
        const size_t verb = line.find(' '), open = line.find('(');
        if (verb == std::string::npos || open == std::string::npos)
            return;
        const bool send = line.compare(verb + 1, 5, "SEND ") == 0;
        const size_t nameAt = line.find(' ', verb + 1) + 1;
        std::string name = line.substr(nameAt, open - nameAt);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        const std::string path = pathOf(name);
        const bool replace = line.find("REPLACE", open) != std::string::npos;
        std::vector<std::string> argv = send ? std::vector<std::string>{"sz", path} : std::vector<std::string>{"rz"};
        if (!send && replace)
            argv.push_back("-y");
        PeerProcess program(argv, m_tty, fs::path(path).parent_path().string(), m_root + "/../shell.log");
        program.wait(std::chrono::seconds(60));
        (void)!::write(m_tty, "$ ", 2);
    }

    int m_tty;
    std::string m_root;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_commands;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The program's side: the keyboard types on the line, host files are looked at in the shell's
// folder, and the replace prompt gives the answers it was handed, in turn.
class ListHost final : public ZmodemListHost {
public:
    ListHost(SerialLine &line, LrzszShell &shell) : m_line(line), m_shell(shell) {}
    bool typeToHost(const std::string &text) override
    {
        return m_line.write({reinterpret_cast<const uint8_t *>(text.data()), text.size()}, 5000, [] { return true; });
    }
    std::optional<FileFacts> hostFile(const std::string &hostName) override
    {
        struct stat st{};
        if (::stat(m_shell.pathOf(hostName).c_str(), &st) != 0)
            return std::nullopt;
        return FileFacts{hostName, uint64_t(st.st_size), int64_t(st.st_mtime)};
    }
    void askReplace(const FileFacts &, const FileFacts &target, bool, uint16_t &options) override
    {
        asked.push_back(target.name);
        options = answers.at(asked.size() - 1);
    }
    std::vector<uint16_t> answers;
    std::vector<std::string> asked;

private:
    SerialLine &m_line;
    LrzszShell &m_shell;
};

class ZmodemList : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root + "/DATA");
        writeFile(root + "/DATA/report.v1.txt", randomBytes(50000, 1));
        writeFile(pc + "/upload.bin", randomBytes(30000, 2));
        // The host file's time, which the received copy takes.
        const timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
        ::utimensat(AT_FDCWD, (root + "/DATA/report.v1.txt").c_str(), times, 0);
    }
    int run(const std::vector<ZmodemListItem> &list, uint16_t options, ListHost &listHost)
    {
        CZmodem engine(line, accepting, progress, settings);
        return engine.RunList(list, options, "ZMODEM", listHost);
    }

    std::string pc = freshFolder("pc"), root = freshFolder("host");
    NoiseRelay relay{1, {}, {}};
    TtyLine line{relay.ourSide()};
    LrzszShell shell{relay.peerSide(), root};
    RecordingProgress progress;
    AcceptingHost accepting;
    ZmodemSettings settings = [] {
        ZmodemSettings s;
        s.startWaitMs = 10000;
        return s;
    }();
    const std::vector<ZmodemListItem> items{{true, "/DATA/missing.txt:S", ""},
                                            {true, "/DATA/report.v1.txt:S", ""},
                                            {false, "", "/DATA/upload.bin:S"}};
    std::vector<ZmodemListItem> listIn(const std::string &folder) const
    {
        std::vector<ZmodemListItem> list = items;
        list[0].target = folder + "/missing.txt";
        list[1].target = folder + "/report.v1.txt";
        list[2].source = folder + "/upload.bin";
        return list;
    }
};

TEST_F(ZmodemList, EachFileGoesAfterItsOwnHostCommandAndAMissingOneIsLeftOut)
{
    ListHost host(line, shell);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run(listIn(pc), opt::kReplace, host), 0) << progress.all();
    // The echo of a command ("REC" holds a YMODEM receiver's "C") is not taken for the
    // receiver: no session waits out a time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_EQ(readFile(pc + "/report.v1.txt"), readFile(root + "/DATA/report.v1.txt"));
    EXPECT_EQ(readFile(root + "/DATA/upload.bin"), readFile(pc + "/upload.bin"));
    struct stat st{};
    ASSERT_EQ(::stat((pc + "/report.v1.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1700000000);
    // Nothing was asked of the host for the file it does not have.
    EXPECT_EQ(shell.commands(), (std::vector<std::string>{"ZMODEM SEND /DATA/report.v1.txt:S (SKIP \r",
                                                          "ZMODEM REC /DATA/upload.bin:S(SKIP \r"}));
    EXPECT_FALSE(fs::exists(pc + "/missing.txt"));
}

TEST_F(ZmodemList, TargetsThatExistGoByTheReplacePrompt)
{
    writeFile(pc + "/report.v1.txt", "older");
    writeFile(root + "/DATA/upload.bin", "kept");
    ListHost host(line, shell);
    host.answers = {opt::kQuery | opt::kReplace, opt::kQuery | opt::kSkip};
    EXPECT_EQ(run(listIn(pc), opt::kQuery, host), 0) << progress.all();
    EXPECT_EQ(host.asked, (std::vector<std::string>{pc + "/report.v1.txt", "/DATA/upload.bin:S"}));
    EXPECT_EQ(readFile(pc + "/report.v1.txt"), readFile(root + "/DATA/report.v1.txt"));
    EXPECT_EQ(readFile(root + "/DATA/upload.bin"), "kept");
    EXPECT_EQ(shell.commands(), (std::vector<std::string>{"ZMODEM SEND /DATA/report.v1.txt:S (REPLACE \r"}));

    // Cancel at the prompt ends the list before anything more is typed.
    host.asked.clear();
    host.answers = {opt::kCancelRest};
    EXPECT_EQ(run(listIn(pc), opt::kQuery, host), 0);
    EXPECT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(shell.commands().size(), 1u);
}

} // namespace
} // namespace transfer::test
