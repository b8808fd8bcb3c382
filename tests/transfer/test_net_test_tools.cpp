// The network test tools against socat on 127.0.0.1: socat sends a file to our receiver,
// takes our sender's file, and plays the server's test service; sizes past the cap, refused
// senders and silent servers end with a message; the receiver's debug histogram.
#include "transfer/NetTestTools.h"

#include "testprocess.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>

namespace {

using namespace transfer;
namespace fs = std::filesystem;

class ScriptedUser : public NetTestUser {
public:
    bool pumpAndCheckCancel() override { return cancel; }
    void showLine(int line, const std::string &text) override { lines.push_back(std::to_string(line) + text); }
    void showProgress(uint64_t, uint64_t) override { ++progressShown; }
    bool acceptPeer(const std::string &peer) override { return peers.push_back(peer), accept; }
    bool nextLine(std::string *text) override
    {
        if (typed.empty())
            return false;
        *text = typed.front();
        typed.erase(typed.begin());
        return true;
    }
    bool useDisk(const std::string &question) override { return asked.push_back(question), disk; }
    bool cancel = false, accept = true, disk = true;
    int progressShown = 0;
    std::vector<std::string> lines, peers, typed, asked;
};

uint16_t freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

std::string readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path &p, const std::string &bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string sized(const std::string &data, uint32_t size)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = char(size >> (8 * i));
    return out + data;
}

