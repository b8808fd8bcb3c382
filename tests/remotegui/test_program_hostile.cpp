// The program against a hostile and a demanding host: streams of broken, lying and huge
// commands each end with answers, within bounded time and memory, and the program goes on
// (or closes the link it cannot follow); reports and host files never wait for a click; item
// fills cost the same at any size; a termination signal ends the program during a session,
// soon also after a host made tens of thousands of controls.
#include "ProgramDwmSession.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <thread>
#include <vector>

namespace remotegui::test {
namespace {

using dwmhost::Longs;
using dwmhost::Words;

// What the streams may add to the program's memory.
constexpr long kMemoryGrowthMb = 300;
#if defined(ORVEXWS_ADDRESS_SANITIZER)
// The sanitizer's leak check runs at the exit.
constexpr auto kExitBound = 30s;
// The program's own end after SIGTERM: 3 s, three times as long under the sanitizer.
constexpr auto kEndBound = 9s;
#else
constexpr auto kExitBound = 5s;
constexpr auto kEndBound = 3s;
#endif

// A cwSetList second packet: kind, count, length, then the zero-terminated texts.
Bytes ItemListPacket(size_t count, const std::string &stem)
{
    Bytes second;
    dwmhost::PutU16(second, 0);
    dwmhost::PutU16(second, uint16_t(count));
    dwmhost::PutU16(second, 0);
    for (size_t i = 0; i < count; ++i) {
        const std::string item = stem + std::to_string(i);
        second.insert(second.end(), item.begin(), item.end());
        second.push_back(0);
    }
    return Command(0, second);
}

Bytes SetList(int window, size_t count, const std::string &stem)
{
    Bytes all = Command(81, Words({window}), 1);
    const Bytes second = ItemListPacket(count, stem);
    all.insert(all.end(), second.begin(), second.end());
    return all;
}

TEST_F(ProgramDwmSession, AnErrorIsTracedAndAnsweredAtOnceWithoutAReportBox)
{
    Start();
    // The option word's report bits are clear, as they are by default: nobody is asked.
    const auto start = std::chrono::steady_clock::now();
    const std::optional<Packet> unknown = Run(Command(173), 2s);
    ASSERT_TRUE(unknown) << "the unknown code waits for a click";
    EXPECT_EQ(unknown->header.rc, -1);
    const std::optional<Packet> good = Run(Command(0, {}, 0, 0x33), 2s);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->header.rc, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(ProgramDwmSession, CommandsOfEveryProcessAreAnsweredAfterAnotherProcessesInit)
{
    Start();
    // The process id is the host's to put there: every command is answered, with its own id.
    for (const uint16_t pid : {0x33, 0, 0x33, 7, 0}) {
        const std::optional<Packet> init = Run(Command(0, {}, 0, pid), 2s);
        ASSERT_TRUE(init) << "no answer to cwInit of process id " << pid;
        EXPECT_EQ(init->header.rc, 0);
        for (uint16_t code : {173, 200, 0xFFFF}) {
            const std::optional<Packet> unknown = Run(Command(code, {}, 0, 0), 2s);
            ASSERT_TRUE(unknown) << "no answer to code " << code << " after process id " << pid;
            EXPECT_EQ(unknown->header.rc, -1);
        }
        const std::optional<Packet> status = Run(Command(18, Words({99}), 0, pid), 2s);
        ASSERT_TRUE(status) << "no answer for process id " << pid;
        EXPECT_EQ(status->header.pid, pid);
        EXPECT_EQ(status->header.rc, 0);
    }
    const std::optional<Packet> made = Run(Command(131, Longs({2, 2, 30, 10, kForm, -1}), 0, 0), 2s);
    ASSERT_TRUE(made);
    EXPECT_GT(made->header.rc, 0);
}

TEST_F(ProgramDwmSession, HostileCommandsAreAllAnsweredAndTheProgramGoesOn)
{
    Start();
    // Unknown codes and stale windows.
    for (uint16_t code : {173, 200, 0xFFFF})
        EXPECT_EQ(Rc(Command(code)), -1) << code;
    EXPECT_EQ(Rc(Command(18, Words({99}))), 0) << "cwStatus of a window never made";
    EXPECT_EQ(Rc(Command(3, Words({99}))), -1);
    EXPECT_EQ(Rc(SetList(99, 3, "x")), -1);

    const int form = NewWindow(2, 2, 60, 20, kForm, -1);
    ASSERT_GT(form, 0);
    const int list = NewWindow(1, 1, 30, 10, kListBox, form);
    const int tree = NewWindow(32, 1, 20, 10, kTreeList, form);
    ASSERT_GT(list, 0);
    ASSERT_GT(tree, 0);
    // Index -1 and 2^31, sizes and places at the ends of their fields.
    EXPECT_EQ(Rc(Command(83, Words({list, 0xFFFF}))), 0);
    EXPECT_EQ(Rc(Command(83, Words({list, 0x8000}))), 0);
    EXPECT_EQ(Rc(Command(168, Words({tree, 0xFFFF}))), -1);
    EXPECT_EQ(Rc(Command(168, Words({tree, 0x8000}))), -1);
    EXPECT_EQ(NewWindow(INT32_MIN, 0, 2, 2, kFrame, form), -1);
    EXPECT_EQ(NewWindow(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, kFrame, form), -1);
    EXPECT_EQ(NewWindow(0, 0, 2, 2, INT32_MIN, form), -1);
    EXPECT_TRUE(Run(Command(4, Words({list, 0, 0, 0x7FFF, 0x7FFF}))));
    // Drawing on a picture box at the ends of the fields.
    const int picture = NewWindow(0, 0, 20, 10, kPicture, form);
    EXPECT_TRUE(Run(Command(68, Words({picture, 0, 0, 0x7FFF, 0x7FFF, 1, 0, 0, 0, 0, 0, 0, 0, 0}))));
    EXPECT_TRUE(Run(Command(69, Words({picture, 0, 0, 0x7FFF, 0x7FFF, 1, 0, 0, 0, 0, 0, 0, 1, 0}))));

    // Strings without an end: a second packet that stops in its text.
    {
        Bytes all = Command(114, Words({form, 0}), 1);
        const Bytes second = Command(0, Bytes(200, 'A'));
        all.insert(all.end(), second.begin(), second.end());
        EXPECT_TRUE(Run(all));
    }
    // The largest list a host may send, then items past its end.
    EXPECT_EQ(Rc(SetList(list, 0xFFFF, "a list item of a few words ")), 0);
    EXPECT_TRUE(Run(WithTexts(85, Words({list, 0xFFFE}), {"the last one"})));
    EXPECT_EQ(Rc(WithTexts(85, Words({list, 0xFFFF}), {"none"})), -1);
    EXPECT_TRUE(Run(WithTexts(167, Words({tree, 0xFFFE, 0, 0, 0}), {"far away"})));

    // Child cycles of two and three windows, then the windows closed.
    const int a = NewWindow(1, 1, 10, 5, kFrame, form), b = NewWindow(1, 1, 8, 3, kFrame, a),
              c = NewWindow(1, 1, 4, 2, kFrame, b);
    EXPECT_EQ(Rc(Command(57, Words({a, b}))), -1);
    EXPECT_EQ(Rc(Command(57, Words({a, c}))), -1);
    EXPECT_EQ(Rc(Command(3, Words({a}))), 0);
    // A tree of windows deeper than windows nest.
    int father = form, made = 0;
    for (int level = 0; level < 300; ++level) {
        const int number = NewWindow(0, 0, 2, 2, kFrame, father);
        if (number < 0)
            break;
        father = number;
        ++made;
    }
    EXPECT_GT(made, 100);
    EXPECT_LT(made, 300);

    EXPECT_EQ(Rc(Command(3, Words({form}))), 0);
    EXPECT_EQ(Rc(Command(0, {}, 0, 0x33)), 0);
    EXPECT_TRUE(ProgramRuns());
    EXPECT_LT(PeakGrowthMb().value_or(LONG_MAX), kMemoryGrowthMb);
}

TEST_F(ProgramDwmSession, TruncatedAndLyingPacketsEndWithAnswers)
{
    Start();
    // A packet in two pieces with a pause between.
    const Bytes whole = Command(0, Bytes(40, 0), 0, 1);
    ASSERT_TRUE(m_host->Send(Bytes(whole.begin(), whole.begin() + 20)));
    EXPECT_FALSE(m_host->Answer(300ms)) << "half a packet is no command";
    const std::optional<Packet> rest = Run(Bytes(whole.begin() + 20, whole.end()));
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->header.pid, 1);
    // A length that claims the next three commands as its own: one answer for the four.
    Bytes lying = Command(0, {}, 0, 2, 0, 16 * 4);
    for (int i = 0; i < 3; ++i) {
        const Bytes next = Command(0, {}, 0, 3);
        lying.insert(lying.end(), next.begin(), next.end());
    }
    const std::optional<Packet> one = Run(lying);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->header.pid, 2);
    EXPECT_FALSE(m_host->Answer(300ms));
    // A length shorter than the header.
    EXPECT_TRUE(Run(Command(0, {}, 0, 4, 0, 3)));
    // A length past what any host sends: -1, and the link it cannot follow closes.
    const std::optional<Packet> huge = Run(Command(0, Bytes(64, 0), 0, 5, 0, 0xFFFFFFF0u));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->header.rc, -1);
    EXPECT_FALSE(m_host->Answer(10s));
    EXPECT_TRUE(m_host->closed());
    EXPECT_TRUE(ProgramRuns());
    EXPECT_LT(PeakGrowthMb().value_or(LONG_MAX), kMemoryGrowthMb);
}

