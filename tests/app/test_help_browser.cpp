// The help browser: links of host pages turned into cached host files, web links handed to the
// desktop, files outside the help folders refused, and the window's place kept.
#include "app/peripherals/ProgramWorkStation.h"
#include "shell/COrvexwsAppCore.h"
#include "shell/CSettingsStore.h"
#include "shell/ui/CHelpBrowserDlg.h"

#include "DialogDriver.h"
#include "tests/remotegui/DwmFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace app::ui {
namespace {

// Stands in for the host: `hostFiles` is what the host has, and `fetched` lists every path asked
// of it, in order. The cache works through two hooks, `localName` for where a host file lies and
// `fetch` for bringing it there, so a test can tell a cache hit from a new request.
class HelpCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::filesystem::path(ORVEXWS_TEST_ROOT) / "help_browser" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A copy left by an earlier run would count as cached, and its request would be missing
        // from `fetched`.
        std::filesystem::remove_all(root);
        cache.folder = root / "cache";
        std::filesystem::create_directories(cache.folder);
        // The leading slash has to go: joining a folder with an absolute path drops the folder.
        // "/usr/help/x.htm" becomes "usr/help/x.htm" below the cache folder.
        cache.localName = [this](const std::string &host) { return cache.folder / host.substr(1); };
        cache.fetch = [this](const std::string &host) {
            // Noted before the lookup, so a request for a file the host lacks counts too.
            fetched.push_back(host);
            if (!hostFiles.contains(host))
                return false;
            const std::filesystem::path local = cache.localName(host);
            // An ofstream creates no folders, and the host's path is kept as subfolders here.
            std::filesystem::create_directories(local.parent_path());
            // The temporary stream closes at the end of this statement, so the file is complete
            // when the caller reads it.
            std::ofstream(local) << hostFiles[host];
            return true;
        };
    }
    std::filesystem::path root;
    HelpFileCache cache;
    std::vector<std::string> fetched;
    std::map<std::string, std::string> hostFiles{
        {"/usr/help/page2.htm", "<p>Second page</p>"},
        {"/usr/help/x.htm", "<p>X</p>"},
        {"/usr/help/main.htm", "<h1>Form help</h1><p><a href=\"page2.htm\">next</a> "
                               "<a href=\"https://example.org/\">web</a> <a href=\"file:///etc/passwd\">x</a></p>"},
    };
};

