// The whole program against the cycle test host, headless: start-up with a profile to the
// connected state, typed keys reaching the host as scan codes, the host's answer on the
// screen, and the close that ends the session first.
#include "app/wiring/CycleSession.h"
#include "FrameBars.h"
#include "app/base/FrameSession.h"
#include "app/frame/SendDlgChoices.h"

#include "ProgramSession.h"

#include "platform/messagequeue.h"
#include "session/FileRequests.h"
#include "session/profile/CProfile.h"
#include "terminal/EmuClass.h"
#include "terminal/ui/ViewFrame.h"
#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"
#include "connection/HostFeatures.h"
#include "shell/ui/CTipOfDay.h"
#include "DialogDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

class SessionTest : public ::testing::Test, protected programtest::ProgramSession {
protected:
    void SetUp() override
    {
        startHost();
        if (HasFatalFailure())
            return;
        // Cases run at once, each against a host of its own: each has its own profile too.
        profileFile = writeProfile("test_app_ui", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    std::filesystem::path profileFile;
};

// What a session left half-way ends when the host's window state is cleared and when the host
// ends the session: the engine's printer pass-through here.
TEST_F(SessionTest, TheEmulationIsResetWithTheWindowStateAndTheSession)
{
    startProgram(profileFile);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    terminal::EmuClass &engine = *app.emulator();
    engine.setMode(terminal::kModePrinter);
    app.m_activity.ResetWndState();
    EXPECT_EQ(engine.mode(), terminal::kModeNormal) << "cleared with the window state";
    engine.setMode(terminal::kModePrinter);
    frame->session()->ResetSession();
    EXPECT_EQ(engine.mode(), terminal::kModeNormal) << "the host ended the session";
}

TEST_F(SessionTest, TheFileTransferTakesTheTcpPathOnlyWhereItMay)
{
    startProgram(profileFile);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    auto *session = dynamic_cast<CycleSession *>(frame->session());
    ASSERT_NE(session, nullptr);
    session::profile::CProfile &p = *session->Profile();
    p.m_bTcpService = 1;
    p.m_bHostgateMode = 0;
    app.SetGenOption(gen::kTcpServiceChannel, true);
    const auto link = session->FtxLinkValues();
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->tcpFilePath) << "the test host has the new file transfer";
    EXPECT_FALSE(link->serialLine);
    // The print path's codes follow the same test, for its negative handles only.
    EXPECT_TRUE(session::IsPrsFileHandle(-2));
    EXPECT_FALSE(session::IsPrsFileHandle(0));
    app.SetOption(opt::kOldFtx, true);
    EXPECT_FALSE(session->FtxLinkValues()->tcpFilePath) << "OldFtx forces the packet path";
    EXPECT_FALSE(session::IsPrsFileHandle(-2));
    app.SetOption(opt::kOldFtx, false);
    p.m_bHostgateMode = 1;
    EXPECT_FALSE(session->FtxLinkValues()->tcpFilePath) << "in server mode";
    p.m_bHostgateMode = 0;
    app.SetGenOption(gen::kTcpServiceChannel, false);
    EXPECT_FALSE(session->FtxLinkValues()->tcpFilePath) << "the TCP service setting is off";
}

// Every upgrade warning that opens while it lives: its text and whether it had its check box.
// Each is closed with OK, its box ticked ("do not show again") when tick is set.
class UpgradeBoxes {
public:
    UpgradeBoxes()
    {
        m_poll.callOnTimeout([this] { take(); });
        m_poll.start(10);
    }
    struct Seen {
        std::string text;
        bool checkBox;
    };
    std::vector<Seen> seen;
    bool tick = false;

private:
    void take()
    {
        auto *tip = dynamic_cast<CTipOfDay *>(QApplication::activeModalWidget());
        if (!tip || !tip->isVisible())
            return;
        auto *box = tip->item<QCheckBox>(CTipOfDay::kCheck);
        seen.push_back({tip->GetDlgItemText(CTipOfDay::kMessage), box->isVisible()});
        box->setChecked(tick);
        dialogtest::clickButton(*tip, IDOK);
    }
    QTimer m_poll;
};

// A host function that needs a newer server is refused; the user is told once per feature, and
// "do not show again" keeps the next warnings away.
TEST_F(SessionTest, AFeatureTheServerLacksIsToldOnceUntilTheUserSilencesTheWarnings)
{
    sessiontest::CycleTestHost::Options old;
    old.version = 300;
    startHost(old);
    profileFile = writeProfile("test_app_ui", caseName());
    startProgram(profileFile);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    ASSERT_NE(view->frame(), nullptr);
    terminal::ui::ViewFrame &services = *view->frame();
    app.SetGenOption(connection::gen::kWarningToUpgradeQWindows, true);
    UpgradeBoxes boxes;

    EXPECT_FALSE(services.featureSupported(connection::feature::kDesEncryption, "ExtFunc #20"));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_NE(boxes.seen[0].text.find(connection::msg::format(connection::feature::kDesEncryption)), std::string::npos)
        << boxes.seen[0].text;
    EXPECT_NE(boxes.seen[0].text.find("ExtFunc #20"), std::string::npos) << boxes.seen[0].text;
    EXPECT_NE(boxes.seen[0].text.find("version 3.10 is needed"), std::string::npos) << boxes.seen[0].text;
    EXPECT_TRUE(boxes.seen[0].checkBox);
    EXPECT_TRUE(app.IsGenOptionOn(connection::gen::kWarningToUpgradeQWindows)) << "left unticked";
    EXPECT_FALSE(services.featureSupported(connection::feature::kDesEncryption, "ExtFunc #20"));
    EXPECT_EQ(boxes.seen.size(), 1u) << "told once";
    EXPECT_TRUE(services.featureSupported(connection::feature::kTcpStart, "ExtFunc #21")) << "3.00 has it";

    boxes.tick = true;
    EXPECT_FALSE(services.featureSupported(9026, "ExtFunc #30"));
    EXPECT_EQ(boxes.seen.size(), 2u);
    EXPECT_FALSE(app.IsGenOptionOn(connection::gen::kWarningToUpgradeQWindows)) << "ticked: no more warnings";
    EXPECT_FALSE(services.featureSupported(33485, "ExtFunc #31"));
    EXPECT_EQ(boxes.seen.size(), 2u);
}

TEST_F(SessionTest, StartsConnectedKeysReachTheHostAndItsAnswerIsOnTheScreen)
{
    startProgram(profileFile);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    ASSERT_TRUE(pumpFor([&] { return screenText().find("READY") != std::string::npos; }))
        << screenText();
    EXPECT_EQ(framebars::paneText(*frame, pane::kState).rfind("Connected to CYCLEHOST", 0), 0u) << framebars::paneText(*frame, pane::kState);
    ASSERT_EQ(host->sessions().size(), 1u);
    EXPECT_EQ(host->sessions()[0].encryption, 0) << "the link runs plain unless encryption is configured";

    view->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, 0x28, 0x64, 0, "d");
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, 0x28, 0x64, 0, "d");
    QApplication::sendEvent(view, &release);
    // 'd' is make code 0x20 on the PC keyboard (break codes only when the host asks for them).
    const auto received = [&] {
        std::string all;
        for (const auto &s : host->sessions())
            all += s.received;
        return all;
    };
    ASSERT_TRUE(pumpFor([&] { return received().find('\x20') != std::string::npos; }, 3s))
        << "the host received: " << ::testing::PrintToString(received());
    EXPECT_TRUE(pumpFor([&] { return screenText().find("ECHO:") != std::string::npos; }))
        << screenText();

    platform::pumpUntil([] { return false; }, 300ms);
    const std::filesystem::path grabs = std::filesystem::path(ORVEXWS_BINARY_DIR) / "grabs";
    std::filesystem::create_directories(grabs);
    EXPECT_TRUE(frame->grab().save(QString::fromStdString((grabs / "orvexws_session.png").string())));

    // A close requested by another instance ends the session without asking, then the program.
    platform::postMessage(frame->id(), wm::WM_CLOSEREQUEST);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { platform::postQuitMessage(99); });
    guard.start(8000);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(frame->IsConnected());
}