// The program's processor time for each lap of appends of a fill; empty when an append was
// refused or the fill took longer than a whole fill of any size may.
template <class Append, class Cost>
std::vector<std::chrono::nanoseconds> LapsOf(int count, int lap, Append append, Cost cost)
{
    using Clock = std::chrono::steady_clock;
    std::vector<std::chrono::nanoseconds> laps;
    const Clock::time_point end = Clock::now() + 60s;
    std::chrono::nanoseconds at = cost();
    for (int i = 0; i < count; ++i) {
        if (!append(i) || Clock::now() > end)
            return {};
        if (i % lap == lap - 1) {
            const std::chrono::nanoseconds now = cost();
            laps.push_back(now - at);
            at = now;
        }
    }
    return laps;
}

TEST_F(ProgramDwmSession, ItemsAppendedOneByOneCostTheSameAtAnySize)
{
    Start();
    const int form = NewWindow(2, 2, 60, 20, kForm, -1);
    const int tree = NewWindow(1, 1, 25, 15, kTreeList, form);
    const int list = NewWindow(30, 1, 25, 15, kListBox, form);
    ASSERT_GT(tree, 0);
    ASSERT_GT(list, 0);
    // 3,000 appends each; the last 500 cost no more than the first 500, whatever the load.
    auto fill = [&](auto append) { return LapsOf(3000, 500, append, [&] { return ProgramProcessorTime(); }); };
    const auto treeLaps = fill([&](int i) {
        // A root every hundred items, children under it.
        const int level = i % 100 == 0 ? 0 : 1;
        return Rc(WithTexts(167, Words({tree, i, level, -1, 0}), {"node " + std::to_string(i)})) == 0;
    });
    const auto listLaps =
        fill([&](int i) { return Rc(WithTexts(85, Words({list, i}), {"row " + std::to_string(i)})) == 0; });
    for (const auto *laps : {&treeLaps, &listLaps}) {
        ASSERT_EQ(laps->size(), 6u) << "an append was refused";
        EXPECT_LT((*laps)[5], 3 * (*laps)[0]) << "appends grow dearer with the size";
    }
    // Items past 32767 are read back too.
    ASSERT_EQ(Rc(WithTexts(167, Words({tree, 40000, 0, -1, 0}), {"far root"})), 0);
    const std::optional<Packet> far = Run(Command(168, Words({tree, 40000})));
    ASSERT_TRUE(far);
    EXPECT_EQ(far->header.rc, 0);
    ASSERT_TRUE(m_data);
    EXPECT_EQ(std::string(m_data->body.begin(), m_data->body.begin() + 8), "far root");
}

