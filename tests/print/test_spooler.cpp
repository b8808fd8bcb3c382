// Raw jobs from the capture through the spooler and libcups into a private cupsd, read back
// from the queue's device file and from the server's own job list.
#include "FakePrintShell.h"
#include "PrivateCupsd.h"

#include "platform/messagepump.h"
#include "platform/paths.h"
#include "print/spool/CQWSPrt.h"
#include "print/spool/PrtSetupFile.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using printtest::PrivateCupsd;
using printtest::run;
using Bytes = std::vector<uint8_t>;

// Looks for names starting with "qwp" in the runtime folder. The answer covers the whole folder,
// so a file left by an earlier case makes it true as well; cases that keep their file have to
// clean up before the next one.
bool anyCaptureFile()
{
    for (const auto &e : fs::directory_iterator(platform::paths::runtimeDir()))
        if (e.path().filename().string().rfind("qwp", 0) == 0)
            return true;
    return false;
}

void writeFile(const fs::path &path, const Bytes &data)
{
    // Opening truncates, so an existing file is replaced. The unnamed stream is closed at the end
    // of the statement, and the data is on disk for whoever reads it next.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
}

// What the host sends through the capture: print-on, the blocks, print-off; then the spooler's
// turn.
void hostPrintsTo(print::CQWSPrt &capture, print::CPrtSpool &spool, printtest::FakePrintShell &shell,
                  const std::vector<std::string> &blocks)
{
    capture.StartPrintJob(true, false);
    for (const auto &b : blocks)
        capture.WriteData({reinterpret_cast<const uint8_t *>(b.data()), b.size()});
    capture.EndPrintJob(true);
    // The spooler works from the message loop, so without pumping nothing would be printed. The
    // wait ends as soon as no job is pending, or after 10 seconds; a job still stuck then shows up
    // in the caller's checks.
    platform::pumpUntil([&] { return printtest::PendingJobs(spool, shell) == 0; }, 10s);
}

// The order of the members matters: the server starts first, the spooler is built on the shell,
// and the capture on both. They are destroyed in reverse, so the capture goes before the spooler
// it feeds. Each test gets a fresh set, which is why document numbers start at 0000 in each of
// them.
class Spooler : public ::testing::Test {
protected:
    PrivateCupsd cupsd;
    printtest::FakePrintShell shell;
    print::CPrtSpool spool{shell};
    print::CQWSPrt capture{shell, spool};

    void SetUp() override
    {
        ASSERT_TRUE(cupsd.ready()) << "the private cupsd did not start";
        shell.printer = PrivateCupsd::kQueue;
        // Table {0, 4}: class 1 is 1B 40.
        writeFile(cupsd.folder() / print::kPrtSetupFileName, {0, 0, 4, 0, 2, 0x1B, 0x40});
        shell.folders = {cupsd.folder()};
        // Class 1 selects the table's second entry, 4. At byte 4 of the file stands the length 2,
        // and the two bytes after it, 1B 40, are sent in front of the job.
        shell.profile->prtClass = 1;
    }

    void hostPrints(const std::vector<std::string> &blocks) { hostPrintsTo(capture, spool, shell, blocks); }
};

TEST_F(Spooler, HostJobReachesTheQueueByteForByteAsARawDocumentNamedQWSp0000)
{
    hostPrints({"first page\f", "second\r\npage\f"});
    EXPECT_TRUE(shell.errors.empty()) << shell.errors.front();
    // The spooler being done means that the server has the job, not that the device file is
    // written, so the server has to become idle before the file is read.
    ASSERT_TRUE(cupsd.waitIdle());

    // The expected file is the setup string followed by the host's blocks joined without a gap: 2
    // + 11 + 13 = 26 bytes. The second write has to append, or it would wipe out the first two.
    const fs::path expected = cupsd.folder() / "expected.prn";
    writeFile(expected, Bytes{0x1B, 0x40});
    std::ofstream(expected, std::ios::binary | std::ios::app) << "first page\fsecond\r\npage\f";
    int status = -1;
    // cmp ends with 0 only if content and length agree, so a byte added at the end is found too.
    // Its message is kept to explain a failure.
    const std::string diff = run("cmp " + expected.string() + " " + cupsd.outputFile().string() + " 2>&1", &status);
    EXPECT_EQ(status, 0) << diff;

    EXPECT_NE(run(std::string("lpstat -W completed -o ") + PrivateCupsd::kQueue).find(PrivateCupsd::kQueue),
              std::string::npos);
    const std::string jobs = cupsd.jobs("completed");
    EXPECT_NE(jobs.find("job-name (nameWithoutLanguage) = QWSp0000"), std::string::npos) << jobs;
    EXPECT_NE(jobs.find("document-format (mimeMediaType) = application/vnd.cups-raw"), std::string::npos) << jobs;
    EXPECT_EQ(shell.printed, (std::vector<std::string>{PrivateCupsd::kQueue}));
    EXPECT_FALSE(anyCaptureFile());
}

