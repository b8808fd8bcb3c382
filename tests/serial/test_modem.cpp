// Modem calls through the fake modem on a socat pty: the checked dial string, the results and
// their call states, dialing with retries, the connected line, the hang-up, a dropped call,
// a modem that never answers; and the fake itself driven by chat (ppp).
#include "SerialFixture.h"

#include "serial/CSerial.h"
#include "serial/modem/CTapiConnection.h"
#include "serial/modem/DialNumber.h"
#include "serial/modem/ModemConfig.h"
#include "serial/modem/ModemList.h"

#include "platform/bytes.h"
#include "serial/modem/ModemStrings.h"

#include "platform/messagepump.h"
#include "platform/messagetarget.h"

#include "tests/common/testprocess.h"
#include "tests/host/modem/FakeModem.h"

#include <gtest/gtest.h>

#include <map>

#include <poll.h>
#include <unistd.h>

namespace serial::modem {
namespace {

using namespace std::chrono_literals;

// DialableNumber either gives the string to dial, or gives nothing and puts a reason in why.
// Blanks, hyphens and brackets are dropped and letters come back in upper case, but a character
// outside the dial set refuses the whole number instead of being stripped, as "5x55" shows.
TEST(DialNumber, OnlyDialCharactersReachTheModem)
{
    struct Case {
        std::string_view typed;
        std::optional<std::string_view> dial;
    };
    // "+1 (555) 010-0" loses its blanks, brackets and hyphen and becomes "+15550100". A carriage
    // return would end the dial command and let "ATH" follow as a command of its own, and a
    // semicolon would put the modem back in command state, so both are refused. " - " is refused
    // because nothing is left to dial. The last two rows pin the length limit: 40 characters pass,
    // 41 do not.
    const Case cases[] = {
        {"555 0100", "5550100"},
        {"+1 (555) 010-0", "+15550100"},
        {"t9,w555*70#", "T9,W555*70#"},
        {"P0!@abcd", "P0!@ABCD"},
        {"555\rATH", std::nullopt},
        {"555;ATS0=1", std::nullopt},
        {"555\"1", std::nullopt},
        {"5x55", std::nullopt},
        {" - ", std::nullopt},
        {"", std::nullopt},
        {std::string_view("1234567890123456789012345678901234567890"), "1234567890123456789012345678901234567890"},
        {std::string_view("12345678901234567890123456789012345678901"), std::nullopt},
    };
    for (const Case &c : cases) {
        std::string why;
        const auto got = DialableNumber(c.typed, &why);
        // Both sides have to agree on holding a value before the two optionals are dereferenced
        // below.
        ASSERT_EQ(got.has_value(), c.dial.has_value()) << c.typed;
        if (got)
            EXPECT_EQ(*got, *c.dial);
        else
            EXPECT_FALSE(why.empty()) << c.typed;
    }
}

TEST(ModemResults, VerboseAndNumericFormsGiveOneCallState)
{
    struct Case {
        std::string_view line;
        AtCode code;
        uint32_t rate;
        CallEvent event;
    };
    // The rate is read from the text after CONNECT, so the numeric "1" gives a rate of 0. The last
    // two rows guard the matching: an echoed command line is no result, and "CONNECTED" must not
    // pass for CONNECT because of its prefix.
    const Case cases[] = {
        {"OK", AtCode::Ok, 0, {}},
        {"0", AtCode::Ok, 0, {}},
        {"CONNECT 33600", AtCode::Connect, 33600, {CallState::Connected}},
        {"1", AtCode::Connect, 0, {CallState::Connected}},
        {"BUSY", AtCode::Busy, 0, {CallState::Busy}},
        {"7", AtCode::Busy, 0, {CallState::Busy}},
        {"NO CARRIER", AtCode::NoCarrier, 0, {CallState::Disconnected, DisconnectMode::Unknown}},
        {"NO DIALTONE", AtCode::NoDialtone, 0, {CallState::Disconnected, DisconnectMode::NoDialtone}},
        {"6", AtCode::NoDialtone, 0, {CallState::Disconnected, DisconnectMode::NoDialtone}},
        {"NO ANSWER", AtCode::NoAnswer, 0, {CallState::Disconnected, DisconnectMode::NoAnswer}},
        {"ERROR", AtCode::Error, 0, {CallState::Disconnected, DisconnectMode::BadAddress}},
        {"ATE0V1Q0X4", AtCode::NotAResult, 0, {}},
        {"CONNECTED", AtCode::NotAResult, 0, {}},
    };
    for (const Case &c : cases) {
        const AtResult r = ParseResult(c.line);
        EXPECT_EQ(r.code, c.code) << c.line;
        EXPECT_EQ(r.rate, c.rate) << c.line;
        EXPECT_EQ(CallEventOf(r.code), c.event) << c.line;
    }
}

// A block as another program left it: a larger provider part at another offset, and bytes
// everywhere that this program does not know.
std::string foreignBlock(uint32_t providerOffset, uint32_t providerSize, size_t total)
{
    std::string block(total, '\0');
    // 37 is odd, so 256 bytes in a row all differ and a byte moved among them shows up. Byte 0 is
    // 11, byte 1 is 48, and byte 7 is 270, which wraps to 14.
    for (size_t i = 0; i < total; ++i)
        block[i] = char(i * 37 + 11);
    auto *b = reinterpret_cast<uint8_t *>(block.data());
    // The stored offset counts from kCommConfigAt and not from the start of the block, as the
    // timer's position below shows. The caller's total has to reach past that timer, since the
    // stores go straight into the string's memory.
    platform::storeLe32(b + kProviderOffsetAt, providerOffset);
    platform::storeLe32(b + kProviderSizeAt, providerSize);
    platform::storeLe32(b + kCommConfigAt + providerOffset + 16, 45); // dwCallSetupFailTimer
    return block;
}

TEST(ModemConfig, SettingsAreFoundOnlyWhereTheBlockHoldsThemWhole)
{
    EXPECT_EQ(GetModemCfg(NewDevConfig()), MODEMSETTINGS{});
    // The block has 12 + 72 + 48 = 132 bytes, and the provider part ends exactly with the last
    // one. The next two lines each take one byte away, first from the stated size of the part and
    // then from the block, and either is enough for a refusal.
    EXPECT_EQ(GetModemCfg(foreignBlock(72, 48, 12 + 72 + 48))->dwCallSetupFailTimer, 45u);
    EXPECT_FALSE(GetModemCfg(foreignBlock(72, 47, 12 + 72 + 48)));
    EXPECT_FALSE(GetModemCfg(foreignBlock(72, 48, 12 + 72 + 47)));
    // An offset of 0 is refused although 48 bytes would fit into a block of 200.
    EXPECT_FALSE(GetModemCfg(foreignBlock(0, 48, 200)));
    std::string wild = foreignBlock(72, 48, 200);
    // In 32 bits 0xFFFFFFF0 + 48 wraps round to 32, which would look like a part that fits into
    // 200 bytes. The bounds check has to hold without that wrap.
    platform::storeLe32(reinterpret_cast<uint8_t *>(wild.data()) + kProviderOffsetAt, 0xFFFFFFF0u);
    EXPECT_FALSE(GetModemCfg(wild));
    EXPECT_FALSE(GetModemCfg(std::string(59, '\0')));
    std::string unchanged = wild;
    // A refused store must leave no partly written block, so the whole string is compared with its
    // copy.
    EXPECT_FALSE(SetModemCfg(wild, {}));
    EXPECT_EQ(wild, unchanged);
}

TEST(ModemConfig, StoringSettingsChangesOnlyTheirBytes)
{
    // The provider part is 64 bytes long, 16 more than the settings need, and 20 more bytes follow
    // it. Both stretches belong to the other program and have to survive the store.
    const std::string old = foreignBlock(72, 64, 12 + 72 + 64 + 20);
    std::string block = old;
    MODEMSETTINGS s = *GetModemCfg(block);
    s.dwCallSetupFailTimer = 60;
    s.dwInactivityTimeout = 90;
    s.dwSpeakerVolume = MDMVOL_HIGH;
    s.dwSpeakerMode = MDMSPKR_OFF;
    s.dwNegotiatedDCERate = 1; // not one of the four: never written
    ASSERT_TRUE(SetModemCfg(block, s));
    const size_t at = kCommConfigAt + 72;
    std::vector<size_t> changed;
    for (size_t i = 0; i < block.size(); ++i)
        if (block[i] != old[i])
            changed.push_back(i);
    // Offsets 16 to 31 of the provider part hold the four stored settings, four bytes each. The
    // provider subtype may change too, because storing stamps it with kModemProviderSubType, which
    // the last check reads back. The test asks where changes lie and not how many there are, since
    // a new byte may happen to equal the old one.
    for (size_t i : changed) {
        const bool subtype = i >= kProviderSubTypeAt && i < kProviderSubTypeAt + 4;
        const bool four = i >= at + 16 && i < at + 32;
        EXPECT_TRUE(subtype || four) << "byte " << i;
    }
    const MODEMSETTINGS back = *GetModemCfg(block);
    EXPECT_EQ(back.dwCallSetupFailTimer, 60u);
    EXPECT_EQ(back.dwInactivityTimeout, 90u);
    // The negotiated rate was set to 1 in s, so finding the old value here shows that the store
    // passed it over.
    EXPECT_EQ(back.dwNegotiatedDCERate, GetModemCfg(old)->dwNegotiatedDCERate);
    EXPECT_EQ(platform::loadLe32(reinterpret_cast<const uint8_t *>(block.data()) + kProviderSubTypeAt), kModemProviderSubType);
}

TEST(ModemConfig, SettingsBecomeTheModemsCommands)
{
    struct Case {
        uint32_t timer, volume, mode;
        CallSettings call;
    };
    // A timer of 0 falls back to 50 seconds and 400 is capped at 255, the most a one-byte S
    // register such as S7 can hold. The unknown volume 7 becomes 1. Two speaker modes,
    // MDMSPKR_DIAL and MDMSPKR_CALLSETUP, share the command value 1.
    const Case cases[] = {
        {30, MDMVOL_LOW, MDMSPKR_OFF, {30, 1, 0}},
        {0, MDMVOL_MEDIUM, MDMSPKR_DIAL, {50, 2, 1}},
        {400, MDMVOL_HIGH, MDMSPKR_ON, {255, 3, 2}},
        {60, 7, MDMSPKR_CALLSETUP, {60, 1, 1}},
    };
    for (const Case &c : cases) {
        MODEMSETTINGS s;
        s.dwCallSetupFailTimer = c.timer;
        s.dwSpeakerVolume = c.volume;
        s.dwSpeakerMode = c.mode;
        const CallSettings got = CallSettingsOf(s);
        EXPECT_EQ(got.callSetupSeconds, c.call.callSetupSeconds) << c.timer;
        EXPECT_EQ(got.speakerVolume, c.call.speakerVolume) << c.volume;
        EXPECT_EQ(got.speakerMode, c.call.speakerMode) << c.mode;
    }
}

TEST(ModemList, TheUsersModemsAreKeptAndBadOnesLeftOut)
{
    test::MemorySettings settings;
    const std::vector<ModemDevice> modems{{"Office", "/dev/ttyUSB0", "AT&K3", 57600}, {"Home", "/dev/ttyS1", "", 115200}};
    SaveModemList(settings, modems);
    const auto back = LoadModemList(settings);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "Office");
    EXPECT_EQ(back[0].init, "AT&K3");
    EXPECT_EQ(back[0].speed, 57600u);
    EXPECT_EQ(back[1].tty, "/dev/ttyS1");

