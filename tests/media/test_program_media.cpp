// The program's media shell: an error the media window meets while it serves a request is
// shown after the request has returned, so that the requester (a host waiting for its answer)
// is answered first; the box still reaches the user.
#include "FakeMci.h"

#include "app/ui/COrvexwsApp.h"
#include "app/ui/ProgramMedia.h"
#include "platform/messagepump.h"
#include "print/media/CMCIWnd.h"

#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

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

TEST(ProgramMedia, AnErrorBoxOpensOnlyOnceTheRequestThatMetItHasReturned)
{
    app::ui::COrvexwsApp app;
    app::ui::ProgramMediaShell shell(app, [] { return nullptr; });
    mediatest::FakeMci channel;
    channel.failing = {"open "}; // no device takes the file
    media::CMCIWnd wnd(channel, shell);

    std::string told;
    app::ui::dialogtest::whenModalOpens([&](QWidget *box) {
        told = textOf(*box);
        static_cast<QDialog *>(box)->reject();
    });
    uint32_t item = 0;
    EXPECT_FALSE(wnd.PlayRange("chime.wav", {0, 1}, &item, nullptr, 0, 0, 0));
    EXPECT_EQ(openBox(), nullptr) << "the request returned without waiting for the user";
    EXPECT_TRUE(told.empty());
    ASSERT_EQ(platform::pumpUntil([&] { return !told.empty(); }, std::chrono::seconds(10)), platform::WaitResult::Done);
    EXPECT_NE(told.find("MCI Error="), std::string::npos) << told;
}

} // namespace