// The number belongs to the spooler and goes up from one job to the next, so two jobs in a row are
// told apart in the server's list.
TEST_F(Spooler, EachJobTakesTheNextDocumentName)
{
    hostPrints({"one\f"});
    hostPrints({"two\f"});
    ASSERT_TRUE(cupsd.waitIdle());
    const std::string jobs = cupsd.jobs("completed");
    EXPECT_NE(jobs.find("= QWSp0000"), std::string::npos) << jobs;
    EXPECT_NE(jobs.find("= QWSp0001"), std::string::npos) << jobs;
}

TEST_F(Spooler, CancelLeavesNoJobAndNoFile)
{
    // The cancel comes from inside the job, at the first progress report. Nothing may remain of it
    // on either side, and since the user wanted it, it is neither an error nor a printed job.
    shell.onProgress = [&] { spool.Cancel(); };
    hostPrints({std::string(5000, 'x') + "\f"});
    ASSERT_TRUE(cupsd.waitIdle());
    EXPECT_EQ(cupsd.jobs("all").find("job-name"), std::string::npos) << cupsd.jobs("all");
    EXPECT_FALSE(fs::exists(cupsd.outputFile()));
    EXPECT_FALSE(anyCaptureFile());
    EXPECT_TRUE(shell.printed.empty());
    EXPECT_TRUE(shell.errors.empty());
}

TEST_F(Spooler, UnknownPrinterIsReportedAndItsFileRemoved)
{
    shell.printer = "no_such_queue";
    hostPrints({"lost\f"});
    ASSERT_EQ(shell.errors.size(), 1u);
    // The text after the colon is the reason and is left open; the prefix fixes the failing call
    // and the printer's name.
    EXPECT_EQ(shell.errors.front().rfind("OpenPrinter() no_such_queue: ", 0), 0u) << shell.errors.front();
    EXPECT_FALSE(anyCaptureFile());
    EXPECT_EQ(cupsd.jobs("all").find("job-name"), std::string::npos);
}

