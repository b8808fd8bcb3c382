// The demo host's "print" played through the emulation engine and the terminal view, whose
// peripherals hand the capture to the spooler: the page reaches the private cupsd's queue
// byte for byte, and none of it reaches the screen; for a "WIN_ONLY" profile it arrives
// rendered, as a PDF of its text. The host's printer list is the queues the private cupsd
// lists with lpstat.
#include "DemoHostCommands.h"
#include "FakePrintShell.h"
#include "PrivateCupsd.h"
#include "UiTestSupport.h"
#include "WinPrtTestKit.h"

#include "platform/messagepump.h"
#include "print/spool/CQWSPrt.h"
#include "print/spool/ui/CapturePeripherals.h"
#include "print/winprt/CupsPrinterOutput.h"
#include "print/winprt/SpoolJobRenderer.h"
#include "terminal/EmuClass.h"
#include "terminal/ui/COrvexwsView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using printtest::PrivateCupsd;

// Declared as the first local of each test, so its constructor runs before the spooler, the
// peripherals and the view are built.
struct ApplicationFirst {
    ApplicationFirst() { uitest::ensureApplication(); }
};

// No renderer is set on the spooler here, so the captured bytes must come out of the queue just as
// the host sent them, form feed included.
TEST(PrintFromHost, DemoHostPageReachesTheQueueByteForByte)
{
    ApplicationFirst application;
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.ready());
    printtest::FakePrintShell shell;
    shell.printer = PrivateCupsd::kQueue;
    // Each object is handed the ones declared above it. Locals are destroyed in reverse order, so
    // the view goes first and the shell outlives the spooler and the capture that refer to it.
    print::CPrtSpool spool{shell};
    print::CQWSPrt capture{shell, spool};
    print::ui::CapturePeripherals peripherals{capture, spool, shell};

    terminal::EmuHost emuHost;
    terminal::EmuClass engine(std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost);
    uitest::RecordingHost host;
    terminal::ui::COrvexwsView view(host);
    view.SetEmulator(&engine);
    view.SetPeripherals(&peripherals);
    view.ResetScreen(0);

    const auto stream = demohost::DemoHostCommand("print", "demo");
    ASSERT_TRUE(stream);
    engine.Emulate({reinterpret_cast<const uint8_t *>(stream->data()), stream->size()}, &view);
    view.FlushOutput(true);
    // Captured jobs stay with the spooler until messages are pumped, so the test runs the message
    // queue for up to ten seconds, until no job is pending.
    platform::pumpUntil([&] { return printtest::PendingJobs(spool, shell) == 0; }, 10s);
    // A job that has left the spooler may still be on its way through cupsd; the output file is
    // read only once the server is idle.
    ASSERT_TRUE(cupsd.waitIdle());

    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(shell.errors.empty()) << shell.errors.front();
    std::ifstream out(cupsd.outputFile(), std::ios::binary);
    const std::string printed{std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>()};
    EXPECT_EQ(printed, demohost::kDemoPrintPage);
    // The queue's name must be there exactly once: a second entry fails the test even when the
    // bytes are right.
    EXPECT_EQ(shell.printed, (std::vector<std::string>{PrivateCupsd::kQueue}));
    // The printer's bytes stayed off the screen.
    std::string screen;
    // The 24 rows of 80 cells are joined without breaks into 1920 characters, so text running over
    // the end of a row would still be found.
    for (int row = 0; row < 24; ++row)
        for (int column = 0; column < 80; ++column)
            screen += char(view.buffer().GetCellOr(terminal::kBlankCell, row, column));
    EXPECT_EQ(screen.find("Test page"), std::string::npos);
}

