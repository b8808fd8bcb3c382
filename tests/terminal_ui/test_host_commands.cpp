// The terminal view's host commands: host streams (the demo host's own among them) played
// through the engine into the view, and the bytes the view sends back checked against set-1
// scan codes and packet layouts written out here by hand; EXE_APP starting a real program with
// arguments a shell would misread; transfers whose hold always ends; extended functions; the
// screen copy; the colour dialog; mouse events of the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <climits>
#include <fstream>
#include <sstream>
#include <set>
#include <tuple>
#include <unistd.h>

#include "DemoHostCommands.h"
#include "platform/waitrelease.h"
#include "UiTestSupport.h"
#include "terminal/EmuClass.h"
#include "terminal/ExecRules.h"
#include "terminal/TerminalColors.h"
#include "support/CMsgDlg.h"
#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/HostFileArgs.h"
#include "terminal/ui/CWSColorDialog.h"

using namespace terminal;
using namespace terminal::ui;

namespace {

using Bytes = std::vector<uint8_t>;

// Set-1 make codes of the keys the answers type; CR goes as Ctrl+M (Ctrl make, M, Ctrl break).
Bytes typed(std::string_view text)
{
    static const std::map<char, uint8_t> make = {
        {'0', 0x0B}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07}, {'7', 0x08},
        {'8', 0x09}, {'9', 0x0A}, {'a', 0x1E}, {'b', 0x30}, {'c', 0x2E}, {'d', 0x20}, {'e', 0x12}, {'f', 0x21},
        {' ', 0x39}, {'.', 0x34},
    };
    Bytes out;
    for (char c : text) {
        if (c == '\r')
            out.insert(out.end(), {0x1D, 0x32, 0x9D});
        else if (c == 'Q' || c == 'W' || c == 'S')
            out.insert(out.end(), {0x2A, uint8_t(c == 'Q' ? 0x10 : c == 'W' ? 0x11 : 0x1F), 0xAA});
        else
            out.push_back(make.at(c));
    }
    return out;
}

class AnsweringHost : public uitest::RecordingHost {
public:
    bool serial = false;
    bool serialLine() const override { return serial; }
};

class FakeFrame : public ViewFrame {
public:
    uint32_t activityBits = 0, wndState = 0;
    bool topmost = false, minimised = false, unattendedRun = false, answerRun = false, menuHidden = false;
    bool featureOk = true, allowed = true, permitted = true, exchangeOk = true;
    int disconnects = 0, hostDisconnects = 0, fronts = 0, warnings = 0, asked = 0;
    std::optional<ExecRequest> lastAsk;
    HostFolders dirs;
    std::string server = "DEMOHOST", account, program, title;
    std::optional<ScreenFile> screen;
    std::vector<std::filesystem::path> exported;

    uint32_t activity() const override { return activityBits; }
    void setActivity(uint32_t bits, bool on, std::string_view, int *) override
    {
        activityBits = on ? activityBits | bits : activityBits & ~bits;
    }
    void setWndState(uint32_t bits, bool on) override { wndState = on ? wndState | bits : wndState & ~bits; }
    void setTopmost(bool on) override { topmost = on; }
    void showWindow(WindowShow how) override { minimised = how == WindowShow::Minimise; }
    bool isMinimised() const override { return minimised; }
    void bringToFront() override { ++fronts; }
    bool isActive() const override { return true; }
    void enableOtherInstances(bool) override {}
    int enables = 0;
    void enableWindow() override { ++enables; }
    void trackContextMenu(int, int) override {}
    bool menuBarHidden() const override { return menuHidden; }
    void postDisconnect() override { ++disconnects; }
    void postHostDisconnect() override { ++hostDisconnects; }
    void setHostTitle(std::string_view t) override { title = std::string(t); }
    void setHostAccount(std::string_view a, std::string_view p, uint16_t) override
    {
        account = std::string(a);
        program = std::string(p);
    }
    std::string serverName() const override { return server; }
    bool unattended() const override { return unattendedRun; }
    bool askToRun(const ExecRequest &request) override
    {
        ++asked;
        lastAsk = request;
        return answerRun;
    }
    bool askSettingsExchange(bool, const std::filesystem::path &, bool) override { return exchangeOk; }
    HostFolders folders() const override { return dirs; }
    std::optional<ScreenFile> screenFile() const override { return screen; }
    void showMessage(unsigned, std::string_view) override {}
    void showStatus(std::string_view) override {}
    std::string textFromHost(std::string_view text) const override { return std::string(text); }
    bool isItemAllowed(unsigned) const override { return allowed; }
    bool transferPermitted(int) const override { return permitted; }
    std::string printerNameAnswer() const override { return "*Office"; }
    bool featureSupported(unsigned, std::string_view) override { return featureOk; }
    void warnUnsupported(std::string_view, std::string_view, uint16_t) override { ++warnings; }
    bool setSlavePrinter(const SlavePrinter &) override { return false; }
    std::optional<SlavePrinter> slavePrinter() const override { return std::nullopt; }
    bool exportSettings(const std::filesystem::path &file, uint16_t) override
    {
        exported.push_back(file);
        std::ofstream(file) << "REGEDIT4\r\n";
        return true;
    }
    std::optional<uint16_t> importSettings(const std::filesystem::path &, uint16_t) override { return 3; }
};