TEST_F(Spooler, AJobWithoutItsPrinterSaysWhichOneIsMissingThatItIsDroppedAndWhereToChoose)
{
    struct Case {
        std::string printer;
        std::string says; // what the report begins with
    } cases[] = {
        {"", "OpenPrinter() : No printer is chosen, and the print system has no default printer."},
        {"deleted_meanwhile", "OpenPrinter() deleted_meanwhile: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("printer '" + c.printer + "'");
        // The shell is shared by the cases, so the reports of the case before have to go, or the
        // count of one would fail.
        shell.errors.clear();
        shell.printer = c.printer;
        hostPrints({"lost\f"});
        ASSERT_EQ(shell.errors.size(), 1u);
        const std::string &report = shell.errors.front();
        EXPECT_EQ(report.rfind(c.says, 0), 0u) << report;
        // The digits after QWSp are left out because the number may differ between the cases.
        EXPECT_NE(report.find("The host's print job QWSp"), std::string::npos) << report;
        // Five bytes of "lost\f" and the two of the setup string make 7: the size reported is that
        // of the captured file, not of what the host sent.
        EXPECT_NE(report.find("(7 bytes) was not printed and is dropped."), std::string::npos) << report;
        EXPECT_NE(report.find("File > Print Setup"), std::string::npos) << report;
        EXPECT_FALSE(anyCaptureFile());
    }
    EXPECT_EQ(cupsd.jobs("all").find("job-name"), std::string::npos);
}

TEST_F(Spooler, PrintDebuggingTracesTheJobAndAsksBeforeItsFileGoes)
{
    // Counts the lines that begin with the text. The ends of the lines hold file names and handles
    // that change from run to run.
    const auto starts = [](const std::vector<std::string> &lines, const std::string &text) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string &l) { return l.rfind(text, 0) == 0; });
    };
    // A failed job asks about its file when tracing is on, a printed one when debugging is on, and
    // the two questions differ in wording. The answer decides whether the file stays; with both
    // switches off nothing is asked and the file goes.
    struct Case {
        const char *what;
        bool traceOn, debugOn, yes;
        std::string printer;
        const char *asked; // the question's start, or none
        bool kept;
    } cases[] = {
        {"a failed job, kept", true, false, false, "no_such_queue", "Borrar fichero temporal '", true},
        {"a failed job, deleted", true, false, true, "no_such_queue", "Borrar fichero temporal '", false},
        {"a printed job, kept", false, true, false, PrivateCupsd::kQueue, "OK to delete temp file '", true},
        {"a printed job, deleted", false, true, true, PrivateCupsd::kQueue, "OK to delete temp file '", false},
        {"a printed job, traced and debugged", true, true, true, PrivateCupsd::kQueue, "OK to delete temp file '", false},
        {"no debugging", false, false, false, PrivateCupsd::kQueue, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases answered with no leave their file behind on purpose. It has to go here, or the
        // check for a kept file would see it in the next case.
        for (const auto &e : fs::directory_iterator(platform::paths::runtimeDir()))
            if (e.path().filename().string().rfind("qwp", 0) == 0)
                fs::remove(e.path());
        shell.traceOn = c.traceOn;
        shell.debugOn = c.debugOn;
        shell.yes = c.yes;
        shell.printer = c.printer;
        shell.traces.clear();
        shell.questions.clear();
        hostPrints({"page\f"});
        // The printer's closing is asked about and traced step by step with both switches.
        const bool printed = c.printer == PrivateCupsd::kQueue;
        // Closing the printer is asked about when debugging is on and the job got as far as a
        // printer; its steps are traced when tracing is on as well. The row with both switches
        // thus gives two questions, one for the file and one for the closing, and the row with
        // debugging alone gives two questions and no steps.
        const long closing = printed && c.debugOn ? 1 : 0, closeSteps = printed && c.debugOn && c.traceOn ? 1 : 0;
        EXPECT_EQ(shell.questions.size(), size_t((c.asked ? 1 : 0) + closing)) << ::testing::PrintToString(shell.questions);
        if (c.asked) {
            EXPECT_EQ(starts(shell.questions, c.asked), 1) << ::testing::PrintToString(shell.questions);
        }
        EXPECT_EQ(starts(shell.questions, "Ok to ClosePrinter("), closing);
        EXPECT_EQ(starts(shell.traces, "\nPrintRawData()") > 0, printed && c.traceOn);
        EXPECT_EQ(starts(shell.traces, "\n(1)CloseRawPrt(hPrinter="), closeSteps);
        EXPECT_EQ(starts(shell.traces, "\n(and 5)CloseRawPrt(hPrinter="), closeSteps);
        EXPECT_EQ(anyCaptureFile(), c.kept);
        // Two blocks are traced even for the job that fails, since the captured data is traced
        // whether or not a printer takes it.
        EXPECT_EQ(starts(shell.traces, "----- Prt - len="), c.traceOn ? 2 : 0) << "the setup string and the page";
        EXPECT_EQ(starts(shell.traces, "----- Prt (OUT) ---------------"), c.traceOn ? 2 : 0);
        EXPECT_EQ(starts(shell.traces, "\nRawPrint() Failed !!!!!!!"), c.traceOn && !printed ? 1 : 0);
    }
    ASSERT_TRUE(cupsd.waitIdle());
}

TEST_F(Spooler, AnEmptyJobIsTracedAsRefused)
{
    shell.traceOn = true;
    // With the setup string of class 1 the file would hold two bytes and the job would not be
    // empty.
    shell.profile->prtClass = 0; // no setup string: nothing at all is captured
    capture.StartPrintJob(true, false);
    capture.EndPrintJob(false);
    ASSERT_EQ(shell.traces.size(), 1u);
    EXPECT_EQ(shell.traces[0].rfind("\nRechaza prt job '", 0), 0u) << shell.traces[0];
    EXPECT_NE(shell.traces[0].find("' porque es nulo !!"), std::string::npos) << shell.traces[0];
    EXPECT_FALSE(anyCaptureFile());
}

