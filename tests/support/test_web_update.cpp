// The web update against the HTTPS test server: a signed list, good and hostile downloads,
// the states left in the registry, the version folder, the posts, cancel and exit.
#include "QtTestApp.h"
#include "WebUpdateServer.h"

#include "platform/namedlock.h"
#include "support/AuxFormat.h"
#include "support/CMsgDlg.h"
#include "support/CProdUpdate.h"
#include "support/CQWSInetObj.h"
#include "support/CWork4WTS.h"
#include "support/DbgTrace.h"
#include "support/KbdLayout.h"
#include "support/LibraryBoxes.h"
#include "support/MachineId.h"
#include "support/RegStore.h"
#include "support/StrPrintf.h"
#include "support/SupportStrings.h"
#include "support/UpdateArchive.h"
#include "support/WebTransfer.h"
#include "support/WebUpdateDialogs.h"
#include "support/WebUpdateSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace web = support::web;
namespace strings = support::strings;

namespace {

constexpr const char *kApp = "WebUpdTest";
constexpr const char *kProduct = "OrvexWS";

// Answers like a user who says yes to everything, unless told otherwise, and records it all.
class ScriptedUi : public web::WebUpdateUi {
public:
    std::vector<std::string> asked;
    int answerQuestions = msgbox::kIdYes;
    int chooseAnswer = msgbox::kIdOk;
    std::vector<std::string> offered;
    bool formAnswer = true;
    web::ContactData contact{"me@example.org", "A&B=C+D", "Firm", "Town", "Land"};
    web::ContactData shown; // what the form showed when it opened
    int forms = 0;
    int boxes = 0;
    bool searching = false;
    std::function<void(uint64_t done)> onProgress;
    std::function<void()> cancel;
    std::function<void(const std::string &text)> onAsk;

    int Ask(const std::string &text, unsigned type) override
    {
        asked.push_back(text);
        if (auto script = onAsk)
            script(text);
        return (type & 0xf) == msgbox::kYesNo ? answerQuestions : msgbox::kIdOk;
    }
    void ShowSearching(bool on) override { searching = on; }
    int ChooseProducts(const std::vector<CProduct *> &products, uint32_t &) override
    {
        for (CProduct *p : products)
            offered.push_back(p->m_name);
        return chooseAnswer;
    }
    bool UpdateForm(web::ContactData &c) override
    {
        ++forms;
        shown = c;
        c = contact;
        return formAnswer;
    }
    std::unique_ptr<web::DownloadBox> OpenDownloadBox(const CProduct &, int, std::function<void()> c) override
    {
        ++boxes;
        cancel = std::move(c);
        struct Box : web::DownloadBox {
            ScriptedUi *ui;
            void Progress(uint64_t done, uint64_t) override
            {
                // A copy: the script may drop itself while it runs.
                if (auto script = ui->onProgress)
                    script(done);
            }
        };
        auto box = std::make_unique<Box>();
        box->ui = this;
        return box;
    }
    bool SaveFileCopyAs(const std::string &) override { return false; }