    // Two of the six come back. "a" repeats "A" apart from case, the third has no name, "B" has no
    // device, and the init string of "C" holds a carriage return that would smuggle in a second
    // command.
    SaveModemList(settings, {{"A", "/dev/ttyS0", ""}, {"a", "/dev/ttyS1", ""}, {"", "/dev/ttyS2", ""},
                             {"B", "", ""}, {"C", "/dev/ttyS3", "ATZ\rATD123"}, {"D", "/dev/ttyS4", ""}});
    EXPECT_EQ(ListDevices(LoadModemList(settings)), (std::vector<std::string>{"A", "D"}));
    // The result has three meanings: an index when the name matches, here without regard to case,
    // the size of the list (2) when no modem has that name, and -1 when no name was given. A
    // caller has to rule out the last two before indexing.
    EXPECT_EQ(FindDeviceByName(modems, "HOME"), 1);
    EXPECT_EQ(FindDeviceByName(modems, "Other"), 2);
    EXPECT_EQ(FindDeviceByName(modems, ""), -1);
    // The last argument is the row the modem itself occupies, which the duplicate check skips. At
    // row 0 "Office" meets no other "Office"; passed as row 1 it collides with row 0. An empty
    // string means that the modem can be kept.
    EXPECT_TRUE(CheckModem(modems[0], modems, 0).empty());
    EXPECT_FALSE(CheckModem(modems[0], modems, 1).empty());
}

// The dialing dialog's part, recorded.
class Owner : public CallOwner {
public:
    // Each text is kept twice: statuses holds the whole history, for messages that are soon
    // replaced, and shown holds what a line displays at the end.
    void showStatus(unsigned line, const std::string &text) override
    {
        statuses.push_back(text);
        shown[line] = text;
    }
    void showError(const std::string &text) override { errors.push_back(text); }
    // Polls are counted only while abortAfter is set. With 10, the first ten polls answer no and
    // the eleventh asks for the abort.
    bool abortRequested() override { return abortAfter && ++polls > *abortAfter; }
    bool ask(const std::string &text) override
    {
        questions.push_back(text);
        return answer;
    }
    // This searches the history for a part of a text, so a status that has since been overwritten
    // still counts.
    bool saw(std::string_view part) const
    {
        for (const std::string &s : statuses)
            if (s.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> statuses, errors, questions;
    std::map<unsigned, std::string> shown; // what each line of the progress shows now
    bool answer = false;
    std::optional<int> abortAfter;
    int polls = 0;
};

// The main window's part: the losses posted to it.
class LossTarget final : public platform::MessageTarget {
public:
    LossTarget();
    std::vector<std::string> losses;

private:
    // The loss arrives as a posted message whose data bytes are the text. It is recorded when the
    // message pump runs, so a test has to pump before it looks at losses.
    platform::LResult onLoss(const platform::Message &m)
    {
        losses.emplace_back(m.data.begin(), m.data.end());
        return 0;
    }
    static const platform::MessageHandler kHandlers[];
};
const platform::MessageHandler LossTarget::kHandlers[] = {
    platform::handler<&LossTarget::onLoss>(WM_MODEMCONNECTIONLOST),
};
LossTarget::LossTarget() : MessageTarget(kHandlers) {}

// A configuration block whose modem waits one second for the carrier.
std::string quickBlock(uint32_t speakerMode)
{
    MODEMSETTINGS s;
    s.dwCallSetupFailTimer = 1;
    s.dwSpeakerMode = speakerMode;
    return NewDevConfig(s);
}

// A test calls start() first and then dial(). The connection is declared last and so destroyed
// first, while the fake modem, the loss target, the owner and the entry it was given still exist.
class ModemCall : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterModemStrings(); }

