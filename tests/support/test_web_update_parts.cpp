// The web update's pieces on their own: archives that must not unpack, the form escaping,
// the version comparison, which staged version a start runs, the module and a session without
// it, the product dialog and the update form (with grabs to look at).
#include "QtTestApp.h"
#include "WebUpdateServer.h"
#include "mappedlibraries.h"

#include "support/CProdUpdate.h"
#include "support/CProduct.h"
#include "support/CQWSInetObj.h"
#include "support/CUpdForm.h"
#include "support/PostBody.h"
#include "support/StagedStart.h"
#include "support/UpdateArchive.h"
#include "support/UpdateSignature.h"
#include "support/WebTransfer.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>


#include <functional>

namespace web = support::web;

namespace {

fs::path caseDir()
{
    return fs::path(std::getenv("XDG_CACHE_HOME")) / "parts";
}

struct Hostile {
    const char *name;
    // Python tarfile lines that add the hostile entry to the archive "t" (file "f" exists).
    const char *entry;
};

class HostileArchives : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileArchives, AreRefusedWhole)
{
    const fs::path dir = caseDir();
    fs::create_directories(dir / "victim");
    WriteAll(dir / "f", "payload\n");
    const std::string script = "import tarfile,io\n"
                               "t=tarfile.open('" + (dir / "a.tar.gz").string() + "','w:gz')\n"
                               "t.add('" + (dir / "f").string() + "',arcname='ok/first')\n" +
                               GetParam().entry + "\nt.close()\n";
    WriteAll(dir / "make.py", script);
    Sh("python3 '" + (dir / "make.py").string() + "'");
    std::string why;
    EXPECT_FALSE(web::StageVersion(dir / "a.tar.gz", dir / "root", "9.99.00", why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(fs::exists(dir / "root/versions/9.99.00")) << why;
    EXPECT_FALSE(fs::exists(dir / "root/versions/.9.99.00.partial")) << why;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "root/current")));
    EXPECT_TRUE(fs::is_empty(dir / "victim"));
    EXPECT_FALSE(fs::exists("/tmp/orvexws-web-update-evil"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileArchives,
    ::testing::Values(
        Hostile{"AbsoluteName", "i=tarfile.TarInfo('/tmp/orvexws-web-update-evil');i.size=1;t.addfile(i,io.BytesIO(b'x'))"},
        Hostile{"DotDot", "i=tarfile.TarInfo('ok/../../victim/x');i.size=1;t.addfile(i,io.BytesIO(b'x'))"},
        Hostile{"SymbolicLink", "i=tarfile.TarInfo('ok/link');i.type=tarfile.SYMTYPE;i.linkname='../../victim';t.addfile(i)"},
        Hostile{"HardLink", "i=tarfile.TarInfo('ok/hard');i.type=tarfile.LNKTYPE;i.linkname='ok/first';t.addfile(i)"},
        Hostile{"CharDevice", "i=tarfile.TarInfo('ok/null');i.type=tarfile.CHRTYPE;i.devmajor=1;i.devminor=3;t.addfile(i)"},
        Hostile{"Fifo", "i=tarfile.TarInfo('ok/pipe');i.type=tarfile.FIFOTYPE;t.addfile(i)"},
        Hostile{"NotAnArchive", "t.close();open(t.name,'wb').write(b'MZ not a tar at all')"}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(WebUpdateArchive, AGoodArchiveOfDebiansTarIsStagedAndMadeCurrent)
{
    const fs::path dir = caseDir();
    WriteAll(dir / "tree/bin/orvexws", "new\n");
    fs::permissions(dir / "tree/bin/orvexws", fs::perms::owner_all);
    Sh("tar cJf '" + (dir / "a.tar.xz").string() + "' -C '" + (dir / "tree").string() + "' .");
    std::string why;
    ASSERT_TRUE(web::StageVersion(dir / "a.tar.xz", dir / "root", "3.21.00", why)) << why;
    EXPECT_EQ(ReadAll(dir / "root/current/bin/orvexws"), "new\n");
    EXPECT_NE(fs::status(dir / "root/current/bin/orvexws").permissions() & fs::perms::owner_exec, fs::perms::none);
    // Staging another version moves the link; the first stays for the running program.
    WriteAll(dir / "tree/bin/orvexws", "newer\n");
    Sh("tar czf '" + (dir / "b.tar.gz").string() + "' -C '" + (dir / "tree").string() + "' .");
    ASSERT_TRUE(web::StageVersion(dir / "b.tar.gz", dir / "root", "3.22.00", why)) << why;
    EXPECT_EQ(ReadAll(dir / "root/current/bin/orvexws"), "newer\n");
    EXPECT_EQ(ReadAll(dir / "root/versions/3.21.00/bin/orvexws"), "new\n");
    EXPECT_FALSE(web::StageVersion(dir / "b.tar.gz", dir / "root", "../x", why));
}

// The transfers, the signature check and the archive reader live in a module: Qt Network,
// libarchive and libcrypto are mapped when a web update makes its session or unpacks first,
// and not before.
struct ModuleUse {
    const char *name;
    std::function<void()> use;
};

void PrintTo(const ModuleUse &c, std::ostream *os) { *os << c.name; }

class WebUpdateModule : public ::testing::TestWithParam<ModuleUse> {};

TEST_P(WebUpdateModule, ItsLibrariesAreMappedAtTheFirstUse)
{
    for (const char *library : {"libQt6Network", "libarchive", "libcrypto"})
        EXPECT_FALSE(orvextest::IsMapped(library)) << library;
    GetParam().use();
    for (const char *library : {"libQt6Network", "libarchive", "libcrypto"})
        EXPECT_TRUE(orvextest::IsMapped(library)) << library;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebUpdateModule,
    ::testing::Values(ModuleUse{"Unpacking",
                                [] {
                                    const fs::path dir = caseDir();
                                    WriteAll(dir / "not.tar", "no archive\n");
                                    std::string why;
                                    EXPECT_FALSE(web::UnpackArchive(dir / "not.tar", dir / "out", why));
                                    EXPECT_NE(why.find("not a readable archive"), std::string::npos) << why;
                                    EXPECT_FALSE(fs::exists(dir / "out"));
                                }},
                      ModuleUse{"WebUpdateObject",
                                [] { CQWSInetObj obj("WebUpdParts", 320, false, "", nullptr); }}),
    [](const auto &param) { return std::string(param.param.name); });

// The session of a web update without its module: each transfer ends from the event loop with
// the module's reason, unless it is deleted first.
TEST(WebUpdateSession, WithoutTheModuleEachTransferFailsWithItsReason)
{
    const std::string why = "updates cannot be fetched, checked or unpacked: no module here";
    const std::unique_ptr<web::WebSession> session = web::UnopenedWebSession(why);
    EXPECT_EQ(session->setupError(), why);
    std::vector<web::TransferResult> ended;
    auto record = [&](const web::TransferResult &r) { ended.push_back(r); };
    const std::string file = (caseDir() / "never").string();
    std::unique_ptr<web::WebTransfer> transfers[] = {
        session->GetToMemory("https://127.0.0.1/update.txt", 100, record),
        session->GetToFile("https://127.0.0.1/p.tar.gz", file, 10, std::string(64, 'a'), false, nullptr, record),
        session->PostForm("https://127.0.0.1/report", "a=b", record),
    };
    std::unique_ptr<web::WebTransfer> dropped = session->GetToMemory("https://127.0.0.1/x", 1, [](const auto &) {
        ADD_FAILURE() << "a deleted transfer ended";
    });
    dropped.reset();
    transfers[1]->Cancel();
    EXPECT_TRUE(ended.empty()) << "ended before the event loop ran";
    EXPECT_FALSE(transfers[0]->finished());
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(ended.size(), 3u);
    for (size_t i = 0; i < ended.size(); ++i) {
        EXPECT_EQ(ended[i].code, web::kNetworkError) << i;
        EXPECT_EQ(ended[i].message, why) << i;
        EXPECT_TRUE(transfers[i]->finished()) << i;
        EXPECT_TRUE(transfers[i]->body().isEmpty()) << i;
    }
    EXPECT_FALSE(fs::exists(file));
}

TEST(WebUpdateSignature, AcceptsWhatOpensslSignsAndNothingElse)
{
    const fs::path dir = caseDir();
    fs::create_directories(dir);
    WriteAll(dir / "list", "[x]\nversion=1\n");
    Sh("cd '" + dir.string() + "' && openssl genpkey -algorithm ed25519 -out k.pem && "
       "openssl pkeyutl -sign -rawin -inkey k.pem -in list -out list.sig && "
       "openssl pkey -in k.pem -pubout -outform DER | tail -c 32 | base64 > k.pub");
    std::string key = ReadAll(dir / "k.pub");
    key.erase(key.find_last_not_of("\n") + 1);
    const std::string sig = ReadAll(dir / "list.sig");
    std::string why;
    EXPECT_TRUE(web::VerifyEd25519("[x]\nversion=1\n", sig, key, why)) << why;
    EXPECT_FALSE(web::VerifyEd25519("[x]\nversion=2\n", sig, key, why));
    EXPECT_FALSE(web::VerifyEd25519("[x]\nversion=1\n", sig, web::kBuiltInPublicKey, why));
    EXPECT_FALSE(web::VerifyEd25519("[x]\nversion=1\n", sig.substr(1), key, why));
    EXPECT_FALSE(web::VerifyEd25519("[x]\nversion=1\n", sig, "not base64!", why));
}

TEST(WebUpdatePost, FieldsAreFormEncoded)
{
    web::FormBody body;
    body.AddField("Na", "Ann & Bob=1+1", "ann & bob=1+1");
    body.AddField("Empty", "");
    body.AddField("Co", "Firm", "Other");
    body.AddField("Ci", "Zürich");
    EXPECT_EQ(body.text(), "Na=Ann%20%26%20Bob%3D1%2B1&Co=Firm%20%28Other%29&Ci=Z%C3%BCrich");
}

struct Versions {
    uint32_t installed, offered;
    bool newer;
};

class WebUpdateVersions : public ::testing::TestWithParam<Versions> {};

TEST_P(WebUpdateVersions, OnlyTheShortFormIsScaled)
{
    CProduct p("WebUpdTest");
    p.m_installed = GetParam().installed;
    p.m_version = GetParam().offered;
    EXPECT_EQ(p.IsNewer(), GetParam().newer);
}

INSTANTIATE_TEST_SUITE_P(Table, WebUpdateVersions,
                         ::testing::Values(Versions{32001, 321, true}, Versions{32001, 320, false},
                                           Versions{320, 32001, true}, Versions{321, 32001, false},
                                           Versions{32001, 32002, true}, Versions{320, 321, true},
                                           Versions{0, 321, true}, Versions{0, 32001, true},
                                           Versions{321, 321, false}));

struct Staged {
    const char *name;
    const char *link;   // what <root>/current holds
    uint32_t running;   // the running program's version
    // Spoils the staged tree <root>/versions/3.21.00 (none: left as staged).
    void (*spoil)(const fs::path &version);
    const char *why;    // nullptr: this version runs; "": nothing to say; else a part of why
    bool runningItself = false;
};

void PrintTo(const Staged &c, std::ostream *os) { *os << c.name; }

class StagedVersions : public ::testing::TestWithParam<Staged> {};

TEST_P(StagedVersions, OnlyANewerVersionOfThisUsersOwnRuns)
{
    const Staged &c = GetParam();
    const fs::path root = caseDir() / "staged" / c.name;
    const fs::path version = root / "versions/3.21.00";
    for (const char *v : {"3.21.00", "3.10.00", "3.20.01"}) {
        WriteAll(root / "versions" / v / "bin/orvexws", "#!/bin/sh\n");
        for (const fs::path &p : {root, root / "versions", root / "versions" / v, root / "versions" / v / "bin"})
            fs::permissions(p, fs::perms::owner_all);
        fs::permissions(root / "versions" / v / "bin/orvexws", fs::perms::owner_all);
    }
    fs::create_symlink(c.link, root / "current");
    if (c.spoil)
        c.spoil(version);
    std::string why = "stale";
    const fs::path running = c.runningItself ? version / "bin/orvexws" : fs::path("/proc/self/exe");
    const auto found = web::FindStagedProgram(root, c.running, running, why);
    if (!c.why) {
        ASSERT_TRUE(found) << why;
        EXPECT_EQ(found->program, version / "bin/orvexws");
        EXPECT_EQ(found->version, "3.21.00");
        EXPECT_EQ(why, "");
        return;
    }
    EXPECT_FALSE(found) << found->program;
    if (*c.why == 0)
        EXPECT_EQ(why, "");
    else
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StagedVersions,
    ::testing::Values(
        Staged{"Newer", "versions/3.21.00", 32001, nullptr, nullptr},
        Staged{"NewerThanAShortForm", "versions/3.21.00", 320, nullptr, nullptr},
        Staged{"TheSameVersion", "versions/3.20.01", 32001, nullptr, ""},
        Staged{"AnOlderOnePlanted", "versions/3.10.00", 32001, nullptr, ""},
        Staged{"TheRunningProgramItself", "versions/3.21.00", 32001, nullptr, "", true},
        Staged{"ALinkOutOfTheVersions", "../elsewhere/3.21.00", 32001, nullptr, "does not name"},
        Staged{"NotAVersionName", "versions/latest", 32001, nullptr, "does not name"},
        Staged{"AFolderOthersMayWrite", "versions/3.21.00", 32001,
               [](const fs::path &v) { fs::permissions(v, fs::perms::group_write, fs::perm_options::add); },
               "may be written by others"},
        Staged{"AProgramOthersMayWrite", "versions/3.21.00", 32001,
               [](const fs::path &v) { fs::permissions(v / "bin/orvexws", fs::perms::others_write, fs::perm_options::add); },
               "may be written by others"},
        Staged{"TheVersionFolderALink", "versions/3.21.00", 32001,
               [](const fs::path &v) {
                   fs::rename(v, v.parent_path() / "elsewhere");
                   fs::create_directory_symlink("elsewhere", v);
               },
               "is a link"},
        Staged{"NoProgram", "versions/3.21.00", 32001, [](const fs::path &v) { fs::remove(v / "bin/orvexws"); },
               "No such file"},
        Staged{"AProgramNotExecutable", "versions/3.21.00", 32001,
               [](const fs::path &v) { fs::permissions(v / "bin/orvexws", fs::perms::owner_read); },
               "not an executable file"}),
    [](const auto &param) { return std::string(param.param.name); });

std::unique_ptr<CProduct> product(const char *name, uint32_t version, uint32_t installed, uint32_t size)
{
    auto p = std::make_unique<CProduct>("WebUpdTest");
    p->m_name = name;
    p->m_version = version;
    p->m_installed = installed;
    p->m_size = size;
    p->m_date = "01/02/2027";
    p->m_description = "The work station, with the new printing.";
    p->m_relNotes = "file:///etc/passwd";
    p->m_bSelected = true;
    return p;
}

TEST(WebUpdateDialogs, TheProductDialogListsTicksAndHandsBackTheChoice)
{
    auto a = product("OrvexWS", 32100, 32001, 5 * 1024 * 1024);
    auto b = product("A product name that is longer than forty columns", 101, 0, 2048);
    b->m_bSelected = false;
    CProdUpdate dialog({a.get(), b.get()}, 0x2);
    dialog.show();
    // Listed by their lines, not in the update list's order.
    ASSERT_EQ(dialog.list()->count(), 2);
    EXPECT_EQ(dialog.list()->item(1)->text().toStdString(), "OrvexWS                                     5120 KB");
    EXPECT_EQ(dialog.list()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_NE(dialog.info()->text().toStdString().find("Unknown/Not Installed"), std::string::npos);
    dialog.list()->setCurrentRow(1);
    const std::string info = dialog.info()->text().toStdString();
    EXPECT_NE(info.find("Update Version:     3.21.00"), std::string::npos) << info;
    EXPECT_NE(info.find("Installed Version:  3.20.01"), std::string::npos) << info;
    EXPECT_FALSE(dialog.OnMoreInfo()) << "release notes that are no https address were opened";
    dialog.grab().save(grabPath("web_update_products.png"));
    dialog.list()->item(1)->setCheckState(Qt::Unchecked);
    dialog.list()->item(0)->setCheckState(Qt::Checked);
    dialog.accept();
    EXPECT_FALSE(a->m_bSelected);
    EXPECT_TRUE(b->m_bSelected);
    EXPECT_EQ(dialog.configuration(), 0x2u);
}

TEST(WebUpdateDialogs, SubmitNeedsEverythingButTheEmail)
{
    CUpdForm form;
    form.SetData({"", "Ann", "Firm", "Town", "Land"});
    form.show();
    // name, company, e-mail, city, country, top to bottom, as the user sees them.
    const QList<QLineEdit *> edits = form.findChildren<QLineEdit *>();
    ASSERT_EQ(edits.size(), 5);
    QPushButton *submit = nullptr;
    for (QPushButton *button : form.findChildren<QPushButton *>())
        if (button->text() == "Submit")
            submit = button;
    ASSERT_NE(submit, nullptr);
    EXPECT_TRUE(submit->isEnabled());
    form.grab().save(grabPath("web_update_form.png"));
    edits.at(3)->clear();
    EXPECT_FALSE(submit->isEnabled());
    edits.at(3)->setText("Town");
    edits.at(2)->setText("ann@example.org");
    edits.at(2)->clear();
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_EQ(form.GetData().name, "Ann");
}

} // namespace