// The middle one of five laps from first on: one pause of the machine does not decide.
std::chrono::nanoseconds MedianOfFive(std::vector<std::chrono::nanoseconds> laps, size_t first)
{
    std::vector<std::chrono::nanoseconds> five(laps.begin() + long(first), laps.begin() + long(first) + 5);
    std::nth_element(five.begin(), five.begin() + 2, five.end());
    return five[2];
}

TEST_F(ProgramDwmSession, MenusAndLongListsFilledItemByItemCostTheSameAtAnySize)
{
    Start();
    const int form = NewWindow(2, 2, 60, 20, kForm, -1);
    const int list = NewWindow(1, 1, 50, 15, kListBox, form);
    const int button = NewWindow(1, 17, 10, 2, kButton, form);
    ASSERT_GT(list, 0);
    ASSERT_GT(button, 0);
    // cwSetMenu and cwSetContext: index, level, image, checked image, id, flags; text and
    // second text.
    auto menuItem = [&](uint16_t command, int window, int index, int level) {
        Bytes p = Words({window, index, level, -1, -1, 1000 + index % 30000});
        dwmhost::PutU32(p, 0);
        return Rc(WithTexts(command, p, {"item " + std::to_string(index), ""})) == 0;
    };
    struct Fill {
        const char *what;
        int count;
        std::function<bool(int)> append;
    };
    const Fill fills[] = {
        {"menu bar", 3000, [&](int i) { return menuItem(171, form, i, i % 50 == 0 ? 0 : 1); }},
        {"context menu", 3000, [&](int i) { return menuItem(169, button, i, 0); }},
        // Every item one level below the one before, up to a depth of 30.
        {"nested menus", 1500, [&](int i) { return menuItem(171, form, 3000 + i, i % 30); }},
        {"list", 20000, [&](int i) { return Rc(WithTexts(85, Words({list, i}), {"row " + std::to_string(i)})) == 0; }},
    };
    for (const Fill &fill : fills) {
        const auto laps = LapsOf(fill.count, 100, fill.append, [&] { return ProgramProcessorTime(); });
        ASSERT_EQ(laps.size(), size_t(fill.count / 100)) << fill.what << ": an append was refused or took long";
        EXPECT_LT(MedianOfFive(laps, laps.size() - 5), 2 * MedianOfFive(laps, 0))
            << fill.what << ": the last hundred appends cost more than twice the first";
    }
    // The menu and the list hold what was sent.
    const std::optional<Packet> last = Run(Command(172, Words({form, 4499, 0, 0, 0, 0, 0, 0})));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->header.rc, 0);
    const std::optional<Packet> row = Run(Command(86, Words({list, 19999})));
    ASSERT_TRUE(row);
    ASSERT_TRUE(m_data);
    EXPECT_EQ(std::string(m_data->body.begin(), m_data->body.end()), std::string("row 19999\0", 10));
    EXPECT_EQ(Rc(Command(3, Words({form}))), 0);
    EXPECT_TRUE(ProgramRuns());
}