    bool saw(uint32_t id) const
    {
        const std::string text = strings::text(id);
        const std::string head = text.substr(0, std::min<size_t>(20, text.find('%')));
        for (const std::string &a : asked)
            if (a.rfind(head, 0) == 0)
                return true;
        return false;
    }
};

std::string productText(const std::string &key)
{
    char buf[200] = {};
    uint32_t length = sizeof buf;
    GetProductEntry(kProduct, key, buf, length, kApp);
    return buf;
}

class WebUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(std::getenv("XDG_CACHE_HOME")) / "web";
        fs::create_directories(m_dir);
        m_server = std::make_unique<WebUpdateServer>(m_dir);
        ASSERT_FALSE(HasFatalFailure());
        web::WriteUpdatesText(kApp, "Base URL", m_server->url());
        web::WriteUpdatesText(kApp, "CA File", m_server->caFile().string());
        web::WriteUpdatesText(kApp, "Public Key", m_server->publicKey());
        web::WriteUpdatesText(kApp, "Report URL", m_server->url("report"));
        SaveZAVProductVersion(kProduct, 32001, "Windows");
        // The good archive, as Debian's tar writes it.
        WriteAll(m_dir / "tree/bin/orvexws", "#!/bin/sh\necho new\n");
        WriteAll(m_dir / "tree/share/orvexws/README", "version 3.21\n");
        Sh("tar czf '" + (m_server->site() / "orvexws-3.21.tar.gz").string() + "' -C '" + (m_dir / "tree").string() +
           "' .");
        m_good = m_server->site() / "orvexws-3.21.tar.gz";
    }

    // The list of one product with the given download path, size and hash (defaults: the good
    // archive's).
    std::string list(const std::string &download = "orvexws-3.21.tar.gz", long size = -1,
                     std::string sha = {}) const
    {
        if (size < 0)
            size = long(fs::file_size(m_good));
        if (sha.empty())
            sha = WebUpdateServer::Sha256(m_good);
        const std::string url = download.rfind("http", 0) == 0 ? download : m_server->url(download);
        return std::string("[WebUpdTest_ZAV]\nProduct1=") + kProduct + "\n\n[" + kProduct +
               "]\nversion=321\ndate=01-02-2027\nsize=" + std::to_string(size) + "\nsha256=" + sha +
               "\ndownload=" + url + "\nUS_description=The work station.\nplatform=Windows\n";
    }

    std::unique_ptr<CQWSInetObj> makeObject()
    {
        auto ui = std::make_unique<ScriptedUi>();
        m_ui = ui.get();
        auto obj = std::make_unique<CQWSInetObj>(kApp, 320, false, "", std::move(ui));
        obj->m_bPackageManaged = false;
        obj->m_defaultContact = {}; // not the account the tests run under
        obj->SetConfiguration(CQWSInetObj::kConfigInternetAllowed);
        return obj;
    }

    // Runs an interactive query (or the background one of a start) to its end.
    void runQuery(CQWSInetObj &obj, bool background = false)
    {
        QEventLoop loop;
        obj.onIdle = [&] { loop.quit(); };
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&] { loop.quit(); });
        guard.start(15000);
        if (background)
            obj.WebQuery();
        else
            ASSERT_TRUE(obj.QueryWeb4Update());
        if (obj.IsBusy() || (m_ui && m_ui->searching))
            loop.exec();
        obj.onIdle = nullptr;
        ASSERT_TRUE(guard.isActive()) << "the web update did not end";
        if (m_ui) {
            EXPECT_FALSE(m_ui->searching);
        }
    }

    fs::path dataRoot() const { return fs::path(std::getenv("XDG_DATA_HOME")) / "orvexws"; }
    std::string tempFile() const { return m_products.empty() ? std::string() : m_products[0]; }

    fs::path m_dir;
    fs::path m_good;
    std::unique_ptr<WebUpdateServer> m_server;
    ScriptedUi *m_ui = nullptr;
    std::vector<std::string> m_products;
};

TEST_F(WebUpdate, FindsVerifiesAndStagesAnUpdate)
{
    m_server->Publish("update.txt", list());
    auto obj = makeObject();
    runQuery(*obj);
    EXPECT_FALSE(m_ui->saw(strings::kWebQueryFailed));
    ASSERT_EQ(m_ui->offered, std::vector<std::string>{kProduct});
    EXPECT_TRUE(m_ui->saw(strings::kInstallNow));
    EXPECT_TRUE(m_ui->saw(strings::kVersionStaged));
    EXPECT_EQ(productText("Upgrade Status"), "Installing");
    EXPECT_EQ(ReadAll(dataRoot() / "versions/3.21.00/bin/orvexws"), "#!/bin/sh\necho new\n");
    EXPECT_EQ(fs::read_symlink(dataRoot() / "current"), fs::path("versions/3.21.00"));
    EXPECT_EQ(ReadAll(dataRoot() / "current/share/orvexws/README"), "version 3.21\n");
    for (const fs::path &dir : {dataRoot(), dataRoot() / "versions", dataRoot() / "versions/3.21.00"})
        EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all) << dir;
    EXPECT_FALSE(fs::exists(obj->products()[0]->m_localFile)) << "the download stays in the temporary folder";
    EXPECT_EQ(m_server->posts(), "") << "posts went without the user's consent";
}

TEST_F(WebUpdate, WithoutLeaveToUseTheInternetNothingIsAskedOfTheServer)
{
    m_server->Publish("update.txt", list());
    auto obj = makeObject();
    m_ui->chooseAnswer = msgbox::kIdCancel;
    // Background queries allowed, the Internet not.
    obj->SetConfiguration(CQWSInetObj::kConfigBackgroundQuery);
    EXPECT_FALSE(obj->IsWebAvailable());
    EXPECT_FALSE(obj->QueryWeb4Update());
    runQuery(*obj, true);
    EXPECT_EQ(m_server->requests(), "");
    EXPECT_EQ(m_ui->asked, std::vector<std::string>{});
    obj->SetConfiguration(CQWSInetObj::kConfigBackgroundQuery | CQWSInetObj::kConfigInternetAllowed);
    runQuery(*obj, true);
    EXPECT_EQ(m_server->requests(), "GET /update.txt\nGET /update.txt.sig\n");
    EXPECT_EQ(m_ui->offered, std::vector<std::string>{kProduct});
}