// socat sends the stream once our receiver listens (it retries while the port is closed). It
// runs both ways so that it reads the receiver's acknowledgement: a peer that closes with an
// unread byte resets the connection, and the data still in flight is lost.
std::thread socatSends(const fs::path &dir, const fs::path &stream, uint16_t port, const std::atomic<bool> &received)
{
    writeAll(dir / "sender.sh", "cat '" + stream.string() + "'\nsleep 1\n");
    return std::thread([dir, port, &received] {
        for (int i = 0; i < 250 && !received; ++i) {
            orvextest::TestProcess socat({"socat", "EXEC:sh " + (dir / "sender.sh").string(),
                                          "TCP:127.0.0.1:" + std::to_string(port)},
                                         orvextest::TestProcess::Output::Discarded, SIGKILL);
            if (socat.waitExit(std::chrono::seconds(10)) == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

class NetTestTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (orvextest::run("command -v socat").empty())
            GTEST_SKIP() << "socat is not installed";
        dir = fs::path(::testing::TempDir()) / ("nettest" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    ScriptedUser user;
    const NetTestTimeouts quick{5000, 2000, 2000};

    // The receiver takes what socat sends of the stream file into "got".
    NetTestResult receiveFromSocat(bool keepReads = false)
    {
        const uint16_t port = freePort();
        std::atomic<bool> received = false;
        std::thread sender = socatSends(dir, dir / "stream", port, received);
        NetTestResult r = FileRxTest((dir / "got").string(), "127.0.0.1", user, port, quick, keepReads);
        received = true;
        sender.join();
        return r;
    }

    // The sender's test of source against a socat that takes one connection into "taken"
    // (tried again only while socat's port is not open yet); what socat took, once it ended.
    std::string sendToSocat(const fs::path &source, NetTestResult &r)
    {
        const uint16_t port = freePort();
        orvextest::TestProcess socat({"socat", "-u", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1",
                                      "CREATE:" + (dir / "taken").string()},
                                     orvextest::TestProcess::Output::Discarded, SIGKILL);
        r = FileTxTest(source.string(), "127.0.0.1", user, port, quick);
        for (int i = 0; i < 250 && r.summary == "connect() failed"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            r = FileTxTest(source.string(), "127.0.0.1", user, port, quick);
        }
        EXPECT_EQ(socat.waitExit(std::chrono::seconds(60)), 0) << "socat did not end";
        return readAll(dir / "taken");
    }
};

TEST_F(NetTestTools, ReceivesAFileSocatSendsAndShowsTheSender)
{
    std::mt19937 g(5);
    std::string data(3 * kRxBufferMax + 12345, '\0'); // several buffer flushes
    for (char &c : data)
        c = char(g());
    writeAll(dir / "stream", sized(data, uint32_t(data.size())));
    const NetTestResult r = receiveFromSocat();
    EXPECT_TRUE(r.ok) << r.summary;
    EXPECT_EQ(r.bytes, data.size());
    EXPECT_TRUE(readAll(dir / "got") == data);
    EXPECT_TRUE(r.samples.empty()) << "the reads are kept only when asked";
    ASSERT_EQ(user.peers.size(), 1u);
    EXPECT_EQ(user.peers[0].rfind("127.0.0.1:", 0), 0u);
    EXPECT_GT(user.progressShown, 0);
    EXPECT_EQ(user.asked, std::vector<std::string>{kWriteToDiskQuestion});
}

TEST_F(NetTestTools, WithoutTheDiskTheLineAloneIsMeasured)
{
    // The receiver takes every byte and writes none.
    const std::string data(kRxBufferMax + 4321, 'r');
    writeAll(dir / "stream", sized(data, uint32_t(data.size())));
    user.disk = false;
    NetTestResult r = receiveFromSocat();
    EXPECT_TRUE(r.ok) << r.summary;
    EXPECT_EQ(r.bytes, data.size());
    EXPECT_TRUE(fs::exists(dir / "got"));
    EXPECT_EQ(fs::file_size(dir / "got"), 0u);

    // The sender sends as many bytes as the file holds, none of them read from it.
    writeAll(dir / "source", std::string(150000, 'q'));
    user.asked.clear();
    EXPECT_EQ(sendToSocat(dir / "source", r), sized(std::string(150000, '\0'), 150000));
    EXPECT_TRUE(r.ok) << r.summary;
    EXPECT_EQ(user.asked.back(), kReadFromDiskQuestion);
}

TEST_F(NetTestTools, TheReceiverKeepsItsReadsForTheHistogramWhenAsked)
{
    std::mt19937 g(7);
    std::string data(2 * kRxBufferMax + 777, '\0');
    for (char &c : data)
        c = char(g());
    writeAll(dir / "stream", sized(data, uint32_t(data.size())));
    const NetTestResult r = receiveFromSocat(true);
    ASSERT_TRUE(r.ok) << r.summary;
    ASSERT_FALSE(r.samples.empty());
    ASSERT_LE(r.samples.size(), kMaxRxSamples);
    uint64_t sum = 0;
    int flushes = 0;
    for (const RxSample &s : r.samples) {
        sum += s.bytes;
        EXPECT_EQ(s.received, sum);
        EXPECT_LE(s.bytes, kSocketBufferSize);
        EXPECT_LE(s.nextRead, std::min<uint64_t>(kSocketBufferSize, data.size() - s.received));
        flushes += s.flushed;
    }
    EXPECT_EQ(sum, data.size());
    // The buffer of 1 MiB is written out once it has less than a read's room left.
    EXPECT_EQ(flushes, 2);

    // The text: the summary, the rule, then one line per read in the histogram's format.
    const std::string text = RxHistogram(r);
    const std::string head = r.summary + "\n----------------------------------\n";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text.substr(0, 200);
    const std::regex line(R"(\[(\d+)/(\d+)\]-Packet=(\d+)/(\d+) \[(\d+)\] bytes- (\d+) \((\d+)\) msec- \[(\d+)\] (\d+) bps \[(\d+) bytes\](<{18})?)");
    std::istringstream lines(text.substr(head.size()));
    std::string got;
    size_t n = 0;
    while (std::getline(lines, got)) {
        if (got.empty())
            continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(got, m, line)) << got;
        EXPECT_EQ(std::stoul(m[1]), ++n);
        EXPECT_EQ(std::stoul(m[2]), r.samples.size());
        EXPECT_EQ(std::stoull(m[3]), r.samples[n - 1].received);
        EXPECT_EQ(std::stoull(m[4]), data.size());
    }
    EXPECT_EQ(n, r.samples.size());
}

TEST(RxHistogram, TellsEachReadAndMarksLongGapsAndWritesToTheFile)
{
    NetTestResult r;
    r.summary = "Received 300/300 bytes";
    r.expected = 300;
    r.samples = {{5, 100, 100, 160000, 100, 200, false}, {105, 100, 200, 15238, 200, 100, false},
                 {205, 100, 300, 11707, 0, 0, true}};
    EXPECT_EQ(RxHistogram(r), "Received 300/300 bytes\n----------------------------------\n"
                              "\n[1/3]-Packet=100/300 [100] bytes- 5 (5) msec- [100] 160000 bps [200 bytes]"
                              "\n[2/3]-Packet=200/300 [100] bytes- 105 (100) msec- [200] 15238 bps [100 bytes]"
                              "<<<<<<<<<<<<<<<<<<"
                              "\n[3/3]-Packet=300/300 [100] bytes- 205 (100) msec- [0] 11707 bps [0 bytes]"
                              "<<<<<<<<<<<<<<<<<<\n");
    // Without reads: the summary and the rule.
    r.samples.clear();
    EXPECT_EQ(RxHistogram(r), "Received 300/300 bytes\n----------------------------------\n");
}

TEST_F(NetTestTools, TheReceiverRefusesWhatItShouldNotTake)
{
    struct Case {
        std::string name, stream;
        bool accept;
        std::string summary;
    } cases[] = {
        {"oversized", sized("x", kTestFileMax + 1), true, "refused"},
        {"zero", sized("", 0), true, "refused"},
        {"no size", "ab", true, "no size"},
        {"refused peer", sized("abc", 3), false, "was refused"},
        {"short", sized("abc", 10), true, "Received 3/10"}, // the sender leaves early: the wait ends
    };
    for (const Case &c : cases) {
        user = ScriptedUser{};
        user.accept = c.accept;
        writeAll(dir / "stream", c.stream);
        const NetTestResult r = receiveFromSocat();
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.summary.find(c.summary), std::string::npos) << c.name << ": " << r.summary;
    }
    // Nothing but a numeric address of this machine is listened on.
    EXPECT_NE(FileRxTest((dir / "got").string(), "0.0.0.0.0", user, freePort(), quick).summary.find("IPv4"),
              std::string::npos);
    // Nobody comes: the wait ends.
    const NetTestTimeouts shortWait{200, 200, 200};
    EXPECT_EQ(FileRxTest((dir / "got").string(), "127.0.0.1", user, freePort(), shortWait).summary,
              "No sender connected");
}

TEST_F(NetTestTools, SendsAFileToSocat)
{
    const std::string data(200000, 'q');
    writeAll(dir / "source", data);
    NetTestResult r;
    EXPECT_EQ(sendToSocat(dir / "source", r), sized(data, uint32_t(data.size())));
    EXPECT_TRUE(r.ok) << r.summary;

    // An empty file is not sent, and a closed port fails with a message.
    writeAll(dir / "empty", "");
    EXPECT_NE(FileTxTest((dir / "empty").string(), "127.0.0.1", user, freePort(), quick).summary.find("not found"),
              std::string::npos);
    EXPECT_EQ(FileTxTest((dir / "source").string(), "127.0.0.1", user, freePort(), quick).summary, "connect() failed");
}

TEST_F(NetTestTools, GreetsTheServerTestServiceAndSendsLines)
{
    const uint16_t port = freePort();
    // The service as a script file: socat's address syntax would take the shell's quotes.
    writeAll(dir / "server.sh", "head -c " + std::to_string(std::strlen(kServerTestService)) + " > '" +
                                    (dir / "greeting").string() + "'\nprintf '\\006'\ncat > '" +
                                    (dir / "lines").string() + "'\n");
    orvextest::TestProcess server({"socat", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr",
                                   "EXEC:sh " + (dir / "server.sh").string()},
                                  orvextest::TestProcess::Output::Discarded, SIGKILL);
    user.typed = {"first line", "second"};
    NetTestResult r = ServerTest("127.0.0.1", user, port, quick);
    for (int i = 0; i < 250 && r.summary == "connect() failed"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        r = ServerTest("127.0.0.1", user, port, quick);
    }
    EXPECT_TRUE(r.ok) << r.summary;
    // The service's files are whole once it has ended.
    EXPECT_EQ(server.waitExit(std::chrono::seconds(60)), 0);
    EXPECT_EQ(readAll(dir / "greeting"), kServerTestService);
    EXPECT_EQ(readAll(dir / "lines"), "first line\rsecond\r");

    // A server that stays silent ends the test after the idle time.
    const uint16_t silentPort = freePort();
    orvextest::TestProcess silent({"socat", "TCP-LISTEN:" + std::to_string(silentPort) + ",bind=127.0.0.1",
                                   "SYSTEM:sleep 5"},
                                  orvextest::TestProcess::Output::Discarded, SIGKILL);
    const NetTestTimeouts shortIdle{1000, 300, 2000};
    r = ServerTest("127.0.0.1", user, silentPort, shortIdle);
    for (int i = 0; i < 250 && r.summary == "connect() failed"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        r = ServerTest("127.0.0.1", user, silentPort, shortIdle);
    }
    EXPECT_EQ(r.summary, "The server did not acknowledge the test");
    EXPECT_FALSE(r.ok);
}

} // namespace