TEST_F(ProgramDwmSession, HelpOnAPageTheHostNeverSendsIsAnsweredAndTheStreamGoesOn)
{
    Start();
    // Until the session is up the page cannot be asked for at all; then the fetch reaches the
    // host, which answers no file request: it fails after the session's request time-out (5 s
    // in the profile), with nobody asked whether to try again.
    bool asked = false;
    for (const auto end = std::chrono::steady_clock::now() + 120s; !asked && std::chrono::steady_clock::now() < end;) {
        const size_t before = m_host->RequestsReceived();
        const std::optional<Packet> help = Run(WithTexts(104, {}, {"NOPAGE.HTM"}), 60s);
        ASSERT_TRUE(help) << "cwHelp waits for someone";
        EXPECT_EQ(help->header.rc, -1);
        asked = m_host->RequestsReceived() > before;
    }
    EXPECT_TRUE(asked) << "the page was never asked of the host";
    EXPECT_EQ(Rc(Command(0, {}, 0, 0x33)), 0);
    EXPECT_TRUE(ProgramRuns());
}

// cwQwsFtx with its flag at 32 answers at once and the transfer runs afterwards: the host,
// which answers no file request, is asked for the file while the stream goes on.
TEST_F(ProgramDwmSession, ATransferTheHostDoesNotWaitForIsAnsweredBeforeItRuns)
{
    Start();
    // Host to work station (bit 24), the extended flags without dialog or answer on the line.
    const Bytes ftx = WithTexts(138, Longs({0, 0, 0, 0x01000080, 1}), {"REPORT.TXT", "report.txt"});
    bool asked = false;
    // Until the session is up no transfer starts; each command is answered all the same.
    for (const auto end = std::chrono::steady_clock::now() + 120s; !asked && std::chrono::steady_clock::now() < end;) {
        const size_t before = m_host->RequestsReceived();
        const std::optional<Packet> answer = Run(ftx, 10s);
        ASSERT_TRUE(answer) << "cwQwsFtx waited for its transfer";
        EXPECT_EQ(answer->header.rc, 0);
        for (const auto seen = std::chrono::steady_clock::now() + 10s; !asked && std::chrono::steady_clock::now() < seen;
             std::this_thread::sleep_for(50ms))
            asked = m_host->RequestsReceived() > before;
    }
    EXPECT_TRUE(asked) << "the transfer never asked the host";
    EXPECT_EQ(Rc(Command(0, {}, 0, 0x33)), 0) << "the stream goes on while the transfer waits for the host";
}