TEST_F(WebUpdate, TheLongInstalledFormMeetsTheShortOfferedOne)
{
    // Installed 3.20.01 (long form), offered 3.21 (short form): the offer is newer.
    m_server->Publish("update.txt", list());
    auto obj = makeObject();
    m_ui->chooseAnswer = msgbox::kIdCancel;
    runQuery(*obj);
    EXPECT_EQ(m_ui->offered.size(), 1u);
    EXPECT_EQ(productText("Upgrade Status"), "Refused") << "Cancel in the product dialog refuses the offer";
    // An installed 3.22 (long form) is not offered 3.21.
    SaveZAVProductVersion(kProduct, 32200, "Windows");
    runQuery(*obj);
    EXPECT_EQ(m_ui->offered.size(), 1u);
    EXPECT_TRUE(m_ui->saw(strings::kNoNewVersions));
}

TEST_F(WebUpdate, TheDebugSwitchOffersAnInstalledVersionAgain)
{
    SaveZAVProductVersion(kProduct, 32200, "Windows");
    m_server->Publish("update.txt", list());
    auto obj = makeObject();
    m_ui->chooseAnswer = msgbox::kIdCancel;
    runQuery(*obj);
    EXPECT_TRUE(m_ui->offered.empty());
    CQWSInetObj::SetDebug(true);
    runQuery(*obj);
    CQWSInetObj::SetDebug(false);
    EXPECT_EQ(m_ui->asked.at(1), "OrvexWS- (Last=321, Curr=32200)\nSimulate CurrVer=0 ?");
    EXPECT_EQ(m_ui->offered, std::vector<std::string>{kProduct});
}

TEST_F(WebUpdate, TheDebugSwitchAsksBeforeOfferingAnotherCountrysOrPlatformsProduct)
{
    std::string text = list();
    text.replace(text.find("platform=Windows"), 16, "platform=ORVEX\ncountry=XX");
    m_server->Publish("update.txt", text);
    auto obj = makeObject();
    m_ui->chooseAnswer = msgbox::kIdCancel;
    runQuery(*obj);
    EXPECT_TRUE(m_ui->offered.empty()) << "without the debug switch nobody is asked";
    EXPECT_EQ(m_ui->asked.size(), 1u);
    std::string kbd;
    GetKbd(&kbd);
    const std::vector<std::string> questions{
        "(OrvexWS)\nCurrent kbd='" + kbd + "': prod country is 'XX'->NO.\nOk to allow to update it ?",
        "OrvexWS is a 'ORVEX' product (and cannot be automatically installed)\nOK to allow download it anyway ?"};
    for (int answer : {msgbox::kIdNo, msgbox::kIdYes}) {
        m_ui->asked.clear();
        m_ui->answerQuestions = answer;
        CQWSInetObj::SetDebug(true);
        runQuery(*obj);
        CQWSInetObj::SetDebug(false);
        ASSERT_GE(m_ui->asked.size(), 1u);
        EXPECT_EQ(m_ui->asked[0], questions[0]);
        if (answer == msgbox::kIdNo) {
            EXPECT_EQ(m_ui->asked.size(), 2u) << "a product not offered here is not asked about its platform";
            EXPECT_TRUE(m_ui->offered.empty());
        } else {
            ASSERT_GE(m_ui->asked.size(), 2u);
            EXPECT_EQ(m_ui->asked[1], questions[1]);
            EXPECT_EQ(m_ui->offered, std::vector<std::string>{kProduct});
        }
    }
}

struct Resume {
    const char *name;
    const char *path;
    bool tampered;
    bool staged;
};

class WebUpdateResume : public WebUpdate, public ::testing::WithParamInterface<Resume> {};

// An earlier run ended during the download: its first part waits in the temporary folder.
TEST_P(WebUpdateResume, AnInterruptedDownloadGoesOnFromWhereItStopped)
{
    const Resume &c = GetParam();
    m_server->Publish("update.txt", list(c.path));
    std::string temp;
    CWork4WTS::GetTempPathA(4096, temp);
    std::string part = ReadAll(m_good).substr(0, size_t(fs::file_size(m_good) / 2));
    if (c.tampered)
        part[10] = char(part[10] ^ 0x55);
    const std::string file = temp + "OrvexWS-orvexws-3.21.tar.gz";
    WriteAll(file, part);
    CProduct p(kApp);
    p.m_name = kProduct;
    p.m_version = 321;
    p.m_status = CProduct::kDownloading;
    p.SaveProduct();
    auto obj = makeObject();
    runQuery(*obj);
    ASSERT_EQ(obj->products()[0]->m_localFile, file);
    EXPECT_EQ(fs::exists(dataRoot() / "versions/3.21.00/bin/orvexws"), c.staged) << obj->products()[0]->m_message;
    EXPECT_EQ(m_server->ranges(), "/" + std::string(c.path) + "\tbytes=" + std::to_string(part.size()) + "-\n");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(productText("Upgrade Status"), c.staged ? "Installing" : "Prompt");
}

