// The program's media shell: an error the media window meets while it serves a request is
// shown after the request has returned, so that the requester (a host waiting for its answer)
// is answered first, and from the main loop, so that no wait that pumps meanwhile (a session's
// start) is held by the box; the box still reaches the user, once for a report met again.
#include "FakeMci.h"

#include "app/frame/COrvexwsApp.h"
#include "app/peripherals/ProgramMedia.h"
#include "connection/CycleShell.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "print/media/CMCIWnd.h"
#include "print/media/MediaCodes.h"
#include "session/profile/CProfile.h"

#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QWidget *openBox()
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal : nullptr;
}

std::string textOf(QWidget &box)
{
    std::string text;
    for (const QLabel *label : box.findChildren<QLabel *>())
        text += label->text().toStdString() + "\n";
    return text;
}

class ProgramMedia : public ::testing::Test {
protected:
    void SetUp() override { channel.failing = {"open "}; } // no device takes the file
    bool Play() { return wnd.PlayRange("chime.wav", {0, 1}, &item, nullptr, 0, 0, 0); }
    // Reads and closes the first box that opens, then asks the main loop to stop once what
    // waits in it ran.
    void ReadFirstBox()
    {
        app::ui::dialogtest::whenModalOpens([this](QWidget *box) {
            read(*box);
            platform::postToMainLoop([] { platform::postQuitMessage(0); });
        });
    }
    // The main loop until it is asked to stop. A box still open after a time (a second, or a
    // first that opened where nobody read it) is read and closed, and the loop stops with 1.
    int RunMainLoop()
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [this] {
            platform::postQuitMessage(1);
            if (QWidget *box = openBox())
                read(*box);
        });
        guard.start(20000);
        return platform::runMessageLoop();
    }
    void read(QWidget &box)
    {
        told.push_back(textOf(box));
        static_cast<QDialog &>(box).reject();
    }

    app::ui::COrvexwsApp app;
    session::profile::CProfile *profile = nullptr; // the session's, none without one
    app::ui::ProgramMediaShell shell{app, [] { return nullptr; }, [this] { return profile; }};
    mediatest::FakeMci channel;
    media::CMCIWnd wnd{channel, shell};
    uint32_t item = 0;
    std::vector<std::string> told;
};

TEST_F(ProgramMedia, AnErrorBoxOpensFromTheMainLoopOnceTheRequestThatMetItHasReturned)
{
    ReadFirstBox();
    EXPECT_FALSE(Play());
    EXPECT_EQ(openBox(), nullptr) << "the request returned without waiting for the user";
    // A wait that pumps, as the session's start waiting for its host does.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(told.empty()) << "the box opened inside a wait, which it would hold until a click";
    EXPECT_EQ(RunMainLoop(), 0) << "no box opened";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("MCI Error="), std::string::npos) << told[0];
}

TEST_F(ProgramMedia, AnErrorMetAgainBeforeItsBoxClosedOpensNoSecondBox)
{
    ReadFirstBox();
    // A host's stream of failing requests.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Play());
    EXPECT_EQ(RunMainLoop(), 0) << "a second box opened, or none";
    EXPECT_EQ(told.size(), 1u);
    // Once it is closed, the report shows again.
    told.clear();
    ReadFirstBox();
    EXPECT_FALSE(Play());
    EXPECT_EQ(RunMainLoop(), 0) << "the report did not show again";
    EXPECT_EQ(told.size(), 1u);
}

// An MP3 file plays only with a session whose server has the MP3 support (3.10 on); the user
// on an older one is told once, and nothing is opened.
TEST_F(ProgramMedia, AnMp3FilePlaysOnlyWithAServerThatSupportsIt)
{
    struct Warnings : connection::CycleShell {
        void warnUpgrade(const connection::UpgradeWarning &w) override { told.push_back(w.text); }
        std::vector<std::string> told;
    } warnings;
    connection::setCycleShell(&warnings);
    channel.failing.clear();
    EXPECT_FALSE(shell.mayPlayMp3("song.mp3")) << "no session";
    EXPECT_TRUE(warnings.told.empty());

    const std::pair<uint16_t, bool> cases[] = {{235, false}, {300, false}, {310, true}, {320, true}};
    for (const auto &[version, allowed] : cases) {
        SCOPED_TRACE(version);
        session::profile::CProfile session;
        session.m_wServerVersion = version;
        profile = &session;
        warnings.told.clear();
        channel.log.clear();
        EXPECT_EQ(wnd.PlayRange("song.mp3", {media::kModeReplace, media::kDeviceByFile}, &item, nullptr, 0, 0, 0),
                  allowed);
        EXPECT_EQ(!channel.log.empty(), allowed) << "an open was tried";
        EXPECT_EQ(shell.mayPlayMp3("song.mp3"), allowed);
        if (allowed) {
            EXPECT_TRUE(warnings.told.empty());
        } else {
            ASSERT_EQ(warnings.told.size(), 1u) << "told once";
            EXPECT_NE(warnings.told[0].find("song.mp3"), std::string::npos) << warnings.told[0];
        }
        // The version check skipped, every feature counts as there.
        session.m_bSkipVersionCheck = 1;
        EXPECT_TRUE(shell.mayPlayMp3("song.mp3"));
        profile = nullptr;
    }
    connection::setCycleShell(nullptr);
}

} // namespace
