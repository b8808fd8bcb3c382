// What the view's host commands decide without a window: mouse report packets (golden bytes
// computed with Python's struct, '<BBBBHH' plus the XOR byte) and the event machine, the
// transfer flag bytes, extended-function answers, the confinement of host file names and the
// allow rules of host-started programs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#include "terminal/ExecRules.h"
#include "terminal/ExtFunctionTable.h"
#include "terminal/FtxFlags.h"
#include "terminal/HostFileNames.h"
#include "platform/pathchecks.h"
#include "terminal/MouseReport.h"

using namespace terminal;

namespace {

using Bytes = std::vector<uint8_t>;
// Copies the packet into a vector so that it compares directly with a braced byte list, and a
// mismatch prints both sides byte by byte.
Bytes bytes(const MouseReportBytes &p) { return Bytes(p.begin(), p.end()); }

// The process id in the name keeps test processes that run at the same time out of each other's
// folders, and the tests pass different names so that they share none within one process. The
// caller removes the folder at its end; an ASSERT that returns early leaves it behind.
std::filesystem::path freshFolder(const char *name)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     (std::string("orvexws-") + name + "-" + std::to_string(::getpid()));
    // A folder left by an earlier run with the same process id has to go first, since
    // create_symlink throws when the name is already taken.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(MouseReport, PacketLayoutAndCheckByte)
{
    // With all four arguments zero the check byte is just 0xF2 ^ 0xFF = 0x0D, the starting value
    // for working out the other packets by hand.
    EXPECT_EQ(bytes(MouseReportPacket(0, 0, 0, 0)), (Bytes{0xF2, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D}));
    // 300 is 0x012C and 513 is 0x0201, sent low byte first as 2C 01 and 01 02. Both halves differ
    // in each number, so swapped bytes would show. The check is 0D ^ 04 ^ 2C ^ 01 ^ 01 ^ 02 = 27.
    EXPECT_EQ(bytes(MouseReportPacket(300, 513, 4, 0)),
              (Bytes{0xF2, 0xFF, 0x04, 0x00, 0x2C, 0x01, 0x01, 0x02, 0x27}));
    // The third argument lands in the first flag byte and the fourth in the second, so the 8
    // stands after the zero here.
    EXPECT_EQ(bytes(MouseReportPacket(5, 7, 0, 8)), (Bytes{0xF2, 0xFF, 0x00, 0x08, 0x05, 0x00, 0x07, 0x00, 0x07}));
}

TEST(MouseReport, KeepAliveCarriesTheFailedCheck)
{
    MouseReporter m;
    EXPECT_EQ(bytes(m.KeepAlive()), (Bytes{0xF2, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D}));
    // A block passes its check when the last argument is 0, as in the tests below; 0x55 makes this
    // one fail.
    m.SetEvents({DOWN_EVENT, 0, 0}, 0, 0x55);
    // The failure shows as 0x80 in the first flag byte, which also turns the check byte from 0D
    // into 8D.
    EXPECT_EQ(bytes(m.KeepAlive()), (Bytes{0xF2, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x8D}));
    // The failed block kept the old (empty) masks.
    EXPECT_EQ(m.mask(MAIN_BUTTON), 0);
}

class MouseMachine : public ::testing::Test {
protected:
    // Cells of 8 by 16 pixels make the expected columns x / 8 and rows y / 16. The clock is a
    // plain number in ctx, so time passes only where a test adds to nowMs and no test has to
    // sleep.
    MouseMachine()
    {
        ctx.cellWidth = 8;
        ctx.cellHeight = 16;
        ctx.nowMs = 10'000;
        m.SetOn(true);
    }
    // Sends one event through the reporter and keeps only its packet; nullopt means that nothing
    // would go to the host. Tests that look at the context menu call m.Event themselves, because
    // this helper drops that part of the result.
    std::optional<Bytes> event(uint32_t flags, int x, int y, int button, int ev)
    {
        auto out = m.Event(flags, x, y, button, ev, ctx);
        return out.packet ? std::optional<Bytes>(bytes(*out.packet)) : std::nullopt;
    }
    MouseReporter m;
    MouseReporter::Context ctx;
};

TEST_F(MouseMachine, ClickWithinTheTimeAtTheSameCell)
{
    m.SetEvents({DOWN_EVENT | UP_EVENT | CLICK_EVENT, 0, 0}, 0, 0);
    // Pixel (43, 50) is cell (5, 3).
    EXPECT_EQ(event(MK_LBUTTON, 43, 50, MAIN_BUTTON, DOWN_EVENT),
              (Bytes{0xF2, 0xFF, 0x01, 0x00, 0x05, 0x00, 0x03, 0x00, 0x0A}));
    // 400 ms is the longest press that still counts as a click; the second round below waits 401
    // and gets none.
    ctx.nowMs += 400;
    // The release is at another pixel but in the same cell: 41 / 8 = 5 and 49 / 16 = 3. The click
    // is the 0x01 in the second flag byte, while the first is 0 because no button is held any
    // more.
    EXPECT_EQ(event(0, 41, 49, MAIN_BUTTON, UP_EVENT), (Bytes{0xF2, 0xFF, 0x00, 0x01, 0x05, 0x00, 0x03, 0x00, 0x0A}));
    // Only the press time and cell matter here, so the packet is ignored; without a new press the
    // release below would have nothing to be measured from.
    event(MK_LBUTTON, 43, 50, MAIN_BUTTON, DOWN_EVENT);
    ctx.nowMs += 401;
    EXPECT_EQ(event(0, 43, 50, MAIN_BUTTON, UP_EVENT), (Bytes{0xF2, 0xFF, 0x00, 0x00, 0x05, 0x00, 0x03, 0x00, 0x0B}));
}

TEST_F(MouseMachine, DoubleClickIsNoClickAfterwards)
{
    m.SetEvents({DOWN_EVENT | UP_EVENT | CLICK_EVENT | DOUBLECLICK_EVENT, 0, 0}, 0, 0);
    // A full press and release come first, as a window system delivers them ahead of a double
    // click.
    event(MK_LBUTTON, 43, 50, MAIN_BUTTON, DOWN_EVENT);
    event(0, 43, 50, MAIN_BUTTON, UP_EVENT);
    // The double click has its own bit, 0x10, in the first flag byte and does not add the 0x01 of
    // an ordinary press: 0D ^ 10 ^ 05 ^ 03 = 1B.
    EXPECT_EQ(event(MK_LBUTTON, 43, 50, MAIN_BUTTON, DOUBLECLICK_EVENT),
              (Bytes{0xF2, 0xFF, 0x10, 0x00, 0x05, 0x00, 0x03, 0x00, 0x1B}));
    // This release is in the same cell with no time passed, so by position and time alone it would
    // be a click. The zero in byte 3 shows that a preceding double click rules that out.
    const auto up = event(0, 43, 50, MAIN_BUTTON, UP_EVENT);
    ASSERT_TRUE(up);
    EXPECT_EQ((*up)[3], 0x00);
}

TEST_F(MouseMachine, MovesInsideOneCellReportOnceAndOnlyWhenAsked)
{
    EXPECT_FALSE(event(0, 10, 10, NO_BUTTON, 0)); // mode bit 0x01 off
    m.SetEvents({0, 0, 0}, kMouseReportMoves, 0);
    // The same pixel was refused above while moves were off, and it still counts as new here: a
    // move that was not reported must not use up its cell.
    EXPECT_TRUE(event(0, 10, 10, NO_BUTTON, 0));
    // Pixels (10, 10) and (12, 14) are both cell (1, 0), so nothing is sent; x = 17 on the next
    // line is column 2 and reports again.
    EXPECT_FALSE(event(0, 12, 14, NO_BUTTON, 0));
    EXPECT_TRUE(event(0, 17, 14, NO_BUTTON, 0));
}

TEST_F(MouseMachine, HalfCellsPixelsDragsAndUnwantedButtons)
{
    // Only the row is doubled in this mode: the column stays 43 / 8 = 5. The packet also carries
    // 0x08 in its second flag byte, which the pixel report below does not.
    m.SetEvents({DRAG_EVENT, 0, 0}, kMouseHalfCells, 0);
    // Row 2 * 60 / 16 = 7 in half rows; the drag reports the button held.
    EXPECT_EQ(event(MK_LBUTTON, 43, 60, NO_BUTTON, 0), (Bytes{0xF2, 0xFF, 0x01, 0x08, 0x05, 0x00, 0x07, 0x00, 0x06}));
    // In pixel mode the coordinates go out undivided, so 300 and 513 appear as 2C 01 and 01 02.
    m.SetEvents({0, 0, 0}, kMousePixels | kMouseReportMoves, 0);
    EXPECT_EQ(event(0, 300, 513, NO_BUTTON, 0), (Bytes{0xF2, 0xFF, 0x00, 0x00, 0x2C, 0x01, 0x01, 0x02, 0x23}));
    // A secondary press the host does not want opens the menu only with the menu bar hidden.
    EXPECT_FALSE(m.Event(MK_RBUTTON, 1, 1, SECONDARY_BUTTON, DOWN_EVENT, ctx).contextMenu);
    // The same press is repeated with just this setting changed, so the menu can only come from
    // the hidden menu bar. It opens in place of a packet, not along with one.
    ctx.menuBarHidden = true;
    const auto out = m.Event(MK_RBUTTON, 1, 1, SECONDARY_BUTTON, DOWN_EVENT, ctx);
    EXPECT_TRUE(out.contextMenu);
    EXPECT_FALSE(out.packet);
}

TEST_F(MouseMachine, FailedCheckMarksReportsAndSendsThemWhileOff)
{
    m.SetEvents({0, 0, 0}, kMouseReportMoves, 0);
    // Switched off, the reporter stays silent even for moves the host asked for, which gives the
    // failed block below something to override.
    m.SetOn(false);
    EXPECT_FALSE(event(0, 100, 40, NO_BUTTON, 0));
    // The block asks for every event and a mode of 0, but its check value of 1 fails, so neither
    // is taken over and the move mode set earlier still applies.
    m.SetEvents({0xFF, 0xFF, 0xFF}, 0, 1);
    EXPECT_EQ(m.mode(), kMouseReportMoves);
    // Row 60 / 16 = 3 differs from row 2 of the move above, so the one-cell rule cannot hide this
    // report. It carries the 0x80 mark although reporting is still off.
    EXPECT_EQ(event(0, 100, 60, NO_BUTTON, 0), (Bytes{0xF2, 0xFF, 0x80, 0x00, 0x0C, 0x00, 0x03, 0x00, 0x82}));
}

TEST(FtxFlags, Decoding)
{
    struct Case {
        uint8_t f1, f2, f3;
        bool interactive;
        int answer, listing, sub;
        uint16_t type;
    };
    // Each row gives the three flag bytes and then the whole decoded result, so a bit that leaks
    // into a neighbouring field fails too. 0x40 in F1 selects listing 1, while 0x04 in F2 selects
    // listing 2, and only once 0x80 in F1 makes F2 count. 0x60 in F2 gives sub-mode 3.
    const Case cases[] = {
        {0x00, 0x00, 0x00, false, 0, 0, 0, 1},
        {0x40, 0xFF, 0x00, false, 0, 1, 0, 1},        // not extended: F2 means nothing
        {0x88, 0x08, 0x00, false, 2, 0, 0, 1},
        {0x80, 0x0A, 0x00, true, 1, 0, 0, 1},
        {0x81, 0x04, 0x00, false, 0, 2, 0, 0x80},
        {0x82, 0x60, 0x00, false, 0, 0, 3, 2},
        {0x84, 0x01, 0x00, false, 0, 0, 0, 4},
        {0x85, 0x00, 0x00, false, 0, 0, 0, 0x200},
        {0x90, 0x00, 0x00, false, 0, 0, 0, 0x100},
        {0x80, 0x01, 0x00, false, 0, 0, 0, 9},
        {0x83, 0x80, 0x02, false, 0, 0, 0, 2},        // selector taken from F3
        {0x83, 0x80, 0x08, false, 0, 0, 0, 0x401},
    };
    for (const Case &c : cases) {
        const FtxRequest r = DecodeFtxFlags(c.f1, c.f2, c.f3);
        // The casts to int matter: a uint8_t would be streamed as a character and not as a hex
        // number.
        SCOPED_TRACE(testing::Message() << std::hex << "F1 " << int(c.f1) << " F2 " << int(c.f2) << " F3 " << int(c.f3));
        EXPECT_EQ(r.interactive, c.interactive);
        EXPECT_EQ(r.answerKind, c.answer);
        EXPECT_EQ(r.listingMode, c.listing);
        EXPECT_EQ(r.subMode, c.sub);
        EXPECT_EQ(r.transferType, c.type);
    }
}

TEST(ExtFunctionTable, SlotsAndAnswers)
{
    const auto &t = ExtFunctionSlots();
    // Slots without a function stay in the table with a null name, so the numbers of the later
    // ones do not shift; code that walks the table has to test the name.
    for (int empty : {3, 4, 12, 15, 20, 26})
        EXPECT_EQ(t[size_t(empty)].name, nullptr) << empty;
    EXPECT_STREQ(t[XportReg].name, "XportReg");
    EXPECT_EQ(t[XportReg].feature, 9026u);
    EXPECT_EQ(t[NewPicture].reply, kReplySerialSuccess);

    // nullopt means that no answer is sent at all, which differs from an empty text answer: that
    // one still ends in a carriage return, as the kReplyText line below shows.
    EXPECT_EQ(ExtFunctionAnswer(kReplyNone, true, "", true), std::nullopt);
    EXPECT_EQ(ExtFunctionAnswer(kReplySuccess, true, "", false), "0001\r");
    EXPECT_EQ(ExtFunctionAnswer(kReplySuccess, false, "", false), "0000\r");
    // For this reply kind the last argument decides whether success is answered; adding kReplyOnce
    // brings the answer even when it is false.
    EXPECT_EQ(ExtFunctionAnswer(kReplySerialSuccess, true, "", false), std::nullopt);
    EXPECT_EQ(ExtFunctionAnswer(kReplySerialSuccess, true, "", true), "0001\r");
    EXPECT_EQ(ExtFunctionAnswer(kReplySerialSuccess | kReplyOnce, true, "", false), "0001\r");
    EXPECT_EQ(ExtFunctionAnswer(kReplyText, false, "", false), "\r");
    EXPECT_EQ(ExtFunctionAnswer(kReplyText, false, kFeatureRefusedText, false), "ffffffff\n\r");
    EXPECT_EQ(ExtFunctionAnswer(kReplyText, true, "a,b,\r", false), "a,b,\r");
}

TEST(HostFileNames, OnlyPlainNamesInsideTheFolder)
{
    const auto dir = freshFolder("names");
    std::filesystem::create_directories(dir / "sub");
    // Both links sit inside the folder but lead out of it, so a check of the name's text alone
    // would accept "out/passwd" and "pw".
    std::filesystem::create_symlink("/etc", dir / "out");
    std::filesystem::create_symlink("/etc/passwd", dir / "pw");

    // BaseNameIn takes a single name and refuses both kinds of slash, whereas PathInFolder accepts
    // either as a separator and builds the path from the parts.
    EXPECT_EQ(BaseNameIn(dir, "a.reg"), dir / "a.reg");
    for (const char *bad : {"", ".", "..", "../x", "a/b", "a\\b", "/etc/passwd"})
        EXPECT_FALSE(BaseNameIn(dir, bad)) << bad;

    EXPECT_EQ(PathInFolder(dir, "sub/x.txt"), dir / "sub" / "x.txt");
    EXPECT_EQ(PathInFolder(dir, "sub\\x.txt"), dir / "sub" / "x.txt");
    // Wildcards and upper case pass through unchanged; the name is not matched against files here.
    EXPECT_EQ(PathInFolder(dir, "*.TXT"), dir / "*.TXT");
    for (const char *bad : {"", "../x", "sub/../../x", "/etc/passwd", "C:\\x", "out/passwd", "pw", "sub//x"})
        EXPECT_FALSE(PathInFolder(dir, bad)) << bad;

    // A new file never replaces one, nor follows a link.
    const int fd = platform::CreateNewFile(dir / "new.bmp");
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The name now exists, so the second attempt fails instead of opening or emptying the file.
    EXPECT_EQ(platform::CreateNewFile(dir / "new.bmp"), -1);
    // The link's target does not exist, so a plain create would follow the link and make the file
    // outside the given name. The check after the call proves that this did not happen.
    std::filesystem::create_symlink(dir / "target", dir / "link.bmp");
    EXPECT_EQ(platform::CreateNewFile(dir / "link.bmp"), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "target"));
    std::filesystem::remove_all(dir);
}