INSTANTIATE_TEST_SUITE_P(Table, WebUpdateResume,
                         ::testing::Values(Resume{"Continues", "orvexws-3.21.tar.gz", false, true},
                                           Resume{"StartsOverOnAWholeAnswer", "norange/orvexws-3.21.tar.gz", true, true},
                                           Resume{"ATamperedFirstPartFailsTheHash", "orvexws-3.21.tar.gz", true, false}),
                         [](const auto &param) { return std::string(param.param.name); });

struct BadDownload {
    const char *name;
    std::string download;
    long sizeDelta;
    bool wrongHash;
    int code;
};

class WebUpdateRefusals : public WebUpdate, public ::testing::WithParamInterface<BadDownload> {};

TEST_P(WebUpdateRefusals, NothingOfABadDownloadStays)
{
    const BadDownload &c = GetParam();
    const long size = long(fs::file_size(m_good)) + c.sizeDelta;
    m_server->Publish("update.txt", list(c.download, size, c.wrongHash ? std::string(64, 'a') : std::string()));
    auto obj = makeObject();
    runQuery(*obj);
    ASSERT_EQ(obj->products().size(), 1u);
    const CProduct &p = *obj->products()[0];
    EXPECT_EQ(p.m_rcode, c.code) << p.m_message;
    EXPECT_EQ(productText("Upgrade Status"), "Prompt");
    EXPECT_FALSE(fs::exists(p.m_localFile)) << "a refused download stays on disk";
    EXPECT_FALSE(fs::exists(dataRoot() / "versions"));
    EXPECT_TRUE(m_ui->saw(strings::kDownloadFailed));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebUpdateRefusals,
    ::testing::Values(BadDownload{"NotFound", "missing.tar.gz", 0, false, web::kHttpStatus},
                      BadDownload{"ShortBody", "short/orvexws-3.21.tar.gz", 0, false, web::kNetworkError},
                      BadDownload{"FewerThanSigned", "orvexws-3.21.tar.gz", 100, false, web::kShortBody},
                      BadDownload{"MoreThanSigned", "orvexws-3.21.tar.gz", -100, false, web::kWrongSize},
                      BadDownload{"OtherHash", "orvexws-3.21.tar.gz", 0, true, web::kWrongHash},
                      BadDownload{"PlainHttp", "http://127.0.0.1:9/orvexws-3.21.tar.gz", 0, false, web::kNotHttps},
                      BadDownload{"RedirectToHttp", "redirect/orvexws-3.21.tar.gz", 0, false, web::kHttpStatus}),
    [](const auto &param) { return std::string(param.param.name); });

struct BadList {
    const char *name;
    std::function<void(WebUpdateServer &, const std::string &)> publish;
    const char *traced; // what the trace says of the refusal
};

class WebUpdateLists : public WebUpdate, public ::testing::WithParamInterface<BadList> {};

