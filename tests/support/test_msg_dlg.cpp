// The message and progress box: silent and forced boxes, the cancel path with the caller's
// flag, back pointer and notify window, throttled progress on a fake clock, levels and
// saved states, the clock, the system-menu commands, and pictures of the boxes.
#include "support/CMsgDlg.h"
#include "support/FirstInstance.h"

#include "PeerProcess.h"

#include "platform/messagepump.h"
#include "platform/messagetarget.h"
#include "QtTestApp.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <memory>

namespace {

// Reaches the box's handlers as its window messages would.
class TestBox : public CMsgDlg {
public:
    using CMsgDlg::CMsgDlg;
    using CMsgDlg::OnSysCommand;
    using CMsgDlg::OnTimer;
};

// The box is forced by default, so it shows up even while boxes are turned off. What cancel and
// back point to must outlive the box, which writes to both.
std::unique_ptr<TestBox> makeBox(unsigned templateId, const char *const *texts = nullptr, int *cancel = nullptr,
                                 CMsgDlg **back = nullptr, bool forced = true)
{
    // The switch is static, so it is set around the construction alone and other boxes are not
    // affected.
    CMsgDlg::SetDLL_Resources(true);
    auto box = std::make_unique<TestBox>(templateId, "Copying", texts, true, forced, 0, cancel, back, nullptr,
                                         "ORVEXWS", true, true, 0, 0);
    CMsgDlg::SetDLL_Resources(false);
    return box;
}

std::string line(const CMsgDlg &box, int n)
{
    std::string out;
    return box.GetMsg(out, n);
}

// Presses a button as the user would: on a greyed button click() has no effect.
void click(CMsgDlg &box, int id)
{
    auto *button = dynamic_cast<QPushButton *>(box.Control(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// The window a box tells about its cancel.
class CancelListener : public platform::MessageTarget {
public:
    // Above WM_USER, in the range for a program's own messages.
    static constexpr platform::MessageId kCancelled = platform::WM_USER + 77;
    CancelListener() : MessageTarget(kHandlers) {}
    // Stays 0 until the message has come, which is what the waiting test looks for.
    platform::WParam box = 0;

private:
    platform::LResult onCancelled(const platform::Message &m)
    {
        box = m.wParam;
        return 0;
    }
    static const platform::MessageHandler kHandlers[1];
};
const platform::MessageHandler CancelListener::kHandlers[1] = {
    platform::handler<&CancelListener::onCancelled>(kCancelled)};

} // namespace

TEST(MsgDlg, SilentUnlessForced)
{
    // Applies to all boxes of the program, so it is turned on again at the end of the test.
    CMsgDlg::EnableMsgs(false);
    int cancel = 5;
    CMsgDlg *back = nullptr;
    auto silent = makeBox(30732, nullptr, &cancel, &back, false);
    EXPECT_EQ(cancel, 0) << "the caller's flag is cleared even for a silent box";
    EXPECT_EQ(back, silent.get()) << "a silent box is still the caller's box";
    EXPECT_FALSE(silent->IsEnabled());
    EXPECT_FALSE(silent->isVisible());
    // These calls have to be harmless on a box without a window, so that callers need not ask
    // whether it is shown. The lines and the progress read afterwards must still be empty and 0.
    silent->DispMsg("nothing", 0);
    silent->ReportProgress(5, 10);
    silent->Time2Go(0, 10, 5, true);
    silent->SetLevel(3);
    silent->IncrProgressContext(1);
    silent->SetTimer(1120, 0);
    EXPECT_EQ(line(*silent, 0), "");
    EXPECT_EQ(silent->GetLevelProgress(1), 0);

    auto forced = makeBox(30732);
    EXPECT_TRUE(forced->IsEnabled());
    EXPECT_TRUE(forced->isVisible());
    CMsgDlg::EnableMsgs(true);
}

TEST(MsgDlg, CaptionAndTexts)
{
    // The list ends at the null pointer; no count is passed.
    const char *const texts[] = {"first", "second", nullptr};
    auto box = makeBox(30732, texts);
    EXPECT_EQ(box->windowTitle().toStdString(), "ORVEXWS  -  Copying");
    EXPECT_EQ(line(*box, 0), "first");
    EXPECT_EQ(line(*box, 1), "second");
    EXPECT_EQ(line(*box, 2), "Progress") << "lines without a text keep the template's";
}

TEST(MsgDlg, CancelOnceThenHide)
{
    int cancel = 0;
    CMsgDlg *back = nullptr;
    auto box = makeBox(158, nullptr, &cancel, &back);
    EXPECT_EQ(back, box.get()) << "the box names itself in the caller's pointer";
    bool closed = false;
    // Toggles instead of setting true: a second call would turn it back to false and show up in
    // the last check.
    box->m_hInternet = [&] { closed = !closed; };

    click(*box, CMsgDlg::kCancelButton);
    EXPECT_EQ(cancel, 1);
    EXPECT_TRUE(box->IsCanceled());
    EXPECT_TRUE(closed);
    // Both buttons go grey after the first cancel, while the box stays up until the work has
    // noticed the flag.
    EXPECT_FALSE(box->Control(CMsgDlg::kCancelButton)->isEnabled());
    EXPECT_FALSE(box->Control(CMsgDlg::kContinueButton)->isEnabled());
    EXPECT_TRUE(box->isVisible());

    // Sent as a system command, since the greyed button can no longer be pressed.
    box->OnSysCommand(kScClose); // a second cancel ends the box
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(closed) << "the session is closed once only";

    // The box clears the caller's pointer when it is destroyed, so the caller is never left with a
    // dangling one.
    box.reset();
    EXPECT_EQ(back, nullptr);
}

TEST(MsgDlg, CancelTellsTheNotifyWindow)
{
    CancelListener listener;
    // Built directly because makeBox passes no notify window; the last two arguments are the
    // window and the message it gets.
    CMsgDlg box(30732, "Copy", nullptr, true, true, 0, nullptr, nullptr, nullptr, nullptr, true, false,
                listener.id(), CancelListener::kCancelled);
    click(box, CMsgDlg::kCancelButton);
    // The message is delivered while the queue is pumped. The 2 seconds are a limit, as the wait
    // ends with the first message.
    EXPECT_EQ(platform::pumpUntil([&] { return listener.box != 0; }, std::chrono::seconds(2)),
              platform::WaitResult::Done);
    EXPECT_EQ(listener.box, platform::WParam(&box));
}

TEST(MsgDlg, ResetCancelFlagForgetsTheCaller)
{
    int cancel = 0;
    auto box = makeBox(30732, nullptr, &cancel);
    click(*box, CMsgDlg::kCancelButton);
    box->ResetCancelFlag();
    EXPECT_FALSE(box->IsCanceled());
    EXPECT_TRUE(box->Control(CMsgDlg::kCancelButton)->isEnabled());
    // The first click set the flag to 1. Cleared by hand, it has to stay 0 after the next click,
    // as the box no longer knows it.
    cancel = 0;
    click(*box, CMsgDlg::kCancelButton);
    EXPECT_EQ(cancel, 0);
}

TEST(MsgDlg, SystemMenuCommands)
{
    auto box = makeBox(1003);
    // The low four bits of a system command are used by the system, so the handler has to ignore
    // the 0x2.
    box->OnSysCommand(kScMaximize | 0x2);
    box->OnSysCommand(kScMinimize);
    EXPECT_TRUE(box->m_bMax);
    EXPECT_TRUE(box->m_bMin);
    // Both commands are only noted in the flags for the caller; the box itself does not change its
    // state.
    EXPECT_FALSE(box->isMinimized());

    box->DisableButton(kScClose);
    EXPECT_FALSE(box->IsSysCommandEnabled(kScClose));
    EXPECT_TRUE(box->IsSysCommandEnabled(kScMaximize));
    EXPECT_TRUE(box->IsSysCommandEnabled(kScMinimize));
    EXPECT_TRUE(box->isVisible());
    box->OnSysCommand(kScClose);
    EXPECT_FALSE(box->IsCanceled()) << "a greyed Close does nothing";
}

TEST(MsgDlg, HideButtonSilencesLaterBoxes)
{
    auto box = makeBox(1003);
    click(*box, CMsgDlg::kHideButton);
    EXPECT_FALSE(box->IsEnabled());
    EXPECT_FALSE(CMsgDlg::AreMsgsEnabled());
    // An unforced box created now is silent, while the forced one on the next line still appears.
    EXPECT_FALSE(makeBox(1003, nullptr, nullptr, nullptr, false)->IsEnabled());
    EXPECT_TRUE(makeBox(1003)->IsEnabled());
    CMsgDlg::EnableMsgs(true);
}

TEST(MsgDlg, ProgressIsThrottledExceptAtTheEnd)
{
    FakeTicks clock;
    auto box = makeBox(30732);
    // 512 of 2048 is 25 %. The first report is shown at once and starts the interval.
    box->ReportProgress(512, 2048);
    EXPECT_EQ(line(*box, 2), "512 bytes (25 %)");
    // One millisecond short of a second, so the next report must not change the text.
    clock.advance(999);
    box->ReportProgress(1024, 2048);
    EXPECT_EQ(line(*box, 2), "512 bytes (25 %)");
    // A report with everything done is shown whatever the clock says, or the box would stop below
    // 100 %.
    box->ReportProgress(2048, 2048);
    // The decimal sign is taken from the line itself, as it depends on the locale.
    EXPECT_EQ(line(*box, 2), "2" + std::string(1, line(*box, 2)[1]) + "0 Kbytes (100 %)");
    EXPECT_EQ(box->GetLevelProgress(1), 100);

    // Past 4 GiB the percentage still counts.
    clock.advance(1'000);
    box->ReportProgress(5ull << 30, 10ull << 30);
    EXPECT_EQ(box->GetLevelProgress(1), 50);
}

TEST(MsgDlg, TimeToGoAndRate)
{
    FakeTicks clock;
    auto copy = makeBox(30732);
    const uint64_t start = support::TickCount();
    clock.advance(5'000);
    // Half was done in 5 seconds, so 5 are left. 10240 bytes in 5 seconds are 2048 bytes or 16384
    // bits a second, shown as 16 Kb.
    copy->Time2Go(start, 20480, 10240, true);
    EXPECT_EQ(line(*copy, 3), "00:00:05  [16 Kb/s]");

    auto print = makeBox(1003);
    print->Time2Go(start, 20480, 10240, true);
    EXPECT_EQ(line(*print, 3), "00:00:05  ") << "print boxes show no rate";
    print->SetLevel(2);
    clock.advance(1'000);
    print->Time2Go(start, 20480, 10240, false);
    EXPECT_EQ(line(*print, 4), "00:00:06  ") << "with levels the partial line";
}

TEST(MsgDlg, ClockCountsDownAndUp)
{
    FakeTicks clock;
    auto box = makeBox(30732);
    box->SetTimer(1120, 90'000);
    EXPECT_EQ(line(*box, 3), "01:30");
    clock.advance(1'000);
    // The clock is fake, so the timer's handler is called by hand to bring the line up to date.
    box->OnTimer(CMsgDlg::kClockTimer);
    EXPECT_EQ(line(*box, 3), "01:29");
    box->SetTimer(1120, 0); // runs already: unchanged
    clock.advance(1'000);
    box->OnTimer(CMsgDlg::kClockTimer);
    EXPECT_EQ(line(*box, 3), "01:28");
    // A running clock ignores a new start, so it has to be stopped before it can count up from
    // zero.
    box->KillTimer();

    box->SetTimer(1120, 0);
    EXPECT_EQ(line(*box, 3), "00:00");
    // 3700 seconds are 1 hour, 1 minute and 40 seconds; the hours appear only when there are some.
    clock.advance(3'700'000);
    box->OnTimer(CMsgDlg::kClockTimer);
    EXPECT_EQ(line(*box, 3), "01:01:40");
}

TEST(MsgDlg, LevelsAndSavedStates)
{
    auto box = makeBox(1003);
    const char *const texts[] = {"a", "b", "c", "d", "e", nullptr};
    box->ShowMsgs(texts);
    box->SetLevelProgress(40, 1);
    EXPECT_FALSE(box->Control(CMsgDlg::kSecondBar)->isEnabled());
    EXPECT_FALSE(box->Control(CMsgDlg::kLine0 + 4)->isVisible());

    box->IncrProgressContext(1);
    EXPECT_EQ(box->GetLevel(), 2);
    EXPECT_TRUE(box->Control(CMsgDlg::kSecondBar)->isEnabled());
    EXPECT_TRUE(box->Control(CMsgDlg::kLine0 + 4)->isVisible());
    EXPECT_EQ(dynamic_cast<QLabel *>(box->Control(CMsgDlg::kLevelText))->text(), "Level 2");
    box->SetPos(70); // moves the second bar now
    EXPECT_EQ(box->GetLevelProgress(2), 70);
    EXPECT_EQ(box->GetLevelProgress(1), 40);
    // This text and the 10 % for level 1 are changed so that the way back has something to undo.
    box->DispMsg("inner", 0);
    box->SetLevelProgress(10, 1);

    // Brings the saved state back: the text a, 40 % for level 1, and an empty second bar.
    box->IncrProgressContext(-1);
    EXPECT_EQ(box->GetLevel(), 1);
    EXPECT_EQ(line(*box, 0), "a");
    EXPECT_EQ(box->GetLevelProgress(1), 40);
    EXPECT_EQ(box->GetLevelProgress(2), 0);

    box->IncrProgressContext(-1); // nothing saved: only the level
    EXPECT_EQ(box->GetLevel(), 1);
    box->SetPage(12);
    EXPECT_EQ(dynamic_cast<QLabel *>(box->Control(CMsgDlg::kPageText))->text(), "Page 12");
}

TEST(MsgDlg, GenericMessage)
{
    auto box = makeBox(158);
    box->GenericDispMsg("Waiting for the other instance\nPress Cancel to stop");
    // The first line is a heading: its single line break is shown as three.
    EXPECT_EQ(line(*box, 0), "Waiting for the other instance\n\n\nPress Cancel to stop");
    box->CountDown(12);
    EXPECT_EQ(line(*box, 1), "") << "158 has no line 1";
    click(*box, CMsgDlg::kContinueButton);
    EXPECT_TRUE(box->m_bContinued);
    EXPECT_FALSE(box->Control(CMsgDlg::kCancelButton)->isEnabled());

    QSize size;
    auto *text = box->Control(CMsgDlg::kLine0);
    EXPECT_TRUE(CMsgDlg::SizeRequired4Msg(size, QRect(0, 0, 10, 10), "a longer line of text", text, 1000));
    EXPECT_GT(size.width(), 0);
    // Without a control there is nothing to measure with; the call fails and also resets the size
    // left from the line before.
    EXPECT_FALSE(CMsgDlg::SizeRequired4Msg(size, QRect(0, 0, 10, 10), "x", nullptr, 1000));
    EXPECT_EQ(size, QSize(0, 0));
}

TEST(MsgDlg, MissingTemplateGivesNoWindow)
{
    std::string said;
    // Queued before the box is built, because the report comes up inside the constructor.
    QTimer::singleShot(0, [&] {
        auto *report = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(report, nullptr);
        said = report->text().toStdString();
        report->button(QMessageBox::Ok)->click();
    });
    auto box = std::make_unique<CMsgDlg>(4242, "x", nullptr, true, true, 0, nullptr, nullptr, nullptr, nullptr,
                                         true, false, 0, 0);
    // The object can still be used after the failure but behaves like a silent box.
    EXPECT_FALSE(box->IsEnabled());
    EXPECT_EQ(said.rfind("Dialog '4242' was not found in 0x", 0), 0u) << said;
}

TEST(MsgDlg, Pictures)
{
    // With a fixed clock the times in the pictures are the same in each run.
    FakeTicks clock;
    const char *const print[] = {"Printing: 'REPORT.TXT'", "Page 3 of 7\nsending to the printer", nullptr};
    auto large = makeBox(1003, print);
    const uint64_t start = support::TickCount();
    large->SetLevel(2);
    large->SetLevelProgress(45, 1);
    large->SetLevelProgress(80, 2);
    large->SetPage(3);
    clock.advance(12'000);
    large->ReportProgress(3'500'000, 7'800'000);
    large->Time2Go(start, 7'800'000, 3'500'000, true);
    QCoreApplication::processEvents(); // the layout follows the new texts
    EXPECT_TRUE(large->grab().save(grabPath("msgdlg_1003_print.png")));

    const char *const copy[] = {"/data/archive.tar [4,2 Mbytes]", "/backup/archive.tar", nullptr};
    auto files = makeBox(30732, copy);
    files->Animate(230);
    files->ReportProgress(1'500'000, 4'400'000);
    files->Time2Go(start, 4'400'000, 1'500'000, true);
    QCoreApplication::processEvents(); // the layout follows the new texts
    EXPECT_TRUE(files->grab().save(grabPath("msgdlg_30732_copy.png")));

    auto generic = makeBox(158);
    generic->GenericDispMsg("Another instance is connecting.\nOne moment, please");
    QCoreApplication::processEvents(); // the layout follows the new texts
    EXPECT_TRUE(generic->grab().save(grabPath("msgdlg_158_generic.png")));
}

// The installer's wait while other instances close: box 158 with the library's texts, given
// up by Cancel, gone on from by Continue.
TEST(CloseAnyRunningBox, CancelGivesUpAndContinueGoesOn)
{
    const std::string app = "BOXAPP";
    PeerProcess stuck({"running", app, "401"}); // listed, but it never closes
    // The other instance answers once it is listed; starting the wait earlier could find nobody
    // running.
    ASSERT_EQ(stuck.readLine(), "ok");
    for (const int button : {CMsgDlg::kCancelButton, CMsgDlg::kContinueButton}) {
        std::string title, text;
        // Fires inside the wait of CloseAnyRunning, which blocks this function, so the captured
        // locals are still alive.
        QTimer::singleShot(200, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = dynamic_cast<CMsgDlg *>(w); box && box->isVisible()) {
                    title = box->windowTitle().toStdString();
                    // The texts of all labels are joined into one string, so the checks below look
                    // for parts and do not depend on which label holds them.
                    for (QLabel *label : box->findChildren<QLabel *>())
                        text += label->text().toStdString();
                    if (auto *b = qobject_cast<QAbstractButton *>(box->Control(button)))
                        b->click();
                }
        });
        // Cancel gives 0, so the installer stops; Continue gives another value although the other
        // instance still runs.
        EXPECT_EQ(CloseAnyRunning(app.c_str(), platform::WM_CLOSEREQUEST, 0, 0) != 0,
                  button == CMsgDlg::kContinueButton);
        EXPECT_TRUE(title.ends_with("Installer")) << title; // after the caller's name, as every box's caption
        EXPECT_NE(text.find("'BOXAPP' is currently running."), std::string::npos) << text;
        EXPECT_NE(text.find("instances of 'BOXAPP' currently running"), std::string::npos) << text;
    }
}
