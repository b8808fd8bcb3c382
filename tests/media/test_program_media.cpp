// The program's media shell: an error the media window meets while it serves a request is
// shown after the request has returned, so that the requester (a host waiting for its answer)
// is answered first, and from the main loop, so that no wait that pumps meanwhile (a session's
// start) is held by the box; the box still reaches the user, once for a report met again.
#include "FakeMci.h"

#include "app/frame/COrvexwsApp.h"
#include "app/peripherals/ProgramMedia.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "print/media/CMCIWnd.h"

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
    app::ui::ProgramMediaShell shell{app, [] { return nullptr; }};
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

} // namespace
