// The printer test without a host: the test file rendered with every print command taken as
// supported and its progress box shown while boxes are off, the description written first,
// the documents numbered per run, the first page kept as a TIFF picture, and the refusals (a
// name too long, a missing test file, a description that cannot be written).
#include "WinPrtTestKit.h"

#include "PrivateCupsd.h"

#include "print/winprt/CupsPrinterOutput.h"
#include "print/winprt/PrinterTest.h"
#include "support/CMsgDlg.h"
#include "tests/common/testprocess.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

namespace fs = std::filesystem;
using namespace printtest;
using printtest::PrivateCupsd;
using print::winprt::PrinterTest;
using print::winprt::PrinterTestRun;

// Each case has files of its own: the cases run side by side.
struct TestRun {
    // The run below is built from job and folder, so both have to stay declared above it: members
    // are initialised in the order of their declaration, whatever order the constructor's list
    // has.
    WinPrtJob job;
    fs::path folder;
    std::vector<fs::path> missing;
    bool described = false;
    PrinterTestRun run{job.shell, job.output, folder, nullptr, nullptr, {}};

    explicit TestRun(const std::string &name)
        : job(name + ".pdf"), folder(fmttest::outputPath(name + "_folder"))
    {
        // A folder left by an earlier run is emptied first, so an old picture or test file cannot
        // satisfy a check of this run.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The lambda keeps the address of this TestRun, so the object has to stay where it was
        // built; a copy would go on filling the list of the original.
        run.reportMissing = [this](const fs::path &file) { missing.push_back(file); };
        // The host's bold command (SetFontStyle) between two lines of text.
        const std::string bold = Args().u16(print::winprt::kAttrBold).block(8);
        // Streaming a std::string writes its full length, so zero bytes inside the command block
        // reach the file, which c_str() would not manage. The unnamed stream closes at the end of
        // the statement, so the file is complete before a test reads it.
        std::ofstream(folder / "PRESO.PRT", std::ios::binary) << "printer test\r\n" << bold << "in bold\r\n\f";
    }
};

TEST(PrinterTest, PrintsTheTestFileWithItsCommandsAndKeepsItsPicture)
{
    TestRun t("printer_test_commands");
    t.job.shell.supported = false; // no host says the commands are there
    t.job.shell.setProgressSettings({false, false});
    // The answer is true while nothing has been delivered. Asked after the first delivery, the
    // lambda would yield !1, which is false: described would stay false and the test run itself
    // would be refused.
    t.run.writeDescription = [&] { return t.described = !t.job.output.delivered.size(); };
    t.run.picture = t.folder / "PRESO.TIF";
    bool boxShown = false;
    // The box is looked for from inside the pump because it need not be there any more when
    // PrinterTest returns. The flag is not lowered again, so one sighting during the job is
    // enough.
    t.job.shell.onPump = [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = dynamic_cast<CMsgDlg *>(w); box && box->isVisible())
                boxShown = true;
    };
    ASSERT_TRUE(PrinterTest("Office", "PRESO.PRT", t.run));
    EXPECT_TRUE(t.described) << "the description comes before the job prints";
    EXPECT_TRUE(boxShown) << "the test's box shows while boxes are off";
    // The text after << is evaluated only when the check fails, and then the list has an element 0
    // to show.
    EXPECT_TRUE(t.job.shell.warnings.empty()) << t.job.shell.warnings[0];
    EXPECT_TRUE(t.job.shell.boxes.empty()) << t.job.shell.boxes[0];
    ASSERT_EQ(t.job.output.delivered.size(), 1u);
    // rfind with position 0 can match at the start alone, so this is a prefix test; what follows
    // the prefix is the document's number, which is not fixed here.
    EXPECT_EQ(t.job.output.delivered[0].rfind("PRESO_TEST_Office_", 0), 0u) << t.job.output.delivered[0];
    const std::string text = orvextest::run("pdftotext " + t.job.pdf() + " - 2>&1");
    EXPECT_NE(text.find("printer test"), std::string::npos) << text;
    const std::string fonts = orvextest::run("pdffonts " + t.job.pdf() + " 2>&1");
    EXPECT_NE(fonts.find("Bold"), std::string::npos) << "the bold command ran:\n" << fonts;
    const std::string picture = orvextest::run("identify " + t.run.picture.string() + " 2>&1");
    EXPECT_NE(picture.find("TIFF"), std::string::npos) << picture;
    // The permissions must be exactly 0600 (0400 + 0200): a read bit for the group or for others
    // makes the comparison fail.
    EXPECT_EQ(fs::status(t.run.picture).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << "the picture is as private as the description";
}

