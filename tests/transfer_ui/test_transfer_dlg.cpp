// The FTX list dialogs offscreen: the progress dialog running whole lists against the test
// host's file store (sent and received files compared with cmp), skips, cancel, a lost
// connection, the replace prompt's answers, the transfer query and the runner. Grabs of each
// state land in <build>/grabs/.
#include "ftx_test_support.h"

#include "transfer/FtxStrings.h"
#include "transfer/ReplaceRule.h"
#include "transfer/ui/CConfirmDlg.h"
#include "transfer/ui/CSuperFtx.h"
#include "transfer/ui/CTxQueryDlg.h"

#include "shell/ui/ContextHelp.h"
#include "DialogDriver.h"
#include "support/CMsgDlg.h"
#include "support/LibraryBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

namespace {

using namespace transfer;
using ftxtest::FtxTest;
using ftxtest::Transport;
namespace fs = std::filesystem;

// The directory is made on each call because mkpath also succeeds when it already exists, so tests
// can run alone or in any order. A save that fails marks the test failed but lets it go on.
void grab(QWidget &w, const QString &file)
{
    QDir().mkpath(QStringLiteral(ORVEXWS_GRAB_DIR));
    EXPECT_TRUE(w.grab().save(QStringLiteral(ORVEXWS_GRAB_DIR "/") + file));
}

QString labelText(const QWidget &w, int id)
{
    const auto *l = w.findChild<QLabel *>(QStringLiteral("ctl%1").arg(id));
    return l ? l->text() : QStringLiteral("<none>");
}

// Stands in for the user: each question is answered at once from a field the test sets beforehand,
// and most calls are counted or recorded so the test can check which questions came up. No box
// opens, so a dialog run cannot block here.
class ScriptedPrompts : public TransferPrompts {
public:
    bool confirmCancel(const std::string &) override { return ++cancelAsked, cancelAnswer; }
    bool askContinue(const std::string &text, bool *stopAsking) override
    {
        // The text is kept before answering, so the length of continueTexts is also the number of
        // times the question was asked.
        continueTexts.push_back(text);
        *stopAsking = stopAskingAnswer;
        return continueAnswer;
    }
    bool askRetry(const std::string &) override { return false; }
    bool askRemovePartial(const std::string &) override { return true; }
    int askReplace(const FileFacts &, const FileFacts &, bool offerResume) override
    {
        // One element is added per prompt, which lets a test read the size as the number of
        // replace prompts and the values as whether resume was offered.
        resumeOffers.push_back(offerResume);
        return replaceAnswer;
    }
    bool askForAll(const std::string &text) override { return forAllTexts.push_back(text), forAllAnswer; }
    bool showError(const std::string &text, bool) override { return errors.push_back(text), false; }

    bool cancelAnswer = true, continueAnswer = true, stopAskingAnswer = false, forAllAnswer = true;
    int replaceAnswer = confirm::kReplace, cancelAsked = 0;
    std::vector<std::string> continueTexts, forAllTexts, errors;
    std::vector<bool> resumeOffers;
};

class TransferDialog : public FtxTest {
protected:
    void SetUp() override
    {
        // The base set-up must run first, since localDir is read right after it. The trailing
        // slash matters too: receiveEntry forms local paths by plain concatenation.
        FtxTest::SetUp();
        pc = localDir.string() + "/";
    }
    TransferSession session()
    {
        // The session refers back to the fixture: the lambda reads the connected flag anew on each
        // call, and the rate pointer lets a measured speed outlive the dialog and reach the next
        // session.
        return TransferSession{link, [this] { return connected; }, &rate};
    }
    // Runs the list in the dialog; the grab is taken while the first file moves.
    uint16_t runList(TransferList &list, uint16_t options, const QString &grabName = {}, int *end = nullptr)
    {
        CTransferDlg dlg(session(), list, TranslateMode::None, options, CTransferDlg::Normal, list.totalSize(),
                         prompts, nullptr);
        // Without a grab name the flag starts out true, so the hook below takes no picture.
        bool grabbed = grabName.isEmpty();
        // The hook runs while exec() is working, which is how a test acts on a transfer in
        // progress. A non-empty label 1106 is the sign that a file is being shown.
        shell.onPump = [&] {
            if (!grabbed && dlg.isVisible() && !labelText(dlg, 1106).isEmpty()) {
                grabbed = true;
                grab(dlg, grabName);
            }
            if (onPump)
                onPump(dlg);
        };
        const int code = dlg.exec();
        // The hook holds references to the dialog and to locals of this call, so it has to go
        // before they do.
        shell.onPump = nullptr;
        if (end)
            *end = code;
        // Read here because the bar belongs to the dialog, which is destroyed on return.
        percent = dlg.findChild<QProgressBar *>()->value();
        return dlg.GetResultCode();
    }
    TransferEntry receiveEntry(const std::string &hostName, const std::string &localName)
    {
        // With an error code, file_size does not throw; for a missing file it returns the largest
        // value, which the cast turns into 4294967295. Write the host file before building its
        // entry.
        std::error_code ec;
        return {CTransferFile::kReceive, hostName, pc + localName, uint32_t(fs::file_size(hostFile(hostName), ec))};
    }