// A driverless printer's queue, which takes documents only: the raw job is refused before a
// job exists on it, and the user is told why.
TEST(SpoolerFormats, AQueueThatTakesNoRawJobsIsToldBeforeAnythingIsSent)
{
    orvextest::TestProcess printer({"python3", IPP_PRINTER, "application/pdf,image/pwg-raster"});
    const std::optional<std::string> listening = printer.readLine(30s);
    ASSERT_TRUE(listening && listening->rfind("port ", 0) == 0) << "the IPP printer did not start";
    const std::string server = "127.0.0.1:" + listening->substr(5);
    ::setenv("CUPS_SERVER", server.c_str(), 1);
    // libcups keeps its server name per thread and reads the variable when it has none yet. The
    // call covers this thread, which may have a name from an earlier test; the variable covers
    // threads that start fresh.
    cupsSetServer(server.c_str());
    printtest::FakePrintShell shell;
    shell.printer = "pdfonly";
    print::CPrtSpool spool{shell};
    print::CQWSPrt capture{shell, spool};

    hostPrintsTo(capture, spool, shell, {"a page in the printer's own language\f"});
    ASSERT_EQ(shell.errors.size(), 1u);
    EXPECT_NE(shell.errors.front().find("takes no raw jobs, only application/pdf, image/pwg-raster"),
              std::string::npos)
        << shell.errors.front();
    EXPECT_FALSE(anyCaptureFile());
    // Closing its input lets the printer process finish, so that the loop below reaches the end of
    // its output instead of waiting for more.
    printer.closeInput();
    std::vector<std::string> operations;
    while (const std::optional<std::string> line = printer.readLine(10s))
        operations.push_back(*line);
    // An empty list would pass the loop below without checking anything.
    EXPECT_FALSE(operations.empty()) << "the queue was asked what it takes";
    for (const std::string &operation : operations)
        EXPECT_EQ(operation, "operation 0x000b") << "only Get-Printer-Attributes reached the printer";
    ::unsetenv("CUPS_SERVER");
    // Dropping the name comes after the variable is gone; otherwise the next lookup would read the
    // old address again, and later tests in this process would talk to a printer that has ended.
    cupsSetServer(nullptr);
}

TEST_F(Spooler, RenderedJobSaysNotAvailableAndSendsNothing)
{
    // No renderer has been set on this spooler, so a job that has to be rendered can only be
    // refused; it must not fall back to the raw path.
    shell.profile->winOnly = true;
    hostPrints({"rendered\f"});
    ASSERT_EQ(shell.errors.size(), 1u);
    EXPECT_NE(shell.errors.front().find("not available"), std::string::npos);
    EXPECT_FALSE(anyCaptureFile());
    EXPECT_EQ(cupsd.jobs("all").find("job-name"), std::string::npos);
}

class RecordedHardCopy : public print::CHCopyJob {
public:
    // Only the pointer is kept: the string belongs to the test and has to live until the spooler
    // has run the job.
    explicit RecordedHardCopy(std::string *docName) : m_docName(docName) {}
    std::string printerLabel() const override { return "Screen - usb://screen"; }
    bool print(const std::string &docName) override
    {
        *m_docName = docName;
        return true;
    }

private:
    std::string *m_docName;
};

TEST_F(Spooler, HardCopyQueuedBehindWaitingFilesPrintsFirst)
{
    // Nothing is pumped between the two jobs, so both files are still waiting when the hard copy
    // is added.
    for (const char *page : {"one\f", "two\f"}) {
        capture.StartPrintJob(true, false);
        // Both pages are 4 bytes long, form feed included; a page of another length needs this
        // number changed.
        capture.WriteData({reinterpret_cast<const uint8_t *>(page), 4});
        capture.EndPrintJob(true);
    }
    std::string hardCopyName;
    spool.AddHardCopy(std::make_unique<RecordedHardCopy>(&hardCopyName));
    platform::pumpUntil([&] { return printtest::PendingJobs(spool, shell) == 0; }, 10s);
    // Document names are given out when a job prints and not when it is captured: the hard copy
    // came last but gets 0000, and the files that waited before it get 0001 and 0002.
    EXPECT_EQ(hardCopyName, "QWSp0000");
    ASSERT_TRUE(cupsd.waitIdle());
    const std::string jobs = cupsd.jobs("completed");
    EXPECT_NE(jobs.find("= QWSp0001"), std::string::npos) << jobs;
    EXPECT_NE(jobs.find("= QWSp0002"), std::string::npos) << jobs;
    EXPECT_EQ(shell.printed, (std::vector<std::string>{"Screen - usb://screen", PrivateCupsd::kQueue,
                                                       PrivateCupsd::kQueue}));
}

TEST_F(Spooler, CancelPendingJobsAsksOnlyWhenWorkIsPending)
{
    // With nothing pending the answer is yes at once, and the user is not asked.
    EXPECT_TRUE(spool.CancelPendingJobs());
    EXPECT_EQ(shell.cancelAsked, 0u);
    // A capture that has started but not ended already counts as pending work. The user's no is
    // then passed back as false.
    capture.StartPrintJob(true, false);
    shell.cancelAnswer = false;
    EXPECT_FALSE(spool.CancelPendingJobs());
    EXPECT_EQ(shell.cancelAsked, 1u);
}

} // namespace