TEST(ExecRules, ProgramArgumentsFolderAndVerbMustAllMatch)
{
    const auto dir = freshFolder("rules");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Load reads it. The text also mixes in CRLF line ends, a lower-case section name and a
    // space in the verb list, which must not stop the rule from loading.
    std::ofstream(dir / ExecRules::kFileName) << "[demohost]\r\nProgram1=/usr/bin/report\r\nArguments1=--month *\r\n"
                                                 "Folder1=/srv/reports\r\nVerbs1=open, print\r\n"
                                                 "Program2=notabsolute\r\nArguments2=*\r\n"
                                                 "[OTHER]\r\nProgram1=/bin/sh\r\nArguments1=*\r\n";
    const ExecRules rules = ExecRules::Load(dir / ExecRules::kFileName, "DEMOHOST");
    ASSERT_EQ(rules.rules().size(), 1u); // the relative program is no rule
    auto request = [](std::vector<std::string> argv, std::string folder = {}, std::string verb = "open") {
        return ExecRequest{"DEMOHOST", std::move(argv), std::move(folder), std::move(verb)};
    };
    // The rule's folder holds for that folder only: a request without one runs in the home folder.
    EXPECT_FALSE(rules.Allowing(request({"/usr/bin/report", "--month", "may"})));
    EXPECT_TRUE(rules.Allowing(request({"/usr/bin/report", "--month", "may"}, "/srv/reports")));
    EXPECT_TRUE(rules.Allowing(request({"/usr/bin/report", "--month", "may"}, "/srv/reports", "PRINT")));
    EXPECT_FALSE(rules.Allowing(request({"/usr/bin/report", "--month", "may"}, "/tmp")));
    EXPECT_FALSE(rules.Allowing(request({"/usr/bin/report", "--month", "may"}, "", "edit")));
    EXPECT_FALSE(rules.Allowing(request({"/usr/bin/report"})));
    EXPECT_FALSE(rules.Allowing(request({"report", "--month", "may"})));
    EXPECT_FALSE(rules.Allowing(request({"/bin/sh", "-c", "x"})));
    // A rules file that does not exist yields no rules, and with no rules nothing is allowed.
    EXPECT_FALSE(ExecRules::Load(dir / "missing.ini", "DEMOHOST").Allowing(request({"/usr/bin/report"})));
    std::filesystem::remove_all(dir);
}