TEST(PrinterTest, TheInstalledTestJobFillsItsPage)
{
    TestRun t("printer_test_installed");
    ASSERT_TRUE(PrinterTest("Office", fs::path(ORVEXWS_DATA_DIR) / "PRESO.PRT", t.run));
    const std::string text = orvextest::run("pdftotext -layout " + t.job.pdf() + " - 2>&1");
    for (const char *line : {"PRINTER TEST", "12345678901234567890", "Line 08 of", "Line 58 of"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // grep counts the lines saying that there is one page, so a job running over to a second page
    // gives "0\n" instead of "1\n".
    EXPECT_EQ(orvextest::run("pdfinfo " + t.job.pdf() + " | grep -c '^Pages: *1$'"), "1\n");
    const std::string fonts = orvextest::run("pdffonts " + t.job.pdf() + " 2>&1");
    EXPECT_NE(fonts.find("Bold"), std::string::npos) << fonts;
    const std::string picture = orvextest::run("identify " + (fs::path(ORVEXWS_DATA_DIR) / "ORVEX.PCX").string());
    EXPECT_NE(picture.find("PCX 160x100"), std::string::npos) << picture;
}

// The installed test page on a queue that cannot print within 10 points of the paper's edges:
// the queue's page says so, and every word of the page lies inside that printable area, the
// descenders of its last line too.
TEST(PrinterTest, TheTestPageLiesInsideThePrintableAreaTheQueueReports)
{
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.ready()) << "the private cupsd did not start";
    ASSERT_TRUE(cupsd.addQueue("edges", PrivateCupsd::PdfPrinterPpd()));
    print::winprt::CupsPrinterOutput queue;
    const std::optional<print::winprt::PrinterPage> page = queue.pageOf("edges");
    ASSERT_TRUE(page);
    const QMarginsF margins = page->layout.margins(QPageLayout::Point);
    for (const qreal side : {margins.left(), margins.top(), margins.right(), margins.bottom()})
        EXPECT_NEAR(side, 10.0, 0.1);

    TestRun t("printer_test_edges");
    // The page comes from the real queue while the PDF is still kept by the test's own output. The
    // queue is declared before the run and so outlives it.
    t.job.output.pagesFrom = &queue;
    ASSERT_TRUE(PrinterTest("edges", fs::path(ORVEXWS_DATA_DIR) / "PRESO.PRT", t.run));
    const std::string boxes = orvextest::run("pdftotext -bbox " + t.job.pdf() + " - 2>&1");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(boxes, m, std::regex(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re"))) << boxes;
    // The twentieth of a point is slack for rounding: on paper 595.3 points wide a word may lie
    // between 9.95 and 585.35.
    const double width = std::stod(m[1]), height = std::stod(m[2]), edge = 10.0 - 0.05;
    // Groups 1 to 4 are the word's left, top, right and bottom edges, with y counted downwards
    // from the top of the page; group 5 is the word itself, shown when a check fails.
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)<)re");
    int words = 0;
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it) {
        const std::smatch &w = *it;
        ++words;
        EXPECT_GE(std::stod(w[1]), edge) << w[5];
        EXPECT_GE(std::stod(w[2]), edge) << w[5];
        EXPECT_LE(std::stod(w[3]), width - edge) << w[5];
        EXPECT_LE(std::stod(w[4]), height - edge) << w[5];
    }
    // Without this count the loop above would pass on output in which the expression finds no word
    // at all.
    EXPECT_GT(words, 100) << boxes;
    EXPECT_NE(boxes.find(">58<"), std::string::npos) << "the page's last line is there";
}

TEST(PrinterTest, DocumentsAreNumberedPerRunAndRefusalsPrintNothing)
{
    TestRun t("printer_test_refusals");
    ASSERT_TRUE(PrinterTest("Office", t.folder / "PRESO.PRT", t.run));
    ASSERT_TRUE(PrinterTest("Office", t.folder / "PRESO.PRT", t.run));
    ASSERT_EQ(t.job.output.delivered.size(), 2u);
    // Takes the digits after the last underscore: "PRESO_TEST_Office_12" gives 12. Underscores
    // earlier in the name do no harm.
    const auto number = [](const std::string &name) { return std::stoul(name.substr(name.rfind('_') + 1)); };
    EXPECT_EQ(number(t.job.output.delivered[1]), number(t.job.output.delivered[0]) + 1);

    EXPECT_FALSE(PrinterTest(std::string(255, 'p'), "PRESO.PRT", t.run));
    EXPECT_FALSE(PrinterTest("", "PRESO.PRT", t.run));
    EXPECT_FALSE(PrinterTest("Office", "NONE.PRT", t.run));
    // The two refusals for a bad printer name add nothing to this list; the one entry also shows
    // that a bare file name is looked up in the run's folder.
    EXPECT_EQ(t.missing, (std::vector<fs::path>{t.folder / "NONE.PRT"}));
    // This comes last because a failing description refuses the run whatever the other arguments
    // are, which would hide the reasons tested above.
    t.run.writeDescription = [] { return false; };
    EXPECT_FALSE(PrinterTest("Office", "PRESO.PRT", t.run));
    EXPECT_EQ(t.job.output.delivered.size(), 2u);
}

TEST(PrinterTest, AFailedTestLeavesNoPictureOfAnEarlierOne)
{
    TestRun t("printer_test_stale_picture");
    t.run.picture = t.folder / "PRESO.TIF";
    // A successful run first proves that the picture really is written to this path; otherwise its
    // absence later would mean nothing.
    ASSERT_TRUE(PrinterTest("Office", "PRESO.PRT", t.run));
    ASSERT_TRUE(fs::exists(t.run.picture));
    struct Case {
        const char *why;
        std::string printer;
        bool described;
    } cases[] = {{"the description", "Office", false}, {"the name", std::string(255, 'p'), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Written anew for each case, since the refusal before it has already removed the file.
        std::ofstream(t.run.picture) << "an earlier test's picture";
        t.run.writeDescription = [&c] { return c.described; };
        EXPECT_FALSE(PrinterTest(c.printer, "PRESO.PRT", t.run));
        EXPECT_FALSE(fs::exists(t.run.picture));
    }
}

} // namespace