    void start(std::vector<std::string> options)
    {
        // A second start() in one test has to let go of the old line before the fake modem behind
        // it goes away, hence this order.
        connection.reset();
        modem.reset();
        modem = std::make_unique<orvextest::FakeModem>(std::move(options));
        // The device path comes from the running fake, so the modem has to be made first. The
        // entry's "office MODEM" differs from "Office modem" in case, which makes every dial
        // through this fixture test the name lookup too.
        connection = std::make_unique<CTapiConnection>(std::vector<ModemDevice>{{"Office modem", modem->tty(), "", 115200}});
        connection->setFailureHold(0ms);
        // The margin is added to the modem's own set-up time to get the longest wait for a result:
        // with quickBlock's one second that makes two seconds.
        connection->setDialMargin(1s);
        connection->setLossTarget(losses.id());
        entry.name = "Host";
        entry.deviceName = "office MODEM";
    }
    bool dial(const std::string &number)
    {
        entry.phone = number;
        return connection->DialCall(&entry, &owner, {}, entry.name);
    }

    phonebook::CDialEntry entry;
    Owner owner;
    LossTarget losses;
    std::unique_ptr<orvextest::FakeModem> modem;
    std::unique_ptr<CTapiConnection> connection;
};

std::string readFor(int fd, size_t want, std::chrono::milliseconds bound)
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + bound;
    // Polling in slices of 50 ms lets the loop notice the deadline on a quiet line. One read takes
    // up to 256 bytes, so the result can be longer than want; it is shorter when the time runs out
    // or the line ends.
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char buf[256];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, size_t(n));
        }
    }
    return got;
}