TEST(PrintFromHost, DemoHostPageOfAWinOnlyProfileReachesTheQueueAsAPdf)
{
    ApplicationFirst application;
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.ready());
    printtest::FakePrintShell shell;
    shell.printer = PrivateCupsd::kQueue;
    // The profile is changed before the host's bytes are played, so the job they make is already
    // one to be rendered.
    shell.profile->winOnly = true;
    printtest::FakeWinPrtShell winPrtShell;
    print::winprt::CupsPrinterOutput output;
    print::winprt::SpoolJobRenderer renderer(winPrtShell, output);
    print::CPrtSpool spool{shell};
    // The spooler is given a pointer to the renderer, which is therefore declared before it and
    // outlives it.
    spool.SetRenderer(&renderer);
    print::CQWSPrt capture{shell, spool};
    print::ui::CapturePeripherals peripherals{capture, spool, shell};
    terminal::EmuHost emuHost;
    terminal::EmuClass engine(std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost);
    uitest::RecordingHost host;
    terminal::ui::COrvexwsView view(host);
    view.SetEmulator(&engine);
    view.SetPeripherals(&peripherals);
    view.ResetScreen(0);
    const auto stream = demohost::DemoHostCommand("print", "demo");
    ASSERT_TRUE(stream);
    engine.Emulate({reinterpret_cast<const uint8_t *>(stream->data()), stream->size()}, &view);
    view.FlushOutput(true);
    platform::pumpUntil([&] { return printtest::PendingJobs(spool, shell) == 0; }, 20s);
    ASSERT_TRUE(cupsd.waitIdle());
    EXPECT_TRUE(shell.errors.empty()) << shell.errors.front();
    EXPECT_EQ(shell.printed, (std::vector<std::string>{PrivateCupsd::kQueue}));
    const std::string pdf = fmttest::outputPath("demo_host_page.pdf");
    // A PDF left by an earlier run would make copy_file throw, hence the overwrite option.
    std::filesystem::copy_file(cupsd.outputFile(), pdf, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(fmttest::pageCount(pdf), 1);
    // pdftotext writes to standard output for "-" and ends each page with a form feed, so the one
    // page gives its two lines, a blank line and \f.
    EXPECT_EQ(fmttest::runTool("pdftotext", {pdf, "-"}), "ORVEX demo host\nTest page\n\n\f");
}

TEST(PrintFromHost, ThePrinterListIsTheServersQueuesAsLpstatListsThem)
{
    ApplicationFirst application;
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.ready());
    // Starts as a failure, so the check below cannot pass unless the command's exit status was
    // really stored.
    int status = -1;
    // A second queue beside kQueue, so that the list has an order and a choice to show. After -p,
    // the -E option enables the queue and lets it accept jobs.
    printtest::run("lpadmin -p office_2 -v testfile:" + (cupsd.folder() / "office.out").string() + " -E -m raw 2>&1",
                   &status);
    ASSERT_EQ(status, 0);
    printtest::FakePrintShell shell;
    shell.printer = "office_2";
    print::CPrtSpool spool{shell};
    print::CQWSPrt capture{shell, spool};
    print::ui::CapturePeripherals peripherals{capture, spool, shell};
    uitest::RecordingHost host;
    terminal::ui::COrvexwsView view(host);
    view.SetPeripherals(&peripherals);

    std::vector<std::string> listed;
    std::istringstream lines(printtest::run("lpstat -e 2>/dev/null"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            listed.push_back(line);
    // The private server must have exactly kQueue and office_2; any other count means that lpstat
    // asked another server or that the queue was not added.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(print::CupsPrinterNames(), listed);

    // The application's printer carries the star.
    std::string expected;
    // Each name is followed by a comma, the last one too: queues "a" and "office_2" give
    // "a,*office_2,", and the reply then ends with a carriage return.
    for (const std::string &name : listed)
        expected += (name == shell.printer ? "*" : "") + name + ",";
    std::string reply;
    // No emulator is set on this view: the list is answered through the peripherals alone.
    ASSERT_TRUE(view.CallExtFunction(terminal::EnumPrinters, {}, reply));
    EXPECT_EQ(reply, expected + "\r");
}

} // namespace
