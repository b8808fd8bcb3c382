// The QCOM client against published block vectors and against the QCOM test server
// (tests/host/qcom) on a socat pty pair, one server script per case.
#include "SerialFixture.h"

#include "serial/qcom/CQcom.h"
#include "serial/qcom/QcomBlock.h"
#include "serial/qcom/QcomStrings.h"

#include "tests/common/testprocess.h"
#include "transfer/TtyLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

namespace serial::qcom {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

TEST(QcomBlock, MatchesTheVectors)
{
    // A block is 0x02, the length with its low byte first, the data and a check byte. The check is
    // the XOR of what comes before it, the 0x02 included: 02^07^00^01^06 gives 02, and in the next
    // block 02^02^00^01^0D gives 0C.
    EXPECT_EQ(EncodeBlock(Bytes{0x01, 0x06, 0, 0, 0, 0, 0}),
              (Bytes{0x02, 0x07, 0x00, 0x01, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}));
    EXPECT_EQ(EncodeBlock(Bytes{0x01, 0x0D}), (Bytes{0x02, 0x02, 0x00, 0x01, 0x0D, 0x0C}));
    // Both length bytes count in the check.
    const Bytes big(0x1234, 0);
    // The data is zeros and adds nothing, so the result, 0x24, comes from the start byte and the
    // two length bytes.
    EXPECT_EQ(BlockCheck(big), uint8_t(0x02 ^ 0x34 ^ 0x12));
}

TEST(QcomText, LocalPhoneLosesQuotesAndControlsAndIsCut)
{
    // Quotes separate the fields of the identification, so one left in the phone would shift those
    // after it. The blank stays; CR, LF, tab and 0x7F go.
    EXPECT_EQ(CleanLocalPhone("+34 \"91\"\r\n555\t0100\x7f"), "+34 915550100");
    EXPECT_EQ(CleanLocalPhone(std::string(100, '7')).size(), 79u);
}

TEST(QcomText, ClientIdentificationWithoutPhoneStartsWithTwoQuotes)
{
    QcomConfig cfg;
    cfg.systemName = "Windows NT";
    cfg.systemVersion = "6.2";
    cfg.idWord1 = 123;
    cfg.idWord2 = 45;
    // With no phone the two quotes follow the header bytes directly. The second id word is padded
    // to five digits, 45 to 00045.
    EXPECT_EQ(FormatClientIden(cfg, 1), std::string("\x08\x01\"\"ORVEXWS\"320\"Windows NT\"6.2\"123-00045"));
}

TEST(QcomText, ServerIdentificationFields)
{
    QcomLink link;
    // The literal is split after \x07 because the A and B that follow are hex digits and would be
    // read as part of that escape.
    const std::string text = std::string("\x08\x07") + "AB\x01\x85" + std::string(30, 'x') + "\"second\"third3456789\"210\"a\"b";
    ASSERT_TRUE(ParseServerIden(text, 1, link));
    // The first field has 34 bytes; dropping 0x01 and 0x85 leaves 32, and the cut keeps AB and 22
    // of the x.
    EXPECT_EQ(link.text1, "AB" + std::string(22, 'x')); // controls and high bytes dropped, cut at 24
    EXPECT_EQ(link.text2, "second");
    // The third field is cut at 8 characters.
    EXPECT_EQ(link.text3, "third345");
    EXPECT_EQ(link.serverVersion, "210");
    // What follows the version is kept as one text, with commas in place of the quotes.
    EXPECT_EQ(link.remaining, "a,b");
    EXPECT_FALSE(ParseServerIden("\x08\x05rest", 1, link)); // not a QCOM server
    EXPECT_TRUE(ParseServerIden("\x08\x05rest", 7, link));
    // Without a version field either outcome passes, a refusal or a link with no version; a
    // version made up from the other fields does not.
    EXPECT_FALSE(ParseServerIden("\x08\x07only\"texts\"", 1, link) && link.serverVersion);
}

TEST(QcomText, PermissionLetters)
{
    // The letters keep their order, upper case for what is granted and lower case for what is not.
    // With false the text holds just S and R, and 0x08 grants the S.
    EXPECT_EQ(FormatQcomPermissions(0xFFFF, true), "ACSRDE");
    EXPECT_EQ(FormatQcomPermissions(0x08, false), "Sr");
    EXPECT_EQ(FormatQcomPermissions(0x01 | 0x10 | 0x20, true), "AcsRdE");
}

// The program's side for the client: the pty line, the pump that hands its bytes to PutCars,
// a clock that a delay moves on at once (the result messages blink for five seconds).
class PtyHost final : public QcomHost {
public:
    // `qcom` cannot be set here, because the client takes this host in its own constructor. It
    // must be set before a pump that finds bytes or a lost line.
    explicit PtyHost(const std::string &device) : line(device) {}
    bool send(uint8_t byte) override { return !gone && line.write(std::span(&byte, 1), 1000, {}); }
    // One round: the test's hook runs first, then one read whose bytes go to the client. A hang-up
    // made by the hook can therefore be seen by the read of the same round.
    void pump() override
    {
        if (everyPump)
            everyPump();
        uint8_t buf[512];
        const int n = gone ? 0 : line.read(buf, sizeof buf, 5);
        if (n < 0 && !gone) {
            // Set before the client is told, so a send or pump during that call already finds the
            // line gone, and the loss is reported once.
            gone = true; // what the call's loss message does in the program
            qcom->OnModemConnectionLost();
        } else if (n > 0) {
            qcom->PutCars(std::span(buf, size_t(n)));
        }
    }
    uint64_t nowMs() override
    {
        const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        // The scale multiplies the whole clock reading, not just the time from now on. Raising it
        // during a test also throws the clock far ahead; lowering it would make time run backwards
        // for the client.
        return uint64_t(real.count()) * scale + skew;
    }
    void delay(unsigned ms) override { skew += ms; }
    void beep() override { ++beeps; }
    void openProgress(const std::string &title, const std::vector<std::string> &lines, int *canceledFlag) override
    {
        titles.push_back(title);
        entryLines = lines;
        // The client's own flag: a test cancels by writing 1 through this pointer. closeProgress
        // clears it, so hooks must check it for null first.
        canceled = canceledFlag;
    }
    void showProgress(const std::string &text) override { texts.push_back(text); }
    void closeProgress() override { canceled = nullptr; }
    void trace(const std::string &) override {}
    QcomLocal readLocal() override { return local; }
    void writeLocalPhone(const std::string &phone) override { storedPhone = phone; }
    uint32_t connectionRate() override { return 33600; }