// The second remote-GUI word of the settings sets the console kind cwConsole answers.
TEST_F(ProgramDwmSession, TheConsoleKindFollowsTheSecondRemoteGuiWord)
{
    platform::Registry::shared().setValue(platform::RegRoot::CurrentUser,
                                          "Software\\QSC\\OrvexWS\\MultiMedia Preferences", "DWM Options2",
                                          platform::RegValue::text("2147483648"));
    Start();
    EXPECT_EQ(Rc(Command(44)) & ~0x200, 0x3923) << "the Spanish keyboard's 0x200 aside";
    platform::Registry::shared().deleteValue(platform::RegRoot::CurrentUser,
                                             "Software\\QSC\\OrvexWS\\MultiMedia Preferences", "DWM Options2");
}

TEST_F(ProgramDwmSession, ATerminationSignalEndsTheProgramDuringASession)
{
    Start();
    ASSERT_GT(NewWindow(2, 2, 60, 20, kForm, -1), 0);
    m_program->signal(SIGTERM);
    EXPECT_TRUE(m_program->waitExit(kExitBound)) << "the program runs on after SIGTERM";
}

TEST_F(ProgramDwmSession, ATerminationSignalEndsTheProgramSoonAfterAHundredThousandControls)
{
    using Clock = std::chrono::steady_clock;
    // How long the end takes of a session with one form, and of one whose host sent 100,000
    // cwNew of labels (made up to the highest window number, refused after it).
    auto endAfter = [this](int controls) -> std::optional<Clock::duration> {
        Start();
        const int form = NewWindow(2, 2, 60, 20, kForm, -1);
        EXPECT_GT(form, 0);
        constexpr int kBatch = 500;
        int made = 0;
        for (int sent = 0; sent < controls; sent += kBatch) {
            Bytes batch;
            for (int i = 0; i < kBatch; ++i) {
                const Bytes one = Command(131, Longs({i % 50, i / 50 % 10, 1, 1, kLabel, form}));
                batch.insert(batch.end(), one.begin(), one.end());
            }
            if (!m_host->Send(batch))
                return std::nullopt;
            for (int i = 0; i < kBatch; ++i) {
                const std::optional<Packet> answer = m_host->Answer(30s);
                if (!answer)
                    return std::nullopt;
                made += answer->header.rc > 0;
            }
        }
        if (controls > 0) {
            EXPECT_EQ(made, 0xFFFF - form) << "every number up to the highest";
        }
        const Clock::time_point signalled = Clock::now();
        m_program->signal(SIGTERM);
        if (!m_program->waitExit(kExitBound + 60s))
            return std::nullopt;
        return Clock::now() - signalled;
    };
#if defined(ORVEXWS_ADDRESS_SANITIZER)
    // The sanitizer's leak check at the exit scans the whole heap: not the program's end.
    const char *options = ::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
#endif
    const std::optional<Clock::duration> empty = endAfter(0);
    const std::optional<Clock::duration> full = endAfter(100000);
    ASSERT_TRUE(empty && full) << "the program ran on after SIGTERM";
    EXPECT_LT(*full, kEndBound) << "the end took " << std::chrono::duration_cast<std::chrono::milliseconds>(*full).count()
                                << " ms, that of an empty session "
                                << std::chrono::duration_cast<std::chrono::milliseconds>(*empty).count() << " ms";
}