TEST_F(HelpCache, TranslatesLinksToCachedHostFilesFetchedOnce)
{
    const std::string base = "/usr/help/main.htm";
    // The order matters: the second and fourth cases rely on the copy the first one fetched. The
    // fourth is a link that already has the cache folder in front; it must lead to the same file
    // as the bare "page2.htm", resolved against the folder of `base`.
    const struct {
        std::string text;
        std::optional<std::filesystem::path> local;
    } cases[] = {
        {"page2.htm", cache.folder / "usr/help/page2.htm"},
        {"page2.htm", cache.folder / "usr/help/page2.htm"},
        {"\\usr\\help\\x.htm", cache.folder / "usr/help/x.htm"},
        {cache.folder.string() + "/page2.htm", cache.folder / "usr/help/page2.htm"},
        {"missing.htm", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TranslateUrl(c.text, &cache, base), c.local) << c.text;
    // Five cases make three requests: both repeats of page2.htm are served from the cache, while
    // missing.htm is asked for and yields no path.
    EXPECT_EQ(fetched, (std::vector<std::string>{"/usr/help/page2.htm", "/usr/help/x.htm", "/usr/help/missing.htm"}));
    // Without a cache a link is followed as it is.
    EXPECT_EQ(TranslateUrl("page2.htm", nullptr, base), std::nullopt);
}

TEST_F(HelpCache, FollowsOnlyLocalPagesAndKeepsItsPlace)
{
    // The dialog opens a local file, so the first page must be in the cache before it is built.
    ASSERT_TRUE(cache.fetch("/usr/help/main.htm"));
    const std::filesystem::path first = cache.localName("/usr/help/main.htm");
    CSettingsStore settings;
    std::vector<QUrl> external;
    {
        // This window is destroyed before the second one is built, so its place can reach that one
        // only through `settings`.
        CHelpBrowserDlg dialog(first, settings, nullptr, &cache, "/usr/help/main.htm");
        // Records the address instead of starting the desktop's browser.
        dialog.openExternal = [&](const QUrl &url) { external.push_back(url); };
        EXPECT_NE(dialog.browser()->toPlainText().indexOf("Form help"), -1);
        dialog.show();
        dialogtest::saveGrab(dialog, "help_browser");

        dialog.followLink(QUrl("https://example.org/"));
        ASSERT_EQ(external.size(), 1u);
        EXPECT_NE(dialog.browser()->toPlainText().indexOf("Form help"), -1) << "the page stays";
        dialog.followLink(QUrl("file:///etc/passwd"));
        EXPECT_NE(dialog.browser()->toPlainText().indexOf("Form help"), -1);
        EXPECT_EQ(dialog.browser()->toPlainText().indexOf("root:"), -1);

        dialog.followLink(QUrl("page2.htm"));
        EXPECT_NE(dialog.browser()->toPlainText().indexOf("Second page"), -1);
        dialog.setGeometry(120, 90, 500, 300);
        dialog.reject();
    }
    CHelpBrowserDlg again(first, settings, nullptr, &cache, "/usr/help/main.htm");
    EXPECT_EQ(again.geometry(), QRect(120, 90, 500, 300));
}

// The host as the cache's transfer sees it: every request counted, the file written.
class CountingHost final : public remotegui::HostFileTransfer {
public:
    std::vector<std::string> requests;
    bool Transfer(const remotegui::HostTransfer &t, std::string &) override
    {
        requests.push_back(t.source);
        // The page names the host path it came from, so the browser's text shows which request
        // filled it. The target's folder must already exist.
        std::ofstream(t.target) << "<p>Fetched " << t.source << "</p>";
        return true;
    }
    std::optional<uint16_t> SessionHostNumber() const override { return 0; }
};

// The help window the program opens for a host's page: its links become files of the live
// session's cache, asked of the host on first use; it never outlives the work station.
TEST(HostHelpWindow, LinksOfAHostPageReachTheSessionsCache)
{
    remotegui::test::RecordingHost dwmHost;
    CountingHost host;
    dwmHost.transfer = &host;
    remotegui::NoMediaCommands media;
    remotegui::CDwm dwm(dwmHost, media, std::make_unique<remotegui::test::MemoryLink>(), false);
    COrvexwsAppCore core;
    QWidget frame;
    const RemoteGuiLinks links{frame, 0, core, [] { return nullptr; }, [] { return nullptr; },
                               [] { return nullptr; }, [](std::span<const uint8_t>) {}};
    remotegui::CDwm *live = &dwm;
    // The lambda holds `live` by reference, so the station sees the change when the test later
    // sets it to null.
    auto station = std::make_unique<ProgramWorkStation>(links, [&live] { return live; });

    const std::string base = "/usr/help/main.htm";
    const std::filesystem::path first = *dwm.cache().GetCacheFileName(base);
    std::filesystem::create_directories(first.parent_path());
    // Written by hand, so the first page costs no request and `host.requests` holds followed links
    // only.
    std::ofstream(first) << "<a href=\"page2.htm\">next</a>";
    station->ShowHelpPage(first.string(), base);
    // The dialog is a child of `frame`, which lives to the end of the test. The QPointer turns
    // null when the dialog is deleted, so the last check can tell that the station's end closed
    // it.
    QPointer<CHelpBrowserDlg> dialog = frame.findChild<CHelpBrowserDlg *>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isAllowedLocal(dwm.cache().GetCachePath() / "other.htm")) << "the session's cache folder";

    dialog->followLink(QUrl("page2.htm"));
    EXPECT_EQ(host.requests, std::vector<std::string>{"/usr/help/page2.htm"});
    EXPECT_NE(dialog->browser()->toPlainText().indexOf("Fetched /usr/help/page2.htm"), -1);
    dialog->followLink(QUrl("page2.htm"));
    EXPECT_EQ(host.requests.size(), 1u) << "a cached page is not asked for again";

    // A web link of the host's page goes through the web-address question, the look-alike
    // host in its ASCII form; No opens nothing.
    std::vector<std::string> boxes;
    QTimer user;
    // The question opens inside `followLink`, which returns only after it is answered, so a timer
    // started beforehand has to answer it. A tick that finds no visible box leaves the work to the
    // next one.
    QObject::connect(&user, &QTimer::timeout, [&boxes] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxes.push_back((box->text() + "\n" + box->informativeText()).toStdString());
        box->reject();
    });
    user.start(5);
    dialog->followLink(QUrl("https://xn--pple-43d.com/login"));
    user.stop();
    ASSERT_EQ(boxes.size(), 1u) << "the link opened without a question";
    // The line break in the searched text pins the end of the address: the host is shown without
    // "/login", and still in its xn-- form, since the decoded letters could pass for another name.
    EXPECT_NE(boxes[0].find("https://xn--pple-43d.com\n"), std::string::npos) << boxes[0];

    // Once the session is gone a link asks nobody: it is followed as it is.
    live = nullptr;
    dialog->followLink(QUrl("x.htm"));
    // x.htm was never fetched, so with a live session this link would have made a second request.
    EXPECT_EQ(host.requests.size(), 1u);

    station.reset();
    EXPECT_FALSE(dialog) << "the window outlived the cache it follows links through";
}

} // namespace
} // namespace app::ui