    transfer::TtyLine line;
    CQcom *qcom = nullptr;
    std::function<void()> everyPump;
    bool gone = false;
    uint64_t scale = 1, skew = 0;
    int beeps = 0;
    int *canceled = nullptr;
    std::vector<std::string> titles, texts, entryLines;
    // The quotes in the phone are there to be removed. The id words are stored low byte first:
    // 0x39, 0x30 is 0x3039, or 12345, and 7, 0 is 7.
    QcomLocal local{.localPhone = "555 \"0100\"", .clientId = {0, 0, 0x39, 0x30, 7, 0}, .shortClientId = false,
                    .systemName = "Windows NT", .systemVersion = "6.2", .terminalClass = 0xD7};
    std::string storedPhone;
};

std::string serverScript() { return std::string(ORVEXWS_SOURCE_DIR) + "/tests/host/qcom/qcom_server.py"; }

class QcomSession {
public:
    // With startServer false nobody answers at the other end, which is how the tests get a silent
    // line.
    explicit QcomSession(std::vector<std::string> script, bool startServer = true)
        : host(pair.ours()), qcom(host)
    {
        host.qcom = &qcom;
        if (startServer) {
            // The report goes to the server's standard output, where readLine picks it up. READY
            // is taken here and so does not show up in report().
            std::vector<std::string> argv{"python3", serverScript(), "--tty", pair.peerPath(), "--report", "/dev/stdout"};
            argv.insert(argv.end(), script.begin(), script.end());
            server.emplace(argv);
            // The exchange starts once the server is on the line, as it is behind a modem. The
            // wait is long: on a loaded machine Python's start alone has taken over 10 s.
            EXPECT_EQ(server->readLine(60s), std::optional<std::string>("READY"));
        }
    }
    // The server's report lines that came so far (waits a little for the last ones).
    std::vector<std::string> report(std::chrono::milliseconds wait = 300ms)
    {
        // Reads until no line comes within `wait`. The lines are kept from call to call, so a
        // later check still sees what an earlier one collected. Without a server the list stays
        // empty.
        while (server)
            if (auto l = server->readLine(wait))
                lines.push_back(*l);
            else
                break;
        return lines;
    }
    // Compares the whole line, while count() below looks at how a line begins.
    bool reported(const std::string &line) { auto r = report(); return std::find(r.begin(), r.end(), line) != r.end(); }
    int count(const std::string &prefix)
    {
        int n = 0;
        for (const auto &l : report())
            n += l.rfind(prefix, 0) == 0;
        return n;
    }

