// The work-station, session, clipboard and help commands through the DWM wire: what each asks
// of the work station and what the host is answered.
#include "DwmFixture.h"
#include "FakeWindows.h"

#include "platform/bytes.h"
#include "remotegui/StationCommands.h"
#include "terminal/EmuCommands.h"

namespace remotegui::test {
namespace {

using dwmhost::Bytes;
using dwmhost::Command;
using dwmhost::Longs;

// Offsets count from the start of the packet, whose header takes 16 bytes, so offset 26 is body
// byte 10 and needs a body of 14 bytes (26 - 12). A shorter body gives 0xDEADBEEF, which fails the
// comparison instead of reading past the end. Offsets below 16 are not allowed.
uint32_t Reply32(const dwmhost::Packet &p, size_t offset)
{
    return p.body.size() >= offset - 12 ? platform::loadLe32(p.body.data() + offset - 16) : 0xDEADBEEF;
}
uint16_t Reply16(const dwmhost::Packet &p, size_t offset)
{
    return p.body.size() >= offset - 14 ? platform::loadLe16(p.body.data() + offset - 16) : 0xDEAD;
}

// Each test sets up the fake work station, sends a command as the host would and then checks two
// sides: the answer packet and what the fake recorded. The helpers take one answer per command, so
// a test that expects a data answer as well reads that one itself.
class StationCommands : public DwmTest {
protected:
    FakeStation &station() { return m_host.station; }
    // One command and its answer.
    // The answer has the command's length: the host leaves room for the replies.
    dwmhost::Packet Run(uint16_t code, Bytes params = {})
    {
        // Short parameters grow to 32 bytes of zeros, longer ones stay whole. A parameter the test
        // leaves out therefore reaches the command as 0.
        params.resize(std::max<size_t>(params.size(), 32), 0);
        HostSends(Command(code, params));
        auto a = Answer();
        // ASSERT_TRUE cannot be used in a function that returns a value, so a missing answer is
        // reported here and an empty packet goes back.
        EXPECT_TRUE(a) << "no answer to " << code;
        return a ? *a : dwmhost::Packet{};
    }
    // A command with text parameters: the first packet waits for the second.
    dwmhost::Packet RunWithTexts(uint16_t code, const Bytes &params, const std::vector<std::string> &texts)
    {
        // The 1 announces that a second packet follows; the pair gets one answer. The parameters
        // are not padded here, so a caller that reads a reply from the body must make them long
        // enough itself, as the clip copy test does.
        HostSends(Join({Command(code, params, 1), dwmhost::StringsPacket(texts)}));
        auto a = Answer();
        EXPECT_TRUE(a) << "no answer to " << code;
        return a ? *a : dwmhost::Packet{};
    }
};

TEST_F(StationCommands, TheApplicationsValuesAreAnswered)
{
    struct Case {
        uint16_t code;
        int32_t rc;
    };
    for (const Case &c : {Case{0, 0}, {16, 0x400000}, {17, 0x0100007F}, {22, 0}, {25, 37}, {36, 0}, {41, 0}, {45, 0},
                          {79, 0}})
        EXPECT_EQ(Run(c.code).header.rc, c.rc) << c.code;
    station().compat = 261;
    station().version = 0x0150;
    // The value comes back in the first word of the body; the return code says only that the
    // command worked.
    const auto version = Run(43);
    EXPECT_EQ(version.header.rc, 0);
    EXPECT_EQ(Reply16(version, 16), 261);
    const auto qwsVersion = Run(136);
    EXPECT_EQ(qwsVersion.header.rc, 0);
    EXPECT_EQ(Reply16(qwsVersion, 16), 0x0150);
    EXPECT_TRUE(m_host.reports.empty());
}

TEST_F(StationCommands, TheConsoleKindFollowsTheOptionWordAndTheKeyboard)
{
    struct Case {
        uint32_t options2;
        bool spanish;
        int32_t kind;
    };
    // Two independent bits are added to 0x1923: the top bit of the option word adds 0x2000, the
    // Spanish keyboard 0x200, and both give 0x3B23. The last case sets every option bit except the
    // top one and changes nothing.
    for (const Case &c : {Case{0, false, 0x1923}, {0x80000000u, false, 0x3923}, {0, true, 0x1B23},
                          {0x80000000u, true, 0x3B23}, {0x7FFFFFFF, false, 0x1923}}) {
        station().options2 = c.options2;
        station().spanish = c.spanish;
        EXPECT_EQ(Run(44).header.rc, c.kind) << std::hex << c.options2 << " " << c.spanish;
    }
}

TEST_F(StationCommands, MouseAtMovesThePointerOntoTheScreensCellsOnly)
{
    // The expected x and y are cells counted from 0: the host's number less 1, kept within 0 to 79
    // and 0 to 24. So (200, 3) becomes (79, 2), and a column of 0 or -5 ends at 0.
    struct Case {
        int32_t column, row;
        int x, y;
    };
    // 1-based cells; column 81 of an 80-column screen is the last column, not one past it.
    for (const Case &c : {Case{0, 0, 0, 0}, {1, 1, 0, 0}, {80, 25, 79, 24}, {81, 26, 79, 24}, {200, 3, 79, 2},
                          {-5, 2, 0, 1}}) {
        station().pointer.clear();
        EXPECT_EQ(Run(30, Longs({c.column, c.row})).header.rc, 0);
        ASSERT_EQ(station().pointer.size(), 1u) << c.column;
        EXPECT_EQ(station().pointer[0], std::make_pair(c.x, c.y)) << c.column << "," << c.row;
    }
    // The view without the focus, or a minimised main window: nothing moves.
    station().pointer.clear();
    // Without cells there is nothing to clamp to, so no move is made, yet the host still hears 0.
    station().cells.reset();
    EXPECT_EQ(Run(30, Longs({3, 3})).header.rc, 0);
    EXPECT_TRUE(station().pointer.empty());
    // A display that does not let the pointer move answers as the command always does.
    station().cells = ScreenCells{80, 25};
    station().pointerMoves = false;
    EXPECT_EQ(Run(30, Longs({3, 3})).header.rc, 0);
}

TEST_F(StationCommands, MiscellaneousSubCommandsRunTheViewsEmulationCommands)
{
    using namespace terminal;
    struct Case {
        int sub, value;
        int command;
        uint8_t firstByte;
    };
    // The first byte depends on the sub-command. For 2 and 8 it is reversed: value 0 gives 1,
    // another value gives 0. For 3 to 6 it is the sub-command less 3, so one command serves four
    // window states. For 9 it is the low byte of the value, 0x1FF becoming 0xFF, and 1 ignores its
    // value of 7.
    const Case cases[] = {
        {1, 7, GETFOCUS, 0},     {2, 0, QWS_FOCUSSED, 1}, {2, 5, QWS_FOCUSSED, 0}, {3, 0, QWS_WINDOW, 0},
        {4, 0, QWS_WINDOW, 1},   {5, 0, QWS_WINDOW, 2},   {6, 0, QWS_WINDOW, 3},   {7, 0, DISCONNECT, 0},
        {8, 0, QWS_DISCON, 1},   {8, 1, QWS_DISCON, 0},   {9, 0x1FF, QWS_TOP, 0xFF},
    };
    for (const Case &c : cases) {
        station().emuCalls.clear();
        EXPECT_EQ(Run(135, Longs({c.sub, c.value})).header.rc, 0) << c.sub;
        ASSERT_EQ(station().emuCalls.size(), 1u) << c.sub;
        EXPECT_EQ(station().emuCalls[0].command, c.command) << c.sub;
        EXPECT_EQ(station().emuCalls[0].firstByte, c.firstByte) << c.sub << " value " << c.value;
    }
    station().emuCalls.clear();
    // 10 and 0 lie just outside the valid sub-commands 1 to 9; both are refused before the view is
    // asked.
    EXPECT_EQ(Run(135, Longs({10, 0})).header.rc, -1);
    EXPECT_EQ(Run(135, Longs({0, 0})).header.rc, -1);
    EXPECT_TRUE(station().emuCalls.empty());
    // Sub-command 6 worked above, so the -1 now comes from the view's refusal.
    station().viewCommands = false;
    EXPECT_EQ(Run(135, Longs({6, 0})).header.rc, -1);
}

TEST_F(StationCommands, AccountAndProgramGoToTheViewWithTheValue)
{
    EXPECT_EQ(RunWithTexts(137, {0x2A}, {"ACCT", "PROG"}).header.rc, 0);
    ASSERT_EQ(station().emuCalls.size(), 1u);
    EXPECT_EQ(station().emuCalls[0].command, terminal::ACCANDPRG);
    EXPECT_EQ(station().emuCalls[0].texts, (std::vector<std::string>{"ACCT", "PROG"}));
    EXPECT_EQ(station().emuCalls[0].at8, 0x2Au);
    // Without the packet of texts the command fails, and the unchanged count below shows that the
    // view never heard of it.
    EXPECT_EQ(Run(137, {1}).header.rc, -1);
    EXPECT_EQ(station().emuCalls.size(), 1u);
}

TEST_F(StationCommands, FtxRunsOneTransferWithTheModesFlagsAndDirection)
{
    station().transferResult = 510;
    // Mode at 28: flag bytes 0x82 0x08 and the direction host to work station in the high byte.
    Bytes params = Longs({0, 0, 0, 0x01000882, 0});
    EXPECT_EQ(RunWithTexts(138, params, {"", "report.txt"}).header.rc, 510);
    ASSERT_EQ(station().emuCalls.size(), 1u);
    EXPECT_EQ(station().emuCalls[0].texts, (std::vector<std::string>{"", "report.txt"}));
    // The mode word is split: its high byte goes out as the direction, 1, and only the lower three
    // bytes reach the view as flags, so 0x01000882 arrives as 0x000882.
    EXPECT_EQ(station().emuCalls[0].at8, 0x000882u);
    EXPECT_EQ(station().ftxDirections, std::vector<int>{1});
    EXPECT_EQ(Run(138, params).header.rc, -1);
    // A flag at 32 asks the command not to wait for the transfer's end.
    RunWithTexts(138, Longs({0, 0, 0, 0x01000882, 1}), {"", "report.txt"});
    // Three commands leave two entries: the one without texts was refused before any transfer
    // started.
    EXPECT_EQ(station().ftxWaits, (std::vector<bool>{true, false}));
}

TEST_F(StationCommands, ShellPassesTheProgramAndItsTextsAlong)
{
    station().programResult = 3;
    Bytes params = Longs({0, 0, 0, 0, 0, 0, 0x0801});
    EXPECT_EQ(RunWithTexts(139, params, {"open", "/usr/bin/report", "--month 3", "/srv"}).header.rc, 3);
    ASSERT_EQ(station().programs.size(), 1u);
    // The order changes on the way: the host sends "open" first and the program second, the
    // station gets the program first.
    EXPECT_EQ(station().programs[0].texts,
              (std::vector<std::string>{"/usr/bin/report", "open", "--month 3", "/srv"}));
    EXPECT_EQ(station().programs[0].value, 0x0801u);
    EXPECT_EQ(Run(139, params).header.rc, -1);
    EXPECT_EQ(station().programs.size(), 1u);
}

TEST_F(StationCommands, WriteFeedsNoMoreThanTheSecondPacketHolds)
{
    const Bytes second = dwmhost::StringsPacket({"\x1b[Hhello"});
    // A count past the second packet's end takes only what arrived.
    HostSends(Join({Command(140, Longs({0, 0, 100000}), 1), second}));
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, 0);
    // The second packet is fed as raw bytes, not taken apart into strings, so the whole packet is
    // expected and not just the text in it.
    EXPECT_EQ(station().emulated, second);
    HostSends(Join({Command(140, Longs({0, 0, 3}), 1), second}));
    ASSERT_TRUE(Answer());
    EXPECT_EQ(station().emulated, Bytes(second.begin(), second.begin() + 3));
    EXPECT_EQ(Run(140, Longs({0, 0, 3})).header.rc, -1);
}

TEST_F(StationCommands, EmulatePrintfFeedsItsTextCutTo511Bytes)
{
    ASSERT_TRUE(EmulatePrintf(*m_dwm, "\r\n%s: %d bytes\r\n", "demo", 42));
    const std::string shown = "\r\ndemo: 42 bytes\r\n";
    EXPECT_EQ(station().emulated, Bytes(shown.begin(), shown.end()));
    // The text is 601 characters long with its "!", so the cut at 511 leaves only x's. The call
    // still succeeds: a cut is no failure.
    ASSERT_TRUE(EmulatePrintf(*m_dwm, "%s!", std::string(600, 'x').c_str()));
    EXPECT_EQ(station().emulated, Bytes(511, 'x'));
    station().viewCommands = false;
    EXPECT_FALSE(EmulatePrintf(*m_dwm, "no view"));
}

TEST_F(StationCommands, ClipCopyPutsTheTextCutToTheLengthAsOemText)
{
    struct Case {
        int format, length;
        const char *text;
        int32_t rc;
        std::string stored;
    };
    for (const Case &c : {Case{1, 100, "hello", 0, "hello"}, {1, 3, "hello", 0, "hel"}, {1, 0, "hello", 0, ""},
                          {2, 100, "hello", -2, ""}}) {
        station().clipboardSets.clear();
        Bytes params = Longs({c.format});
        // The length goes in at byte 10 of the parameters, packet offset 26, and the answer
        // returns the stored length in the same place. Ten bytes and the four of the length make
        // the 14 that Reply32 needs there. For "hello", 100 comes back as 5 and 3 stays 3.
        params.resize(10, 0);
        dwmhost::PutU32(params, c.length);
        const auto a = RunWithTexts(142, params, {c.text});
        EXPECT_EQ(a.header.rc, c.rc) << c.format << " " << c.length;
        if (c.rc != 0) {
            EXPECT_TRUE(station().clipboardSets.empty());
            // A refused format must leave the clipboard alone. Length 0 is different: it is
            // accepted and stores an empty text.
            continue;
        }
        ASSERT_EQ(station().clipboardSets.size(), 1u);
        EXPECT_EQ(station().clipboardSets[0], std::make_pair(c.stored, kClipOemText));
        EXPECT_EQ(Reply32(a, 26), c.stored.size());
    }
    EXPECT_EQ(Run(142, Longs({1})).header.rc, -1);
}

TEST_F(StationCommands, PasteAndTestReadTheClipboardOnlyWhenAllowed)
{
    station().clipboard[kClipOemText] = "oem text";
    station().clipboard[kClipText] = "ansi";
    HostSends(Command(143));
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, 0);
    // Mode 1 tells the host that a data answer follows; the cases below with mode 0 have none.
    EXPECT_EQ(a->header.mode, 1);
    auto data = Answer();
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->body.begin(), data->body.end()), "oem text");
    const auto test = Run(144);
    EXPECT_EQ(test.header.rc, 0);
    EXPECT_EQ(Reply32(test, 16), 1u);
    // The 4 fits "ansi", the kClipText entry; the OEM text that was pasted above has 8 characters.
    EXPECT_EQ(Reply32(test, 20), 4u);

    // An empty clipboard: no data answer.
    station().clipboard[kClipOemText] = "";
    EXPECT_EQ(Run(143).header.mode, 0);
    EXPECT_FALSE(Answer());

    // No host form has the focus and the user did not allow more: nothing is read.
    station().mayRead = false;
    station().clipboard[kClipOemText] = "secret";
    const auto refused = Run(143);
    EXPECT_EQ(refused.header.rc, -1);
    EXPECT_EQ(refused.header.mode, 0);
    EXPECT_FALSE(Answer());
    EXPECT_EQ(Run(144).header.rc, -1);
    // The host learns no more than -1; the reason is written to the trace.
    EXPECT_NE(m_host.trace.find("Clipboard read refused"), std::string::npos);
}

