// The renderer's progress box while files print: one level per nested file with its own
// line, the compact form maximised into the full one (kept for the next job), the title in
// place of a box while boxes are off, and the printer test's box forced. Grabs of the box at
// its second level and in its compact form go to the grabs folder.
#include "WinPrtTestKit.h"

#include "support/CMsgDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <tuple>

namespace {

using namespace printtest;
using print::winprt::CWinPrt;

// The box is a widget: these tests run on the widgets' application.
class WidgetsApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_winprt";
        static char *argv[] = {name, nullptr};
        if (!qApp)
            new QApplication(argc, argv);
    }
};
[[maybe_unused]] ::testing::Environment *const widgets = ::testing::AddGlobalTestEnvironment(new WidgetsApplication);

// The progress box on the screen; none while none is shown.
CMsgDlg *ShownProgressBox()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *box = dynamic_cast<CMsgDlg *>(window); box && box->isVisible())
            return box;
    return nullptr;
}

std::string Line(CMsgDlg &box, int line)
{
    std::string text;
    box.GetMsg(text, line);
    return text;
}

void SaveGrab(QWidget &widget, const std::string &name)
{
    std::filesystem::create_directories(ORVEXWS_GRAB_DIR);
    widget.grab().save(QString::fromStdString(std::string(ORVEXWS_GRAB_DIR) + "/" + name + ".png"));
}

// A job file whose middle is a PrintFile command of a host text file of 40 lines.
struct NestedJob {
    std::string jobFile, hostFile;
    explicit NestedJob(const std::string &name)
    {
        hostFile = fmttest::outputPath(name + "_report.txt");
        std::ofstream report(hostFile, std::ios::binary);
        for (int i = 1; i <= 40; ++i)
            report << "report line " << i << "\n";
        jobFile = fmttest::outputPath(name + "_job.prt");
        const std::string block = Args().u16(0).u16(0).u16(0).text("", 18).text("REPORT", 7).block(20);
        std::ofstream(jobFile, std::ios::binary) << "outer text\r\n" << block << "after\r\n";
    }
};

TEST(WinPrtProgress, EachNestedFileHasItsLevel)
{
    NestedJob files("progress_levels");
    WinPrtJob job("progress_levels.pdf");
    job.shell.hostFiles["REPORT"] = files.hostFile;
    CWinPrt *running = nullptr;
    std::set<int> levels;
    std::string outerLine, innerLine;
    bool secondBar = false, grabbed = false;
    job.shell.onPump = [&] {
        CMsgDlg *box = running ? ShownProgressBox() : nullptr;
        if (!box)
            return;
        levels.insert(box->GetLevel());
        if (box->GetLevel() == 1)
            outerLine = Line(*box, 1);
        if (box->GetLevel() == 2 && !grabbed && running->Progress().done > 20) {
            innerLine = Line(*box, 1);
            secondBar = box->Control(CMsgDlg::kSecondBar)->isEnabled();
            QApplication::processEvents();
            SaveGrab(*box, "print_progress_level2");
            grabbed = true;
        }
    };
    bool printed = false, boxGone = false;
    job.during = [&](CWinPrt &prt) {
        running = &prt;
        printed = prt.PrintFile(files.jobFile, false, 0, 0, 0, false, ',');
        boxGone = ShownProgressBox() == nullptr;
        running = nullptr;
    };
    ASSERT_TRUE(job.run(""));
    EXPECT_TRUE(printed);
    EXPECT_TRUE(boxGone);
    EXPECT_EQ(levels, (std::set<int>{1, 2}));
    EXPECT_EQ(outerLine, "Document QWSp0001");
    EXPECT_EQ(innerLine, "Printing " + std::filesystem::path(files.hostFile).filename().string() + " from line 1");
    EXPECT_TRUE(secondBar);
    EXPECT_TRUE(grabbed);
    EXPECT_TRUE(CMsgDlg::AreMsgsEnabled());
}