    // The order of these members matters: the host opens the pair's end and the client refers to
    // the host. Destruction runs the other way, so the server is gone before the pair is.
    test::SocatPair pair;
    PtyHost host;
    CQcom qcom;
    std::optional<orvextest::TestProcess> server;
    std::vector<std::string> lines;
};

phonebook::CDialEntry entry()
{
    phonebook::CDialEntry e;
    e.name = "Head office";
    e.phone = "555 0100";
    return e;
}

std::string hexOf(std::string_view s)
{
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (char c : s) {
        // Without the cast a byte above 0x7F could be negative where char is signed, and the index
        // would fall outside the digits.
        out += digits[uint8_t(c) >> 4];
        out += digits[uint8_t(c) & 15];
    }
    return out;
}

TEST(QcomExchange, ConnectsAndEnds)
{
    QcomSession s({"--permissions", "0x08"});
    const auto e = entry();
    ASSERT_TRUE(s.qcom.StartOrEndSession(true, &e, 300, 24));
    EXPECT_EQ(s.host.entryLines, (std::vector<std::string>{"Head office", "555 0100", "33600 bps"}));
    // The local phone goes without its quotes; the client id is bytes 2-3 and 4-5.
    EXPECT_TRUE(s.reported("IDEN " + hexOf("\x08\x01" "555 0100\"\"ORVEXWS\"320\"Windows NT\"6.2\"12345-00007")));
    EXPECT_TRUE(s.reported("REQ 270000"));
    EXPECT_TRUE(s.reported("REQ 01d700ff18")); // version 210: columns (300 -> 255) and rows
    EXPECT_TRUE(s.reported("CR"));
    EXPECT_TRUE(s.qcom.CanSendFiles());
    EXPECT_FALSE(s.qcom.CanReceiveFiles());
    EXPECT_EQ(s.qcom.FormatPermissions(false), "Sr");
    EXPECT_FALSE(s.qcom.IsExchangeActive());
    EXPECT_EQ(s.qcom.link().text1, "QCOM TEST SERVER");
    EXPECT_EQ(s.qcom.link().remaining, "rest ,of, it");
    // The terminal stream is the line's now: the server echoes it, and the ending finds the
    // server again behind the command lead.
    s.host.line.write(Bytes{'h', 'i'}, 1000, {});
    ASSERT_TRUE(s.qcom.StartOrEndSession(false, &e, 80, 24));
    EXPECT_TRUE(s.reported("REQ 060000000000"));
    // report() keeps the lines of both calls, so a second identification for the ending would make
    // this 2.
    EXPECT_EQ(s.count("IDEN "), 1); // the server is still known
    EXPECT_EQ(s.host.titles, (std::vector<std::string>{qcomText(kTitleConnect), qcomText(kTitleEnd)}));
}

TEST(QcomExchange, LongLocalPhoneIsCut)
{
    QcomSession s({});
    // Set before the session starts, since the client asks its host for the local values.
    s.host.local.localPhone = std::string(100, '7');
    ASSERT_TRUE(s.qcom.StartOrEndSession(true, nullptr, 80, 24));
    EXPECT_TRUE(s.host.entryLines.empty());
    // The quotes right after the 79 digits prove the cut; an eightieth digit would break the
    // match.
    EXPECT_EQ(s.count("IDEN " + hexOf("\x08\x01" + std::string(79, '7') + "\"\"ORVEXWS")), 1);
}

struct ScriptCase {
    const char *name;
    std::vector<std::string> script;
    bool connects;
    int errorCode = 0;
    int idens = 1; // identifications the server took
};

class QcomScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(QcomScripts, Connect)
{
    const ScriptCase &c = GetParam();
    QcomSession s(c.script);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(s.qcom.StartOrEndSession(true, nullptr, 80, 25), c.connects);
    // Real time, not the host's clock: delays asked of the host cost nothing, but the gaps in the
    // server's scripts do.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 40s);
    EXPECT_EQ(s.qcom.GetErrorCode(), c.errorCode);
    std::string said;
    for (const auto &l : s.report())
        said += l + "\n";
    EXPECT_EQ(s.count("IDEN "), c.idens) << said;
    // The server reports CR for a connection that succeeded and must not for one that failed.
    EXPECT_EQ(s.reported("CR"), c.connects) << said;
}

// Values left out mean no error code and one identification. The refusals differ in what they
// leave: 11 sets no error code, 15 leaves 7538 and the unknown 77 leaves 7550. The limit of
// repeated identifications is counted for two commands, after the first identification.
const ScriptCase kScripts[] = {
    {"Plain", {}, true},
    {"NaksTwice", {"--nak", "2"}, true},
    {"SynBurstLongerThanTheReplyWait", {"--syn", "3", "--syn-gap", "1.2"}, true},
    {"BadChecks", {"--bad-check", "2"}, true},
    {"WrongTypeIdentification", {"--wrong-type", "1"}, true},
    {"Code12Once", {"--code12", "1"}, true, 0, 2},
    // A server that always answers 12 is asked again only a few times per command.
    {"Code12Always", {"--code12", "99", "--reoffer", "0.2"}, false, 0, 1 + 2 * (kMaxReidentify)},
    {"NoVersion", {"--no-version", "--reoffer", "0.2"}, false, 0, 1 + 2 * (kMaxReidentify)},
    {"TerminalRefused", {"--terminal-code", "11"}, false},
    {"TerminalNoLine", {"--terminal-code", "15"}, false, 7538},
    {"TerminalUnknownCode", {"--terminal-code", "77"}, false, 7550},
};
// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Server, QcomScripts, ::testing::ValuesIn(kScripts),
                         [](const auto &c) { return std::string(c.param.name); });

