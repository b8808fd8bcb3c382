// The web update in the whole program, against the HTTPS test server: off until the user allows
// Internet use on the advanced features sheet (nothing is asked of the server before), then the
// About box's update button finds the signed offer, downloads it, checks it and stages it.
#include "app/frame/CAboutDlg.h"
#include "app/settings/CAdvFeatures.h"
#include "app/settings/CGenTogOpt.h"
#include "app/base/FrameIds.h"
#include "app/frame/COrvexwsApp.h"
#include "app/settings/WebUpdateConfig.h"
#include "shell/ui/WebUpdateButton.h"
#include "support/CProdUpdate.h"
#include "support/CQWSInetObj.h"
#include "support/WebUpdateSettings.h"

#include "DialogDriver.h"
#include "ProgramSession.h"
#include "platform/messagequeue.h"
#include "WebUpdateServer.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace app::ui {
namespace {

// The texts of the web update's boxes, as the user met them.
std::vector<std::string> g_boxes;

class WebUpdateProgram : public ::testing::Test, protected programtest::ProgramSession {
protected:
    void SetUp() override
    {
        startHost();
        if (HasFatalFailure())
            return;
        // The diagnostic mode (/DEBUG) has the advanced features sheet. The web update's boxes
        // wait for the scripted user, however late a loaded machine lets it answer: a box that
        // answered itself would take its default, and "keep a copy" would open a file dialog.
        startProgram(writeProfile("test_app_dialogs", "WEB_UPDATE"), {"/DEBUG", "/TIMEOUT=60"});
        if (IsSkipped() || HasFatalFailure())
            return;
        const fs::path dir = fs::path(std::getenv("XDG_CACHE_HOME")) / "web";
        m_server = std::make_unique<WebUpdateServer>(dir);
        ASSERT_FALSE(HasFatalFailure());
        // The program's own update settings point at the test server and trust its authority.
        const std::string name = app.m_settings.appName();
        support::web::WriteUpdatesText(name, "Base URL", m_server->url());
        support::web::WriteUpdatesText(name, "CA File", m_server->caFile().string());
        support::web::WriteUpdatesText(name, "Public Key", m_server->publicKey());
        WriteAll(dir / "tree/bin/orvexws", "#!/bin/sh\necho 3.30\n");
        m_archive = m_server->site() / "orvexws-3.30.tar.gz";
        Sh("tar czf '" + m_archive.string() + "' -C '" + (dir / "tree").string() + "' .");
        m_server->Publish("update.txt", "[" + name + "_ZAV]\nProduct1=" + name + "\n\n[" + name +
                                            "]\nversion=330\nsize=" + std::to_string(fs::file_size(m_archive)) +
                                            "\nsha256=" + WebUpdateServer::Sha256(m_archive) + "\ndownload=" +
                                            m_server->url("orvexws-3.30.tar.gz") + "\nplatform=Windows\n");
    }

    // Opens the About box and hands it to act.
    void about(const std::function<void(CAboutDlg &)> &act)
    {
        bool shown = false;
        dialogtest::whenDialogOpens<CAboutDlg>([&](CAboutDlg &d) {
            shown = true;
            act(d);
            app::ui::dialogtest::clickButton(d, IDOK);
        });
        platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kAbout);
        EXPECT_TRUE(shown);
    }

    // Ticks "Internet use allowed" on the advanced features sheet and presses OK; meanwhile
    // runs whileOpen with the sheet open. False when the sheet had no such row.
    bool allowInternetUse(const std::function<void()> &whileOpen = {})
    {
        bool allowed = false;
        dialogtest::whenDialogOpens<CAdvFeatures>([&](CAdvFeatures &sheet) {
            if (whileOpen)
                whileOpen();
            sheet.SetActivePage(2);
            auto *tree = dialogtest::frontTab<CGenTogOpt>(sheet)->item<QTreeWidget>(1199);
            for (QTreeWidgetItem *item : tree->findItems("Web update: Internet use allowed", Qt::MatchExactly)) {
                EXPECT_EQ(item->checkState(0), Qt::Unchecked) << "off by default";
                item->setCheckState(0, Qt::Checked);
                allowed = true;
            }
            dialogtest::clickSheetButton(sheet, IDOK);
        });
        platform::sendMessage(frame->id(), wm::WM_COMMAND, diag::kAdvFeatures);
        return allowed;
    }

    bool webUpdateIdle()
    {
        return pumpFor([&] { return app.webUpdate() && !app.webUpdate()->IsBusy(); }, std::chrono::seconds(60));
    }

    fs::path dataRoot() const { return fs::path(std::getenv("XDG_DATA_HOME")) / "orvexws"; }

    std::unique_ptr<WebUpdateServer> m_server;
    fs::path m_archive;
};