// The frame's transfer dialog, counted; the user cancels it, or transfers when told to.
class CountingDialog : public TransferDialog {
public:
    std::optional<SendDlgValues> Run(const SendDlgValues &values, bool) override
    {
        ++runs;
        return transfers ? std::optional(values) : std::nullopt;
    }
    bool transfers = false;
    std::optional<SendDlgValues> SendDroppedFiles(const SendDlgValues &, const std::vector<std::string> &) override
    {
        return std::nullopt;
    }
    int runs = 0;
};

TEST_F(SessionTest, AHostsInteractiveTransferRequestOpensTheTransferDialogAndIsAnswered)
{
    startProgram(profileFile);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    ASSERT_TRUE(pumpFor([&] { return screenText().find("READY") != std::string::npos; })) << screenText();
    auto dialog = std::make_unique<CountingDialog>();
    CountingDialog *shown = dialog.get();
    frame->SetTransferDialog(std::move(dialog));
    const auto received = [&] { return host->sessions().at(0).received; };
    const size_t before = received().size();
    // A transfer request with extended flags: the second byte asks for the dialog (0x02) and a
    // binary result code (0x08).
    // The user's Cancel answers 500 (cancelled), a transfer 0.
    const std::string request("\x1b}HOST.TXT,PC.TXT,\x80\x0a\r", 21);
    host->sendToProgram(host->sessions().at(0).process, request);
    ASSERT_TRUE(pumpFor([&] { return shown->runs == 1; })) << "the dialog did not open";
    ASSERT_TRUE(pumpFor([&] { return received().size() >= before + 2; }, 3s)) << "no result code";
    EXPECT_EQ(received().substr(before, 2), std::string("\xf4\x01", 2)) << "cancelled";
    shown->transfers = true;
    host->sendToProgram(host->sessions().at(0).process, request);
    ASSERT_TRUE(pumpFor([&] { return shown->runs == 2; })) << "the dialog did not open again";
    ASSERT_TRUE(pumpFor([&] { return received().size() >= before + 4; }, 3s)) << "no result code";
    EXPECT_EQ(received().substr(before + 2, 2), std::string(2, '\0')) << "done: the dialog transferred";
}

} // namespace
} // namespace app::ui