TEST_P(WebUpdateLists, AnUnverifiedListOffersNothing)
{
    GetParam().publish(*m_server, list());
    auto obj = makeObject();
    const fs::path trace = m_dir / "trace.txt";
    _SetTrzName(trace.c_str());
    runQuery(*obj);
    _SetTrzName(nullptr);
    EXPECT_TRUE(m_ui->offered.empty());
    EXPECT_TRUE(m_ui->saw(strings::kWebQueryFailed));
    EXPECT_NE(ReadAll(trace).find(GetParam().traced), std::string::npos) << ReadAll(trace);
    EXPECT_EQ(productText("Upgrade Status"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebUpdateLists,
    ::testing::Values(BadList{"SignedByAnotherKey",
                              [](WebUpdateServer &s, const std::string &l) { s.Publish("update.txt", l, true); },
                              "update.txt refused: "},
                      BadList{"ChangedAfterSigning",
                              [](WebUpdateServer &s, const std::string &l) {
                                  s.Publish("update.txt", l);
                                  WriteAll(s.site() / "update.txt", l + "\n");
                              },
                              "update.txt refused: "},
                      BadList{"NoSignature",
                              [](WebUpdateServer &s, const std::string &l) {
                                  s.Publish("update.txt", l);
                                  fs::remove(s.site() / "update.txt.sig");
                              },
                              "update.txt.sig: "},
                      BadList{"NoList", [](WebUpdateServer &, const std::string &) {}, "update.txt: "}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(WebUpdate, AServerOfAnotherAuthorityIsNotTrusted)
{
    m_server->Publish("update.txt", list());
    web::WriteUpdatesText(kApp, "CA File", m_server->otherCaFile().string());
    auto obj = makeObject();
    runQuery(*obj);
    EXPECT_TRUE(m_ui->saw(strings::kWebQueryFailed));
    EXPECT_TRUE(m_ui->offered.empty());
}

TEST_F(WebUpdate, AServerNamedOtherwiseIsNotTrusted)
{
    // Same authority, but the certificate names another host than the address asked for.
    WebUpdateServer wrong(m_dir, "wrong");
    wrong.Publish("update.txt", list());
    web::WriteUpdatesText(kApp, "Base URL", wrong.url());
    auto obj = makeObject();
    runQuery(*obj);
    EXPECT_TRUE(m_ui->saw(strings::kWebQueryFailed));
    EXPECT_TRUE(m_ui->offered.empty());
}

TEST_F(WebUpdate, AnAdditionalListCountsOnlySigned)
{
    const std::string extra = std::string("[WebUpdTest_QSC]\nProduct1=Extra\n\n[Extra]\nversion=100\nsize=10\nsha256=") +
                              std::string(64, 'b') + "\ndownload=" + m_server->url("extra.tar.gz") + "\n";
    m_server->Publish("update.txt", "[General_ZAV]\nQSC_Update=" + m_server->url("extra.txt") + "\n" + list());
    m_server->Publish("extra.txt", extra, true);
    auto obj = makeObject();
    m_ui->chooseAnswer = msgbox::kIdCancel;
    runQuery(*obj);
    EXPECT_EQ(m_ui->offered, std::vector<std::string>{kProduct}) << "an additional list signed by another key counted";
    m_server->Publish("extra.txt", extra);
    m_ui->offered.clear();
    runQuery(*obj);
    EXPECT_EQ(m_ui->offered, (std::vector<std::string>{kProduct, "Extra"}));
}

TEST_F(WebUpdate, NoQueryStartsWhileADownloadRuns)
{
    // A new list would drop the product whose download is still coming.
    m_server->Publish("update.txt", list("slow/orvexws-3.21.tar.gz"));
    auto obj = makeObject();
    bool tried = false;
    m_ui->onProgress = [&](uint64_t) {
        m_ui->onProgress = nullptr;
        tried = true;
        EXPECT_FALSE(obj->WebQuery()) << "the start's background query";
        EXPECT_FALSE(obj->IsWebAvailable());
        EXPECT_FALSE(obj->QueryWeb4Update());
        EXPECT_TRUE(m_ui->saw(strings::kUpdateBusy)) << "the user is told why";
    };
    runQuery(*obj);
    EXPECT_TRUE(tried);
    EXPECT_EQ(fs::read_symlink(dataRoot() / "current"), fs::path("versions/3.21.00"));
}

TEST_F(WebUpdate, NoQueryStartsWhileADownloadedUpdateIsInstalled)
{
    // The questions after the download run the event loop, where the start's background query
    // or a press may come: a new list then would drop the product being installed.
    m_server->Publish("update.txt", list());
    auto obj = makeObject();
    bool tried = false;
    m_ui->onAsk = [&](const std::string &text) {
        if (text != strings::text(strings::kKeepDownloadCopy, {obj->products()[0]->m_localFile}))
            return;
        tried = true;
        EXPECT_FALSE(obj->WebQuery()) << "the start's background query";
        EXPECT_FALSE(obj->IsWebAvailable());
        EXPECT_TRUE(obj->IsBusy());
    };
    runQuery(*obj);
    EXPECT_TRUE(tried);
    EXPECT_EQ(fs::read_symlink(dataRoot() / "current"), fs::path("versions/3.21.00"));
    EXPECT_FALSE(obj->IsBusy());
}

TEST_F(WebUpdate, APressDuringTheBackgroundQueryGetsItsAnswer)
{
    // Installed is newer than the offer: a background query says nothing, the user's says so.
    SaveZAVProductVersion(kProduct, 32200, "Windows");
    m_server->Publish("update.txt", list());
    auto obj = makeObject();
    obj->SetConfiguration(CQWSInetObj::kConfigBackgroundQuery | CQWSInetObj::kConfigInternetAllowed);
    QEventLoop loop;
    obj->onIdle = [&] { loop.quit(); };
    EXPECT_TRUE(obj->WebQuery());
    EXPECT_TRUE(obj->IsWebAvailable());
    EXPECT_TRUE(obj->QueryWeb4Update());
    EXPECT_TRUE(m_ui->searching);
    QTimer::singleShot(15000, &loop, [&] { loop.quit(); });
    loop.exec();
    obj->onIdle = nullptr;
    EXPECT_FALSE(obj->IsBusy());
    EXPECT_FALSE(m_ui->searching);
    EXPECT_EQ(m_ui->asked, std::vector<std::string>{strings::text(strings::kNoNewVersions)});
    EXPECT_EQ(m_server->requests(), "GET /update.txt\nGET /update.txt.sig\n") << "one query";
}

TEST_F(WebUpdate, CancelEndsTheDownloadAndRemovesIt)
{
    // Bigger than a few pieces, so the slow body is still coming when Cancel is pressed.
    WriteAll(m_dir / "tree/share/orvexws/big", std::string(8000, 'x'));
    for (int i = 0; i < 20; ++i)
        WriteAll(m_dir / "tree/share/orvexws/noise" / std::to_string(i), std::to_string(std::rand()) + std::string(500, char('a' + i)));
    Sh("tar cf '" + m_good.string() + "' -C '" + (m_dir / "tree").string() + "' .");
    m_server->Publish("update.txt", list("slow/orvexws-3.21.tar.gz"));
    auto obj = makeObject();
    m_ui->onProgress = [&](uint64_t) {
        m_ui->onProgress = nullptr;
        EXPECT_EQ(obj->IsDLoadingAnyProduct(), std::string("\n") + kProduct);
        // As the box's button would: from the event loop.
        QTimer::singleShot(0, [&] { m_ui->cancel(); });
    };
    runQuery(*obj);
    const CProduct &p = *obj->products()[0];
    EXPECT_EQ(p.m_rcode, web::kTransferCanceled);
    EXPECT_EQ(p.m_message.rfind("User Canceled", 0), 0u) << p.m_message;
    EXPECT_FALSE(fs::exists(p.m_localFile));
    EXPECT_EQ(productText("Upgrade Status"), "Prompt");
    EXPECT_FALSE(m_ui->saw(strings::kDownloadFailed));
}

TEST_F(WebUpdate, ExitDuringADownloadAsksAndCancelsOnYes)
{
    Sh("head -c 30000 /dev/urandom > '" + (m_dir / "tree/share/orvexws/big").string() + "'");
    Sh("tar cf '" + m_good.string() + "' -C '" + (m_dir / "tree").string() + "' .");
    m_server->Publish("update.txt", list("slow/orvexws-3.21.tar.gz"));
    auto obj = makeObject();
    bool kept = false, exited = false;
    m_ui->onProgress = [&](uint64_t) {
        m_ui->onProgress = nullptr;
        // As the frame's close would: from the event loop.
        QTimer::singleShot(0, [&] {
            m_ui->answerQuestions = msgbox::kIdNo;
            kept = !obj->Check_B4_Exit() && obj->IsBusy();
            m_ui->answerQuestions = msgbox::kIdYes;
            exited = obj->Check_B4_Exit();
            obj->onIdle();
        });
    };
    runQuery(*obj);
    EXPECT_TRUE(kept) << "No did not keep the download going";
    EXPECT_TRUE(exited);
    EXPECT_TRUE(m_ui->saw(strings::kExitCancelsDownloads));
    EXPECT_FALSE(obj->IsBusy());
    EXPECT_FALSE(fs::exists(obj->products()[0]->m_localFile));
    EXPECT_EQ(productText("Upgrade Status"), "Prompt");
}

TEST_F(WebUpdate, PostsGoOnlyWithConsentFormEncoded)
{
    web::WriteUpdatesText(kApp, "Post Reports", "Yes");
    m_server->Publish("update.txt", list());
    auto obj = makeObject();
    // The machine's name for the user fills the form's empty name and goes beside the typed one.
    obj->m_defaultContact.name = "Ann Default";
    CHostEntry newest, last;
    newest.m_strName = "NEWHOST";
    newest.m_strAddress = "10.0.0.9";
    newest.m_wPort = 1011;
    newest.m_wVer = 310; // older than this program: the subject's first version
    last.m_strName = "LASTHOST";
    last.m_strAddress = "10.0.0.7";
    last.m_wPort = 1011;
    last.m_wVer = 330;
    obj->SetHostData(&newest, &last, nullptr);
    runQuery(*obj);
    EXPECT_EQ(m_ui->forms, 1);
    EXPECT_EQ(m_ui->shown.name, "Ann Default");
    EXPECT_EQ(m_ui->shown.city, "");
    const std::string posts = m_server->posts();
    // The subject and the versions travel in the address; '&', '=' and '+' of a value escaped.
    EXPECT_NE(posts.find("updates@qsc-orvex.com,Update_Request_From_WebUpdTest_ver(3.10/3.20),orvex\t"
                         "application/x-www-form-urlencoded\t"
                         "Na=A%26B%3DC%2BD%20%28Ann%20Default%29&Co=Firm&Em=me%40example.org&Ci=Town&CC=Land"),
              std::string::npos)
        << posts;
    EXPECT_NE(posts.find("Update_RCode_From_WebUpdTest_ver(3.10/3.20),orvex\t"), std::string::npos) << posts;
    EXPECT_NE(posts.find("Download%20Rcode=0%20-%20OK"), std::string::npos) << posts;
    // The machine and the hosts, in both posts, in the order the maker reads them.
    std::string usage;
    const std::string newestUsage = web::FormEscape(newest.FormatHostData(usage, true));
    for (const std::string &field :
         {StrPrintf("DS=0x%08x&UU=", GetDiskSerial()), std::string("Max_ver=") + newestUsage,
          std::string("Max_ver%28Name%29=") + web::FormEscape(newest.FormatHostName(usage, true)),
          std::string("Last%20Used%28Name%29="), std::string("Machine%20Info=")})
        EXPECT_NE(posts.find(field), std::string::npos) << field << "\n" << posts;
    EXPECT_EQ(posts.find("Most%20Used"), std::string::npos) << "a host not held is left out";
    EXPECT_LT(posts.find("Pr="), posts.find("Max_ver="));
    EXPECT_LT(posts.find("Max_ver="), posts.find("Da="));
    EXPECT_LT(posts.find("Da="), posts.find("Machine%20Info="));
    uint32_t code = 0, length = sizeof code;
    EXPECT_FALSE(GetProductEntry(kProduct, "DLoad_RCode", &code, length, kApp)) << "a delivered result stays stored";
}

TEST_F(WebUpdate, AnUndeliveredResultStaysForTheNextQuery)
{
    web::WriteUpdatesText(kApp, "Post Reports", "Yes");
    web::WriteUpdatesText(kApp, "Report URL", m_server->url("report-fail"));
    m_server->Publish("update.txt", list());
    auto obj = makeObject();
    runQuery(*obj);
    // The request was not delivered: no download in this run.
    EXPECT_EQ(obj->products()[0]->m_status, CProduct::kPrompt);
    EXPECT_FALSE(fs::exists(dataRoot() / "versions"));
    CProduct p(kApp);
    p.m_name = kProduct;
    p.m_message = "broken";
    p.SaveDLoadData(false, 6);
    web::WriteUpdatesText(kApp, "Report URL", m_server->url("report"));
    auto again = makeObject();
    m_ui->chooseAnswer = msgbox::kIdCancel;
    runQuery(*again);
    EXPECT_NE(m_server->posts().find("Download%20Rcode=6%20-%20Failed%20%28broken%29"), std::string::npos)
        << m_server->posts();
    uint32_t code = 0, length = sizeof code;
    EXPECT_FALSE(GetProductEntry(kProduct, "DLoad_RCode", &code, length, kApp));
}

TEST_F(WebUpdate, AQueryThatFindsAnotherRunningEndsWithThree)
{
    m_server->Publish("update.txt", list());
    auto obj = makeObject();
    {
        platform::NamedLock other(std::string(kApp) + "_WININET_SEMA");
        ASSERT_TRUE(other.tryLock());
        EXPECT_FALSE(CQWSInetObj::IsWebAvailable(CQWSInetObj::kConfigInternetAllowed, kApp));
        runQuery(*obj);
        EXPECT_TRUE(m_ui->saw(strings::kWebQueryFailed));
    }
    EXPECT_TRUE(CQWSInetObj::IsWebAvailable(CQWSInetObj::kConfigInternetAllowed, kApp));
    runQuery(*obj);
    EXPECT_TRUE(fs::exists(dataRoot() / "current")) << "the web update stayed blocked";
}

TEST_F(WebUpdate, TwoProductsOfOneFileNameGetFilesOfTheirOwn)
{
    const std::string sha = WebUpdateServer::Sha256(m_good);
    // "Tool A" and "Tool_A" make one file name of the same download name.
    std::string two = "[WebUpdTest_ZAV]\nProduct1=Tool A\nProduct2=tool a\nProduct3=Tool_A\n";
    for (const char *name : {"Tool A", "Tool_A"})
        two += std::string("[") + name + "]\nversion=100\nsize=10\nsha256=" + sha + "\ndownload=" +
               m_server->url(std::string(name[4] == ' ' ? "a" : "b") + "/pkg.tar.gz") + "\n";
    m_server->Publish("update.txt", two);
    auto obj = makeObject();
    m_ui->chooseAnswer = msgbox::kIdCancel;
    runQuery(*obj);
    ASSERT_EQ(obj->products().size(), 2u) << "a name listed twice is one product";
    EXPECT_NE(obj->products()[0]->m_localFile, obj->products()[1]->m_localFile);
}

TEST_F(WebUpdate, APackagedInstallationKeepsTheVerifiedFile)
{
    m_server->Publish("update.txt", list());
    auto obj = makeObject();
    obj->m_bPackageManaged = true;
    runQuery(*obj);
    EXPECT_TRUE(m_ui->saw(strings::kPackageManaged));
    EXPECT_EQ(WebUpdateServer::Sha256(dataRoot() / "downloads" / fs::path(obj->products()[0]->m_localFile).filename()),
              WebUpdateServer::Sha256(m_good));
    EXPECT_FALSE(fs::exists(dataRoot() / "versions"));
}

// The library's own windows, answered as a user would: the product dialog with its first
// product ticked, Yes to the install question, OK to the notices.
TEST_F(WebUpdate, TheLibrarysWindowsCarryTheUpdateThrough)
{
    m_server->Publish("update.txt", list());
    m_ui = nullptr;
    CQWSInetObj obj(kApp, 320, false, "", MakeWebUpdateDialogs());
    obj.m_bPackageManaged = false;
    obj.SetConfiguration(CQWSInetObj::kConfigInternetAllowed);
    std::vector<uint32_t> kept;
    obj.onConfigurationChanged = [&](uint32_t flags) { kept.push_back(flags); };
    std::vector<std::string> seen;
    const fs::path keptFolder = m_dir / "kept";
    fs::create_directories(keptFolder);
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = dynamic_cast<CProdUpdate *>(modal)) {
            seen.push_back("products");
            EXPECT_EQ(dialog->list()->count(), 1);
            EXPECT_EQ(dialog->list()->item(0)->checkState(), Qt::Checked);
            // The user asks to be told of new versions from now on.
            dialog->findChild<QCheckBox *>()->setChecked(true);
            dialog->grab().save(grabPath("web_update_flow_products.png"));
            dialog->accept();
        } else if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            seen.push_back("save as");
            // The name offered is the download's own; the user picks the folder.
            files->setDirectory(QString::fromStdString(keptFolder.string()));
            QMetaObject::invokeMethod(files, "accept");
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen.push_back(box->text().toStdString());
            box->grab().save(grabPath(("web_update_flow_box" + std::to_string(seen.size()) + ".png").c_str()));
            // Keep a copy of the download, install it, acknowledge the rest.
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->button(QMessageBox::Ok)->click();
        }
    });
    user.start(50);
    // The download's box names the address with the size it expects, and the file it writes.
    struct BoxTexts : QObject {
        std::string address, file;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // Whatever the box gets once its address is in (a paint, a layout request).
            if (auto *box = dynamic_cast<CMsgDlg *>(watched); box && event->type() != QEvent::Destroy &&
                box->windowTitle().endsWith("Downloading (OrvexWS)")) {
                std::string line;
                if (box->GetMsg(line, 0) != address && line.find("https://") == 0) {
                    address = line;
                    box->GetMsg(file, 1);
                    // The box as the user sees it once it is laid out for its texts.
                    QTimer::singleShot(0, box, [box] { box->grab().save(grabPath("web_update_download_box.png")); });
                }
            }
            return false;
        }
    } boxTexts;
    qApp->installEventFilter(&boxTexts);
    runQuery(obj);
    qApp->removeEventFilter(&boxTexts);
    const std::string expected = FormatSize("bytes", fs::file_size(m_good), 0, true);
    EXPECT_NE(boxTexts.address.find("orvexws-3.21.tar.gz [" + expected + "]"), std::string::npos) << boxTexts.address;
    EXPECT_EQ(boxTexts.file, obj.products()[0]->m_localFile);
    EXPECT_EQ(kept, (std::vector<uint32_t>{CQWSInetObj::kConfigInternetAllowed | CQWSInetObj::kConfigBackgroundQuery}));
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen[0], "products");
    EXPECT_EQ(seen[1].rfind("WARNING: The downloaded file", 0), 0u) << seen[1];
    EXPECT_EQ(seen[2], "save as");
    const fs::path copy = keptFolder / fs::path(obj.products()[0]->m_localFile).filename();
    EXPECT_EQ(seen[3].rfind("Copy(", 0), 0u) << seen[3];
    EXPECT_NE(seen[3].find(", " + copy.string() + ") -> OK"), std::string::npos) << seen[3];
    EXPECT_EQ(WebUpdateServer::Sha256(copy), WebUpdateServer::Sha256(m_good));
    std::string folder;
    EXPECT_EQ(GetDownloadFolder(folder), copy.parent_path().string() + "/");
    EXPECT_EQ(seen[4].rfind("Upgrade version 3.21.00 of OrvexWS has been succesfully downloaded", 0), 0u) << seen[4];
    EXPECT_EQ(seen[5], "Version 3.21.00 of OrvexWS is installed. It runs from the next start of WebUpdTest.");
    EXPECT_EQ(fs::read_symlink(dataRoot() / "current"), fs::path("versions/3.21.00"));
    EXPECT_EQ(productText("Upgrade Status"), "Installing");
}

} // namespace