TEST_F(WebUpdateProgram, AsksNothingUntilAllowedThenStagesTheVerifiedOffer)
{
    // The start's background query, and the button, while Internet use is not allowed.
    app.DoWebQuery(true);
    ASSERT_TRUE(webUpdateIdle());
    about([](CAboutDlg &d) { EXPECT_FALSE(d.GetDlgItem(kWebUpdateButton)->isEnabled()); });
    EXPECT_FALSE(app.DoWebQuery(false));
    EXPECT_EQ(m_server->requests(), "");

    // The user allows it on the compatibility page of the advanced features sheet.
    ASSERT_TRUE(allowInternetUse());
    EXPECT_EQ(StoredWebUpdateConfiguration(app.m_settings), CQWSInetObj::kConfigInternetAllowed);

    // The button now starts the query. The user ticks the offer, keeps no copy of the
    // download, installs it and acknowledges the rest.
    bool offered = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *products = dynamic_cast<CProdUpdate *>(modal)) {
            offered = products->list()->count() == 1;
            products->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            g_boxes.push_back(box->text().toStdString());
            if (box->button(QMessageBox::Yes)) {
                box->button(box->text().startsWith("WARNING") ? QMessageBox::No : QMessageBox::Yes)->click();
            } else if (QAbstractButton *ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else {
                ADD_FAILURE() << "a box the web update does not show: " << g_boxes.back()
                              << "\nthe host's commands: " << ::testing::PrintToString(host->commands())
                              << "\nits link errors: " << ::testing::PrintToString(host->linkErrors());
                box->reject();
            }
        }
    });
    about([&](CAboutDlg &d) {
        ASSERT_TRUE(d.GetDlgItem(kWebUpdateButton)->isEnabled()) << "the running web update took the choice";
        app::ui::dialogtest::clickButton(d, kWebUpdateButton);
        user.start(50);
    });
    const std::string name = app.m_settings.appName();
    const std::string staged = "Version 3.30.00 of " + name + " is installed. It runs from the next start of " + name + ".";
    ASSERT_TRUE(pumpFor([&] { return !g_boxes.empty() && g_boxes.back() == staged; }, std::chrono::seconds(60)))
        << "boxes: " << ::testing::PrintToString(g_boxes);
    EXPECT_TRUE(offered);
    EXPECT_EQ(fs::read_symlink(dataRoot() / "current"), fs::path("versions/3.30.00"));
    EXPECT_EQ(ReadAll(dataRoot() / "current/bin/orvexws"), "#!/bin/sh\necho 3.30\n");
    EXPECT_EQ(m_server->requests(), "GET /update.txt\nGET /update.txt.sig\nGET /orvexws-3.30.tar.gz\n");
}

TEST_F(WebUpdateProgram, BeforeAnyQueryTheButtonFollowsTheStoredChoice)
{
    // An instance that is not the first makes no query at start, so it has no web update yet.
    ASSERT_EQ(app.webUpdate(), nullptr);
    StoreWebUpdateConfiguration(app.m_settings, CQWSInetObj::kConfigInternetAllowed);
    about([](CAboutDlg &d) { EXPECT_TRUE(d.GetDlgItem(kWebUpdateButton)->isEnabled()); });
    StoreWebUpdateConfiguration(app.m_settings, 0);
    about([](CAboutDlg &d) { EXPECT_FALSE(d.GetDlgItem(kWebUpdateButton)->isEnabled()); });
}

TEST_F(WebUpdateProgram, TheStartsQueryMadeWhileTheSheetIsOpenTakesTheChoiceMadeThere)
{
    // The start's background query comes a moment after the start, here while the user has the
    // sheet open: the web update it makes must still get the choice of that sheet.
    ASSERT_TRUE(allowInternetUse([&] {
        app.DoWebQuery(true);
        EXPECT_TRUE(webUpdateIdle());
    }));
    ASSERT_NE(app.webUpdate(), nullptr);
    EXPECT_EQ(app.webUpdate()->GetConfiguration(), CQWSInetObj::kConfigInternetAllowed);
    about([](CAboutDlg &d) { EXPECT_TRUE(d.GetDlgItem(kWebUpdateButton)->isEnabled()); });
}

TEST_F(WebUpdateProgram, APressWhileTheStartsQueryRunsShowsWhatTheServerOffers)
{
    ASSERT_TRUE(allowInternetUse());
    // The start's query (background queries not allowed: it asks the server nothing) has not
    // ended when the user presses Web Update: the press is the user's query, not refused.
    app.DoWebQuery(true);
    ASSERT_TRUE(app.webUpdate()->IsBusy());
    EXPECT_TRUE(app.webUpdate()->IsWebAvailable()) << "the About box's button is on";
    bool offered = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto *products = dynamic_cast<CProdUpdate *>(QApplication::activeModalWidget())) {
            offered = products->list()->count() == 1;
            products->reject();
        }
    });
    user.start(50);
    EXPECT_TRUE(app.DoWebQuery(false));
    ASSERT_TRUE(webUpdateIdle());
    EXPECT_TRUE(offered);
    EXPECT_EQ(m_server->requests(), "GET /update.txt\nGET /update.txt.sig\n");
}

} // namespace
} // namespace app::ui