TEST(QcomExchange, Version209SendsNoSize)
{
    QcomSession s({"--version", "209"});
    ASSERT_TRUE(s.qcom.StartOrEndSession(true, nullptr, 80, 25));
    // The same request as in ConnectsAndEnds, without the two bytes for columns and rows.
    EXPECT_TRUE(s.reported("REQ 01d700"));
}

TEST(QcomExchange, FailedQueryAllowsNoFileTransfer)
{
    QcomSession s({"--query-code", "11"});
    ASSERT_TRUE(s.qcom.StartOrEndSession(true, nullptr, 80, 25));
    // The session still connects. Just the two file transfer letters drop to lower case below; the
    // other four stay granted.
    EXPECT_FALSE(s.qcom.CanSendFiles());
    EXPECT_FALSE(s.qcom.CanReceiveFiles());
    EXPECT_EQ(s.qcom.FormatPermissions(true), "ACsrDE");
}

TEST(QcomExchange, AnAnswerLongerThanKeptIsAskedForAgain)
{
    QcomSession s({"--long-answer", "1"});
    ASSERT_TRUE(s.qcom.StartOrEndSession(true, nullptr, 80, 25));
    EXPECT_TRUE(s.reported("LONG NAKED"));
    EXPECT_FALSE(s.reported("LONG ACKED"));
    EXPECT_TRUE(s.qcom.CanSendFiles()); // the permission answer, taken at its own length
}