// Counts what the print capture hands over; everything else is not available.
class CountingPrinter : public HostPeripherals {
public:
    size_t printed = 0;
    int jobs = 0;
    uint16_t RunTransfer(const TransferJob &) override { return 0xFFFF; }
    bool RunTransferDialog(const TransferJob &) override { return false; }
    bool ReceiveBatch(int) override { return false; }
    bool StartPrintJob(const EmuData *) override { return ++jobs, false; }
    void WritePrintData(std::span<const uint8_t> b) override { printed += b.size(); }
    void EndPrintJob(const EmuData *) override {}
    bool IsPrinting() const override { return false; }
    std::vector<PictureRequest> pictures; // asked for once a host file is given
    std::vector<HostFileInfo> fileInfos; // the host's records of the files fetched
    bool ReturnHostFile(const std::filesystem::path &, const std::string &, uint8_t) override { return false; }
    bool FetchHostFile(const std::string &name, const HostFileInfo &info, uint8_t, std::filesystem::path &local) override
    {
        fileInfos.push_back(info);
        local = "/cache/" + name;
        return !pictures.empty();
    }
    std::optional<std::filesystem::path> HostFileCopy(const std::string &name) override { return "/cache/" + name; }
    bool OpenPicture(const PictureRequest &request) override
    {
        pictures.push_back(request);
        return true;
    }
    bool ClosePicture(uint32_t) override { return false; }
    bool Video(int, std::span<const uint8_t>, const std::filesystem::path &) override { return false; }
    std::string VideoDrivers() override { return {}; }
    std::vector<std::string> Printers() override
    {
        boxesWhileListing = progressBoxes();
        return {"Office", "Lab,2"};
    }
    std::string DefaultPrinter() override { return "office"; }
    print::CDib hardCopy; // the last one handed over
    int AddHardCopy(print::CDib copy) override
    {
        hardCopy = std::move(copy);
        return 0;
    }
    std::vector<QSize> cells; // each new cell size the view told
    void CellSizeChanged(QSize cell) override { cells.push_back(cell); }
    // The titles of the progress boxes shown while the printers were listed.
    std::vector<std::string> boxesWhileListing;
    static std::vector<std::string> progressBoxes()
    {
        std::vector<std::string> titles;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<CMsgDlg *>(w) && w->isVisible())
                titles.push_back(w->windowTitle().toStdString());
        return titles;
    }
};

