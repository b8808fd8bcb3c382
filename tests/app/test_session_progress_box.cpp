// The box of a connection attempt: the link's description in its lines, the seconds left in
// the third, and a Cancel that stops the wait of the session's packets.
#include "app/wiring/SessionProgressBox.h"

#include "session/SessionShell.h"
#include "support/CMsgDlg.h"

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace app::ui {
namespace {

std::string line(CMsgDlg &box, int n)
{
    std::string text;
    return box.GetMsg(text, n);
}

TEST(SessionProgressBox, ShowsTheLinkAndItsCancelStopsTheWait)
{
    QWidget frame;
    SessionProgressBox progress;
    progress.Open(128, {"SALES", "10.0.0.7:3299", "", "Network connection", ""}, &frame);
    ASSERT_TRUE(progress.IsOpen());
    CMsgDlg &box = *progress.box();
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(line(box, 0), "SALES");
    EXPECT_EQ(line(box, 3), "Network connection");
    progress.ShowTexts({"SALES", "10.0.0.7:3299 [ UDP ]", "", "Network connection", ""});
    progress.ShowCountDown("12 seconds left");
    EXPECT_EQ(line(box, 1), "10.0.0.7:3299 [ UDP ]");
    EXPECT_EQ(line(box, 2), "12 seconds left");

    session::packetcanceled = false;
    auto *cancel = dynamic_cast<QPushButton *>(box.Control(CMsgDlg::kCancelButton));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());
    cancel->click();
    EXPECT_TRUE(session::packetcanceled);
    EXPECT_FALSE(cancel->isEnabled());
    // The next packet may be cancelled again.
    progress.EnableCancel();
    EXPECT_TRUE(cancel->isEnabled());
    session::packetcanceled = false;

    // A box for the session's end takes the place of the attempt's.
    progress.Open(129, {"SALES", "10.0.0.7:3299", "", "Network connection", ""}, &frame);
    EXPECT_NE(progress.box(), nullptr);
    progress.Close();
    EXPECT_FALSE(progress.IsOpen());
}

} // namespace
} // namespace app::ui