// A wildcard stands for a name, never for an option: "zip out.zip *" must not let the host pass
// "--unzip-command=sh" or "@list". Only a pattern that starts with the option's own sign takes one.
TEST(ExecRules, AWildcardNeverTakesAnOption)
{
    const auto dir = freshFolder("ruleoptions");
    struct Case {
        const char *pattern, *argument;
        bool allowed;
    };
    const Case cases[] = {
        {"*.txt", "a.txt", true},          {"*.txt", "-o.txt", false},   {"*.txt", "+x.txt", false},
        {"*", "--unzip-command=sh", false}, {"?*", "-T", false},         {"[-a]*", "-v", false},
        {"-v", "-v", true},                {"-*", "-v", true},           {"-*", "+v", false},
        {"+*", "+x.txt", true},            {"*", "report-may.txt", true},
        // A leading '@' names a file of options to many programs (gcc, 7z, javac).
        {"*", "@list", false},             {"*.txt", "@opts.txt", false}, {"?*", "@x", false},
        {"@*", "@list", true},             {"-*", "@list", false},        {"*", "mail@host.txt", true},
    };
    for (const Case &c : cases) {
        // The file is rewritten for each case, and the temporary stream closes it before Load, so
        // each round sees just its own pattern.
        std::ofstream(dir / ExecRules::kFileName, std::ios::trunc)
            << "[DEMOHOST]\nProgram1=/usr/bin/zip\nArguments1=out.zip " << c.pattern << "\n";
        const ExecRules rules = ExecRules::Load(dir / ExecRules::kFileName, "DEMOHOST");
        const ExecRequest request{"DEMOHOST", {"/usr/bin/zip", "out.zip", c.argument}, {}, "open"};
        EXPECT_EQ(rules.Allowing(request).has_value(), c.allowed) << c.pattern << " against " << c.argument;
    }
    std::filesystem::remove_all(dir);
}