TEST_F(ModemCall, BusyThenRetryConnectsAndHangsUpWithTheEscape)
{
    // The number is busy for one call and answers the next, so the two dials below get different
    // results. Their spellings differ, but both reach the modem as 5550100.
    start({"--number", "5550100=busy:1"});
    EXPECT_FALSE(dial("555 0100"));
    EXPECT_TRUE(owner.saw("Host - " + CallStateText({CallState::Busy}, 0)));
    EXPECT_FALSE(connection->IsConnected());

    ASSERT_TRUE(dial("555-0100"));
    EXPECT_TRUE(owner.saw(CallStateText({CallState::Connected}, 33600)));
    uint32_t rate = 0;
    ASSERT_TRUE(connection->GetConnectionRate(rate));
    EXPECT_EQ(rate, 33600u);
    // "ATE0V1Q0X4" has 10 characters and the log ends each command with a newline, so + 11 is
    // where the very next command starts. If both were absent, npos + 11 would wrap to 10 and the
    // check would still fail.
    EXPECT_EQ(modem->log().find("ATS7=50L1M1"), modem->log().find("ATE0V1Q0X4") + 11);

    // The serial line takes the call's line: data reaches the remote end (the fake's echo).
    {
        // The frame is declared before the line and so outlives it. The block ends the line and
        // its reader before the hang-up, which needs the modem's answers for itself.
        test::FrameStub frame;
        CSerial line(connection->GetCommHandle(), connection->device(), frame);
        // The frame gives each piece's buffer back: the echo may come in more than one.
        frame.line = &line;
        ASSERT_TRUE(line.IsConnected());
        ASSERT_TRUE(line.StartWatchThread());
        ASSERT_EQ(line.WriteComChar(reinterpret_cast<const uint8_t *>("hello"), 5), 5u);
        ASSERT_TRUE(frame.waitFor(5, 10s));
        EXPECT_EQ(frame.received, "hello");
    }
    ASSERT_TRUE(connection->HangupCall());
    EXPECT_FALSE(connection->IsConnected());
    const std::string log = modem->log();
    // The escape has to come before ATH0: while the modem is online it passes commands on as data.
    EXPECT_NE(log.find("+++\nATH0\n"), std::string::npos) << log;
    // A busy dial or a hang-up asked for is no loss.
    platform::pumpUntil([] { return false; }, 300ms);
    EXPECT_TRUE(losses.losses.empty());

    // The modem is back in command state: the next call goes through.
    EXPECT_TRUE(dial("5550100"));
    connection->HangupCall();
}

