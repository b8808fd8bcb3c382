// Session scripts: what the recorder writes against golden files of an independent writer
// (golden/script_records.py), and what the player sends, waits for and refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "terminal/CScript.h"

namespace terminal {
namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened reads as empty.
Bytes readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Time passes only in PumpOne, 10 ms a call, so the player's waits run at once and can be
// measured. A test changes what the player sees during a wait through `onPump`.
struct FakeHost : ScriptHost {
    uint64_t now = 10'000;
    uint64_t pumpStep = 10;
    std::vector<std::pair<std::string, uint16_t>> sent;
    // Runs parallel to `sent`: the same index gives the time of that send.
    std::vector<uint64_t> sentAt;
    std::optional<ScriptAccount> account = ScriptAccount{};
    std::vector<std::string> errors;
    std::function<void(FakeHost &)> onPump;
    bool cancel = false;
    unsigned pumps = 0;

    bool EmulationSend(std::span<const uint8_t> b, uint16_t option) override
    {
        sent.emplace_back(std::string(b.begin(), b.end()), option);
        sentAt.push_back(now);
        return true;
    }
    uint64_t tickMs() const override { return now; }
    void PumpOne() override
    {
        // Counted before the callback runs, so `onPump` sees 1 on the first call.
        ++pumps;
        now += pumpStep;
        if (onPump)
            onPump(*this);
    }
    std::optional<ScriptAccount> CurrentAccount() const override { return account; }
    bool Cancelled() const override { return cancel; }
    void ShowError(std::string_view text) override { errors.emplace_back(text); }
};

struct Scripts : ::testing::Test {
    std::filesystem::path dir;
    FakeHost host;
    void SetUp() override
    {
        // mkdtemp writes the final name into its argument, so this must be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/orvexws-script-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path write(const char *name, const Bytes &bytes)
    {
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the file is complete before its path is returned.
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                          std::streamsize(bytes.size()));
        return dir / name;
    }
};

const std::filesystem::path kGolden = std::filesystem::path(ORVEXWS_GOLDEN_DIR) / "script_session.qws";

// The jumps of `now` stand for the pauses between events. Two account changes follow each other
// without a send between them, and just the later one may reach the file, as the player would
// otherwise wait for an account that was only passed through.
TEST_F(Scripts, RecorderWritesTheGoldenSession)
{
    const auto file = dir / "session.qws";
    CScript recorder(file, CScript::Record, host);
    EXPECT_EQ(recorder.RecordEvent(scriptSend, bytesOf("DEMO\r"), 0), 1);
    host.now += 300;
    EXPECT_EQ(recorder.RecordEvent(scriptSend, bytesOf("ls\r"), 0x0102), 1);
    host.now += 200;
    recorder.RecordEvent(scriptAccount, ScriptAccount{3, "SYS", "EDIT"}.ToBytes(), 0);
    host.now += 100;
    recorder.RecordEvent(scriptAccount, ScriptAccount{7, "DEMO", ""}.ToBytes(), 0); // only the last one
    EXPECT_EQ(recorder.RecordEvent(scriptSend, bytesOf("help\r"), 0), 1);
    // The recorder is still open here, so each record must have reached the file when RecordEvent
    // returns.
    EXPECT_EQ(readFile(file), readFile(kGolden));

    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // A recording can hold typed passwords, so nobody but the owner may read it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Following the link would put the typed text into a file of somebody else's choosing. The
// recorder has to report 0 and leave the target empty.
TEST_F(Scripts, RecorderRefusesALinkInThePlaceOfItsFile)
{
    const auto target = write("elsewhere", {});
    const auto link = dir / "session.qws";
    std::filesystem::create_symlink(target, link);
    CScript recorder(link, CScript::Record, host);
    EXPECT_EQ(recorder.RecordEvent(scriptSend, bytesOf("secret\r"), 0), 0);
    EXPECT_TRUE(readFile(target).empty());
}

// The length of a record is 16 bits at offset 2, low byte first, so one record holds at most 65535
// bytes. 70000 bytes become 65535 and 4465, each behind a 16-byte header, 70032 in all. The player
// sends them as two pieces that join to the original, and the second keeps the option.
TEST_F(Scripts, LongSendIsSplitIntoRecords)
{
    const auto file = dir / "long.qws";
    CScript recorder(file, CScript::Record, host);
    Bytes big(70'000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7);
    ASSERT_EQ(recorder.RecordEvent(scriptSend, big, 0x55), 1);
    const Bytes out = readFile(file);
    ASSERT_EQ(out.size(), 16 + 65535 + 16 + (70'000 - 65535));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2] | out[3] << 8, 65535);
    EXPECT_EQ(out[16 + 65535 + 2] | out[16 + 65535 + 3] << 8, 70'000 - 65535);

    CScript player(file, CScript::Play, host);
    EXPECT_TRUE(player.PlayFile());
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(bytesOf(host.sent[0].first + host.sent[1].first), big);
    EXPECT_EQ(host.sent[1].second, 0x55);
}

// The recorded name is "DEMO" and the session says "demo": case must not matter, or the player
// would never go on. The gap of 300 ms between the first two sends has to be kept as a minimum.
TEST_F(Scripts, PlayerReplaysTheGoldenSession)
{
    host.account = ScriptAccount{7, "demo", ""};
    CScript player(kGolden, CScript::Play, host);
    EXPECT_TRUE(player.PlayFile());
    EXPECT_EQ(player.state(), CScript::EndReached);
    ASSERT_EQ(host.sent.size(), 3u);
    EXPECT_EQ(host.sent[0], (std::pair<std::string, uint16_t>{"DEMO\r", 0}));
    EXPECT_EQ(host.sent[1], (std::pair<std::string, uint16_t>{"ls\r", 0x0102}));
    EXPECT_GE(host.sentAt[1] - host.sentAt[0], 300u);
    EXPECT_EQ(host.sent[2].first, "help\r");
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(Scripts, AccountWaitNeedsTheRecordedAccount)
{
    // In another account nothing is typed, even with no program running there.
    host.account = ScriptAccount{9, "OTHER", ""};
    // Pump 50 brings the right account with a program still running, and pump 100 the same account
    // without one. The player may type "help" only at the second change, which the final count of
    // at least 100 pumps proves.
    host.onPump = [](FakeHost &h) {
        if (h.pumps == 50)
            h.account = ScriptAccount{7, "DEMO", "EDIT"}; // the right account, a program still runs
        if (h.pumps == 100)
            h.account = ScriptAccount{7, "DEMO", ""};
    };
    CScript player(kGolden, CScript::Play, host);
    EXPECT_TRUE(player.PlayFile());
    ASSERT_EQ(host.sent.size(), 3u);
    EXPECT_GE(host.pumps, 100u);
}

// How a file ends decides the result. No bytes at all is a normal end; 10 bytes, less than a
// header, fail without a message; a record with too little data or an unknown type fails with its
// type number shown.
TEST_F(Scripts, EndsOfFiles)
{
    CScript empty(write("empty.qws", {}), CScript::Play, host);
    EXPECT_TRUE(empty.PlayFile());
    EXPECT_EQ(empty.state(), CScript::EndReached);

    CScript cut(write("cut.qws", Bytes(10, 0)), CScript::Play, host);
    EXPECT_FALSE(cut.PlayFile());
    EXPECT_TRUE(host.errors.empty());

    Bytes shortData = readFile(kGolden);
    shortData.resize(16 + 2); // a send of 5 bytes with 2 of them
    CScript truncated(write("short.qws", shortData), CScript::Play, host);
    EXPECT_FALSE(truncated.PlayFile());
    EXPECT_EQ(truncated.state(), CScript::Error);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Play (Type=1) Error"});

    Bytes unknown(16, 0);
    unknown[0] = 9;
    host.errors.clear();
    CScript bad(write("bad.qws", unknown), CScript::Play, host);
    EXPECT_FALSE(bad.PlayFile());
    EXPECT_EQ(host.errors, std::vector<std::string>{"Play (Type=9) Error"});

    // The constructor does not report the failed open; PlayFile returns false and the reason is
    // left in errorCause.
    CScript missing(dir / "none.qws", CScript::Play, host);
    EXPECT_FALSE(missing.PlayFile());
    EXPECT_EQ(missing.state(), CScript::Error);
    EXPECT_FALSE(missing.errorCause().empty());
}

// Bytes 10 27 at offset 4 are 0x2710, 10000 ms, which would take 1000 pumps. The cancel comes on
// the third, and one more is allowed, so the player has to look at Cancelled during the wait and
// not after it.
TEST_F(Scripts, CancelEndsALongWaitAtOnce)
{
    Bytes wait(16, 0);
    wait[0] = scriptWait;
    wait[4] = 0x10; // 10000 ms
    wait[5] = 0x27;
    host.onPump = [](FakeHost &h) { h.cancel = h.pumps >= 3; };
    CScript player(write("wait.qws", wait), CScript::Play, host);
    EXPECT_FALSE(player.PlayFile());
    EXPECT_LE(host.pumps, 4u);
    EXPECT_TRUE(host.errors.empty()) << "a cancel is no error";
}

} // namespace
} // namespace terminal
