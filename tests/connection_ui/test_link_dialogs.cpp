// The name resolution count-down and the session cycle's link choices, offscreen.
#include "connection_test_support.h"

#include "DialogDriver.h"

#include "connection/HostResolver.h"
#include "connection/ui/CDWMDlg.h"
#include "hostfiles/CDwmCache.h"
#include "connection/ui/CSockDlg.h"
#include "support/LibraryBoxes.h"
#include "connection/ui/LinkChoiceDlgs.h"

#include "platform/messagepump.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include <arpa/inet.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

namespace cycletest {
namespace {

using namespace std::chrono_literals;
using app::ui::dialogtest::saveGrab;
using app::ui::dialogtest::whenDialogOpens;
using connection::HostResolver;
using connection::ui::CDwmOrUdp;
using connection::ui::CServerFailed;
using connection::ui::CSockDlg;

// A name server that answers only when the test lets it (or after a few seconds). A cancelled
// look-up goes on on its worker thread after the test, so the look-up shares the server's state.
class SlowNameServer {
public:
    SlowNameServer()
    {
        // The predicate makes the order of events unimportant: if answer() ran before the look-up
        // began, wait_for sees the flag and returns at once. After five seconds without an answer
        // the wait ends and the same address is returned, so a forgotten answer() slows a test but
        // doesn't hang it.
        HostResolver::setLookup([state = m_state](const std::string &) {
            std::unique_lock lock(state->mutex);
            state->released.wait_for(lock, 5s, [&] { return state->answer; });
            return std::vector<uint32_t>{inet_addr("127.0.0.1")};
        });
    }
    ~SlowNameServer()
    {
        // The waiting look-up is released before the hook is emptied, so a worker left over from a
        // cancelled dialog ends promptly instead of sitting out its five seconds.
        answer();
        HostResolver::setLookup({});
    }
    void answer()
    {
        // The flag changes under the mutex the look-up holds while it tests it; otherwise the
        // notification could fall between that test and the sleep and be lost.
        std::lock_guard lock(m_state->mutex);
        m_state->answer = true;
        m_state->released.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable released;
        // Goes from false to true once and is not set back, so after answer() any further look-up
        // on this object returns without waiting.
        bool answer = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A missing label gives an empty string, which then fails the comparison with the expected times
// instead of dereferencing null.
std::string countDownOf(const CSockDlg &d)
{
    auto *label = d.item<QLabel>(CSockDlg::kCountDown);
    return label ? label->text().toStdString() : "";
}

TEST_F(CycleTest, TheCountDownRunsWhileTheNameIsLookedUpAndCancelEndsIt)
{
    SlowNameServer names;
    CSockDlg dialog;
    std::vector<std::string> shown;
    // Timers fire only from a running event loop, so both are set before ResolveHostName, which
    // has to keep events going while it waits. The lambdas can hold references to the locals
    // because these outlive that call.
    QTimer::singleShot(50ms, [&] {
        shown.push_back(countDownOf(dialog));
        saveGrab(dialog, "resolve_count_down");
    });
    // 1300 ms lies between the first and second one-second steps, so the label has gone from 02:00
    // to 01:59 and not yet to 01:58. It is also well short of the name server's own five seconds,
    // so the empty result comes from the cancel and not from a finished look-up.
    QTimer::singleShot(1300ms, [&] {
        shown.push_back(countDownOf(dialog));
        app::ui::dialogtest::clickButton(dialog, app::ui::IDCANCEL);
    });
    EXPECT_FALSE(dialog.ResolveHostName("slow.example"));
    EXPECT_TRUE(dialog.cancelled());
    EXPECT_FALSE(session::packetcanceled) << "the dialog's own cancel is not left for the session";
    EXPECT_EQ(shown, (std::vector<std::string>{"02:00", "01:59"}));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(CycleTest, ANameThatResolvesClosesTheCountDownWithItsAddress)
{
    SlowNameServer names;
    CSockDlg dialog;
    QTimer::singleShot(100ms, [&] { names.answer(); });
    const auto entry = dialog.ResolveHostName("host.example");
    // ASSERT rather than EXPECT, because the next line dereferences the entry.
    ASSERT_TRUE(entry);
    EXPECT_EQ(connection::addressText(entry->addresses.front()), "127.0.0.1");
    EXPECT_FALSE(dialog.cancelled());
}

TEST_F(CycleTest, TheRemoteGuiChoiceIsTcpOnlyWhenTheUserPicksIt)
{
    // The same number is the offset from the first radio button and the expected m_nChoice: 0
    // keeps the preset UDP, 1 picks the button after it. This relies on the two control ids being
    // consecutive.
    for (const int pick : {0, 1}) {
        CDwmOrUdp dialog;
        // Registered before DoModal, which returns only once this callback has clicked a button.
        whenDialogOpens<CDwmOrUdp>([&](CDwmOrUdp &d) {
            EXPECT_TRUE(d.item<QRadioButton>(CDwmOrUdp::kFirstChoice)->isChecked()) << "UDP is preset";
            d.item<QRadioButton>(CDwmOrUdp::kFirstChoice + pick)->setChecked(true);
            saveGrab(d, "dwm_or_udp");
            app::ui::dialogtest::clickButton(d, app::ui::IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), app::ui::IDOK);
        EXPECT_EQ(dialog.m_nChoice, pick);
    }
}

TEST_F(CycleTest, TheServerFailedRetryTakesThePortChosen)
{
    // Set before the dialog is constructed, so the option is in force whether it is read at
    // construction or on opening.
    shell.setExtOptions(CServerFailed::kShowPortsExt);
    CServerFailed dialog("CYCLEHOST", "127.0.0.1", 3256);
    std::string text;
    whenDialogOpens<CServerFailed>([&](CServerFailed &d) {
        // The text is copied out while the dialog is open and searched after DoModal. It must name
        // the port that failed, 3256, although the port picked for the retry is a different one.
        text = d.item<QLabel>(CServerFailed::kText)->text().toStdString();
        EXPECT_TRUE(d.item<QRadioButton>(CServerFailed::kClassicPort)->isChecked());
        d.item<QRadioButton>(CServerFailed::kQWindowsPort)->setChecked(true);
        saveGrab(d, "server_failed");
        app::ui::dialogtest::clickButton(d, CServerFailed::kRetry);
    });
    EXPECT_EQ(dialog.DoModal(), CServerFailed::kRetry);
    EXPECT_EQ(dialog.m_wPort, shell.qwindowsPort);
    EXPECT_NE(text.find("CYCLEHOST [127.0.0.1]"), std::string::npos) << text;
    EXPECT_NE(text.find("3256"), std::string::npos) << text;
}

} // namespace
} // namespace cycletest

namespace cycletest {
namespace {

using connection::ui::CDWMDlg;

// The remote GUI page without a sound mixer: the sound option stays off, and turning remote-GUI
// use on moves the profile to the Q-Windows port, stored only after Yes.
TEST_F(CycleTest, TheRemoteGuiPageMovesThePortAndStoresItOnlyOnYes)
{
    const std::filesystem::path file = std::filesystem::path(ORVEXWS_TEST_ROOT) / "test_connection_ui" / "dwm.qpf";
    std::filesystem::create_directories(file.parent_path());
    profile.m_strProfileFile = file.string();
    profile.m_wIPPort = profile.m_wFileIPPort = 3256;
    for (const int answer : {msgbox::kIdNo, msgbox::kIdYes}) {
        SCOPED_TRACE(answer);
        connection::ui::RemoteGuiSettings settings;
        settings.multimedia = CDWMDlg::kNewSoundBit; // stored, but there is no mixer
        // The No round leaves the port in use at 3299, so both ports are put back to 3256 for the
        // Yes round to start from the same profile.
        profile.m_wIPPort = profile.m_wFileIPPort = 3256;
        CDWMDlg page(settings, {false, false, &profile, 3256, 3299});
        // A static can be used in the handler without a capture, so the lambda stays captureless.
        // It is assigned in a separate statement because an initialiser would run only in the
        // first round and leave the second one answering No.
        static int s_answer;
        s_answer = answer;
        const LibraryBoxHandler old = SetLibraryBoxHandler([](const std::string &, unsigned, unsigned) { return s_answer; });
        app::ui::dialogtest::whenDialogOpens<CDWMDlg>([](CDWMDlg &d) {
            EXPECT_FALSE(d.GetDlgItem(CDWMDlg::kNewSound)->isEnabled());
            EXPECT_FALSE(d.GetDlgItem(CDWMDlg::kObjectsFirst)->isEnabled()) << "support is off";
            d.item<QCheckBox>(CDWMDlg::kDwmSupport)->setChecked(true);
            EXPECT_TRUE(d.GetDlgItem(CDWMDlg::kObjectsFirst)->isEnabled());
            app::ui::dialogtest::saveGrab(d, "remote_gui_page");
            app::ui::dialogtest::clickButton(d, app::ui::IDOK);
        });
        EXPECT_EQ(page.DoModal(), app::ui::IDOK);
        // The handler is global to the process, so the previous one goes back before the checks
        // and later tests don't get this answer.
        SetLibraryBoxHandler(old);
        EXPECT_TRUE(settings.dwmSupport);
        EXPECT_EQ(settings.multimedia & CDWMDlg::kNewSoundBit, 0u) << "no mixer: the sound bit is cleared";
        EXPECT_EQ(profile.m_wIPPort, 3299) << "the port in use follows whatever the answer";
        EXPECT_EQ(profile.m_wFileIPPort, answer == msgbox::kIdYes ? 3299 : 3256);
    }
}

// Default on the remote GUI page offers a cache folder the cache takes.
TEST_F(CycleTest, TheRemoteGuiPagesDefaultCacheFolderIsOneTheCacheTakes)
{
    connection::ui::RemoteGuiSettings settings;
    settings.cachePath = "/tmp";
    CDWMDlg page(settings, {false, false, &profile, 3256, 3299});
    app::ui::dialogtest::whenDialogOpens<CDWMDlg>([](CDWMDlg &d) {
        app::ui::dialogtest::clickButton(d, CDWMDlg::kDefaultCache);
        app::ui::dialogtest::clickButton(d, app::ui::IDOK);
    });
    // cachePath is worth checking only if the page closed with OK, hence the ASSERT.
    ASSERT_EQ(page.DoModal(), app::ui::IDOK);
    remotegui::CacheConfig cache = remotegui::CacheConfig::Load();
    // A result of -1 means the folder was refused. The comparison after it makes sure that the
    // cache took the very path the page stored, not a substitute.
    EXPECT_NE(cache.Apply(settings.cachePath, false), -1) << settings.cachePath;
    EXPECT_EQ(cache.folder, std::filesystem::path(settings.cachePath));
}

} // namespace
} // namespace cycletest