TEST(QcomExchange, ClassNotSupportedBeepsAndKeepsTheErrorCode)
{
    QcomSession s({"--terminal-code", "24"});
    EXPECT_FALSE(s.qcom.StartOrEndSession(true, nullptr, 80, 25));
    EXPECT_EQ(s.host.beeps, 1);
    EXPECT_EQ(s.qcom.GetErrorCode(), 0);
    ASSERT_FALSE(s.host.texts.empty());
    // Three line breaks, so the last message shown has four lines.
    EXPECT_EQ(std::count(s.host.texts.back().begin(), s.host.texts.back().end(), '\n'), 3);
}

TEST(QcomExchange, ShortClientId)
{
    QcomSession s({});
    s.host.local.shortClientId = true;
    ASSERT_TRUE(s.qcom.StartOrEndSession(true, nullptr, 80, 25));
    EXPECT_EQ(s.count("IDEN " + hexOf("\x08\x01" "555 0100\"\"ORVEXWS\"320\"Windows NT\"6.2\"123-00007")), 1);
}

TEST(QcomExchange, SilentLineFailsIdentificationAfterItsMinute)
{
    QcomSession s({}, false);
    // Set before the session starts, so the client sees a clock that is fast but has no jump in
    // it.
    s.host.scale = 40; // the minute passes in a second and a half
    EXPECT_FALSE(s.qcom.StartOrEndSession(true, nullptr, 80, 25));
    EXPECT_EQ(s.qcom.GetErrorCode(), 7655);
}

TEST(QcomExchange, SilenceAfterIdentificationFailsTheRequests)
{
    QcomSession s({"--silent-after-iden"});
    // Once the server is silent its time-outs may pass quickly.
    s.host.everyPump = [&] {
        // A line read here is taken from the server and never reaches report(). Once SILENT has
        // raised the scale, the first condition stops the reading, and the count below covers what
        // came later.
        if (s.host.scale == 1 && s.server->readLine(3ms) == std::optional<std::string>("SILENT"))
            s.host.scale = 20;
    };
    EXPECT_FALSE(s.qcom.StartOrEndSession(true, nullptr, 80, 25));
    EXPECT_EQ(s.count("REQ "), 0);
    EXPECT_FALSE(s.qcom.CanSendFiles());
}

TEST(QcomExchange, CancelEndsTheWait)
{
    QcomSession s({}, false);
    const auto started = std::chrono::steady_clock::now();
    s.host.everyPump = [&] {
        // The flag exists once the progress window is open. The half second lets the wait get
        // under way; uncancelled, it would last its full minute and miss the limit of 5 s.
        if (s.host.canceled && std::chrono::steady_clock::now() - started > 500ms)
            *s.host.canceled = 1;
    };
    EXPECT_FALSE(s.qcom.StartOrEndSession(true, nullptr, 80, 25));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // The same code as when the identification runs out of time.
    EXPECT_EQ(s.qcom.GetErrorCode(), 7655);
}

TEST(QcomExchange, HangUpAbortsAtOnce)
{
    QcomSession s({"--hang-up-after", "1"});
    s.host.everyPump = [&] {
        // The hang-up waits for the server's own HANGUP line, so the line drops at the point the
        // script chose.
        if (!s.host.gone && s.server->readLine(3ms) == std::optional<std::string>("HANGUP"))
            s.pair.hangUp();
    };
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.qcom.StartOrEndSession(true, nullptr, 80, 25));
    EXPECT_TRUE(s.host.gone);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(QcomBuffer, HoldsAtMost64KiB)
{
    test::SocatPair pair;
    // The client is not linked back to this host, which is fine as long as nothing pumps.
    PtyHost host(pair.ours());
    CQcom qcom(host);
    const Bytes chunk(4096, 0x55);
    size_t stored = 0;
    // Ends at the first refused chunk, which is not counted. With a cap of 65536, 15 chunks make
    // 61440 and the sixteenth, which would fill the buffer exactly, is refused.
    while (qcom.PutCars(chunk))
        stored += chunk.size();
    EXPECT_LT(stored, kReceiveCap);
    EXPECT_GE(stored + chunk.size(), kReceiveCap);
    EXPECT_EQ(host.beeps, 1);
    // An empty span is refused too, but without a second beep.
    EXPECT_FALSE(qcom.PutCars({}));
    EXPECT_EQ(host.beeps, 1);
}

} // namespace
} // namespace serial::qcom