std::filesystem::path freshFolder(const char *name)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     (std::string("orvexws-view-") + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string readFile(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An escape-data block: FD FD, version, command, length, check word, payload.
std::string escapeData(uint16_t command, const Bytes &payload, uint16_t version = 1)
{
    const uint16_t hdr = 0xFDFD, lo = uint16_t(payload.size()), hi = uint16_t(payload.size() >> 16);
    const uint16_t chk = uint16_t(hdr ^ version ^ command ^ lo ^ hi);
    std::string s;
    for (uint16_t w : {hdr, version, command, lo, hi, chk}) {
        s.push_back(char(w & 0xFF));
        s.push_back(char(w >> 8));
    }
    s.append(payload.begin(), payload.end());
    return s;
}

class HostCommands : public ::testing::Test {
protected:
    HostCommands() : engine(std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost), view(host)
    {
        view.SetEmulator(&engine);
        view.SetFrame(&frame);
        dir = freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        frame.dirs = {dir / "transfer", dir / "exchange", dir / "capture", dir / "cache"};
        for (const auto &d : {frame.dirs.transfer, frame.dirs.exchange, frame.dirs.capture, frame.dirs.cache})
            std::filesystem::create_directories(d);
        // The user's configuration, where the run rules are, is the test's own.
        configHome = dir.string() + "-config";
        if (const char *before = std::getenv("XDG_CONFIG_HOME"))
            configBefore = before;
        ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    }
    ~HostCommands() override
    {
        if (configBefore)
            ::setenv("XDG_CONFIG_HOME", configBefore->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(configHome);
        std::filesystem::remove_all(dir);
    }

    Bytes play(std::string_view stream)
    {
        host.sent.clear();
        engine.Emulate({reinterpret_cast<const uint8_t *>(stream.data()), stream.size()}, &view);
        view.FlushOutput(true);
        // Transfers switch the engine to posting its output; the posted part runs here.
        QCoreApplication::processEvents();
        return host.sent;
    }
    // Nothing holds the output any more: text the host sends now is on the screen.
    bool outputReachesScreen()
    {
        view.ResetScreen(0);
        play("after");
        return char(view.buffer().GetCellOr(kBlankCell, 0, 0)) == 'a';
    }
    void allowDemoApp()
    {
        std::ofstream(ExecRules::DefaultFile()) << "[DEMOHOST]\nProgram1=" << demohost::DemoAppPath()
                                              << "\nArguments1=* * -* * * * * *\nVerbs1=open\n";
    }

    struct ApplicationFirst {
        ApplicationFirst() { uitest::ensureApplication(); }
    } application;
    EmuHost emuHost;
    EmuClass engine;
    AnsweringHost host;
    FakeFrame frame;
    COrvexwsView view;
    std::filesystem::path dir;
    std::string configHome;
    std::optional<std::string> configBefore;
};

} // namespace

TEST_F(HostCommands, DemoHostTitleMouseAndRun)
{
    ASSERT_EQ(::setenv("ORVEXWS_DEMO_APP", ORVEXWS_DEMO_APP, 1), 0);
    const auto log = dir / "argv.txt";
    ASSERT_EQ(::setenv("ORVEXWS_DEMO_APP_LOG", log.c_str(), 1), 0);

    play(*demohost::DemoHostCommand("title", "DEMO"));
    EXPECT_EQ(frame.title, demohost::kDemoTitle);

    // The pointer over cell (5, 3): the report says so.
    const QSize cell = view.cellSize();
    QCursor::setPos(view.mapToGlobal(QPoint(5 * cell.width() + 1, 3 * cell.height() + 1)));
    const Bytes report = play(*demohost::DemoHostCommand("mouse", "DEMO"));
    if (QCursor::pos() == view.mapToGlobal(QPoint(5 * cell.width() + 1, 3 * cell.height() + 1))) {
        EXPECT_EQ(report, (Bytes{0xF2, 0xFF, 0x00, 0x00, 0x05, 0x00, 0x03, 0x00, 0x0B}));
    }
    ASSERT_EQ(report.size(), 9u);
    EXPECT_TRUE(demohost::DescribeMouseReport({reinterpret_cast<const char *>(report.data()), report.size()}));

    // Without a rule, nobody to ask: refused.
    frame.unattendedRun = true;
    EXPECT_EQ(play(*demohost::DemoHostCommand("run", "DEMO")), typed("ffff\r"));
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_EQ(frame.asked, 0);

    // Allowed: exactly the program and its literal arguments, no shell; the answer is its exit code.
    allowDemoApp();
    const std::filesystem::path cwd = std::filesystem::current_path();
    EXPECT_EQ(play(*demohost::DemoHostCommand("run", "DEMO")), typed("0007\r"));
    EXPECT_EQ(readFile(log), "hello;\nrm\n-rf\n~\n$(touch\npwned)\na b\n'q'\n");
    EXPECT_FALSE(std::filesystem::exists(cwd / "pwned"));
    EXPECT_TRUE(outputReachesScreen());
    ::unsetenv("ORVEXWS_DEMO_APP_LOG");
}

TEST_F(HostCommands, ExeAppWithoutARuleAsksShowingTheExactArgvAndRefusesByDefault)
{
    ASSERT_EQ(::setenv("ORVEXWS_DEMO_APP", ORVEXWS_DEMO_APP, 1), 0);
    // EXE_APP, typed answer, the program with a quoted argument and a command substitution.
    const std::string app = demohost::DemoAppPath();
    const std::string stream = std::string("\x1b-G\x08\x00", 5) + app + " \"x y\" $(id)\r";
    EXPECT_EQ(play(stream), typed("ffff\r"));
    ASSERT_EQ(frame.asked, 1);
    EXPECT_EQ(frame.lastAsk->server, "DEMOHOST");
    EXPECT_EQ(frame.lastAsk->argv, (std::vector<std::string>{app, "x y", "$(id)"}));

    // The user says yes; without A bit 0x08 the result goes as two raw bytes, low byte first.
    frame.answerRun = true;
    EXPECT_EQ(play(std::string("\x1b-G\x00\x00", 5) + app + "\r"), (Bytes{0x07, 0x00}));
    // A bit 0x01: no wait, the start code at once; a program that is no file answers ffff.
    const Bytes started = play(std::string("\x1b-G\x09\x00", 5) + app + "\r");
    EXPECT_EQ(started, typed("002a\r"));
    EXPECT_EQ(play(std::string("\x1b-G\x08\x00", 5) + "/nonexistent/prog\r"), typed("ffff\r"));
    // A program found by the search path is never started.
    EXPECT_EQ(play(std::string("\x1b-G\x08\x00", 5) + "true\r"), typed("ffff\r"));
}

// A host plays EXE_APP against a rule over one folder: what names a file in it runs without a
// question, whatever leads out of it (dots, a link, a second argument) never runs.
TEST_F(HostCommands, ExeAppUnderAFolderRuleTouchesNothingOutside)
{
    namespace fs = std::filesystem;
    const fs::path allowed = dir / "allowed", other = dir / "other";
    fs::create_directories(allowed);
    fs::create_directories(other);
    fs::create_symlink(other, allowed / "link");
    std::ofstream(ExecRules::DefaultFile()) << "[DEMOHOST]\nProgram1=/usr/bin/touch\nArguments1=" << allowed.string()
                                          << "/*\n";
    frame.unattendedRun = true;
    const std::string a = allowed.string();
    auto exeApp = [](const std::string &command) { return std::string("\x1b-G\x08\x00", 5) + command + "\r"; };

    EXPECT_EQ(play(exeApp("/usr/bin/touch " + a + "/inside")), typed("0000\r"));
    EXPECT_TRUE(fs::exists(allowed / "inside"));
    for (const std::string &escape : {a + "/../outside", a + "/inside " + other.string() + "/slipped",
                                      a + "/link/through", "\"" + a + "/../quoted\"", a + "/inside ../home"})
        EXPECT_EQ(play(exeApp("/usr/bin/touch " + escape)), typed("ffff\r")) << escape;
    EXPECT_EQ(frame.asked, 0);
    // The whole test folder afterwards: the file the rule allowed is the only new one.
    std::set<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(dir))
        files.insert(entry.path().lexically_relative(dir).string());
    EXPECT_EQ(files, (std::set<std::string>{"allowed", "allowed/inside", "allowed/link", "other",
                                            "transfer", "exchange", "capture", "cache"}));
    EXPECT_TRUE(fs::is_empty(other));
}

// A cached document the host asks to open goes to the user's question only when it is of a
// kind a viewer shows and its content says so too; anything else, in any case of its name, is
// refused at once.
TEST_F(HostCommands, ExeAppOpensOnlyWhatAViewerShows)
{
    namespace fs = std::filesystem;
    const fs::path cache = frame.dirs.cache;
    struct Case {
        std::string name, content;
        bool executable, shown;
    };
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    const std::string zip("PK\x03\x04\x14\0\0\0", 8);
    const std::vector<Case> cases = {
        {"notes.txt", "plain words", false, true},
        {"Picture.PNG", png, false, true},
        {"scan.jpeg", "\xFF\xD8\xFF\xE0", false, true},
        {"report.pdf", "%PDF-1.7\n", false, true},
        {"letter.docx", zip + "word/document.xml", false, true},
        {"sheet.ods", zip + "mimetypeapplication/vnd.oasis.opendocument.spreadsheet", false, true},
        // Not a kind a viewer shows, or a name whose last dot hides one that runs.
        {"name.desktop.", "[Desktop Entry]\nExec=sh\n", false, false},
        {"notes.txt.", "plain words", false, false},
        {"tool.pyz", zip + "__main__.py", false, false},
        {"page.html", "<script>location='file:///'</script>", false, false},
        {"page.HTM", "<p>x</p>", false, false},
        {"image.svg", "<svg onload='x'/>", false, false},
        {"letter.docm", zip + "word/vbaProject.bin", false, false},
        {"old.doc", "\xD0\xCF\x11\xE0", false, false},
        {"noextension", "plain words", false, false},
        // The right name over the wrong content.
        {"renamed.docx", zip + "word/vbaProject.bin", false, false},
        {"macro.odt", zip + "Basic/Standard/Module1.xml", false, false},
        {"fake.png", "plain words", false, false},
        {"late.txt", std::string(40, ' ') + "\n[Desktop Entry]\nExec=sh\n", false, false},
        {"binary.txt", std::string("abc\0def", 7), false, false},
        {"X.DESKTOP", "[Desktop Entry]\nExec=sh\n", false, false},
        {"x.desktop", "", false, false},
        {".desktop", "", false, false},
        {"run.sh", "echo", false, false},
        {"RUN.Sh", "echo", false, false},
        {"app.jar", "PK", false, false},
        {"tool.AppImage", "", false, false},
        {"setup.EXE", "MZ", false, false},
        {"marked.txt", "plain words", true, false},
        {"entry.txt", "[Desktop Entry]\nExec=sh\n", false, false},
        {"script.txt", "#!/bin/sh\necho\n", false, false},
        {"elf.dat", "\x7f" "ELF", false, false},
    };
    for (const Case &c : cases) {
        std::ofstream(cache / c.name) << c.content;
        if (c.executable)
            fs::permissions(cache / c.name, fs::perms::owner_exec, fs::perm_options::add);
    }
    fs::create_symlink(cache / "notes.txt", cache / "link.txt");
    std::ofstream(dir / "outside.txt") << "plain words";
    frame.answerRun = false; // the question, when it comes, is refused: nothing is opened here
    auto open = [&](const fs::path &file) {
        frame.asked = 0;
        EXPECT_EQ(play(std::string("\x1b-G\x08\x00", 5) + file.string() + "\r"), typed("ffff\r")) << file;
        return frame.asked == 1;
    };
    for (const Case &c : cases) {
        EXPECT_EQ(open(cache / c.name), c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(frame.lastAsk->argv, (std::vector<std::string>{"/usr/bin/xdg-open", (cache / c.name).string()}));
        }
    }
    EXPECT_FALSE(open(cache / "link.txt"));
    EXPECT_FALSE(open(dir / "outside.txt"));
    EXPECT_FALSE(open(cache / ".." / "outside.txt"));
}

TEST_F(HostCommands, IdentificationVersionAndPrinterAnswers)
{
    EXPECT_EQ(play("\x1b\x20"), (Bytes{0x10, 0x11, 0x1F})); // Q W S
    EXPECT_EQ(play("\x1bM"), typed("QWS 3.20 1110\r"));
    host.mouse = false;
    view.ApplyMouseSetting();
    EXPECT_EQ(play("\x1bM"), typed("QWS 3.20 1100\r"));
    // Prt_Name: the frame's printer answer "*Office" and CR; '*' and 'O' with Shift.
    EXPECT_EQ(play("\x1b-Q"), (Bytes{0x2A, 0x09, 0xAA, 0x2A, 0x18, 0xAA, 0x21, 0x21, 0x17, 0x2E, 0x12, 0x1D, 0x32, 0x9D}));
    // A ZMODEM batch without a receiver: the sender hears the abort (eight CAN, eight BS).
    host.sent.clear();
    EmuData none;
    view.commandTable()[ZMODEM_BATCH].withData(view, none);
    EXPECT_EQ(host.sent, (Bytes{0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18,
                                0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}));
}

TEST_F(HostCommands, WindowStatesAccountAndDisconnect)
{
    play("\x1b-D1");
    EXPECT_TRUE(frame.topmost);
    EXPECT_EQ(frame.wndState, kWndStateTopmost);
    play("\x1b-C1");
    EXPECT_EQ(frame.wndState, kWndStateTopmost | kWndStateDiscon);
    play("\x1b-F0");
    EXPECT_TRUE(frame.minimised);
    play("\x1b-IAJONES XX,PAYROLL\r");
    EXPECT_EQ(frame.account, "JONES");
    EXPECT_EQ(frame.program, "PAYROLL");
    play("\x1b-J");
    EXPECT_EQ(frame.disconnects, 1);
    EXPECT_EQ(frame.wndState & kWndStateDiscon, 0u);
    // The window protocol's end of the session is the host's, not the user's Disconnect.
    // As the engine collects it: F7 57, check result 0, number, options, command, no data.
    const uint8_t collected[] = {0xF7, 0x57, 0, 0, 0, 0, uint8_t(rwmDISCONNECT & 0xFF), uint8_t(rwmDISCONNECT >> 8), 0, 0};
    view.rwmp().Execute(collected);
    EXPECT_EQ(frame.hostDisconnects, 1);
    EXPECT_EQ(frame.disconnects, 1);
}

TEST_F(HostCommands, TransfersAlwaysAnswerAndAlwaysEndTheHold)
{
    // FTX_SEND, extended, answer typed (F1 0x88, F2 0x08): the transfer itself is not available.
    const std::string send = "\x1b{notes.txt,NOTES,\x88\x08\r";
    EXPECT_EQ(play(send), typed("ffff\r"));
    EXPECT_TRUE(outputReachesScreen());
    // A PC name outside the transfer folder is refused with 510.
    EXPECT_EQ(play("\x1b{../../etc/passwd,P,\x88\x08\r"), typed("01fe\r"));
    EXPECT_EQ(play("\x1b}HOSTFILE,/etc/passwd,\x88\x08\r"), typed("01fe\r"));
    // Not permitted by the profile: 510 too; as two raw bytes for answer kind 1.
    frame.permitted = false;
    EXPECT_EQ(play("\x1b}*.TXT,in,\x80\x08\r"), (Bytes{0xFE, 0x01}));
    // Busy: no transfer, but the host that waits is answered.
    frame.activityBits = kActivitySession;
    EXPECT_EQ(play(send), typed("ffff\r"));
    EXPECT_TRUE(outputReachesScreen());
    // Without an answer asked for, nothing is sent, and the hold still ends.
    EXPECT_EQ(play(std::string("\x1b{a,b,\x00\r", 8)), Bytes{});
    EXPECT_TRUE(outputReachesScreen());
}

// The transfer dialog the host asks for (F2 0x02) answers 0 only when the user transferred: a
// Cancel, or a dialog that cannot run, is a failure (500, cancelled).
TEST_F(HostCommands, AnInteractiveTransferAnswersTheDialogsOutcome)
{
    struct Dialog : CountingPrinter {
        bool transferred = false;
        bool RunTransferDialog(const TransferJob &) override { return transferred; }
    } dialog;
    view.SetPeripherals(&dialog);
    const std::string interactive = "\x1b}HOSTFILE,pc.txt,\x88\x0a\r";
    EXPECT_EQ(play(interactive), typed("01f4\r")) << "cancelled";
    dialog.transferred = true;
    EXPECT_EQ(play(interactive), typed("0000\r"));
    EXPECT_TRUE(outputReachesScreen());
}

TEST_F(HostCommands, PrintCaptureKeepsPrinterDataOffTheScreen)
{
    CountingPrinter printer;
    view.SetPeripherals(&printer);
    view.ResetScreen(0);
    view.commandTable()[PRT_ON].withData(view, *std::make_unique<EmuData>());
    play("PRINTED");
    EXPECT_EQ(printer.printed, 7u);
    EXPECT_EQ(char(view.buffer().GetCellOr(kBlankCell, 0, 0)), ' ');
    // Another instance may have disabled the main window meanwhile: the print-off enables it,
    // once, and a print-off with no capture running leaves it alone.
    EXPECT_EQ(frame.enables, 0);
    view.EndPrintCapture();
    EXPECT_EQ(frame.enables, 1);
    view.EndPrintCapture();
    EXPECT_EQ(frame.enables, 1);
    play("shown");
    EXPECT_EQ(char(view.buffer().GetCellOr(kBlankCell, 0, 0)), 's');
}

TEST_F(HostCommands, ANewFontTellsThePeripheralsTheNewCellOnlyWhenItChanged)
{
    CountingPrinter printer;
    view.SetPeripherals(&printer);
    LogFont font;
    font.face = "DejaVu Sans Mono";
    for (const int height : {-12, -24, -24}) {
        font.height = height;
        view.ApplyFont(font, false);
    }
    ASSERT_EQ(printer.cells.size(), 2u) << "the same font again changes no cell";
    EXPECT_EQ(printer.cells.back(), view.cellSize());
    EXPECT_GT(printer.cells[1].height(), printer.cells[0].height());
}

TEST_F(HostCommands, APicturesCellsBecomePixelsWithoutOverflowing)
{
    CountingPrinter printer;
    printer.pictures.emplace_back(); // files are fetched from now on
    view.SetPeripherals(&printer);
    const QSize cell = view.cellSize();
    ASSERT_FALSE(cell.isEmpty());
    struct Row {
        int32_t x, y, width, height;
        int wantX, wantY, wantWidth, wantHeight;
    };
    for (const Row &row : {Row{3, 2, 10, 4, 3 * cell.width(), 2 * cell.height(), 10 * cell.width(), 4 * cell.height()},
                           Row{INT32_MAX, INT32_MIN, INT32_MAX, 1, INT32_MAX, INT32_MIN, INT32_MAX, cell.height()}}) {
        Bytes picture(40, 0);
        for (const auto &[at, v] : {std::pair{4, row.x}, {8, row.y}, {12, row.width}, {16, row.height}})
            for (int i = 0; i < 4; ++i)
                picture[size_t(at + i)] = uint8_t(uint32_t(v) >> (8 * i));
        // The host's record of the file (attributes, time, size) reaches the fetch whole.
        for (size_t i = 22; i < 40; ++i)
            picture[i] = uint8_t(0xA0 + i);
        for (const char c : std::string("PIC.BMP"))
            picture.push_back(uint8_t(c));
        picture.push_back(0);
        play(escapeData(13, picture));
        ASSERT_GE(printer.pictures.size(), 2u);
        const PictureRequest &r = printer.pictures.back();
        EXPECT_EQ(r.file, "/cache/PIC.BMP");
        ASSERT_FALSE(printer.fileInfos.empty());
        EXPECT_TRUE(std::equal(printer.fileInfos.back().begin(), printer.fileInfos.back().end(), picture.begin() + 22));
        EXPECT_EQ(std::tuple(r.x, r.y, r.width, r.height), std::tuple(row.wantX, row.wantY, row.wantWidth, row.wantHeight))
            << row.x;
    }
}

TEST_F(HostCommands, ExtendedFunctionsDispatchAndAnswer)
{
    CountingPrinter printer;
    view.SetPeripherals(&printer);
    // Beyond the table: the unsupported-function warning and no answer.
    EXPECT_EQ(play(escapeData(45, {})), Bytes{});
    EXPECT_EQ(frame.warnings, 1);
    EXPECT_EQ(play(escapeData(3, {})), Bytes{});     // an empty slot
    EXPECT_EQ(play(escapeData(27, {}, 101)), Bytes{}); // a version too new
    EXPECT_EQ(frame.warnings, 3);

    // The printer list marks the application's printer and blanks commas.
    EXPECT_FALSE(play(escapeData(36, {})).empty());
    EXPECT_EQ(view.reply(), "*Office,Lab 2,\r");
    ASSERT_EQ(printer.boxesWhileListing.size(), 1u) << "a progress box while the printers are looked up";
    EXPECT_NE(printer.boxesWhileListing[0].find("Printers"), std::string::npos) << printer.boxesWhileListing[0];
    EXPECT_TRUE(CountingPrinter::progressBoxes().empty()) << "the box goes with the function's end";

    // XportReg: an empty name answers CR alone; a PC name is a base name of the exchange folder.
    EXPECT_EQ(play(escapeData(39, {0x00, 0x80, 0x00, 0x00, 0, 0, 0, 0})), typed("\r"));
    const Bytes exportBlock = {0x00, 0x80, 0x34, 0x12, 'c', 'f', 'g', 0};
    EXPECT_EQ(play(escapeData(39, exportBlock)), typed("1234\r"));
    ASSERT_EQ(frame.exported.size(), 1u);
    EXPECT_EQ(frame.exported[0], frame.dirs.exchange / "cfg.reg");
    const Bytes escapeBlock = {0x00, 0x80, 0x00, 0x00, '.', '.', '/', 'x', 0};
    EXPECT_EQ(play(escapeData(39, escapeBlock)), typed("0000\r"));
    // Refused by the user, or a host file (the remote GUI's cache is not available): 0.
    frame.exchangeOk = false;
    EXPECT_EQ(play(escapeData(39, exportBlock)), typed("0000\r"));
    EXPECT_EQ(play(escapeData(39, {0x00, 0x00, 0x00, 0x00, 'h', 0, 0, 0})), typed("0000\r"));
    EXPECT_EQ(frame.exported.size(), 1u);

    // Video is not available: reply mode 1 answers 0.
    EXPECT_EQ(play(escapeData(27, Bytes(22, 0))), typed("0000\r"));
    // A capture name that leads out of the capture folder never reaches the video code.
    EXPECT_EQ(play(escapeData(29, {1, 0, 0, 0, 0, 0, '/', 'x', 0})), typed("0000\r"));

    // NewPicture answers only on serial lines, unless the payload asks once (flags bit 0x08).
    Bytes picture(44, 0);
    EXPECT_EQ(play(escapeData(13, picture)), Bytes{});
    picture[20] = 0x08;
    EXPECT_EQ(play(escapeData(13, picture)), typed("0000\r"));
    picture[20] = 0;
    EXPECT_EQ(play(escapeData(13, picture)), Bytes{});

    // A host version without the feature: no call, the refusal text.
    frame.featureOk = false;
    play(escapeData(36, {}));
    EXPECT_EQ(view.reply(), "ffffffff\n");
}

TEST_F(HostCommands, TextCopyOfTheScreenHasEveryRowWithCrLf)
{
    ASSERT_TRUE(view.ResizeScreen(80, 25, true));
    view.ResetScreen(0);
    play("first row");
    std::ostringstream out;
    view.DumpScreen(out);
    const std::string text = out.str();
    ASSERT_EQ(text.size(), 2132u); // 26 rows of 80 and CR LF, the status row too
    EXPECT_EQ(text.substr(0, 9), "first row");
    EXPECT_EQ(text.substr(80, 2), "\r\n");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    frame.screen = ScreenFile{dir / "screen.txt", false, true};
    view.PrintScreen(false, nullptr, nullptr, nullptr);
    view.PrintScreen(false, nullptr, nullptr, nullptr);
    EXPECT_EQ(readFile(dir / "screen.txt").size(), 2 * 2132u);

    // The bitmap copy as ImageMagick reads it: a Windows 3 BMP of the whole screen's pixels.
    frame.screen = ScreenFile{dir / "screen.bmp", true, false};
    view.PrintScreen(false, nullptr, nullptr, nullptr);
    const std::string command = "identify -format '%m %w %h' '" + (dir / "screen.bmp").string() + "' > '" +
                                (dir / "identify.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const QSize cell = view.cellSize();
    EXPECT_EQ(readFile(dir / "identify.txt"),
              "BMP3 " + std::to_string(80 * cell.width()) + " " + std::to_string(26 * cell.height()));
}

// The old soft hard copy is black on white in the copy alone: the window keeps its colours.
TEST_F(HostCommands, ABlackOnWhiteHardCopyLeavesTheWindowInItsColours)
{
    CountingPrinter printer;
    view.SetPeripherals(&printer);
    host.flags |= 0x800 | 0x200000; // "HCopy_Softed" with "Old_Soft_HCopy"
    view.resize(400, 300);
    view.ResetScreen(0);
    play("\x1BG4reverse\x1BG0 and plain text");
    const QImage window = view.grab().toImage();
    ASSERT_EQ(view.PrintScreen(true, nullptr, nullptr, nullptr), 0);
    QSize size;
    const QImage copy = printer.hardCopy.MakeBitmap(size);
    ASSERT_FALSE(copy.isNull());
    int black = 0, white = 0, coloured = 0; // and the greys of the glyphs' smoothed edges
    for (int y = 0; y < copy.height(); ++y)
        for (int x = 0; x < copy.width(); ++x) {
            const QRgb pixel = copy.pixel(x, y);
            black += (pixel & 0xFFFFFF) == 0;
            white += (pixel & 0xFFFFFF) == 0xFFFFFF;
            coloured += qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel);
        }
    EXPECT_GT(black, 0);
    EXPECT_GT(white, black) << "black text on a white ground";
    EXPECT_EQ(coloured, 0);
    EXPECT_TRUE(view.grab().toImage() == window) << "the window after the copy";
    view.SetPeripherals(nullptr);
}

TEST_F(HostCommands, ColourDialogCancelRestoresTablesAndMode)
{
    TerminalColorTables &tables = TerminalColorTables::process();
    tables.palette = PaletteRotation(0);
    const TerminalColorTables before = tables;
    bool attributeMode = false;
    {
        CWSColorDialog dialog(view, attributeMode, [&](bool on) { attributeMode = on; });
        dialog.chooseBackground(4);
        EXPECT_NE(tables.palette, before.palette);
        dialog.setAttributeColours(true);
        EXPECT_TRUE(attributeMode);
        dialog.reject();
    }
    EXPECT_EQ(tables.palette, before.palette);
    EXPECT_FALSE(attributeMode);

    ColorTable odd = PaletteRotation(3);
    EXPECT_EQ(FindPaletteRotation(odd), 3);
    odd[5] = 0x123456;
    EXPECT_EQ(FindPaletteRotation(odd), std::nullopt);
}

TEST_F(HostCommands, SwatchDropOnACharacterChangesItsPaletteEntry)
{
    view.show();
    TerminalColorTables &tables = TerminalColorTables::process();
    tables.palette = PaletteRotation(0);
    view.buffer().PutCell(2, 1, Cell(0x17 << 8 | 'x'));
    const QSize cell = view.cellSize();
    const QPoint at = view.mapToGlobal(QPoint(2 * cell.width() + 1, cell.height() + 1));
    EXPECT_EQ(view.OnQueryColorDrop({0x0000FF, at, false}), 2);
    EXPECT_EQ(view.OnColorDrop({0x0000FF, at, false}), 1);
    EXPECT_EQ(tables.palette[7], 0x0000FFu);
    EXPECT_EQ(view.OnColorDrop({0x00FF00, at, true}), 1);
    EXPECT_EQ(tables.palette[1], 0x00FF00u);
    EXPECT_EQ(view.OnQueryColorDrop({0, view.mapToGlobal(QPoint(-5, -5)), false}), 0);
    tables.palette = PaletteRotation(0);
}

TEST_F(HostCommands, WindowMouseEventsBecomeReports)
{
    // MOUSEON, then MOUSE_EVENTS: main button down, up and click; cells; check byte right.
    const uint8_t m0 = DOWN_EVENT | UP_EVENT | CLICK_EVENT;
    const uint8_t check = uint8_t(0x1B ^ 0x2D ^ 0x59 ^ m0 ^ 0 ^ 0 ^ 0);
    play("\x1b-:");
    play(std::string("\x1b-Y") + char(m0) + std::string(3, '\0') + char(check));
    ASSERT_EQ(view.mouse().mask(MAIN_BUTTON), m0);
    const QSize cell = view.cellSize();
    const QPointF p(5 * cell.width() + 1, 3 * cell.height() + 1);
    host.sent.clear();
    QMouseEvent press(QEvent::MouseButtonPress, p, view.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, view.mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
    EXPECT_EQ(host.sent, (Bytes{0xF2, 0xFF, 0x01, 0x00, 0x05, 0x00, 0x03, 0x00, 0x0A,
                                0xF2, 0xFF, 0x00, 0x01, 0x05, 0x00, 0x03, 0x00, 0x0A}));
    // The release the end of a wait sends the window that had the focus is not the user's.
    host.sent.clear();
    QApplication::sendEvent(&view, &press);
    QMouseEvent waitEnd(QEvent::MouseButtonRelease, QPointF(0, 0), view.mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
                        platform::kWaitEndReleaseButtons, Qt::NoModifier);
    QApplication::sendEvent(&view, &waitEnd);
    EXPECT_EQ(host.sent, (Bytes{0xF2, 0xFF, 0x01, 0x00, 0x05, 0x00, 0x03, 0x00, 0x0A})) << "the press alone";
    QApplication::sendEvent(&view, &release);
    // The wheel goes as Page Up make and break.
    host.sent.clear();
    QWheelEvent wheel(p, view.mapToGlobal(p), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_EQ(host.sent, (Bytes{0xE0, 0x49, 0xE0, 0xC9}));
    // A wrong check byte keeps the masks and marks the reports.
    play(std::string("\x1b-Y") + char(0x1F) + std::string(3, '\0') + char(check));
    EXPECT_EQ(view.mouse().mask(MAIN_BUTTON), m0);
    host.sent.clear();
    QApplication::sendEvent(&view, &press);
    ASSERT_EQ(host.sent.size(), 9u);
    EXPECT_EQ(host.sent[2], 0x01 | 0x80) << "the press, marked";
    // MOUSEOFF clears everything.
    play("\x1b-;");
    EXPECT_FALSE(view.mouse().on());
    EXPECT_EQ(view.mouse().mask(MAIN_BUTTON), 0);
}

// The host's question where the pointer is (REQ_M_REPORT) is answered as a move: nothing while
// the host takes no moves, or when the pointer is where it was last reported; otherwise its
// cell with status 0.
TEST_F(HostCommands, TheQuestionWhereThePointerIsIsAnsweredAsAMove)
{
    const QSize cell = view.cellSize();
    const auto pointAt = [&](int column, int row) {
        QCursor::setPos(view.mapToGlobal(QPoint(column * cell.width() + 1, row * cell.height() + 1)));
    };
    pointAt(4, 2);
    play("\x1b-:");
    host.sent.clear();
    play("\x1b-Z");
    EXPECT_TRUE(host.sent.empty()) << "moves not asked for";
    const uint8_t moves = 0x01, check = uint8_t(0x1B ^ 0x2D ^ 0x59 ^ moves);
    play(std::string("\x1b-Y") + std::string(3, '\0') + char(moves) + char(check));
    EXPECT_TRUE(host.sent.empty()) << "MOUSE_EVENTS reports under the mode it replaces";
    play("\x1b-Z");
    EXPECT_EQ(host.sent, (Bytes{0xF2, 0xFF, 0x00, 0x00, 0x04, 0x00, 0x02, 0x00, 0x0B}));
    host.sent.clear();
    play("\x1b-Z");
    EXPECT_TRUE(host.sent.empty()) << "the pointer has not moved";
    pointAt(7, 3);
    play("\x1b-Z");
    EXPECT_EQ(host.sent, (Bytes{0xF2, 0xFF, 0x00, 0x00, 0x07, 0x00, 0x03, 0x00, 0x09}));
    host.sent.clear();
    play("\x1b-;");
    pointAt(1, 1);
    play("\x1b-Z");
    EXPECT_TRUE(host.sent.empty()) << "after MOUSEOFF";
}

// The user unticks "Mouse" while the host reports the mouse: reporting stops at once, without
// a last report of the pointer, and neither a click nor a move reaches the host afterwards.
TEST_F(HostCommands, AnUntickedMouseSettingStopsTheReportsAtOnce)
{
    const uint8_t m0 = DOWN_EVENT | UP_EVENT | CLICK_EVENT | DRAG_EVENT, moves = 0x01;
    const uint8_t check = uint8_t(0x1B ^ 0x2D ^ 0x59 ^ m0 ^ 0 ^ 0 ^ moves);
    play("\x1b-:");
    play(std::string("\x1b-Y") + char(m0) + std::string(2, '\0') + char(moves) + char(check));
    const QSize cell = view.cellSize();
    const QPointF p(5 * cell.width() + 1, 3 * cell.height() + 1), q(9 * cell.width() + 1, 6 * cell.height() + 1);
    const auto click = [&](QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
        QMouseEvent move(QEvent::MouseMove, at + QPointF(cell.width(), 0), view.mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&view, &release);
    };
    EmuData shape;
    shape[4] = 3; // the I-beam
    view.SetMouseCursorCmd(&shape);
    EXPECT_EQ(view.cursor().shape(), Qt::IBeamCursor);
    host.sent.clear();
    click(p);
    EXPECT_FALSE(host.sent.empty()) << "reported while the setting is on";
    host.sent.clear();
    host.mouse = false;
    view.ApplyMouseSetting();
    EXPECT_TRUE(host.sent.empty()) << "no last report when the user switches the mouse off";
    click(q);
    QMouseEvent move(QEvent::MouseMove, p, view.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    // The host cannot switch reporting back on while the setting is off.
    play("\x1b-:");
    EXPECT_FALSE(view.mouse().on());
    EXPECT_EQ(play("\x1bM"), typed("QWS 3.20 1100\r"));
}

TEST(HostFileArgs, QuotedWordsAndTheHostFilesAmongThem)
{
    const struct {
        std::string text;
        std::vector<std::string> words;
    } splits[] = {
        {"\"/usr/bin/wc\" \"A B.TXT\" \"C.TXT:A\"", {"/usr/bin/wc", "A B.TXT", "C.TXT:A"}},
        {"wc A.TXT B.TXT", {"wc", "A.TXT B.TXT"}},
        {"REPORT.TXT", {"REPORT.TXT"}},
        {"\"open end", {"open end"}},
    };
    for (const auto &c : splits)
        EXPECT_EQ(SplitQuotedArgs(c.text), c.words) << c.text;

    // The fetch gives each host file a copy in /cache, except MISSING.TXT.
    std::vector<std::string> fetched;
    const HostFileFetch fetch = [&](const std::string &hostFile) -> std::optional<std::filesystem::path> {
        fetched.push_back(hostFile);
        if (hostFile == "MISSING.TXT")
            return std::nullopt;
        return std::filesystem::path("/cache") / hostFile;
    };
    const struct {
        std::string command, parameters;
        bool ok;
        std::vector<std::string> fetched;
        std::string commandLine;
    } cases[] = {
        // A program and two PC files: nothing fetched, every word quoted.
        {"\"/usr/bin/diff\" \"/home/u/a.txt\" \"/tmp/b.txt\"", "", true, {},
         "\"/usr/bin/diff\" \"/home/u/a.txt\" \"/tmp/b.txt\""},
        {"\"/usr/bin/diff\" \"DATA/A.TXT\" \"/tmp/b.txt\"", "\"B.TXT:C\"", true, {"DATA/A.TXT", "B.TXT:C"},
         "\"/usr/bin/diff\" \"/cache/DATA/A.TXT\" \"/tmp/b.txt\" \"/cache/B.TXT:C\""},
        // The program itself is never fetched; a lone word is the host's document.
        {"EDIT \"NOTES.TXT\"", "", true, {"NOTES.TXT"}, "\"/cache/NOTES.TXT\""},
        {"\"PROG\" \"A.TXT\"", "", true, {"A.TXT"}, "\"PROG\" \"/cache/A.TXT\""},
        {"\"/usr/bin/diff\" \"A.TXT\" \"MISSING.TXT\" \"C.TXT\"", "", false, {"A.TXT", "MISSING.TXT"}, "kept"},
    };
    for (const auto &c : cases) {
        fetched.clear();
        std::vector<HostFilePair> pairs;
        std::string line = "kept";
        EXPECT_EQ(ExtractFileArgs(c.command, c.parameters, fetch, pairs, line), c.ok) << c.command;
        EXPECT_EQ(fetched, c.fetched) << c.command;
        EXPECT_EQ(line, c.commandLine) << c.command;
        // Every file fetched before a failure stays for the caller: its copy exists.
        ASSERT_EQ(pairs.size(), c.fetched.size() - (c.ok ? 0 : 1)) << c.command;
        for (size_t i = 0; i < pairs.size(); ++i)
            EXPECT_EQ(pairs[i].localFile, std::filesystem::path("/cache") / pairs[i].hostFile) << c.command;
    }
}

TEST_F(HostCommands, EmulationResetEndsTheModesTheMouseAndTopmost)
{
    play("\x1b-D1\x1b-:\x1b" "d#");
    ASSERT_TRUE(frame.topmost);
    ASSERT_TRUE(view.mouse().on());
    ASSERT_EQ(engine.mode(), kModePrinter);
    view.ResetEmulation();
    EXPECT_EQ(engine.mode(), kModeNormal);
    EXPECT_FALSE(view.mouse().on());
    EXPECT_FALSE(frame.topmost);
    EXPECT_EQ(frame.wndState & kWndStateTopmost, 0u);
}