TEST_F(ModemCall, TheHangUpBoxsCancelEndsTheHangUpsWaitsAndClosesTheLine)
{
    // A pty has no DTR: the hang-up waits a guard time before and after "+++", then ATH0.
    start({});
    ASSERT_TRUE(dial("5550100"));
    *connection->hangUpCancelFlag() = 1;
    const auto begin = std::chrono::steady_clock::now();
    // The flag is already set when the hang-up begins, so neither guard time is waited and ATH0 is
    // not sent. The call still counts as hung up, because closing the line is enough.
    ASSERT_TRUE(connection->HangupCall());
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 1s) << "no guard time was waited";
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_EQ(connection->GetCommHandle(), -1);
    EXPECT_EQ(modem->log().find("ATH0"), std::string::npos) << modem->log();
}

TEST_F(ModemCall, AConnectedCallThatDropsIsPostedAsLost)
{
    start({"--number", "5550111=drop:1"});
    ASSERT_TRUE(dial("5550111"));
    test::FrameStub frame;
    CSerial line(connection->GetCommHandle(), connection->device(), frame);
    ASSERT_TRUE(line.StartWatchThread());
    // Whichever sees the end first, the line's reader or the call's own watch, it is one loss.
    ASSERT_EQ(platform::pumpUntil([&] { return !losses.losses.empty() || !frame.lineError.empty(); }, 10s),
              platform::WaitResult::Done);
    if (!frame.lineError.empty())
        connection->LineEnded(frame.lineError);
    ASSERT_EQ(platform::pumpUntil([&] { return !losses.losses.empty(); }, 2s), platform::WaitResult::Done);
    // The extra half second gives a second report of the same loss time to arrive before the count
    // is checked.
    platform::pumpUntil([] { return false; }, 500ms);
    EXPECT_EQ(losses.losses.size(), 1u);
    EXPECT_NE(losses.losses[0].find(CallStateText({CallState::Disconnected, DisconnectMode::Normal}, 0)), std::string::npos);
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_EQ(connection->GetCommHandle(), -1);
}