// The program on a private Xvfb, where a modal box would wait for a click.
class ProgramDwmSessionUnderX11 : public ProgramDwmSession {
protected:
    void SetUp() override
    {
        const std::optional<std::string> display = m_xvfb.readLine(20s);
        ASSERT_TRUE(display) << "Xvfb did not start";
        ::setenv("DISPLAY", (":" + *display).c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    orvextest::TestProcess m_xvfb{{"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}};
};

TEST_F(ProgramDwmSessionUnderX11, AMediaErrorAnswersTheHostAtOnceAndItsBoxWaitsBeside)
{
    Start();
    // cwPlay in one packet: no name, so the disc of drive A, which this computer has not. A box
    // that held the stream would wait for a click forever: the bound only has to outlast a slow
    // first show of the box on a loaded machine.
    for (int i = 0; i < 3; ++i) {
        const std::optional<Packet> play = Run(Command(97, Bytes(48 - 16, 0)), 30s);
        ASSERT_TRUE(play) << "cwPlay waits behind its error box";
        EXPECT_NE(play->header.rc, 0);
        const std::optional<Packet> init = Run(Command(0, {}, 0, 0x33), 30s);
        ASSERT_TRUE(init) << "the stream waits behind the error box";
        EXPECT_EQ(init->header.rc, 0);
    }
    EXPECT_TRUE(ProgramRuns());
}

// cwPlay's first packet says that its name follows in a second packet (WAIT_FOR_OTHER); the
// next packet the host sends is taken as that second packet, and it carries no name (a bare
// header, as the host's next command would be). cwPlay is answered with its failure at once
// and the command after it is served, whatever box the failure opens.
TEST_F(ProgramDwmSessionUnderX11, ACommandWhoseSecondPacketBringsNoNameIsAnsweredAndTheStreamGoesOn)
{
    Start();
    constexpr uint16_t kWaitForOther = 0x01;
    Bytes play = Command(97, Bytes(48 - 16, 0), kWaitForOther);
    const Bytes noName = Command(0);
    play.insert(play.end(), noName.begin(), noName.end());
    const std::optional<Packet> answer = Run(play, 30s);
    ASSERT_TRUE(answer) << "cwPlay waits behind its error box";
    EXPECT_EQ(answer->header.cmd, 97) << "the answer is the command's own packet";
    EXPECT_NE(answer->header.rc, 0);
    EXPECT_EQ(answer->header.mode, 0);
    const std::optional<Packet> init = Run(Command(0, {}, 0, 0x33), 30s);
    ASSERT_TRUE(init) << "the stream waits behind the error box";
    EXPECT_EQ(init->header.cmd, 0);
    EXPECT_EQ(init->header.rc, 0);
    EXPECT_TRUE(ProgramRuns());
}

// The program meets the error while it still waits for the host's answer to its session's
// START (as a loaded machine makes it, when the host's first command comes that soon): the
// box opened inside that wait would hold the start until a click, and the stream, which goes
// on once the session is up, with it.
TEST_F(ProgramDwmSessionUnderX11, AMediaErrorMetWhileTheSessionStartsHoldsNeitherTheStartNorTheStream)
{
    Start(240s, SessionStart::Held);
    const std::optional<Packet> play = Run(Command(97, Bytes(48 - 16, 0)), 30s);
    ASSERT_TRUE(play) << "cwPlay waits behind its error box";
    EXPECT_NE(play->header.rc, 0);
    m_host->HoldSessionStart(false);
    const std::optional<Packet> init = Run(Command(0, {}, 0, 0x33), 30s);
    ASSERT_TRUE(init) << "the error box holds the session's start, and the stream with it";
    EXPECT_EQ(init->header.rc, 0);
    EXPECT_TRUE(ProgramRuns());
}

TEST_F(ProgramDwmSessionUnderX11, AFormSizedPastTheScreenTakesNoMoreThanTheScreen)
{
    // Offscreen windows keep no pixels of their own; an X11 window does.
    Start();
    const int form = NewWindow(2, 2, 60, 20, kForm, -1);
    ASSERT_GT(form, 0);
    EXPECT_EQ(Rc(Command(4, Words({form, 0, 0, 0x7FFF, 0x7FFF}))), 0);
    // The form is painted while the host goes on.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Rc(Command(18, Words({form}))), 1) << i;
    EXPECT_TRUE(ProgramRuns());
    EXPECT_LT(PeakGrowthMb().value_or(LONG_MAX), kMemoryGrowthMb);
}

} // namespace
} // namespace remotegui::test