// Cancel in the box asks; after a No the job goes on and the box's Cancel works again.
TEST(WinPrtProgress, ACancelAnsweredNoCanBeGivenAgain)
{
    NestedJob files("progress_cancel_again");
    WinPrtJob job("progress_cancel_again.pdf");
    job.shell.hostFiles["REPORT"] = files.hostFile;
    CWinPrt *running = nullptr;
    bool enabledAfterNo = false;
    job.shell.onPump = [&] {
        CMsgDlg *box = running ? ShownProgressBox() : nullptr;
        if (!box)
            return;
        auto *cancel = dynamic_cast<QAbstractButton *>(box->Control(CMsgDlg::kCancelButton));
        ASSERT_NE(cancel, nullptr);
        if (job.shell.boxes.empty() && !box->IsCanceled()) {
            job.shell.answer = msgbox::kIdNo;
            cancel->click();
        } else if (job.shell.boxes.size() == 1 && job.shell.answer == msgbox::kIdNo) {
            enabledAfterNo = cancel->isEnabled();
            job.shell.answer = msgbox::kIdYes;
            if (enabledAfterNo)
                cancel->click();
        }
    };
    bool printed = true;
    job.during = [&](CWinPrt &prt) {
        running = &prt;
        printed = prt.PrintFile(files.jobFile, false, 0, 0, 0, false, ',');
        running = nullptr;
    };
    job.run("");
    EXPECT_TRUE(enabledAfterNo);
    const auto questions = std::count_if(job.shell.boxes.begin(), job.shell.boxes.end(), [](const std::string &box) {
        return box.find("cancel printing of QWSp0001") != std::string::npos;
    });
    EXPECT_EQ(questions, 2);
    EXPECT_FALSE(printed);
}

TEST(WinPrtProgress, APagesActionsShowAtALevelOfTheirOwnAndCountThemselves)
{
    const std::string recPage = Args().u16(0).u16(0).u16(0x181).block(21), stop = Args().u16(0).u16(0).u16(0).block(21);
    const std::string file = fmttest::outputPath("progress_actions_job.prt");
    std::ofstream(file, std::ios::binary) << recPage << "HEAD\r\n" << stop << "p1\fp2\fp3";
    WinPrtJob job("progress_actions.pdf");
    CWinPrt *running = nullptr;
    std::set<std::tuple<int, std::string, uint64_t>> seen; // level, line, counters' total
    job.shell.onPump = [&] {
        if (CMsgDlg *box = running ? ShownProgressBox() : nullptr)
            seen.insert({box->GetLevel(), Line(*box, 1), running->Progress().total});
    };
    job.during = [&](CWinPrt &prt) {
        running = &prt;
        EXPECT_TRUE(prt.PrintFile(file, false, 0, 0, 0, false, ','));
        running = nullptr;
    };
    ASSERT_TRUE(job.run(""));
    // The replay of page 2 and 3 at level 2, counting its one action; the job's own line and
    // counters around it.
    EXPECT_TRUE(seen.count({2, "Printing the page's header and footer", 1})) << ::testing::PrintToString(seen);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const auto &s) {
        return std::get<0>(s) == 1 && std::get<1>(s) == "Document QWSp0001" && std::get<2>(s) > 1;
    })) << ::testing::PrintToString(seen);
    for (const auto &[level, line, total] : seen)
        EXPECT_TRUE(level == 1 || line == "Printing the page's header and footer") << level << " " << line;
}