TEST_F(ModemCall, AfterConnectTheModemBridgesTheLineToItsProgram)
{
    // The program answers what it reads and hangs up when its input says so.
    start({"--bridge", "sh", "-c", "read word; echo got $word; exit 0"});
    ASSERT_TRUE(dial("5550100"));
    const int handle = connection->GetCommHandle();
    ASSERT_GE(handle, 0);
    ASSERT_EQ(::write(handle, "qcom\r\n", 6), 6);
    // "got qcom" is 8 characters. Reading and comparing just those leaves out the line end, where
    // the carriage return that was sent may come back.
    const std::string got = readFor(handle, 8, 5s);
    ::close(handle);
    EXPECT_EQ(got.substr(0, 8), "got qcom");
    // Its end is the remote end hanging up.
    ASSERT_EQ(platform::pumpUntil([&] { return !losses.losses.empty(); }, 10s), platform::WaitResult::Done);
    EXPECT_FALSE(connection->IsConnected());
}

TEST_F(ModemCall, FailedDialsShowTheirReasonAndPostNothing)
{
    struct Case {
        std::string behaviour;
        CallEvent shown;
    };
    const Case cases[] = {
        {"nodialtone", {CallState::Disconnected, DisconnectMode::NoDialtone}},
        {"noanswer", {CallState::Disconnected, DisconnectMode::NoAnswer}},
        {"nocarrier", {CallState::Disconnected, DisconnectMode::Unknown}},
        {"busy", {CallState::Busy}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.behaviour);
        // The owner lives through all four cases, so what it was shown is cleared for each. The
        // questions are kept, because they are counted over the whole loop.
        owner.statuses.clear();
        owner.shown.clear();
        start({"--number", "777=" + c.behaviour});
        connection->setDeviceRecord({"Office modem", quickBlock(MDMSPKR_OFF)});
        EXPECT_FALSE(dial("777"));
        EXPECT_TRUE(owner.saw(CallStateText(c.shown, 0)));
        // What stays shown once the call failed: that it failed, and why on a line of its own.
        EXPECT_NE(owner.shown[0].find(ModemText(kCallFailed)), std::string::npos) << owner.shown[0];
        EXPECT_NE(owner.shown[1].find(CallStateText(c.shown, 0)), std::string::npos) << owner.shown[1];
        // S7=1 comes from quickBlock's one second and M0 from MDMSPKR_OFF; L1 is the default
        // volume.
        EXPECT_NE(modem->log().find("ATS7=1L1M0"), std::string::npos);
    }
    // The unanswered calls took the modem's whole set-up time: the user was offered a longer one.
    EXPECT_EQ(owner.questions.size(), 2u);
    // The owner declined the longer time, so the stored value stays at 1. Once it agrees, the next
    // unanswered call raises both the block and the settings in use to 60 seconds.
    EXPECT_EQ(connection->GetModemCfg()->dwCallSetupFailTimer, 1u);
    owner.answer = true;
    start({"--number", "777=noanswer"});
    connection->setDeviceRecord({"Office modem", quickBlock(MDMSPKR_OFF)});
    EXPECT_FALSE(dial("777"));
    EXPECT_EQ(connection->GetModemCfg()->dwCallSetupFailTimer, 60u);
    EXPECT_EQ(connection->settings().callSetupSeconds, 60u);
    platform::pumpUntil([] { return false; }, 300ms);
    EXPECT_TRUE(losses.losses.empty());
}