    ScriptedPrompts prompts;
    // Stays set between runList calls, so a test that runs several lists reuses the same hook and
    // resets only the variables it captured.
    std::function<void(CTransferDlg &)> onPump;
    bool connected = true;
    uint32_t rate = 0;
    int percent = -1; // as the progress bar showed it at the end
    std::string pc;
};

// Covers both directions in one list: two receives and a send, with a file of 3145728 bytes that
// lasts long enough for the grab and a 5-byte one that is over at once.
TEST_F(TransferDialog, RunsAWholeListBothWaysAgainstTheHostStore)
{
    connect(Transport::Tcp);
    ftxtest::writeFile(hostFile("/in/big.bin:S"), ftxtest::randomBytes(3 << 20, 1));
    ftxtest::writeFile(hostFile("/in/small.txt:S"), "small");
    ftxtest::writeFile(local("out.bin"), ftxtest::randomBytes(200000, 2));
    TransferList list;
    list.add(receiveEntry("/in/big.bin:S", "big.bin"));
    list.add(receiveEntry("/in/small.txt:S", "small.txt"));
    // For a send, the local path comes first and the host path second, the reverse of
    // receiveEntry. The size must match the 200000 bytes written above.
    list.add({CTransferFile::kSend, pc + "out.bin", "/up/out.bin:S", 200000});
    int end = 0;
    EXPECT_EQ(runList(list, opt::kReplace, "transfer-dlg-running.png", &end), 0);
    EXPECT_EQ(end, CTransferDlg::kAllDone);
    EXPECT_TRUE(ftxtest::sameFiles(local("big.bin"), hostFile("/in/big.bin:S")));
    EXPECT_TRUE(ftxtest::sameFiles(local("small.txt"), hostFile("/in/small.txt:S")));
    EXPECT_TRUE(ftxtest::sameFiles(local("out.bin"), hostFile("/up/out.bin:S")));
    EXPECT_TRUE(list.empty()); // the dialog empties its list
    EXPECT_EQ(percent, 100);
    EXPECT_GT(rate, 0u); // measured and kept for the next estimate
    EXPECT_TRUE(prompts.errors.empty());

    // The session goes on after the dialog closed its service connection.
    TransferList again;
    // A new local name means the file can only have come from this second run, not from the first.
    again.add(receiveEntry("/in/small.txt:S", "again.txt"));
    EXPECT_EQ(runList(again, opt::kReplace), 0);
    EXPECT_TRUE(ftxtest::sameFiles(local("again.txt"), hostFile("/in/small.txt:S")));
}

// The two results are separate: the dialog reports that it got through its list, while the result
// code is 501 since no file was transferred.
TEST_F(TransferDialog, AnEmptyListEndsAtOnce)
{
    connect(Transport::Udp);
    TransferList list;
    int end = 0;
    EXPECT_EQ(runList(list, opt::kReplace, {}, &end), 501);
    EXPECT_EQ(end, CTransferDlg::kAllDone);
}

// The dialogs are only constructed, not executed; clicking their help buttons directly is enough
// to raise the requests, so no connection is set up.
TEST_F(TransferDialog, HelpButtonsAskForTheirDialogsHelp)
{
    TransferList list;
    CTransferDlg dlg(session(), list, TranslateMode::None, 0, CTransferDlg::Normal, 0, prompts, nullptr);
    CTxQueryDlg query(1, 10, "a", "b", 0, 0, 0);
    // The first request says that no help file came with the program.
    const LibraryBoxHandler before = SetLibraryBoxHandler([](const std::string &, unsigned, unsigned) { return 1; });
    app::ui::dialogtest::HelpRequests requests;
    // The casts give both pointers one type, which a braced list in a range-for needs.
    for (QWidget *w : {static_cast<QWidget *>(&dlg), static_cast<QWidget *>(&query)}) {
        auto *help = w->findChild<QPushButton *>("ctl9");
        ASSERT_NE(help, nullptr);
        help->click();
    }
    const int context = int(app::ui::HelpCommand::Context);
    EXPECT_EQ(requests.take(), (std::vector<int>{context, context}));
    SetLibraryBoxHandler(before);
}

// The host and local texts are both four bytes long, so sizes could not tell a skipped file from a
// replaced one; the contents are compared instead.
TEST_F(TransferDialog, SkippedFilesShowTheWholeListDoneWithoutQuestions)
{
    connect(Transport::Udp);
    TransferList list;
    for (const char *name : {"a.txt", "b.txt"}) {
        ftxtest::writeFile(hostFile(std::string("/s/") + name + ":S"), "host");
        ftxtest::writeFile(local(name), "mine");
        list.add(receiveEntry(std::string("/s/") + name + ":S", name));
    }
    EXPECT_EQ(runList(list, opt::kSkip, "transfer-dlg-skipped.png"), 507);
    EXPECT_EQ(percent, 100);
    EXPECT_TRUE(prompts.continueTexts.empty());
    EXPECT_TRUE(prompts.errors.empty());
    for (const char *name : {"a.txt", "b.txt"})
        EXPECT_EQ(ftxtest::readFile(local(name)), "mine") << name;
}

// Three runs share one hook: a cancel with a file still to come, a cancel on the last file, and a
// cancel that is taken back. The clicked flag and the stream count are reset before each new run.
TEST_F(TransferDialog, CancelDuringAFileAsksToGoOnAndTheListEnds501)
{
    connect(Transport::Tcp);
    ftxtest::writeFile(hostFile("/c/first.bin:S"), ftxtest::randomBytes(4 << 20, 3));
    ftxtest::writeFile(hostFile("/c/second.txt:S"), "second");
    TransferList list;
    list.add(receiveEntry("/c/first.bin:S", "first.bin"));
    list.add(receiveEntry("/c/second.txt:S", "second.txt"));
    bool clicked = false;
    auto streams = [&] {
        // The commands are held in one local so that begin and end belong to the same sequence.
        // rfind with position 0 tests for a prefix: it matches only at the very start of the
        // command.
        const auto run = files->commandsRun();
        return std::count_if(run.begin(), run.end(), [](const std::string &c) { return c.rfind("TCP_READ", 0) == 0; });
    };
    // The count takes in commands from earlier runs, so a new stream shows only as a rise above
    // this baseline.
    auto before = streams();
    // Cancel while the first file's data streams.
    onPump = [&](CTransferDlg &dlg) {
        // The hook is called again and again during a run; the flag limits it to one click, which
        // the expected single cancel question depends on.
        if (!clicked && streams() > before) {
            clicked = true;
            grab(dlg, "transfer-dlg-canceling.png");
            dlg.findChild<QPushButton *>("ctl2")->click();
        }
    };
    EXPECT_EQ(runList(list, opt::kReplace), 0); // the second file went through
    EXPECT_EQ(prompts.cancelAsked, 1);
    // Asserted, not just expected, because the next line reads element 0.
    ASSERT_EQ(prompts.continueTexts.size(), 1u);
    EXPECT_NE(prompts.continueTexts[0].find("first.bin"), std::string::npos) << prompts.continueTexts[0];
    EXPECT_FALSE(fs::exists(local("first.bin")));
    EXPECT_TRUE(ftxtest::sameFiles(local("second.txt"), hostFile("/c/second.txt:S")));

    // Cancel on the last file: no question, and the list's result is 501.
    TransferList last;
    last.add(receiveEntry("/c/first.bin:S", "first.bin"));
    clicked = false;
    before = streams();
    prompts.continueTexts.clear();
    EXPECT_EQ(runList(last, opt::kReplace), 501);
    EXPECT_TRUE(prompts.continueTexts.empty());

    // Answering No to the cancel question changes nothing.
    TransferList kept;
    kept.add(receiveEntry("/c/first.bin:S", "first.bin"));
    clicked = false;
    before = streams();
    // With No as the answer the file must arrive whole, although the cancel button was clicked in
    // mid-transfer.
    prompts.cancelAnswer = false;
    EXPECT_EQ(runList(kept, opt::kReplace), 0);
    EXPECT_TRUE(ftxtest::sameFiles(local("first.bin"), hostFile("/c/first.bin:S")));
}

// Each form the host may ask for shows the transfer and its Cancel: the whole dialog, the
// caption only (its close button), or, hidden, a box of its own in the main window's
// bottom-right corner (its close button, without Maximize). A cancel there stops the file.
TEST_F(TransferDialog, EveryFormShowsTheTransferAndItsCancelStopsIt)
{
    connect(Transport::Tcp);
    ftxtest::writeFile(hostFile("/f/big.bin:S"), ftxtest::randomBytes(4 << 20, 5));
    QWidget mainWindow;
    mainWindow.setGeometry(60, 40, 900, 700);
    mainWindow.show();
    // Counts the read streams started so far, so that each form below can tell when its own file
    // has begun to move.
    auto streams = [&] {
        const auto run = files->commandsRun();
        return std::count_if(run.begin(), run.end(), [](const std::string &c) { return c.rfind("TCP_READ", 0) == 0; });
    };
    // One row per case: the first three fields set it up, the last four say what must be seen. A
    // null grabName means no picture.
    struct Form {
        int display;
        bool mainMinimised;
        const char *grabName;
        bool dialogOnScreen, cancelButtonShown, ownBox, titleElsewhere;
    };
    const Form forms[] = {
        {CTransferDlg::Normal, false, "transfer-form-whole.png", true, true, false, false},
        {CTransferDlg::Normal, true, nullptr, true, true, false, false},
        // The window manager draws the caption the caption-only form is.
        {CTransferDlg::CaptionOnly, false, nullptr, true, false, false, false},
        {CTransferDlg::CaptionOnly, true, nullptr, false, false, false, true},
        {CTransferDlg::Hidden, false, "transfer-form-box.png", false, false, true, true},
    };
    for (const Form &form : forms) {
        SCOPED_TRACE(testing::Message() << "display " << form.display << (form.mainMinimised ? ", minimised" : ""));
        if (form.mainMinimised)
            mainWindow.showMinimized();
        else
            mainWindow.showNormal();
        TransferList list;
        list.add(receiveEntry("/f/big.bin:S", "big.bin"));
        CTransferDlg dlg(session(), list, TranslateMode::None, opt::kReplace, form.display, list.totalSize(), prompts,
                         &mainWindow);
        QStringList titles;
        dlg.showTitleElsewhere = [&](const QString &title) { titles << title; };
        // Taken anew for each form, since the command record keeps growing through the loop.
        const auto before = streams();
        bool canceled = false;
        // Waits for the file's stream to start, then checks the form and cancels through whichever
        // control that form offers.
        shell.onPump = [&] {
            if (canceled || streams() == before)
                return;
            // Set before anything else, so a further pump during the checks or the closing does
            // not cancel twice.
            canceled = true;
            // A dialog can count as visible to Qt while WA_DontShowOnScreen keeps it off the
            // screen, so both are tested.
            EXPECT_EQ(dlg.isVisible() && !dlg.testAttribute(Qt::WA_DontShowOnScreen), form.dialogOnScreen);
            auto *cancel = dlg.findChild<QPushButton *>("ctl2");
            if (form.dialogOnScreen) {
                EXPECT_EQ(cancel->isVisible(), form.cancelButtonShown);
            }
            CMsgDlg *box = dlg.findChild<CMsgDlg *>(); // the hidden form's own box
            // Leaves only this lambda if it fails; the dialog's exec() goes on.
            ASSERT_EQ(box != nullptr, form.ownBox);
            if (box) {
                EXPECT_TRUE(box->isVisible());
                EXPECT_FALSE(box->IsSysCommandEnabled(kScMaximize));
                EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
                // Compares outer frames, not client areas. Without a frame the main window's
                // corner would be (959, 739), as QRect counts the last pixel inside: 60 + 900 - 1
                // and 40 + 700 - 1.
                EXPECT_EQ(box->frameGeometry().bottomRight(), mainWindow.frameGeometry().bottomRight());
                // The name is used without a null check, so a row that expects its own box must
                // give one.
                grab(*box, form.grabName);
                box->close();
            } else {
                if (form.grabName)
                    grab(dlg, form.grabName);
                // The caption-only form has no button to click, so closing the dialog stands for
                // its cancel, whether or not the main window is minimised.
                if (form.cancelButtonShown)
                    cancel->click();
                else
                    dlg.close();
            }
        };
        EXPECT_EQ(dlg.exec(), CTransferDlg::kAllDone);
        shell.onPump = nullptr;
        EXPECT_TRUE(canceled);
        EXPECT_EQ(dlg.GetResultCode(), 501); // the host hears a failure, not success
        EXPECT_FALSE(fs::exists(local("big.bin")));
        // The hidden form's progress is in the main window's title, and so is the caption-only
        // form's while the main window is minimised.
        EXPECT_EQ(!titles.isEmpty(), form.titleElsewhere) << titles.join('|').toStdString();
    }
    // Only the dialog's own Cancel asks first; the box's stops at once.
    EXPECT_EQ(prompts.cancelAsked,
              std::count_if(std::begin(forms), std::end(forms), [](const Form &f) { return !f.ownBox; }));
}

// The link itself is up; only the session's connected check reports the loss, from before the run
// starts. The dialog then ends with kStopped and 500 instead of finishing its list.
TEST_F(TransferDialog, ALostConnectionEndsTheDialog)
{
    connect(Transport::Udp);
    ftxtest::writeFile(hostFile("/l/a.txt:S"), "a");
    ftxtest::writeFile(hostFile("/l/b.txt:S"), "b");
    TransferList list;
    list.add(receiveEntry("/l/a.txt:S", "a.txt"));
    list.add(receiveEntry("/l/b.txt:S", "b.txt"));
    connected = false;
    int end = 0;
    EXPECT_EQ(runList(list, opt::kReplace, {}, &end), 500);
    EXPECT_EQ(end, CTransferDlg::kStopped);
    EXPECT_FALSE(fs::exists(local("b.txt")));
}

// The first file raises the replace prompt and then the for-all question. Yes to the latter
// carries Skip over to the other two files, so each question is counted once for three files.
TEST_F(TransferDialog, ReplacePromptAnswersHoldForTheRestWhenAsked)
{
    connect(Transport::Udp);
    TransferList list;
    for (const char *name : {"1.txt", "2.txt", "3.txt"}) {
        ftxtest::writeFile(hostFile(std::string("/r/") + name + ":S"), "new");
        ftxtest::writeFile(local(name), "old");
        list.add(receiveEntry(std::string("/r/") + name + ":S", name));
    }
    prompts.replaceAnswer = confirm::kSkip;
    prompts.forAllAnswer = true;
    EXPECT_EQ(runList(list, opt::kQuery), 507);
    EXPECT_EQ(prompts.resumeOffers.size(), 1u); // one prompt, then skipped silently
    EXPECT_EQ(prompts.forAllTexts.size(), 1u);
    for (const char *name : {"1.txt", "2.txt", "3.txt"})
        EXPECT_EQ(ftxtest::readFile(local(name)), "old") << name;
}

// Uses no transfer fixture, as these two dialogs need no connection. Widgets do need a running
// QApplication, so its absence ends the test before one is built.
TEST(TransferDialogs, ReplacePromptAndTransferQuery)
{
    ASSERT_NE(qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr);
    CConfirmDlg prompt({"/home/u/report.txt", 12345, 1700000000}, {"/usr/report.txt:S", 999, 1600000000}, false);
    grab(prompt, "transfer-replace-prompt.png");
    EXPECT_FALSE(prompt.findChild<QPushButton *>("ctl4")->isEnabled()); // resume not allowed
    // Looking for just "12" accepts the size 12345 with or without a separator between its digits.
    EXPECT_NE(labelText(prompt, 1111).indexOf("12"), -1);
    // Queued before exec() because exec() blocks; the zero timer fires once the dialog's event
    // loop runs and presses the button from inside it.
    QTimer::singleShot(0, &prompt, [&] { prompt.findChild<QPushButton *>("ctl5")->click(); });
    EXPECT_EQ(prompt.exec(), confirm::kSkip);

    CTxQueryDlg query(3, 1 << 20, "/home/u/", "/usr/data/:S", 1, opt::kQuery | opt::kSkip, 0);
    grab(query, "transfer-query.png");
    EXPECT_EQ(labelText(query, 1110), "3");
    EXPECT_EQ(labelText(query, 1112), ""); // no rate, no estimate
    // Both flags were passed in, and the dialog settles on one: query wins over skip.
    EXPECT_EQ(query.GetTargetFlags(), opt::kQuery);
    EXPECT_EQ(query.translation(), 1);
    query.findChild<QRadioButton *>("ctl1128")->setChecked(true);
    EXPECT_EQ(query.GetTargetFlags(), opt::kSkip);
    // The text is 100 seconds, which is 1000000 * 8 / 80000: a size in bytes over a rate in bits
    // per second.
    EXPECT_EQ(EstimatedTimeText(1000000, 80000), "00:01:40");
    CTxQueryDlg timed(1, 1000000, "a", "b", 0, 0, 80000);
    EXPECT_EQ(labelText(timed, 1112), "00:01:40");
    // With neither query nor skip among the options, replace is the choice.
    EXPECT_EQ(timed.GetTargetFlags(), opt::kReplace);
}

// Checks both routes of the runner: its own dialog, bracketed by a hold and a release, and the
// callback given by the host, which runs without a dialog.
TEST_F(TransferDialog, TheRunnerHoldsTheEmulationAndChoosesItsRoute)
{
    connect(Transport::Udp);
    ftxtest::writeFile(hostFile("/x/a.txt:S"), "runner");
    // Collects each change to the hold; 1 followed by -1 adds up to zero, so the emulation is left
    // as it was found.
    std::vector<int> holds;
    int zmodemRuns = 0;
    SuperFtxHost runnerHost{[&](int d) { holds.push_back(d); },
                      [&](TransferList &, uint16_t) { ++zmodemRuns; return uint16_t(0); }, {}, {}};
    {
        TransferList list;
        list.add(receiveEntry("/x/a.txt:S", "a.txt"));
        CSuperFtx runner(list, TranslateMode::None, opt::kReplace, CTransferDlg::Normal, 0, false, session(), prompts,
                         runnerHost, false);
        ASSERT_NE(runner.dialog(), nullptr);
        EXPECT_EQ(runner.DoTransfer(), 0);
    }
    // Checked after the block has closed, so anything the runner does in its destructor is counted
    // as well.
    EXPECT_EQ(holds, (std::vector<int>{1, -1}));
    EXPECT_EQ(ftxtest::readFile(local("a.txt")), "runner");
    TransferList list;
    // The last argument is what differs in the choice of route: true leaves dialog() null and
    // sends DoTransfer to the callback, even with an empty list.
    CSuperFtx zmodem(list, TranslateMode::None, opt::kReplace, CTransferDlg::Normal, 0, false, session(), prompts, runnerHost,
                     true);
    EXPECT_EQ(zmodem.dialog(), nullptr);
    zmodem.DoTransfer();
    EXPECT_EQ(zmodemRuns, 1);
}

} // namespace