TEST(WinPrtProgress, SizesAreWrittenWithTheEnglishDecimalPoint)
{
    ::setenv("LC_ALL", "C", 1); // a locale that says nothing of the user, read at the first size
    const std::string file = fmttest::outputPath("progress_sizes.txt");
    {
        std::ofstream text(file, std::ios::binary);
        for (int i = 0; i < 400; ++i)
            text << std::string(78, 'x') << "\r\n";
    }
    WinPrtJob job("progress_sizes.pdf");
    CWinPrt *running = nullptr;
    std::set<std::string> sizes;
    job.shell.onPump = [&] {
        if (CMsgDlg *box = running ? ShownProgressBox() : nullptr)
            for (int line = 0; line < 5; ++line)
                if (const std::string text = Line(*box, line); text.find("Kbytes") != std::string::npos)
                    sizes.insert(text);
    };
    job.during = [&](CWinPrt &prt) {
        running = &prt;
        prt.PrintFile(file, false, 0, 0, 0, false, ',');
        running = nullptr;
    };
    ASSERT_TRUE(job.run(""));
    ASSERT_FALSE(sizes.empty());
    for (const std::string &size : sizes)
        EXPECT_TRUE(std::regex_search(size, std::regex("^[0-9]+\\.[0-9] Kbytes"))) << size;
}

TEST(WinPrtProgress, AMaximisedCompactBoxBecomesTheFullOneForTheNextJob)
{
    NestedJob files("progress_forms");
    WinPrtJob job("progress_forms.pdf");
    job.shell.hostFiles["REPORT"] = files.hostFile;
    job.shell.setProgressSettings({true, true});
    CWinPrt *running = nullptr;
    // The compact box is told from the next one by its life, not its address: the allocator
    // may give the new box the old one's memory.
    QPointer<CMsgDlg> compact;
    bool compactSeen = false;
    QSize compactSize, fullSize;
    int fullLevel = 0;
    job.shell.onPump = [&] {
        CMsgDlg *box = running ? ShownProgressBox() : nullptr;
        if (!box || box->GetLevel() < 2)
            return;
        if (!compactSeen) {
            compactSeen = true;
            compact = box;
            compactSize = box->size();
            SaveGrab(*box, "print_progress_compact");
            box->m_bMax = true; // the user's maximise button
        } else if ((compact.isNull() || box != compact.data()) && fullSize.isEmpty()) {
            fullSize = box->size();
            fullLevel = box->GetLevel();
        }
    };
    job.during = [&](CWinPrt &prt) {
        running = &prt;
        EXPECT_TRUE(prt.PrintFile(files.jobFile, false, 0, 0, 0, false, ','));
        running = nullptr;
    };
    ASSERT_TRUE(job.run(""));
    ASSERT_FALSE(fullSize.isEmpty()) << "the box was made again";
    EXPECT_GT(fullSize.height(), compactSize.height());
    EXPECT_EQ(fullLevel, 2);
    EXPECT_FALSE(job.shell.progressSettings().compact);
}

TEST(WinPrtProgress, WithBoxesOffTheTitleTellsUnlessTheTestForcesTheBox)
{
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced);
        NestedJob files("progress_off");
        WinPrtJob job("progress_off.pdf");
        job.shell.hostFiles["REPORT"] = files.hostFile;
        job.shell.setProgressSettings({false, false});
        bool shown = false;
        job.during = [&](CWinPrt &prt) {
            prt.ForceProgressDialog(forced);
            job.shell.onPump = [&] {
                if (ShownProgressBox())
                    shown = true;
            };
            EXPECT_TRUE(prt.PrintFile(files.jobFile, false, 0, 0, 0, false, ','));
            job.shell.onPump = nullptr;
        };
        ASSERT_TRUE(job.run(""));
        EXPECT_EQ(shown, forced);
        if (!forced) {
            ASSERT_FALSE(job.shell.titles.empty());
            EXPECT_EQ(job.shell.titles.back(), std::nullopt) << "the window's own title comes back";
            EXPECT_NE(std::find(job.shell.titles.begin(), job.shell.titles.end(), "Printing 100%"),
                      job.shell.titles.end());
        } else {
            EXPECT_TRUE(job.shell.titles.empty());
        }
        // Boxes are on again for the rest of the program, and stay off for the next job.
        EXPECT_TRUE(CMsgDlg::AreMsgsEnabled());
        EXPECT_EQ(job.shell.progressSettings().enabled, forced);
    }
}

} // namespace