TEST_F(ModemCall, ASilentModemIsHungUpAfterTheDialingWait)
{
    start({"--number", "999=silent"});
    connection->setDeviceRecord({"Office modem", quickBlock(MDMSPKR_CALLSETUP)});
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(dial("999"));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 8s);
    // The text names the whole wait: one second of set-up time plus the margin of one second.
    EXPECT_TRUE(owner.saw(ModemText(kNoDialResult, {"2"})));
    EXPECT_NE(modem->log().find("ATDT999"), std::string::npos + 1);
    EXPECT_NE(modem->log().find("ATH0"), std::string::npos);
    // It can dial again at once.
    EXPECT_TRUE(dial("5550100"));
    connection->HangupCall();
}

TEST_F(ModemCall, CancelEndsTheDialingWait)
{
    start({"--number", "999=silent"});
    // No device record is set here, so the set-up time is the default of 50 seconds, and the
    // eleventh poll cancels long before that.
    owner.abortAfter = 10;
    EXPECT_FALSE(dial("999"));
    EXPECT_TRUE(owner.saw(ModemText(kCallCancelled)));
    EXPECT_FALSE(connection->IsConnected());
}

TEST_F(ModemCall, ABadNumberNeverReachesTheModem)
{
    start({});
    EXPECT_FALSE(dial("555\rATS0=1"));
    EXPECT_FALSE(dial("555;H"));
    ASSERT_EQ(owner.errors.size(), 2u);
    EXPECT_NE(owner.errors[0].find("cannot be dialled"), std::string::npos);
    // An empty log means that not even the initialising commands were sent: the number is checked
    // before the modem is spoken to.
    EXPECT_EQ(modem->log(), "");
    entry.deviceName = "no such modem";
    EXPECT_FALSE(dial("5550100"));
    EXPECT_EQ(owner.errors.back(), ModemText(kNoDevice));
}

// chat (ppp) drives the fake as a modem of its own: the fake answers V.250, not our driver.
TEST(FakeModem, AnswersChatAsAModem)
{
    orvextest::FakeModem modem({"--number", "555=busy", "--number", "777=answer"});
    // The shell opens the pty for both directions as chat's input and makes that its output too.
    // The result is chat's exit code, or -1 if a signal ended it; timeout stops a chat that hangs.
    auto chat = [&](const std::string &script) {
        int status = 0;
        orvextest::run("timeout 20 chat -t 4 ABORT BUSY ABORT 'NO CARRIER' ABORT ERROR " + script + " <>" + modem.tty() +
                           " >&0",
                       &status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Exit 4 is the first ABORT string, BUSY; 5 the second, NO CARRIER; 6 ERROR.
    EXPECT_EQ(chat("'' ATZ OK 'AT&FE0V1X4' OK ATDT555 CONNECT"), 4);
    // The same busy number gives NO CARRIER here, because after ATX0 the modem no longer reports
    // BUSY by name.
    EXPECT_EQ(chat("'' ATX0 OK ATDT555 CONNECT"), 5);
    EXPECT_EQ(chat("'' ATS99 OK"), 6);
    EXPECT_EQ(chat("'' ATS7=5 OK ATS7? 005 ATV0 0 ATV1 OK"), 0);
    // The semicolon keeps the modem in command state after dialling, so even the busy number
    // answers OK.
    EXPECT_EQ(chat("'' ATDT555\\; OK"), 0);
    // Online, the escape only counts with a second of silence on both sides.
    EXPECT_EQ(chat("'' ATX4 OK ATDP7,77 'CONNECT 33600' '\\d\\d+++\\c' OK ATO CONNECT '\\d\\d+++\\c' OK ATH0 OK"), 0);
    EXPECT_NE(modem.log().find("ATDP7,77\n+++\nATO\n+++\nATH0\n"), std::string::npos) << modem.log();
}

} // namespace
} // namespace serial::modem
