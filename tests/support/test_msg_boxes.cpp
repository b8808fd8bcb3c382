// The library's message boxes: default answers, trace texts, time-outs on a fake clock,
// answers by the user, and a quit asked for while a box is up.
#include "support/AppName.h"
#include "support/CurrentResources.h"
#include "support/LibraryBoxes.h"
#include "support/MsgBoxes.h"

#include "platform/messagequeue.h"
#include "QtTestApp.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

using namespace msgbox;

// Runs action on the box once it is up (the box's own loop serves the timer).
void whenBoxIsUp(std::function<void(QMessageBox &)> action)
{
    // The action is copied into the timer, so it outlives this call. What it captures by reference
    // must live until the box has closed, which holds as the callers block in the box.
    QTimer::singleShot(0, [action] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "no box is up";
        action(*box);
    });
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(MsgBoxes, DefaultAnswerTable)
{
    struct Case { unsigned type; int answer; };
    // The default button picks the answer by position: the second of OK and Cancel is Cancel. A
    // position past the last button gives the last one, and a button set that is not known, such
    // as 0x6, counts as a single OK.
    for (const Case &c : {Case{kOk, kIdOk}, Case{kOk | kDefButton3, kIdOk}, Case{kOkCancel, kIdOk},
                          Case{kOkCancel | kDefButton2, kIdCancel}, Case{kOkCancel | kDefButton3, kIdCancel},
                          Case{kAbortRetryIgnore | kDefButton2, kIdRetry},
                          Case{kAbortRetryIgnore | kDefButton3, kIdIgnore}, Case{kYesNoCancel, kIdYes},
                          Case{kYesNoCancel | kDefButton3, kIdCancel}, Case{kYesNo | kDefButton2, kIdNo},
                          Case{kYesNo | kDefButton3, kIdNo}, // beyond the last button: the last one
                          Case{kYesNo | 0xF00, kIdNo}, Case{kRetryCancel, kIdRetry},
                          Case{kRetryCancel | kDefButton2, kIdCancel}, Case{0x6, kIdOk}, Case{0xF | kDefButton2, kIdOk}})
        EXPECT_EQ(DefaultMsgAnswer(c.type), c.answer) << std::hex << c.type;
}

TEST(MsgBoxes, TraceNames)
{
    std::string out;
    // The number shows the whole type, 0x4 + 0x100 + 0x20, while the name comes from the button
    // set alone.
    EXPECT_STREQ(FormatMsgButtons(&out, kYesNo | kDefButton2 | kIconQuestion), "0x00000124 - YES_NO");
    EXPECT_STREQ(FormatMsgButtons(&out, 0x7), "0x00000007 - Unknown");
    EXPECT_STREQ(FormatMsgAnswer(&out, kIdNo), "0x00000007 - NO");
    EXPECT_STREQ(FormatMsgAnswer(&out, 9), "0x00000009 - HELP");
    EXPECT_STREQ(FormatMsgAnswer(&out, 10), "0x0000000a - Unknown");
    // Without a string to write into there is no result, and both functions give null back.
    EXPECT_EQ(FormatMsgAnswer(nullptr, 1), nullptr);
    EXPECT_EQ(FormatMsgButtons(nullptr, 1), nullptr);
}