TEST_F(StationCommands, ClipLockKeepsTheMarkAcrossTheOtherClipboardCommands)
{
    station().clipboard[kClipOemText] = "x";
    EXPECT_EQ(Run(145, Longs({1})).header.rc, 0);
    EXPECT_TRUE(m_dwm->clipboardHeld());
    EXPECT_EQ(Run(143).header.rc, 0);
    // The data answer of the paste is taken off the link here, or the next Run would mistake it
    // for its own answer.
    ASSERT_TRUE(Answer());
    EXPECT_TRUE(m_dwm->clipboardHeld());
    EXPECT_EQ(Run(145, Longs({0})).header.rc, 0);
    EXPECT_FALSE(m_dwm->clipboardHeld());
    // Only trace text written after this point is searched below, because the real release has
    // already left its line. Releasing a clipboard that is not held answers 0 and traces nothing.
    const size_t traced = m_host.trace.size();
    EXPECT_EQ(Run(145, Longs({0})).header.rc, 0);
    EXPECT_FALSE(m_dwm->clipboardHeld());
    EXPECT_EQ(m_host.trace.find("Clipboard released", traced), std::string::npos);
}

TEST_F(StationCommands, HelpShowsCachedPagesAndWebAddressesOnlyAsAllowed)
{
    station().cache["HELP/INDEX.HTM"] = "/cache/h1.htm";
    struct Case {
        uint16_t code;
        const char *page;
        int32_t rc;
        const char *shown; // the local page shown, or none
        const char *web;   // the address opened, or none
        bool told = false; // the user hears that the page could not be had
    };
    // A name that is neither empty nor an address is looked up in the cache, and only a miss there
    // is told to the user. A file address is shown when it names the cached page and refused
    // otherwise; ftp and an empty name are refused silently. Codes 104 and 27 treat a cached page
    // alike.
    const Case cases[] = {
        {104, "HELP/INDEX.HTM", 0, "/cache/h1.htm", nullptr},
        {27, "HELP/INDEX.HTM", 0, "/cache/h1.htm", nullptr},
        {104, "HELP/MISSING.HTM", -1, nullptr, nullptr, true},
        // The test for a web address is made on a lower-case copy.
        {104, "HTTP://EXAMPLE.ORG/Page", 0, nullptr, "HTTP://EXAMPLE.ORG/Page"},
        {104, "https://example.org/", 0, nullptr, "https://example.org/"},
        {104, "file:///cache/h1.htm", 0, "/cache/h1.htm", nullptr},
        {104, "file:///home/user/.ssh/id_rsa", -1, nullptr, nullptr},
        {104, "ftp://example.org/x", -1, nullptr, nullptr},
        {104, "", -1, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        station().helpPages.clear();
        station().webAddresses.clear();
        station().missingHelpPages.clear();
        EXPECT_EQ(RunWithTexts(c.code, {}, {c.page}).header.rc, c.rc) << c.page;
        if (c.shown) {
            ASSERT_EQ(station().helpPages.size(), 1u) << c.page;
            EXPECT_EQ(station().helpPages[0].first, c.shown);
        } else {
            EXPECT_TRUE(station().helpPages.empty()) << c.page;
        }
        EXPECT_EQ(station().webAddresses, c.web ? std::vector<std::string>{c.web} : std::vector<std::string>{})
            << c.page;
        EXPECT_EQ(station().missingHelpPages, c.told ? std::vector<std::string>{c.page} : std::vector<std::string>{})
            << c.page;
    }
    EXPECT_EQ(Run(104).header.rc, -1);
    // The user declines the web address.
    station().userOpensWeb = false;
    // The same kind of address was opened above, so here the -1 comes from the user's answer.
    EXPECT_EQ(RunWithTexts(104, {}, {"http://example.org"}).header.rc, -1);
}

// cwMouse over host forms on fake windows placed on the screen by the test.
class StationMouse : public StationCommands {
protected:
    // The executor takes the terminal view from the windows it is made with.
    StationMouse()
    {
        // The windows must be in place before the executor is made. This constructor body runs
        // after m_fake is built, so its address is good, and the new executor then replaces the
        // fixture's. The executor owns the link; m_link only points to the one now in use.
        m_host.windows = &m_fake;
        auto link = std::make_unique<MemoryLink>();
        m_link = link.get();
        m_dwm = std::make_unique<CDwm>(m_host, m_noMedia, std::move(link), false);
    }
    // The executor belongs to the base class and would outlive m_fake, which is destroyed first;
    // it is released here while its windows still exist.
    ~StationMouse() override { m_dwm.reset(); }
    int32_t New(int left, int top, int width, int height, int type, int father)
    {
        return Run(131, Longs({left, top, width, height, type, father}))
            .header.rc;
    }
    FakeWindow &WindowOf(int32_t number)
    {
        auto *w = dynamic_cast<FakeWindow *>(m_dwm->windows().Find(number)->GetWnd());
        EXPECT_TRUE(w);
        return *w;
    }
    FakeWindows m_fake;
};

TEST_F(StationMouse, TheObjectUnderThePointerAnswersInTheModesCoordinates)
{
    ASSERT_EQ(New(1, 1, 40, 15, terminal::wCLASS_FORM, -1), 1);
    ASSERT_EQ(New(2, 2, 10, 1, terminal::wCLASS_BUTTON, 1), 2);
    // The form from (100, 50) to (419, 289) on the screen, the button inside it from (120, 90).
    WindowOf(1).parent = nullptr;
    // Edges are inclusive: 100 to 419 is 320 pixels for 40 columns, 50 to 289 is 240 for 15 rows,
    // so a cell is 8 by 16. The button's place is relative to its father.
    WindowOf(1).placed = {100, 50, 419, 289};
    WindowOf(2).parent = &WindowOf(1);
    WindowOf(2).placed = {20, 40, 99, 63};
    station().pointerState = {150, 100, true, false};
    struct Case {
        uint16_t mode;
        uint16_t x, y;
    };
    // The pointer at (150, 100) is 30 right of and 10 below the button's corner at (120, 90). Mode
    // 0xC0C0 gives screen pixels, 0xA0A0 ten times those, 0xD0D0 pixels within the object, and 0
    // cells within it: 30 / 8 is 3 and 10 / 16 is 0.
    for (const Case &c : {Case{0xA0A0, 1500, 1000}, {0xC0C0, 150, 100}, {0xD0D0, 30, 10}, {0, 3, 0}}) {
        Bytes params;
        dwmhost::PutU16(params, c.mode);
        const auto a = Run(50, params);
        EXPECT_EQ(a.header.rc, 0) << std::hex << c.mode;
        EXPECT_EQ(Reply16(a, 16), 2) << std::hex << c.mode;
        EXPECT_EQ(Reply16(a, 18), c.x) << std::hex << c.mode;
        EXPECT_EQ(Reply16(a, 20), c.y) << std::hex << c.mode;
        EXPECT_EQ(Reply16(a, 22), 0x100) << std::hex << c.mode;
    }
    // Over the form beside the button: the form; both buttons down.
    station().pointerState = {300, 200, true, true};
    auto a = Run(50, {0xD0, 0xD0});
    EXPECT_EQ(a.header.rc, 0);
    EXPECT_EQ(Reply16(a, 16), 1);
    EXPECT_EQ(Reply16(a, 18), 200);
    // The left button alone gave 0x100, so the right one adds 0x200.
    EXPECT_EQ(Reply16(a, 22), 0x300);
    // Over no form.
    station().pointerState = {10, 10, false, false};
    // The form begins at (100, 50), so (10, 10) is outside it and there is no object to name.
    EXPECT_EQ(Run(50).header.rc, -1);
}

} // namespace
} // namespace remotegui::test