// A rule over a folder: each argument against its own pattern, paths resolved before they are
// compared, so that no "..", link, extra argument or look-alike folder leads out of it.
TEST(ExecRules, PathArgumentsStayInsideTheRulesFolder)
{
    namespace fs = std::filesystem;
    const auto dir = freshFolder("rulefolder");
    const fs::path allowed = dir / "allowed";
    fs::create_directories(allowed / "sub");
    fs::create_directories(dir / "other");
    // Shares the allowed folder's name as a prefix, to catch a comparison of paths as plain
    // strings that forgets the separator.
    fs::create_directories(dir / "allowed-twin");
    fs::create_symlink(dir / "other", allowed / "link");
    fs::create_symlink(allowed, dir / "via");
    // Rule 1 names no folder, rule 2 ties relative names ending in .txt to its folder, and rule 3
    // reaches the same folder through a link, with its pattern in quotes.
    std::ofstream(dir / ExecRules::kFileName)
        << "[DEMOHOST]\nProgram1=/usr/bin/touch\nArguments1=" << allowed.string() << "/*\n"
        << "Program2=/usr/bin/touch\nArguments2=" << allowed.string() << "/*.txt\nFolder2=" << allowed.string() << "\n"
        << "Program3=/usr/bin/cat\nArguments3=\"" << (dir / "via").string() << "/*\"\n";
    const ExecRules rules = ExecRules::Load(dir / ExecRules::kFileName, "DEMOHOST");
    ASSERT_EQ(rules.rules().size(), 3u);

    const std::string a = allowed.string(), d = dir.string();
    struct Case {
        std::vector<std::string> argv;
        std::string folder;
        // The arguments the program is to be started with, in resolved form: "sub/../y" comes back
        // as "y" in the allowed folder, so what was checked is also what runs.
        std::optional<std::vector<std::string>> started; // nothing: refused
    };
    // A '*' covers one name within the folder: it does not cross a slash, match a leading dot or
    // stand for an empty name. An argument containing a space stays one argument and is not split
    // into two.
    const std::vector<Case> cases = {
        {{"/usr/bin/touch", a + "/x"}, "", std::vector<std::string>{"/usr/bin/touch", a + "/x"}},
        {{"/usr/bin/touch", a + "/sub/../y"}, "", std::vector<std::string>{"/usr/bin/touch", a + "/y"}},
        {{"/usr/bin/touch", a + "/../outside"}, "", std::nullopt},
        {{"/usr/bin/touch", a + "/x", d + "/other"}, "", std::nullopt},
        {{"/usr/bin/touch", a + "/x " + d + "/other"}, "", std::nullopt},
        {{"/usr/bin/touch", a + "/sub/z"}, "", std::nullopt},
        {{"/usr/bin/touch", a + "/link/z"}, "", std::nullopt},
        {{"/usr/bin/touch", d + "/allowed-twin/x"}, "", std::nullopt},
        {{"/usr/bin/touch", a + "/.hidden"}, "", std::nullopt},
        {{"/usr/bin/touch", a}, "", std::nullopt},
        {{"/usr/bin/touch", a + "/"}, "", std::nullopt},
        {{"/usr/bin/touch"}, "", std::nullopt},
        {{"/usr/bin/touch", "x"}, "", std::nullopt}, // relative to the home folder
        {{"/usr/bin/touch", a + "/x"}, ".", std::vector<std::string>{"/usr/bin/touch", a + "/x"}}, // the home folder
        // Relative arguments are taken in the folder the program runs in, which must be the rule's.
        {{"/usr/bin/touch", "notes.txt"}, a, std::vector<std::string>{"/usr/bin/touch", a + "/notes.txt"}},
        {{"/usr/bin/touch", "notes.txt"}, a + "/sub/..", std::vector<std::string>{"/usr/bin/touch", a + "/notes.txt"}},
        {{"/usr/bin/touch", "../notes.txt"}, a, std::nullopt},
        {{"/usr/bin/touch", "notes.txt"}, a + "/sub", std::nullopt},
        {{"/usr/bin/touch", "notes.TXT"}, a, std::nullopt},
        // A rule's folder named through a link holds for the folder the link leads to.
        {{"/usr/bin/cat", a + "/x"}, "", std::vector<std::string>{"/usr/bin/cat", a + "/x"}},
        {{"/usr/bin/cat", d + "/via/x"}, "", std::vector<std::string>{"/usr/bin/cat", a + "/x"}},
        {{"/usr/bin/cat", d + "/via/link/x"}, "", std::nullopt},
    };
    for (const Case &c : cases) {
        // Brackets around each argument keep one argument with a space apart from two arguments in
        // the failure message.
        std::string shown;
        for (const std::string &w : c.argv)
            shown += "[" + w + "]";
        EXPECT_EQ(rules.Allowing(ExecRequest{"DEMOHOST", c.argv, c.folder, "open"}), c.started)
            << shown << " in " << c.folder;
    }
    fs::remove_all(dir);
}