TEST(MsgBoxes, TimesOutWithTheDefaultAnswer)
{
    // Ticks come from this clock while it lives, so seconds and hours pass without real waiting.
    FakeTicks clock;
    SetMsgBoxTimer(5);
    bool shown = false;
    whenBoxIsUp([&](QMessageBox &box) {
        shown = box.text() == "Replace it?";
        // One millisecond short of the 5 seconds. The 120 ms that follow are real time, in which
        // the box can look at the clock and must stay open.
        clock.advance(4'999);
        QTimer::singleShot(120, [&] {
            EXPECT_TRUE(box.isVisible()) << "closed before its time";
            // Now 5999 ms have passed, over the limit; the trace counts whole seconds and so says
            // 5.
            clock.advance(1'000);
        });
    });
    EXPECT_EQ(ZAV_MessageBox("Replace it?", kYesNo | kDefButton2), kIdNo);
    EXPECT_TRUE(shown);
    const std::string trace = GetMsgBox_Traces();
    // rfind with position 0 matches only at the start, so this checks how the trace begins.
    EXPECT_EQ(trace.rfind("\n*******\nMessageBox()[Timer=5 sec]\nReplace it?\n0x00000104 - YES_NO", 0), 0u) << trace;
    EXPECT_TRUE(contains(trace, "\nMessageBox() TIMEOUTED !!!\n---\nReplace it?\n---")) << trace;
    EXPECT_TRUE(contains(trace, "\nDefault answer is MB_DEFBUTTON2 (0x00000007 - NO)")) << trace;
    EXPECT_TRUE(contains(trace, "\nAnswer=0x00000007 - NO [Elapsed=5 secs]\n********\n")) << trace;
    // The time-out set above applies to later boxes too, so it is taken back.
    SetMsgBoxTimer(0);
}

TEST(MsgBoxes, ATimeOutTooLongToCountNeverEndsTheBoxEarly)
{
    FakeTicks clock;
    // 4294968 seconds are 4294968000 ms: wrapped to 32 bits that would be 704 ms.
    SetMsgBoxTimer(4294968);
    whenBoxIsUp([&](QMessageBox &box) {
        // An hour is far beyond the wrapped value but far short of the real limit, so the box has
        // to be open still.
        clock.advance(3'600'000);
        QTimer::singleShot(120, [&box] {
            EXPECT_TRUE(box.isVisible()) << "closed before its time";
            box.button(QMessageBox::No)->click();
        });
    });
    // The default answer here would be Yes; No can come from the click alone.
    EXPECT_EQ(ZAV_MessageBox("Keep it?", kYesNo), kIdNo);
    EXPECT_FALSE(contains(GetMsgBox_Traces(), "TIMEOUTED"));
    SetMsgBoxTimer(0);
}

TEST(MsgBoxes, WithoutTimeOutTheUserAnswers)
{
    FakeTicks clock;
    whenBoxIsUp([&](QMessageBox &box) {
        clock.advance(3'600'000); // no time-out set: an hour changes nothing
        QTimer::singleShot(100, [&box, &clock] {
            clock.advance(2'500);
            box.button(QMessageBox::Retry)->click();
        });
    });
    EXPECT_EQ(ZAV_TimedMsgBox("Again?", kAbortRetryIgnore, 0, 0), kIdRetry);
    const std::string trace = GetMsgBox_Traces();
    EXPECT_FALSE(contains(trace, "TIMEOUTED")) << trace;
    // 3,600,000 + 2,500 ms are 3602.5 seconds, cut to 3602.
    EXPECT_TRUE(contains(trace, "\nAnswer=0x00000004 - RETRY [Elapsed=3602 secs]")) << trace;
}

TEST(MsgBoxes, QuitAskedForDuringABoxStaysPending)
{
    FakeTicks clock;
    whenBoxIsUp([&](QMessageBox &) {
        platform::postQuitMessage(7);
        // Past the 1,000 ms given to the box, so it closes by itself with its default answer and
        // not because of the quit.
        clock.advance(2'000);
    });
    EXPECT_EQ(ZAV_TimedMsgBox("Bye?", kOkCancel, 0, 1'000), kIdOk);
    // The box's own loop must leave the quit for the main loop. Taking it here also removes it, so
    // that it does not reach the next test.
    EXPECT_EQ(platform::MessageQueue::instance().takeQuit(), std::optional<int>(7));
}

TEST(MsgBoxes, CoreBoxesComeHere)
{
    FakeTicks clock;
    whenBoxIsUp([&](QMessageBox &box) { box.button(QMessageBox::No)->click(); });
    EXPECT_EQ(ShowLibraryBox("From the core", kYesNo), kIdNo);
    EXPECT_TRUE(contains(GetMsgBox_Traces(), "\nFrom the core\n0x00000004 - YES_NO")) << GetMsgBox_Traces();
}

TEST(MsgBoxes, AWindowOfItsOwnNamesItsBoxesWhileItAsks)
{
    std::vector<QString> titles;
    // The title is read before the click, as the click ends the box. A fresh answer is queued for
    // each box, since one timer serves one box.
    auto answerNo = [&](QMessageBox &box) {
        titles.push_back(box.windowTitle());
        box.button(QMessageBox::No)->click();
    };
    {
        const BoxCaption outer("Form Designer");
        {
            // The caption applies while this object lives. At the end of the block the outer
            // caption counts again, and after that the program's name.
            const BoxCaption inner("Inner");
            whenBoxIsUp(answerNo);
            ShowLibraryBox("Nested?", kYesNo);
        }
        whenBoxIsUp(answerNo);
        ShowLibraryBox("Save it?", kYesNo);
    }
    whenBoxIsUp(answerNo);
    ShowLibraryBox("The program's own", kYesNo);
    EXPECT_EQ(titles, (std::vector<QString>{"Inner", "Form Designer", QString::fromStdString(support::callerAppName())}));
}

TEST(MsgBoxes, TextsByNumber)
{
    // No answer is queued, so a box would block the test here.
    EXPECT_EQ(ZAV_MessageBox(49'999u, kOk, 0, false), -1) << "a missing text shows nothing";
    EXPECT_EQ(support::CurrentResources(), support::Module::Program);

    // The library's own text through DLL_MessageBox; the program's resources come back after.
    std::string shown;
    whenBoxIsUp([&](QMessageBox &box) {
        shown = box.text().toStdString();
        box.button(QMessageBox::Ok)->click();
    });
    // The number belongs to the library's texts, which the program's resources are not searched
    // for; the switch lasts for this call only.
    EXPECT_EQ(DLL_MessageBox(50002u, kOk, 0, false), kIdOk);
    EXPECT_EQ(shown, "Countdown time:");
    EXPECT_EQ(support::CurrentResources(), support::Module::Program);

    std::string loaded;
    EXPECT_TRUE(DLL_LoadString(50004, loaded));
    EXPECT_EQ(loaded, "Unknown");
}

TEST(MsgBoxes, MissingResourceNamesTheModule)
{
    std::string shown;
    whenBoxIsUp([&](QMessageBox &box) {
        shown = box.text().toStdString();
        box.button(QMessageBox::Ok)->click();
    });
    {
        // The format text 50001 is looked up in the current resources, so the library's are made
        // current for this block.
        const support::LibraryResourcesScope library;
        EXPECT_EQ(DLL_ResNotFound_ErrorMsgBox(50001, 777, kOk), kIdOk);
    }
    // The number after 0x differs from run to run, so the text is compared up to there and then
    // after it.
    EXPECT_EQ(shown.rfind("Dialog '777' was not found in 0x", 0), 0u) << shown;
    EXPECT_TRUE(contains(shown, " (*_Inet.DLL) instance.")) << shown;

    // Without its format there is no such box, only the report of the missing format.
    whenBoxIsUp([&](QMessageBox &box) {
        shown = box.text().toStdString();
        box.button(QMessageBox::Ok)->click();
    });
    // The format itself is missing this time, so the box names string 49998 and not the dialog.
    EXPECT_EQ(DLL_ResNotFound_ErrorMsgBox(49'998, 1, kOk), 1);
    EXPECT_EQ(shown.rfind("String '49998' was not found in 0x", 0), 0u) << shown;
}

TEST(MsgBoxes, ShowLastError)
{
    std::string out = "before:";
    // The text is added to what out already holds. No box is asked for, so none has to be
    // answered.
    EXPECT_EQ(ShowLastError(2, "Open", false, false, &out), 2u);
    EXPECT_EQ(out, "before:Open\nNo such file or directory - dwError=0x00000002 (2)");
    // Code 0 means no error: out stays as it was.
    EXPECT_EQ(ShowLastError(0, "Open", true, false, &out), 0u);
    EXPECT_EQ(out, "before:Open\nNo such file or directory - dwError=0x00000002 (2)");
    out.clear();
    // Set directly before the call, as other library calls in between could overwrite errno.
    errno = 13;
    EXPECT_EQ(ShowLastError(nullptr, false, true, &out), 13u);
    EXPECT_EQ(out, "Permission denied - dwError=0x0000000d (13)");
}

TEST(MsgBoxes, TracedBoxesAndModalDialogs)
{
    whenBoxIsUp([](QMessageBox &box) { box.button(QMessageBox::Cancel)->click(); });
    EXPECT_EQ(ZAV_MessageBox("Stop?", kOkCancel, 0), kIdCancel);
    const std::string traced = GetMsgBox_Traces();
    EXPECT_TRUE(contains(traced, "\nStop?\n0x00000001 - OK_CANCEL")) << traced;
    EXPECT_TRUE(contains(traced, "\nAnswer=0x00000002 - CANCEL [Elapsed=")) << traced;
    EXPECT_EQ(ZAV_MessageBox(49'997u, kOk, 0, false), -1);

    // No dialog gives 0 at once, without a loop being started.
    EXPECT_EQ(ZAV_DoModal(nullptr), 0);
    QDialog dialog;
    // Runs inside the dialog's own loop, the one moment when the switched resources can be seen.
    // The value passed to done() becomes the result of the call.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(support::CurrentResources(), support::Module::Support);
        dialog.done(5);
    });
    EXPECT_EQ(DLL_DoModal(&dialog), 5);
    EXPECT_EQ(support::CurrentResources(), support::Module::Program);
}
