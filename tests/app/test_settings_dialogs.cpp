// The settings dialogs by control id: the preferences sheet's pages round-trip through the
// registry (read back with the sqlite3 tool) and a profile file, Cancel changes nothing, the
// option tables keep hidden bits and the web-update choice, the display and connection
// preferences dialogs, the registry export read by hivex's parser, and the character tables.
#include "shell/COrvexwsAppCore.h"
#include "app/settings/AppLook.h"
#include "app/settings/CAdvFeatures.h"
#include "app/settings/CAppLookDlg.h"
#include "app/settings/SerialFusionStyle.h"
#include "app/settings/CDisplayDialog.h"
#include "app/settings/CIERegDlg.h"
#include "app/settings/CMiscelaneous.h"
#include "app/settings/CPWordEdit.h"
#include "app/settings/CPreferencesDialog.h"
#include "app/settings/RegistrySettingsFile.h"
#include "app/settings/SettingsStrings.h"
#include "app/settings/WebUpdateConfig.h"

#include "CycleTestHost.h"
#include "DialogDriver.h"
#include "shell/ui/CFileDlg.h"
#include "connection/CycleShell.h"
#include "connection/ui/CEncrCfg.h"
#include "hostfiles/CDwmCache.h"
#include "serial/qcom/LocalPhone.h"
#include "session/CQWSWSock.h"
#include "session/profile/CProfile.h"
#include "TestFolder.h"
#include "platform/messagepump.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "session/HostCharset.h"
#include "support/LibraryBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace app::ui {
namespace {

using dialogtest::saveGrab;
using dialogtest::whenDialogOpens;

// Kept outside the fixture because recordBox is a free function with no state of its own. SetUp
// empties it, and tests with several rounds empty it again before counting.
std::vector<std::string> g_boxes;
// The answer given to every box until a test changes it; SetUp puts OK back.
int g_answer = msgbox::kIdOk;

// Takes the place of the message box, so that no modal window waits for a user. The text is kept
// for the checks, and the two numbers are ignored.
int recordBox(const std::string &text, unsigned, unsigned)
{
    g_boxes.push_back(text);
    return g_answer;
}

// Collects what the command prints on its standard output. The exit status is dropped, so an empty
// result means no output, whether the command found nothing or could not run.
std::string run(const std::string &command)
{
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, pipe))
            out.append(buf, n);
        pclose(pipe);
    }
    return out;
}

// A value of the program's registry key as the sqlite3 tool reads it from the database file:
// texts without their zero, numbers in decimal; empty when the value is missing. The key is the
// program's own, or that of the machine's defaults (".Default").
std::string registryValue(const std::string &section, const std::string &name, const std::string &app = "OrvexWS")
{
    const std::string db = (platform::paths::configDir() / "registry.db").string();
    // Keys are stored with a parent number, so the recursive part builds each full path downwards
    // from the roots, whose parent is 0. The value is then picked by path and name. The data comes
    // back in hex, which keeps zero bytes and line breaks intact on the way through the pipe.
    const std::string query =
        "WITH RECURSIVE p(id, path) AS (SELECT id, name FROM keys WHERE parent = 0 UNION ALL "
        "SELECT k.id, p.path || '\\' || k.name FROM keys k JOIN p ON k.parent = p.id) "
        "SELECT v.type || ' ' || hex(v.data) FROM vals v JOIN p ON v.key = p.id WHERE p.path = "
        "'Software\\QSC\\" + app + "\\" + section + "' AND v.name = '" + name + "';";
    std::istringstream row(run("sqlite3 -readonly '" + db + "' \"" + query + "\""));
    int type = 0;
    std::string hex;
    // A missing value prints no row, and a value without data prints a type but no hex digits.
    // Both end here as an empty text.
    if (!(row >> type >> hex))
        return {};
    std::string bytes;
    // Two digits make one byte: 4E6F00 becomes "No" and its closing zero.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    // Type 4 is the registry's 32-bit number, stored with the low byte first: 28000000 gives 40.
    // The top byte is widened to unsigned before the shift, so numbers from 0x80000000 up do not
    // turn negative.
    if (type == 4 && bytes.size() == 4)
        return std::to_string(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8 | uint8_t(bytes[2]) << 16 |
                              uint32_t(uint8_t(bytes[3])) << 24);
    // One closing zero is dropped; a second one would stay and show up in the comparison.
    if (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    return bytes;
}

// A key of an INI section in a profile file, read as text.
std::string iniValue(const std::filesystem::path &file, const std::string &section, const std::string &key)
{
    // Reads the file line by line and remembers the last section header seen. Names are compared
    // exactly, with case, and the first matching key wins. A missing file, section or key gives an
    // empty text.
    std::ifstream in(file);
    std::string line, current;
    while (std::getline(in, line)) {
        // getline removes the line feed but leaves the carriage return of a CRLF line, which would
        // otherwise end up in the value or hide a header's closing bracket.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The name is the line without its two brackets: "[Ftx]" has 5 characters, and the 3 from
        // the second on are kept. The length test passes over "[]".
        if (line.size() > 2 && line.front() == '[')
            current = line.substr(1, line.size() - 2);
        else if (current == section && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

// QLineEdit's setText does not emit textEdited, so a test that needs the dialog's reaction to
// typing emits that signal itself. The ASSERT leaves just this helper: the caller goes on after a
// missing field.
void setText(CTemplateDlg &dialog, int id, const std::string &text)
{
    auto *edit = dialog.item<QLineEdit>(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(QString::fromStdString(text));
}

class SettingsDialogs : public ::testing::Test {
protected:
    // Runs before each test so that the boxes and the answer of one test do not reach the next.
    // The strings are registered first because dialogs and tests look their texts up by number.
    void SetUp() override
    {
        RegisterSettingsStrings();
        g_boxes.clear();
        g_answer = msgbox::kIdOk;
        // The former handler is kept, and TearDown puts it back also when a test has failed, so
        // recordBox does not stay installed beyond this fixture.
        m_oldBox = SetLibraryBoxHandler(recordBox);
        dir = testFolder();
    }
    void TearDown() override { SetLibraryBoxHandler(m_oldBox); }

    // Runs the sheet; act fills it once it has opened.
    template <class Sheet> int runSheet(Sheet &sheet, std::function<void(Sheet &)> act)
    {
        // Registered before DoModal, which does not return until the sheet is closed. The action
        // therefore has to close the sheet itself, through a button or a key, on each of its
        // paths.
        whenDialogOpens<Sheet>(std::move(act));
        return sheet.DoModal();
    }

    COrvexwsAppCore core;
    std::filesystem::path dir;

private:
    LibraryBoxHandler m_oldBox = nullptr;
};

// The number of pages is read before a sheet is run, so the pages are chosen in the constructor
// from the options of that moment. The remote GUI option therefore has to be set before the second
// sheet is made: 4 pages without it, 5 with it.
TEST_F(SettingsDialogs, TheRemoteGuiAndEncryptionPagesArePagesOfTheSheetAndStoreIntoTheSettings)
{
    {
        CMiscelaneous withoutRemoteGui(ids::kPreferencesCaption, core, nullptr, CMiscelaneous::kEncryption);
        EXPECT_EQ(withoutRemoteGui.GetPageCount(), 4) << "general, folders, advanced values, encryption";
        // Counted from 0, the encryption page is the last of the four.
        EXPECT_EQ(dialogtest::frontTabIndex(withoutRemoteGui), 3);
    }
    core.SetExtOption(ext::kDwmSupport, true);
    CMiscelaneous sheet(ids::kPreferencesCaption, core, nullptr, CMiscelaneous::kEncryption);
    ASSERT_EQ(sheet.GetPageCount(), 5);
    const int rc = runSheet<CMiscelaneous>(sheet, [&](CMiscelaneous &s) {
        // The encryption page is a dialog of another subsystem and is found by its class among the
        // sheet's widgets, where the sheet's own pages have accessors such as general().
        auto *encryption = dialogtest::findWidget<connection::ui::CEncrCfg>(s);
        ASSERT_NE(encryption, nullptr);
        EXPECT_TRUE(dialogtest::frontTab(s)->isAncestorOf(encryption)) << "the sheet opens on the page asked for";
        encryption->item<QCheckBox>(connection::ui::CEncrCfg::kEnable)->setChecked(true);
        saveGrab(s, "preferences_encryption");
        auto *remoteGui = dialogtest::findWidget<connection::ui::CDWMDlg>(s);
        ASSERT_NE(remoteGui, nullptr);
        // The tab is clicked as a user would do it, which also makes the sheet leave the
        // encryption page with its box already ticked.
        dialogtest::clickTabOf(s, *remoteGui);
        remoteGui->item<QCheckBox>(connection::ui::CDWMDlg::kDwmSupport)->setChecked(true);
        // A cache folder outside the user's data folder, which the cache would refuse.
        setText(*remoteGui, connection::ui::CDWMDlg::kCachePath, "/tmp/outside-cache");
        saveGrab(s, "preferences_remote_gui");
        dialogtest::clickSheetButton(s, IDOK);
    });
    ASSERT_EQ(rc, IDOK);
    EXPECT_TRUE(core.m_model.m_bEncryption);
    EXPECT_TRUE(core.m_model.m_bDwmSupport);
    EXPECT_TRUE(sheet.m_bChanged);
    // OK succeeds and the other values of the page are stored, so the refusal concerns the folder
    // alone. The test checks that the refused path is absent, not which path is there instead.
    EXPECT_NE(registryValue("General", "CACHE_PATH"), "/tmp/outside-cache") << "a refused folder was stored";
}

// During an encrypted session the sheet's encryption page offers to copy a new key file to the
// host, and leaving the page with encryption on while the service channel is UDP offers TCP,
// which OK keeps though the advanced values page was never opened.
TEST_F(SettingsDialogs, TheEncryptionPageCopiesANewKeyToTheSessionsHostAndAsksForTcp)
{
    const std::filesystem::path key = dir / "fresh.qef";
    // A key file of 64 bytes. The temporary stream closes it at once, so it is complete when the
    // page reads it.
    std::ofstream(key, std::ios::binary) << std::string(64, 'k');
    // With the TCP option off the service channel is UDP. Bit 0x8, which forbids UDP, is cleared
    // as well so that the two settings agree at the start.
    core.SetGenOption(gen::kTcpServiceChannel, false);
    core.SetExtOption(0x8, false);
    std::vector<std::pair<std::string, std::string>> copies;
    // The callback stands for the copy to the host: it notes both paths and reports success.
    connection::ui::EncrCfgSession session{true, [&](const std::string &local, const std::string &host) {
                                               copies.emplace_back(local, host);
                                               return true;
                                           }};
    // The last two arguments tell the sheet that a session is connected and hand the encryption
    // page its copy callback.
    CMiscelaneous sheet(ids::kPreferencesCaption, core, nullptr, CMiscelaneous::kEncryption, nullptr,
                        [] { return true; }, session);
    // One answer serves both questions, so Yes agrees to the copy and to TCP.
    g_answer = msgbox::kIdYes;
    const int rc = runSheet<CMiscelaneous>(sheet, [&](CMiscelaneous &s) {
        auto *encryption = dialogtest::findWidget<connection::ui::CEncrCfg>(s);
        ASSERT_NE(encryption, nullptr);
        encryption->item<QCheckBox>(connection::ui::CEncrCfg::kEnable)->setChecked(true);
        encryption->SetLocalKeyFile(key.string());
        // The choice is 0 for UDP and 1 for TCP. It is read before and after the change of tab to
        // show that leaving the page is what asks.
        EXPECT_EQ(s.GetAdvChoice(), 0);
        dialogtest::clickTabOf(s, s.general());
        EXPECT_EQ(s.GetAdvChoice(), 1) << "Yes to leaving with encryption over UDP chooses TCP";
        dialogtest::clickSheetButton(s, IDOK);
    });
    ASSERT_EQ(rc, IDOK);
    // The key is copied once, although the page is first left and the sheet is then closed with
    // OK.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies.front().first, key.string());
    EXPECT_EQ(core.m_model.m_strEncryptionFile, key.string());
    // The option is stored from the sheet's choice, even though the user never went to the page
    // that normally shows it.
    EXPECT_TRUE(core.IsGenOptionOn(gen::kTcpServiceChannel));
    ASSERT_EQ(g_boxes.size(), 2u) << "the copy's question and the channel's";
}

// The values go from the pages to the model, from there to the registry and to a file, and from
// the file into a second model. Each stage is read with something other than the code that wrote
// it, except the last, which checks the loading.
TEST_F(SettingsDialogs, PreferencePagesRoundTripThroughTheRegistryAndAProfileFile)
{
    const std::filesystem::path profiles = dir / "profiles", pcFolder = dir / "pc";
    // Both folders are made beforehand, so that the paths typed on the page exist.
    std::filesystem::create_directories(profiles);
    std::filesystem::create_directories(pcFolder);
    CMiscelaneous sheet(ids::kPreferencesCaption, core, nullptr, CMiscelaneous::kGeneral);
    const int rc = runSheet<CMiscelaneous>(sheet, [&](CMiscelaneous &s) {
        CGenFeaDlg &general = s.general();
        // Unticking this box is what the registry later shows as Messages "No".
        general.item<QCheckBox>(20001)->setChecked(false);
        setText(general, 20012, "40");
        // Ids are unique within a page only: 1041 here is a hard-copy choice, which the reloaded
        // page shows as 2, while 1041 on the advanced page belongs to the reconnection choices.
        app::ui::dialogtest::clickButton(general, 1041);
        saveGrab(s, "preferences_general");
        s.SetActivePage(1);
        CPathsDlg &folders = s.folders();
        // The text from the asterisk on is cut when stored: the path followed by "*old" is read
        // back as the path alone.
        setText(folders, 20015, profiles.string() + "*old");
        // This comes before the transfer folders are filled in: the field 20022 has to be enabled
        // afterwards, and Fixed Xfer Paths is read back as "Yes".
        app::ui::dialogtest::clickButton(folders, 20020);
        setText(folders, 20022, pcFolder.string());
        setText(folders, 20024, "/USR/WORK");
        EXPECT_TRUE(folders.GetDlgItem(20022)->isEnabled());
        saveGrab(s, "preferences_folders");
        s.SetActivePage(2);
        CMiscAdvVal &advanced = s.advanced();
        setText(advanced, 1037, "3");
        setText(advanced, 1044, "7");
        // The reconnection choice that the registry later shows as PROMPT.
        app::ui::dialogtest::clickButton(advanced, 1040);
        EXPECT_FALSE(advanced.GetDlgItem(1043)->isEnabled()); // the identifier is read-only here
        saveGrab(s, "preferences_advanced");
        dialogtest::clickSheetButton(s, IDOK);
    });
    ASSERT_EQ(rc, IDOK);
    EXPECT_TRUE(sheet.m_bChanged);
    EXPECT_TRUE(g_boxes.empty());

    // The registry is written from the model here, so the reads below cover both steps, from the
    // pages to the model and from the model to the registry.
    core.m_model.SaveSettings(false, false);
    EXPECT_EQ(registryValue("Frame Info", "Messages"), "No");
    EXPECT_EQ(registryValue("Frame Info", "MaxSessions"), "3");
    EXPECT_EQ(registryValue("Frame Info", "Reconnect"), "PROMPT");
    EXPECT_EQ(registryValue("General Cfg", "Char Pacing"), "40");
    EXPECT_EQ(registryValue("General Cfg", "KeepAlive"), "7");
    EXPECT_EQ(registryValue("General Cfg", "QPF_PATH"), profiles.string());
    EXPECT_EQ(registryValue("Ftx", "DOSwd"), pcFolder.string());
    EXPECT_EQ(registryValue("Ftx", "ORVEXwd"), "/USR/WORK");
    EXPECT_EQ(registryValue("Ftx", "Fixed Xfer Paths"), "Yes");
    EXPECT_TRUE(core.IsGenOptionOn(gen::kHCopySofted | gen::kOldSoftHCopy));

    const std::filesystem::path qpf = dir / "user.QPF";
    // A profile takes two calls, this one and SaveGeneralCfg. Loading needs the matching pair, as
    // further down.
    core.m_model.SaveGeneralSettings(qpf.string(), true);
    core.m_model.SaveGeneralCfg(qpf.string());
    EXPECT_EQ(iniValue(qpf, "Frame Info", "Messages"), "No");
    EXPECT_EQ(iniValue(qpf, "Frame Info", "MaxSessions"), "3");
    EXPECT_EQ(iniValue(qpf, "General Cfg", "Char Pacing"), "40");
    EXPECT_EQ(iniValue(qpf, "Ftx", "ORVEXwd"), "/USR/WORK");

    // Loaded back, the pages show the same values.
    COrvexwsAppCore again;
    // The second core has none of the first one's values in memory, so what its page shows has
    // come through the file.
    again.m_model.LoadGeneralSettings(qpf.string());
    again.m_model.LoadGeneralCfg(qpf.string());
    CGenFeaDlg general(again);
    EXPECT_FALSE(general.m_bMessages);
    EXPECT_EQ(general.m_nPacing, 40u);
    EXPECT_EQ(general.m_nHardCopy, 2);
}

// The COM ports to probe are edited while serial links are allowed, refused outside 0-40, and
// written as the machine's setting at once.
TEST_F(SettingsDialogs, TheComPortsToProbeFollowSerialLinksAndAreWrittenAtOnce)
{
    // Set before the sheet is made, because the field's state on opening follows the permitted
    // link types.
    core.m_wLinkTypes = link::kSerial | link::kNetwork;
    CMiscelaneous sheet(ids::kPreferencesCaption, core, nullptr, CMiscelaneous::kGeneral);
    runSheet<CMiscelaneous>(sheet, [&](CMiscelaneous &s) {
        CGenFeaDlg &general = s.general();
        QWidget *ports = general.GetDlgItem(CGenFeaDlg::kComsToExplore);
        ASSERT_NE(ports, nullptr);
        EXPECT_EQ(general.GetDlgItemText(CGenFeaDlg::kComsToExplore), "4") << "none stored yet";
        EXPECT_TRUE(ports->isEnabled());
        // click() is used because it toggles the box and runs its handlers as a user's click does.
        // The first click forbids serial links and greys the field, the second allows them again.
        general.item<QCheckBox>(CGenFeaDlg::kSerialLinks)->click();
        EXPECT_FALSE(ports->isEnabled());
        general.item<QCheckBox>(CGenFeaDlg::kSerialLinks)->click();
        EXPECT_TRUE(ports->isEnabled());
        setText(general, CGenFeaDlg::kComsToExplore, "41");
        // The refused OK returns with the sheet still open, so the same action goes on, corrects
        // the number and presses OK again. 40 is the highest number taken.
        dialogtest::clickSheetButton(s, IDOK);
        EXPECT_EQ(g_boxes.size(), 1u);
        EXPECT_TRUE(s.isVisible()) << "41 ports are refused";
        setText(general, CGenFeaDlg::kComsToExplore, "40");
        dialogtest::clickSheetButton(s, IDOK);
    });
    // Read from the ".Default" key of the machine, not from the user's, and without any call that
    // saves the model.
    EXPECT_EQ(registryValue("General Cfg", "Serial COMs To Explore", ".Default"), "40");
}

// The folders page shows the host-file cache's folder and switch; Default offers the cache's own
// folder, and OK stores what the page shows.
TEST_F(SettingsDialogs, TheFoldersPageTakesTheCacheFolderAndOffersItsDefault)
{
    // Under the user's data folder, since the cache refuses folders outside it, and created
    // beforehand.
    const std::filesystem::path own = platform::paths::userDataDir() / "folders-cache";
    std::filesystem::create_directories(own);
    std::string offered;
    CMiscelaneous sheet(ids::kPreferencesCaption, core, nullptr, CMiscelaneous::kGeneral);
    runSheet<CMiscelaneous>(sheet, [&](CMiscelaneous &s) {
        dialogtest::clickTabOf(s, s.folders());
        CPathsDlg &folders = s.folders();
        // Some other text is put in first, so that the Default button has something to replace.
        setText(folders, CPathsDlg::kCacheFolder, "/tmp");
        app::ui::dialogtest::clickButton(folders, CPathsDlg::kDefaultCache);
        // Copied while the sheet is open; the comparison comes after it has closed.
        offered = folders.GetDlgItemText(CPathsDlg::kCacheFolder);
        setText(folders, CPathsDlg::kCacheFolder, own.string());
        // The stored value must be the folder typed after Default was pressed, so the button just
        // fills the field and does not store anything final.
        folders.item<QCheckBox>(CPathsDlg::kCacheOff)->setChecked(true);
        saveGrab(s, "preferences_folders_cache");
        dialogtest::clickSheetButton(s, IDOK);
    });
    EXPECT_EQ(offered, (platform::paths::userDataDir() / "HostCache").string());
    // Loaded afresh, so the checks see what was stored and not what the page held.
    const remotegui::CacheConfig stored = remotegui::CacheConfig::Load();
    EXPECT_EQ(stored.folder, own);
    EXPECT_TRUE(stored.disabled);
}

TEST_F(SettingsDialogs, CancelChangesNothingAndAnUntouchedOkKeepsTheKeepAlive)
{
    // 90000 has to survive an OK in which nothing was touched: a page may not write a number back
    // merely because it shows it.
    core.m_model.m_dwKeepAliveMs = 90000;
    const uint32_t genBefore = core.m_dwGenOptions, extBefore = core.m_dwExtOptions;
    // Cancel comes first and both rounds share one core, so a change that slipped through the
    // Cancel would still be there in the OK round.
    for (int button : {IDCANCEL, IDOK}) {
        CMiscelaneous sheet(ids::kPreferencesCaption, core, nullptr, CMiscelaneous::kAdvanced);
        runSheet<CMiscelaneous>(sheet, [&](CMiscelaneous &s) {
            if (button == IDCANCEL) {
                setText(s.advanced(), 1044, "9");
                s.advanced().item<QCheckBox>(1258)->setChecked(true);
                // Changing the page leaves the advanced values with edits pending. Leaving may
                // check them but must not store them, since Cancel can still follow.
                s.SetActivePage(0);
                s.general().item<QCheckBox>(20002)->setChecked(false);
            }
            dialogtest::clickSheetButton(s, button);
        });
        // False after OK as well: the flag tells that values differ, not that OK was pressed.
        EXPECT_FALSE(sheet.m_bChanged);
        EXPECT_EQ(core.m_model.m_dwKeepAliveMs, 90000u);
        EXPECT_TRUE(core.m_model.m_bMouse);
        EXPECT_EQ(core.m_dwGenOptions, genBefore);
        EXPECT_EQ(core.m_dwExtOptions, extBefore);
    }
    // An empty result means that the value does not exist, so neither round has written it.
    EXPECT_EQ(registryValue("Frame Info", "Q-Windows Preferred Prompted"), "");
}

// Enter and Esc typed on a page's control mean the sheet's OK and Cancel, on its own pages and
// on the pages other subsystems' dialogs make; a page never closes by itself (Esc would hide it
// and leave the sheet open).
TEST_F(SettingsDialogs, EnterAndEscOnAPageControlEndTheSheet)
{
    core.SetExtOption(ext::kDwmSupport, true);
    // The embedded rows open the sheet on the encryption page, a dialog of another subsystem whose
    // own handling of Enter and Esc would otherwise act on that page alone.
    const struct {
        bool embedded;
        Qt::Key key;
        int rc;
    } cases[] = {
        {false, Qt::Key_Return, IDOK}, {false, Qt::Key_Enter, IDOK}, {false, Qt::Key_Escape, IDCANCEL},
        {true, Qt::Key_Return, IDOK},  {true, Qt::Key_Escape, IDCANCEL},
    };
    for (const auto &c : cases) {
        CMiscelaneous sheet(ids::kPreferencesCaption, core, nullptr, c.embedded ? CMiscelaneous::kEncryption
                                                                                : CMiscelaneous::kGeneral);
        bool closedByKey = false;
        const int rc = runSheet<CMiscelaneous>(sheet, [&](CMiscelaneous &s) {
            CTemplateDlg *page = &s.general();
            if (c.embedded)
                page = dialogtest::findWidget<connection::ui::CEncrCfg>(s);
            ASSERT_NE(page, nullptr);
            auto *box = page->item<QCheckBox>(c.embedded ? int(connection::ui::CEncrCfg::kEnable) : 20001);
            ASSERT_NE(box, nullptr);
            // The page gets an edit before the key, so both ends are tried on a changed sheet.
            box->click();
            box->setFocus(Qt::MouseFocusReason);
            // Qt tells the two Enter keys apart: Key_Return is the main one, and Key_Enter is the
            // keypad's and carries the keypad modifier.
            QKeyEvent press(QEvent::KeyPress, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            // sendEvent delivers the key before it returns, so the next line can already see
            // whether the sheet has gone.
            QApplication::sendEvent(box, &press);
            closedByKey = !s.isVisible();
            // If the key did not close the sheet, DoModal would wait for ever. Cancel ends it, and
            // the check of closedByKey reports the failure.
            if (!closedByKey)
                dialogtest::clickSheetButton(s, IDCANCEL);
        });
        EXPECT_TRUE(closedByKey) << c.embedded << " key " << c.key;
        EXPECT_EQ(rc, c.rc) << c.embedded << " key " << c.key;
    }
}

TEST_F(SettingsDialogs, AdvancedValuesRefuseOutOfRangeNumbersAndForceSkipWhenReconnectionIsDisabled)
{
    // Set before the sheet is made, so the page opens with the choice already forced. The three
    // choices are greyed, and OK stores 2, the number of the choice 1041.
    core.SetExtOption(ext::kReconnectionDisabled, true);
    CMiscelaneous sheet(ids::kPreferencesCaption, core, nullptr, CMiscelaneous::kAdvanced);
    runSheet<CMiscelaneous>(sheet, [&](CMiscelaneous &s) {
        CMiscAdvVal &page = s.advanced();
        EXPECT_TRUE(page.item<QRadioButton>(1041)->isChecked());
        for (int id : {1039, 1040, 1041})
            EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
        // Without Hostgate support the ports and channels are hidden.
        EXPECT_FALSE(page.GetDlgItem(7004)->isVisible());
        // 9 is the first number above the range. It brings one box and leaves the sheet open, and
        // 8, the highest number allowed, is then taken.
        setText(page, 1037, "9");
        dialogtest::clickSheetButton(s, IDOK);
        EXPECT_EQ(g_boxes.size(), 1u);
        EXPECT_TRUE(s.isVisible()); // the sheet stays open on the refused number
        setText(page, 1037, "8");
        dialogtest::clickSheetButton(s, IDOK);
    });
    EXPECT_EQ(core.m_model.m_byReconnect, 2);
    EXPECT_EQ(core.m_model.m_byMaxSessions, 8);
}

// The sessions field's arrows (and its Up and Down keys) step its number within 0-9; OK still
// takes only 1-8.
TEST_F(SettingsDialogs, TheSessionsArrowsStepWithinZeroToNine)
{
    // The arrows stop at both ends instead of wrapping round. An empty field goes to 0 on Up, not
    // to 1.
    const struct {
        const char *shown;
        Qt::Key key;
        const char *after;
    } cases[] = {
        {"8", Qt::Key_Up, "9"}, {"9", Qt::Key_Up, "9"}, {"1", Qt::Key_Down, "0"},
        {"0", Qt::Key_Down, "0"}, {"", Qt::Key_Up, "0"},
    };
    CMiscelaneous sheet(ids::kPreferencesCaption, core, nullptr, CMiscelaneous::kAdvanced);
    runSheet<CMiscelaneous>(sheet, [&](CMiscelaneous &s) {
        CMiscAdvVal &page = s.advanced();
        auto *field = page.item<QLineEdit>(1037);
        ASSERT_NE(page.GetDlgItem(1248), nullptr);
        for (const auto &c : cases) {
            field->setText(c.shown);
            // The keys go to the text field itself, which passes the step on to the arrows.
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(field, &press);
            EXPECT_EQ(field->text().toStdString(), c.after) << c.shown << " key " << c.key;
        }
        // The upper arrow, clicked, as the key does.
        field->setText("4");
        // The arrows are two tool buttons inside the control 1248, the upper one first; the click
        // below must turn 4 into 5.
        const QList<QToolButton *> arrows = page.GetDlgItem(1248)->findChildren<QToolButton *>();
        ASSERT_EQ(arrows.size(), 2);
        arrows.front()->click();
        EXPECT_EQ(field->text(), "5");
        // The arrows can reach 9 and 0, but OK checks for 1 to 8, so a number reached with the
        // arrows can still be refused.
        field->setText("9");
        dialogtest::clickSheetButton(s, IDOK);
        EXPECT_TRUE(s.isVisible()) << "9 sessions are refused";
        field->setText("6");
        dialogtest::clickSheetButton(s, IDOK);
    });
    EXPECT_EQ(core.m_model.m_byMaxSessions, 6);
}

// ParseClientSerial returns the text to show and fills in the six bytes, and FormatClientSerial
// goes back from the bytes to a text.
TEST(ClientSerial, TypedIdentifiersArePaddedAndReadAsHexPairs)
{
    // The digits are filled up with zeros on the left to twelve and read in pairs: ABC becomes
    // 000000000ABC, whose last pairs are 0A and BC. A pair that starts with no hex digit counts as
    // 0, as zz does, and "4g" gives 4 because reading stops at the g. The text keeps the typed
    // letters and their case, and the prefix always becomes 0x.
    const struct {
        const char *typed, *shown;
        ClientSerial bytes;
    } cases[] = {
        {"0xABC", "0x000000000ABC", {0, 0, 0, 0, 0x0a, 0xbc}},
        {"123456789abc", "0x123456789abc", {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc}},
        {"0X12zz56789abc", "0x12zz56789abc", {0x12, 0, 0x56, 0x78, 0x9a, 0xbc}},
        {"4g", "0x00000000004g", {0, 0, 0, 0, 0, 4}},
    };
    for (const auto &c : cases) {
        ClientSerial bytes{};
        EXPECT_EQ(CMiscAdvVal::ParseClientSerial(c.typed, bytes), c.shown) << c.typed;
        EXPECT_EQ(bytes, c.bytes) << c.typed;
    }
    // Each byte gets two digits, so 2 is written 02; the letters are lower case.
    EXPECT_EQ(CMiscAdvVal::FormatClientSerial({0, 0x1a, 2, 3, 4, 0xff}), "0x001a020304ff");
}

} // namespace
} // namespace app::ui

namespace app::ui {
namespace {

// The tree item of a page whose label is the text.
QTreeWidgetItem *findItem(CGenTogOpt &page, unsigned label)
{
    // The tree is searched at all depths for exactly this text. The result is null when the page
    // does not offer the row, and callers test for that, once as the expected outcome.
    auto *tree = page.item<QTreeWidget>(1199);
    const std::string_view text = platform::resources::text(label);
    // The text is a string_view, which need not end in a zero, so its length is passed along.
    const QList<QTreeWidgetItem *> found =
        tree->findItems(QString::fromUtf8(text.data(), qsizetype(text.size())), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// Rows that are not offered have bits of their own in the option words. The test sets such bits
// first, unticks everything the page shows and expects the hidden bits to be still there after OK.
TEST_F(SettingsDialogs, OptionPagesKeepHiddenBitsSortTheirItemsAndKeepTheWebUpdateChoice)
{
    core.SetGenOption(gen::kTcpServiceChannel, true); // row 1100 is never offered
    // This row is offered, so it is the counterpart: unticking it has to clear the bit.
    core.SetGenOption(gen::kZmBatch, true);
    core.m_dwMMOptions = 0x40000006;                  // row 1121 neither
    CAdvFeatures sheet(ids::kAdvFeaturesCaption, core, {}, nullptr, 0);
    runSheet<CAdvFeatures>(sheet, [&](CAdvFeatures &s) {
        ASSERT_NE(dialogtest::frontTab<CGenTogOpt>(s), nullptr);
        CGenTogOpt &features = *dialogtest::frontTab<CGenTogOpt>(s);
        auto *tree = features.item<QTreeWidget>(1199);
        EXPECT_EQ(findItem(features, 1100), nullptr);
        // The table has 22 rows, and two of them are never offered.
        EXPECT_EQ(tree->topLevelItemCount(), 20);
        // Strictly ascending, so two rows with the same text would fail as well.
        for (int i = 1; i < tree->topLevelItemCount(); ++i)
            EXPECT_LT(tree->topLevelItem(i - 1)->text(0), tree->topLevelItem(i)->text(0));
        // Unticks what is at the top level of the tree, the offered rows, without knowing their
        // labels.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            tree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        saveGrab(s, "advanced_features");
        // The third page is of the same class as the first, so it is looked up again as the front
        // tab; the pointers taken before belong to the other page.
        s.SetActivePage(2);
        ASSERT_NE(dialogtest::frontTab<CGenTogOpt>(s), nullptr);
        QTreeWidgetItem *internet = findItem(*dialogtest::frontTab<CGenTogOpt>(s), 1261);
        EXPECT_NE(internet, nullptr); // the web-update rows are offered
        if (internet)
            internet->setCheckState(0, Qt::Checked);
        saveGrab(s, "advanced_compatibility");
        dialogtest::clickSheetButton(s, IDOK);
    });
    EXPECT_TRUE(core.IsGenOptionOn(gen::kTcpServiceChannel));
    EXPECT_FALSE(core.IsGenOptionOn(gen::kZmBatch));
    EXPECT_EQ(core.m_dwMMOptions, 0x40000006u);
    EXPECT_EQ(core.m_model.m_ftx.ftxCmd, "UDP"); // the ZMODEM row was cleared with the rest
    // Ticking the one row sets bit 0x2. It is read once through the store and once from the
    // database file.
    EXPECT_EQ(StoredWebUpdateConfiguration(core.m_settings), 0x2u);
    EXPECT_EQ(registryValue("Frame Info", "Web Update Configuration"), "2");
}

TEST(OptionTables, ARowWithoutItsLabelLeavesTheOthersOnTheirOwnBits)
{
    RegisterSettingsStrings();
    // The lookup is passed in as a function, so a missing text can be staged for one label while
    // the other rows find theirs.
    const auto rows = OfferedRows(OptionTable(1), [](unsigned label) -> std::optional<std::string_view> {
        if (label == 1103)
            return std::nullopt;
        return platform::resources::findText(label);
    });
    ASSERT_EQ(rows.size(), 19u); // 22 rows, two never offered, one without its label
    // The item after the missing one switches its own bit, not the missing row's.
    EXPECT_EQ(rows[2]->label, 1104u);
    // Starting from an empty word, the third row sets 0x100, its own bit, although its place in
    // the list has moved up by one.
    EXPECT_EQ(WithOptionRow(*rows[2], 0, true), 0x100u);
    // This row stands for its whole word. The value 5 lacks the bit 0x40000000 and still counts as
    // on; switching the row on sets all 32 bits, and switching it off clears them all.
    const OptionRow whole{1121, OptionWord::M, 0x40000000, false, false};
    EXPECT_EQ(WithOptionRow(whole, 5, true), 0xFFFFFFFFu);
    EXPECT_TRUE(OptionRowIsOn(whole, 5));
    EXPECT_EQ(WithOptionRow(whole, 5, false), 0u);
}

// Two settings can contradict each other: the chosen channel, and bit 0x8, which forbids UDP. The
// later choice of the user wins, so choosing UDP must clear the bit.
TEST_F(SettingsDialogs, ChoosingUdpClearsNeverUdpWithQWindows)
{
    core.SetExtOption(0x80000 | 0x8, true); // Hostgate support shows the channel; UDP forbidden
    core.SetGenOption(gen::kTcpServiceChannel, true);
    CAdvFeatures sheet(ids::kAdvFeaturesCaption, core, {}, nullptr, 4);
    runSheet<CAdvFeatures>(sheet, [&](CAdvFeatures &s) {
        CMiscAdvVal &page = s.advanced();
        EXPECT_TRUE(page.GetDlgItem(1043)->isEnabled()); // editable in this sheet
        EXPECT_TRUE(page.item<QRadioButton>(7005)->isChecked());
        // Of the two channel buttons, 7005 is TCP and 7004 is UDP.
        app::ui::dialogtest::clickButton(page, 7004);
        setText(page, 1043, "0xABC");
        dialogtest::clickSheetButton(s, IDOK);
    });
    EXPECT_FALSE(core.IsGenOptionOn(gen::kTcpServiceChannel));
    EXPECT_FALSE(core.IsExtOptionOn(0x8));
    // The three typed digits are filled up to six bytes, with the value at the end: 0A BC.
    EXPECT_EQ(core.m_model.m_ClientSerial, (ClientSerial{0, 0, 0, 0, 0x0a, 0xbc}));
}

TEST_F(SettingsDialogs, UdpWarnsOnceOfWhatNeedsTheTcpChannel)
{
    // The expected texts come from the program's own resources, so a changed wording does not
    // break the test.
    const std::string encryption(platform::resources::text(ids::kUdpWithEncryption));
    const std::string remoteGui(platform::resources::text(ids::kUdpWithRemoteGui));
    using Said = std::vector<std::string>;
    // When both warnings apply, encryption comes first. The boxes are compared as a whole list, so
    // the order counts and a repeated warning fails.
    const struct {
        bool encrypted, remoteGuiOption;
        Said said;
    } cases[] = {
        {false, true, {remoteGui}},
        {true, false, {encryption}},
        {true, true, {encryption, remoteGui}},
        {false, false, {}},
    };
    // The rounds share one core, so each sets all the options it depends on again, TCP included,
    // before it makes its sheet.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.encrypted ? "encrypted" : "plain") + (c.remoteGuiOption ? ", remote GUI" : ""));
        // Hostgate support shows the channel; the remote-GUI page is part of the sheet.
        core.SetExtOption(0x80000 | ext::kDwmSupport, true);
        core.SetGenOption(gen::kTcpServiceChannel, true);
        core.m_model.m_bEncryption = c.encrypted;
        core.m_model.m_bDwmSupport = c.remoteGuiOption;
        core.m_dwMMOptions = 0; // no sound or picture option of the remote-GUI page either
        g_boxes.clear();
        CMiscelaneous sheet(ids::kPreferencesCaption, core, nullptr, CMiscelaneous::kAdvanced);
        runSheet<CMiscelaneous>(sheet, [&](CMiscelaneous &s) {
            CMiscAdvVal &page = s.advanced();
            EXPECT_EQ(page.GetDlgItem(1239)->isEnabled(), true) << "TCP offers the encrypted link";
            // This control needs both the TCP channel and encryption switched on, while 1239 needs
            // just the channel.
            EXPECT_EQ(page.GetDlgItem(1254)->isEnabled(), c.encrypted);
            // The warning belongs to the click. The boxes are not emptied afterwards, so the later
            // comparisons with the same list show that nothing was added.
            dialogtest::clickButton(page, 7004);
            EXPECT_EQ(g_boxes, c.said) << "the click on UDP";
            EXPECT_FALSE(page.GetDlgItem(1239)->isEnabled()) << "UDP carries no encrypted link";
            EXPECT_FALSE(page.GetDlgItem(1254)->isEnabled());
            // Leaving the page checks the channel too, but must not repeat what the click has just
            // said.
            dialogtest::clickTabOf(s, s.general());
            EXPECT_EQ(g_boxes, c.said) << "leaving right after the click";
            // Back on the page the choice becomes TCP, and leaving it this time has nothing to
            // warn of.
            dialogtest::clickTabOf(s, page);
            dialogtest::clickButton(page, 7005);
            dialogtest::clickTabOf(s, s.general());
            EXPECT_EQ(g_boxes, c.said) << "TCP warns of nothing";
            dialogtest::clickSheetButton(s, IDCANCEL);
        });
    }

    // UDP chosen before the page opened: leaving the page says it, once.
    core.SetGenOption(gen::kTcpServiceChannel, false);
    // Both reasons for a warning are present but no click has announced them, so the warnings have
    // to come when the page is left, encryption first.
    core.m_model.m_bEncryption = core.m_model.m_bDwmSupport = true;
    g_boxes.clear();
    CMiscelaneous sheet(ids::kPreferencesCaption, core, nullptr, CMiscelaneous::kAdvanced);
    runSheet<CMiscelaneous>(sheet, [&](CMiscelaneous &s) {
        EXPECT_TRUE(g_boxes.empty()) << "opening warns of nothing";
        dialogtest::clickTabOf(s, s.general());
        EXPECT_EQ(g_boxes, (Said{encryption, remoteGui}));
        dialogtest::clickSheetButton(s, IDCANCEL);
    });
}

// Two rounds with one profile object: first a profile that was never saved, then one with a file.
// What the first round stores is what the second one starts from.
TEST_F(SettingsDialogs, AdvancedValuesStoreTheCacheTheTimeOutThePhoneAndAnUnsavedProfilesPort)
{
    session::profile::CProfile profile;
    profile.m_nTimeOut = 32;
    // A port that differs from the default, so that a replacement is seen. It is set again in each
    // round because the first one changes it.
    profile.m_wIPPort = 1;
    const std::filesystem::path cache = platform::paths::userDataDir() / "advanced-cache";
    std::filesystem::create_directories(cache);
    // With the Hostgate default on and the classic port at 3199, an unsaved profile is expected to
    // end up with 3199.
    core.m_model.m_bHostgateDefault = true;
    core.m_model.m_wClassicPort = 3199;
    core.SetGenOption(gen::kTcpServiceChannel, true);
    bool connected = false;
    // The box of the encrypted link is clicked in the first round alone: a click toggles, and a
    // second one would switch the link off again.
    for (const bool saved : {false, true}) {
        profile.m_strProfileFile = saved ? (dir / "saved.QPF").string() : std::string();
        profile.m_wIPPort = 1;
        CMiscelaneous sheet(ids::kPreferencesCaption, core, nullptr, CMiscelaneous::kAdvanced, &profile,
                            [&] { return connected; });
        runSheet<CMiscelaneous>(sheet, [&](CMiscelaneous &s) {
            CMiscAdvVal &page = s.advanced();
            // The second round already shows 45, since the profile kept what the first round
            // stored.
            EXPECT_EQ(page.GetDlgItemText(1042), saved ? "45" : "32");
            setText(page, 1042, "45");
            setText(page, 1203, cache.string());
            setText(page, 16003, "5550100");
            // The encrypted link is switched on here, and the encryption page shows it.
            if (!saved)
                page.item<QCheckBox>(1239)->click();
            dialogtest::clickButton(page, 1256);
            // The page is left before OK, so its values have to be stored although it is no longer
            // in front.
            dialogtest::clickTabOf(s, s.general());
            dialogtest::clickSheetButton(s, IDOK);
        });
        // The flag is required in the first round only; in the second most fields already hold the
        // values typed.
        EXPECT_TRUE(sheet.m_bChanged || saved);
        EXPECT_EQ(profile.m_nTimeOut, 45);
        EXPECT_EQ(profile.m_wIPPort, saved ? 1 : 3199) << "only a profile never saved takes the default port";
    }
    // The cache folder and the phone number are not part of the profile: each is read back from
    // the subsystem that keeps it.
    EXPECT_EQ(remotegui::CacheConfig::Load().folder, cache);
    EXPECT_EQ(serial::qcom::GetLocalPhone(), "5550100");
    EXPECT_TRUE(core.m_model.m_bEncryption);
    // 3 is the number that the encrypted-session cases give for 3DES.
    EXPECT_EQ(connection::ui::algorithmOfName(core.m_model.m_strEncryptionAlgorithm), 3);
}

TEST_F(SettingsDialogs, DisplayDialogTakesTheThirdClassForAnyOtherValueAndChecksTheSize)
{
    session::profile::DisplayValues values;
    // No button has the class 999. The dialog then shows its third choice, and OK stores that
    // choice's class, 210, instead of the unknown number.
    values.terminalClass = 999;
    values.cols = 80;
    values.rows = 25;
    CDisplayDialog dialog(core, values, nullptr);
    whenDialogOpens<CDisplayDialog>([&](CDisplayDialog &d) {
        EXPECT_TRUE(d.item<QRadioButton>(2002)->isChecked());
        // A focus change needs an active window and is delivered through the event loop, so the
        // events are processed before the button is checked.
        d.activateWindow();
        d.GetDlgItem(1014)->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(d.item<QRadioButton>(1013)->isChecked()); // typing a title chooses it
        // 257 columns are one too many: OK brings a box and the dialog stays. 256 is accepted.
        setText(d, 1000, "257");
        app::ui::dialogtest::clickButton(d, IDOK);
        EXPECT_EQ(g_boxes.size(), 1u);
        setText(d, 1000, "256");
        saveGrab(d, "display");
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.values().terminalClass, 210);
    EXPECT_EQ(dialog.values().cols, 256);
    EXPECT_EQ(dialog.values().titleMode, 3);

    // Both options are cleared first, so that their being on afterwards is the work of the button
    // 2000, which also stores the class 90.
    core.SetGenOption(gen::kMonochromeMode | gen::kAttrMappingMode, false);
    CDisplayDialog mono(core, dialog.values(), nullptr);
    whenDialogOpens<CDisplayDialog>([&](CDisplayDialog &d) {
        app::ui::dialogtest::clickButton(d, 2000);
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    ASSERT_EQ(mono.DoModal(), IDOK);
    EXPECT_EQ(mono.values().terminalClass, 90);
    EXPECT_TRUE(core.IsGenOptionOn(gen::kMonochromeMode | gen::kAttrMappingMode));
}

TEST_F(SettingsDialogs, TheLookDialogOfTheDisplayDialogPutsTheLookOnAtOnceAndKeepsIt)
{
    // The style and the palette belong to the whole application, so their start values are taken
    // before anything changes them.
    const QString startStyle = app::ui::StyleName(*QApplication::style());
    const QColor startWindow = QApplication::palette().color(QPalette::Window);
    bool lookOpened = false;
    // The lambda refers to the dialog under construction. It may, because it runs when the button
    // is clicked, long after the constructor has finished.
    CDisplayDialog dialog(core, session::profile::DisplayValues{}, nullptr, [&] {
        CAppLookDlg look(core.m_settings, true, &dialog);
        look.DoModal();
    });
    whenDialogOpens<CDisplayDialog>([&](CDisplayDialog &d) {
        EXPECT_TRUE(d.GetDlgItem(1265)->isEnabled());
        // Registered before the click that opens the look dialog, since that click does not return
        // until the look dialog has closed. The two actions are thus nested in the same way as the
        // dialogs.
        whenDialogOpens<CAppLookDlg>([&](CAppLookDlg &look) {
            lookOpened = true;
            // The standard look is the one the program started with; the tab choices are the blue look's.
            EXPECT_TRUE(look.item<QRadioButton>(9615)->isChecked());
            EXPECT_FALSE(look.GetDlgItem(9616)->isEnabled());
            EXPECT_EQ(app::ui::StyleName(*QApplication::style()), startStyle);
            // Choosing the blue look enables its tab choices but does not yet change the
            // application.
            app::ui::dialogtest::clickButton(look, 9614);
            EXPECT_TRUE(look.GetDlgItem(9616)->isEnabled());
            look.item<QCheckBox>(9617)->setChecked(false);
            // Apply changes the running application and stores the settings while the dialog stays
            // open. The blue look is Fusion with a palette of its own, stored as 2.
            app::ui::dialogtest::clickButton(look, 9620);
            EXPECT_EQ(app::ui::StyleName(*QApplication::style()).toLower(), "fusion");
            EXPECT_NE(QApplication::palette().color(QPalette::Window), startWindow);
            EXPECT_EQ(registryValue("Settings", "AppLook"), "2");
            EXPECT_EQ(registryValue("Settings", "DockTabColors"), "0");
            EXPECT_EQ(look.item<QPushButton>(IDCANCEL)->text(), "Cancel") << "only Apply is wanted here";
            saveGrab(look, "app_look");
            // A second look is chosen and confirmed with OK, to show that OK applies and stores
            // just as Apply does: the style becomes "windows" and the stored number 0.
            app::ui::dialogtest::clickButton(look, 9612);
            app::ui::dialogtest::clickButton(look, IDOK);
        });
        app::ui::dialogtest::clickButton(d, 1265);
        // The display dialog is cancelled, and the look stays nevertheless: it was already stored
        // by its own dialog.
        app::ui::dialogtest::clickButton(d, IDCANCEL);
    });
    dialog.DoModal();
    // Most of the checks are inside the action, and would be passed over in silence if the look
    // dialog had never opened.
    ASSERT_TRUE(lookOpened);
    EXPECT_EQ(app::ui::StyleName(*QApplication::style()).toLower(), "windows");
    EXPECT_EQ(registryValue("Settings", "AppLook"), "0");
    // No step touches this choice; it is stored along with the rest, at its default.
    EXPECT_EQ(registryValue("Settings", "OneNoteTabs"), "1");
    const AppLook stored = ReadAppLook(core.m_settings);
    EXPECT_EQ(stored.look, AppLook::kClassic);
    EXPECT_FALSE(stored.dockTabColors);

    // The standard look brings back what the program started with.
    ApplyAppLook(AppLook::kStandard);
    // The return to the starting look also leaves the application unchanged for the tests that
    // follow in the same process.
    EXPECT_EQ(app::ui::StyleName(*QApplication::style()), startStyle);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), startWindow);

    // While a session is connected the frame gives the display dialog no look dialog.
    CDisplayDialog connected(core, session::profile::DisplayValues{}, nullptr);
    // The dialog was made without the function that opens the look dialog, and for that reason its
    // button is greyed.
    whenDialogOpens<CDisplayDialog>([&](CDisplayDialog &d) {
        EXPECT_FALSE(d.GetDlgItem(1265)->isEnabled());
        app::ui::dialogtest::clickButton(d, IDCANCEL);
    });
    connected.DoModal();
}

TEST(PreferencesFields, PrinterNumbersAreEmptyOrWholeNumbersInRange)
{
    // An empty text passes even where the smallest number is 1, because it means that no number is
    // given. Spaces around a number are ignored, but anything after the digits is refused, so
    // "12a" is not read as 12.
    const struct {
        const char *text;
        long min, max;
        bool ok;
    } cases[] = {{"", 1, 64, true},     {"64", 1, 64, true}, {"65", 1, 64, false}, {" 12 ", 1, 256, true},
                 {"12a", 1, 256, false}, {"0", 0, 255, true}, {"0", 1, 256, false}, {"-1", 0, 255, false}};
    for (const auto &c : cases)
        EXPECT_EQ(CPreferencesDialog::FieldInRange(c.text, c.min, c.max), c.ok) << '"' << c.text << '"';
}

TEST_F(SettingsDialogs, ConnectionPreferencesHideThePasswordAndReplaceItWhole)
{
    session::profile::PreferenceValues values;
    values.server = "orvex1";
    values.account = "JOE";
    values.password = "secret";
    values.printerNumber = "2";
    values.printerClass = "7";
    values.pageLength = "66";
    values.lineLength = "132";
    // "Office" is the name of the current printer, which the dialog hands to the printer test.
    CPreferencesDialog dialog(values, "Office", {}, nullptr);
    whenDialogOpens<CPreferencesDialog>([&](CPreferencesDialog &d) {
        auto *password = d.item<QLineEdit>(1006);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        saveGrab(d, "connection_preferences");
        // Emptying the account empties the password; the account back brings it back.
        auto *account = d.item<QLineEdit>(1004);
        // The text is set and the signal is emitted by hand: the dialog reacts to textEdited,
        // which Qt sends for typing but not for setText.
        account->setText("");
        emit account->textEdited("");
        EXPECT_TRUE(password->text().isEmpty());
        EXPECT_FALSE(password->isEnabled());
        account->setText("JOE");
        emit account->textEdited("JOE");
        // The dialog has kept the password aside while the account was empty, so nothing is lost
        // by retyping the account.
        EXPECT_EQ(password->text(), "secret");
        // The first key after the focus replaces the whole password.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(password, &in);
        QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QApplication::sendEvent(password, &x);
        // One letter is all that is left: the key replaced "secret" instead of being added to it.
        EXPECT_EQ(password->text(), "x");
        // A printer number of 65 is refused.
        setText(d, 1081, "65");
        app::ui::dialogtest::clickButton(d, IDOK);
        // The highest printer number is 64. The dialog stays open after the box, and the action
        // goes on in it.
        EXPECT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes.empty() ? "" : g_boxes[0], platform::resources::text(ids::kBadPrinter));
        // No printer: the class and lengths go, and OK keeps their saved values.
        setText(d, 1081, "");
        emit d.item<QLineEdit>(1081)->textEdited("");
        EXPECT_FALSE(d.GetDlgItem(1035)->isEnabled());
        // OK passes with the greyed fields, and their values, 66 and 7, come back as they went in,
        // so a printer given later finds them again.
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.values().password, "x");
    EXPECT_EQ(dialog.values().printerNumber, "");
    EXPECT_EQ(dialog.values().pageLength, "66");
    EXPECT_EQ(dialog.values().printerClass, "7");
}

// The first key after the focus came empties the password, whatever key it is, except those that
// move on or end the dialog and a modifier on its way to another key.
TEST(PasswordField, TheFirstKeyButTabAndTheDialogsKeysReplacesThePassword)
{
    // Delete and Right type nothing and still empty the field. Tab, Backtab, Return and Escape
    // leave it as it is, because they move on or end the dialog. Shift leaves it too, since it
    // comes before the letter it belongs to.
    const struct {
        Qt::Key key;
        const char *text;
        const char *after;
    } cases[] = {
        {Qt::Key_X, "x", "x"},          {Qt::Key_Delete, "", ""},         {Qt::Key_Right, "", ""},
        {Qt::Key_Backspace, "\b", ""}, {Qt::Key_Tab, "\t", "secret"},    {Qt::Key_Backtab, "", "secret"},
        {Qt::Key_Shift, "", "secret"},  {Qt::Key_Return, "\r", "secret"}, {Qt::Key_Escape, "\x1b", "secret"},
    };
    for (const auto &c : cases) {
        QLineEdit field;
        field.setText("secret");
        // Attached before the focus event, because the arrival of the focus is what it waits for.
        new CPWordEdit(&field);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&field, &in);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        QApplication::sendEvent(&field, &press);
        EXPECT_EQ(field.text().toStdString(), c.after) << "key " << c.key;
    }
}

// An empty account field that gets the focus offers the account the session logged in with,
// selected; an account already there stays.
TEST_F(SettingsDialogs, ConnectionPreferencesOfferTheLoggedInAccount)
{
    // One round with an empty account, which is filled with HOSTJOE, and one with JOE, which stays
    // and is not selected.
    for (const std::string typed : {"", "JOE"}) {
        session::profile::PreferenceValues values;
        values.server = "orvex1";
        values.account = typed;
        values.loggedInAccount = "HOSTJOE";
        CPreferencesDialog dialog(values, "Office", {}, nullptr);
        // Copied out of the dialog while it is open, and compared after it has been closed.
        std::string shown, selected;
        bool passwordOn = false;
        whenDialogOpens<CPreferencesDialog>([&](CPreferencesDialog &d) {
            auto *account = d.item<QLineEdit>(1004);
            QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason); // a click, which selects nothing itself
            QApplication::sendEvent(account, &in);
            shown = account->text().toStdString();
            selected = account->selectedText().toStdString();
            // The password field is disabled while there is no account, so its state tells whether
            // the offered account counts as one.
            passwordOn = d.GetDlgItem(1006)->isEnabled();
            app::ui::dialogtest::clickButton(d, IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_EQ(shown, typed.empty() ? "HOSTJOE" : typed);
        EXPECT_EQ(selected, typed.empty() ? "HOSTJOE" : "");
        EXPECT_TRUE(passwordOn) << "an account is there";
    }
}

TEST_F(SettingsDialogs, ConnectionPreferencesOfAComSessionShowItsLine)
{
    // Only the COM port is set. The line COM3 in the server field is made from the number and must
    // not be stored as a server name.
    session::profile::PreferenceValues values;
    values.comPort = 3;
    CPreferencesDialog dialog(values, "Office", {}, nullptr);
    whenDialogOpens<CPreferencesDialog>([&](CPreferencesDialog &d) {
        EXPECT_EQ(d.GetDlgItemText(20103), "COM3");
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.values().server, "") << "the line shown is no server typed";
    EXPECT_EQ(dialog.values().comPort, 3);
}

// Browses on loopback only, where the test's host answers as a Q-Windows server, and offers one
// COM port.
class LoopbackBrowse : public connection::CycleShell {
public:
    // The object announces itself as the program's shell for as long as it lives. The destructor
    // sets none rather than the former one, so two of them must not overlap.
    explicit LoopbackBrowse(uint16_t port) : m_port(port) { connection::setCycleShell(this); }
    ~LoopbackBrowse() override { connection::setCycleShell(nullptr); }
    uint16_t ndwmPort() const override { return m_port; }
    std::vector<connection::LocalInterface> broadcastInterfaces() const override
    {
        // The browse goes out on this one interface, so no other machine on the network is asked.
        // The address is in network byte order.
        return {{inet_addr("127.0.0.1"), 0xFFFFFFFF}};
    }
    // COM2 is the one port offered, and the list has to show it in each case.
    std::vector<ComOffer> ComPortsToOffer() override { return {{2, true}}; }

private:
    uint16_t m_port;
};

// The server list offers the COM ports and, once opened, the servers that answer its browse; a
// server chosen there or typed (resolved, or a COM port's name, whose settings can then be set)
// becomes the profile's; one that is neither is refused and the dialog stays; the server shown
// at the opening, left alone, stays.
TEST_F(SettingsDialogs, ConnectionPreferencesListBrowseAndRefuseAnUnknownServer)
{
    // The host is started first, because the browse needs its port.
    sessiontest::CycleTestHost host({});
    ASSERT_TRUE(host.started()) << host.startError();
    LoopbackBrowse browse(host.port());
    // The sockets have to be ready before a dialog opens, since the dialog both looks names up and
    // browses.
    ASSERT_TRUE(session::wsock().Setup());
    ASSERT_TRUE(session::wsock().QWS_WSAStartup());
    // A null text marks the case in which nothing is typed.
    const char *kBrowsed = nullptr; // the server is chosen from the opened list
    // Names under ".invalid" are reserved and do not resolve, hence the refusal. COM2 clears the
    // address and the port. "ORVEX1" is the server already shown, in other letters, so the stored
    // spelling, address and port all stay. The fields of the refused row are not compared.
    const struct {
        const char *typed;
        bool refused;
        std::string server, address;
        uint16_t port, comPort;
    } cases[] = {
        {"nosuchhost.invalid", true, "orvex1", "10.0.0.9", 3299, 0},
        {"COM2", false, "COM2", "", 0, 2},
        {"127.0.0.1:3300", false, "127.0.0.1", "127.0.0.1", 3300, 0},
        {"ORVEX1", false, "orvex1", "10.0.0.9", 3299, 0},
        {kBrowsed, false, "CYCLEHOST", "127.0.0.1", host.port(), 0},
    };
    for (const auto &c : cases) {
        const std::string label = c.typed ? c.typed : "browsed";
        session::profile::PreferenceValues values;
        values.server = "orvex1";
        values.address = "10.0.0.9";
        values.port = 3299;
        g_boxes.clear();
        CPreferencesDialog dialog(values, "Office", {}, nullptr);
        bool stayed = false, comListed = false, comSettings = false;
        whenDialogOpens<CPreferencesDialog>([&](CPreferencesDialog &d) {
            auto *combo = d.item<QComboBox>(20103);
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->currentText(), "orvex1");
            comListed = combo->findText("COM2") >= 0;
            if (c.typed) {
                combo->setEditText(c.typed);
                comSettings = d.GetDlgItem(5058)->isEnabled();
            } else {
                // Opening the list is what starts the browse, so the entry is not there yet.
                combo->showPopup();
                int found = -1;
                // The answers come in through the event loop, hence the pumping, for five seconds
                // at most. The name is matched at its start because the entry may show more than
                // the name. Without an answer the index stays at -1, the old server remains chosen
                // and the comparison below fails.
                platform::pumpUntil([&] { return (found = combo->findText("CYCLEHOST", Qt::MatchStartsWith)) >= 0; },
                                    std::chrono::seconds(5));
                if (found >= 0)
                    combo->setCurrentIndex(found);
                combo->hidePopup();
            }
            app::ui::dialogtest::clickButton(d, IDOK);
            // A dialog that is still visible after OK has refused the text. It is then cancelled,
            // because DoModal would not return otherwise.
            stayed = d.isVisible();
            if (stayed)
                app::ui::dialogtest::clickButton(d, IDCANCEL);
        });
        const int rc = dialog.DoModal();
        EXPECT_TRUE(comListed) << label;
        // The button for the COM port's settings follows the text as it is typed, before OK.
        EXPECT_EQ(comSettings, c.comPort != 0) << label << ": the COM port's settings follow the text";
        EXPECT_EQ(stayed, c.refused) << label;
        EXPECT_EQ(rc, c.refused ? IDCANCEL : IDOK) << label;
        if (c.refused) {
            ASSERT_EQ(g_boxes.size(), 1u) << label;
            // The box has to name the text that was not found.
            EXPECT_NE(g_boxes[0].find(c.typed), std::string::npos) << g_boxes[0];
            continue;
        }
        EXPECT_TRUE(g_boxes.empty()) << label << ": " << ::testing::PrintToString(g_boxes);
        EXPECT_EQ(dialog.values().server, c.server) << label;
        EXPECT_EQ(dialog.values().address, c.address) << label;
        EXPECT_EQ(dialog.values().port, c.port) << label;
        EXPECT_EQ(dialog.values().comPort, c.comPort) << label;
    }
}

// The phone-book button picks the modem entry a network profile switches to.
TEST_F(SettingsDialogs, ConnectionPreferencesTakeAModemEntryFromThePhoneBook)
{
    session::profile::PreferenceValues values;
    values.server = "orvex1";
    values.phoneBook = "old.book";
    std::optional<session::profile::DialEntry> offered;
    std::string offeredBook;
    // Takes the place of the phone-book dialog. It notes which entry and book it is offered and
    // returns a choice with a different book, so the test can see both directions.
    const auto pick = [&](const std::optional<session::profile::DialEntry> &entry, const std::string &book) {
        offered = entry;
        offeredBook = book;
        return std::optional(session::profile::DialEntryChoice{{"Office", "555 0100", "Modem 1"}, "office.book"});
    };
    CPreferencesDialog dialog(values, "Office", {}, nullptr, {}, {}, pick);
    whenDialogOpens<CPreferencesDialog>([&](CPreferencesDialog &d) {
        EXPECT_FALSE(d.GetDlgItem(5061)->isEnabled()) << "a network server is chosen";
        // This switches the profile from the network to a modem, which enables the phone-book
        // button.
        app::ui::dialogtest::clickButton(d, 1040);
        ASSERT_TRUE(d.GetDlgItem(5061)->isEnabled());
        app::ui::dialogtest::clickButton(d, 5061);
        EXPECT_EQ(d.GetDlgItemText(1005), "Office");
        EXPECT_EQ(d.GetDlgItemText(1007), "555 0100");
        saveGrab(d, "connection_preferences_modem");
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The profile has no modem entry yet, so none is offered, but its book is passed on for the
    // dialog to start in.
    EXPECT_FALSE(offered.has_value());
    EXPECT_EQ(offeredBook, "old.book");
    EXPECT_TRUE(dialog.values().modem);
    ASSERT_TRUE(dialog.values().dialEntry.has_value());
    EXPECT_EQ(dialog.values().dialEntry->phone, "555 0100");
    // The book is stored together with the entry, because the entry is found in that book.
    EXPECT_EQ(dialog.values().phoneBook, "office.book");
}

// "Test printer" runs the printer test on the current printer, for Windows-only printing only.
TEST_F(SettingsDialogs, ConnectionPreferencesTestTheWindowsOnlyPrinter)
{
    session::profile::PreferenceValues values;
    values.printerNumber = "2";
    values.printerClass = "7";
    std::vector<std::string> tested;
    // The function notes the printer names instead of printing.
    CPreferencesDialog dialog(values, "Office", {}, nullptr, [&](const std::string &p) { tested.push_back(p); });
    whenDialogOpens<CPreferencesDialog>([&](CPreferencesDialog &d) {
        EXPECT_FALSE(d.GetDlgItem(5062)->isEnabled()) << "all printing goes to the host's class";
        // 1162 chooses printing through Windows alone, and 1161 goes back to the host's class. The
        // test button has to follow each click at once.
        app::ui::dialogtest::clickButton(d, 1162);
        EXPECT_TRUE(d.GetDlgItem(5062)->isEnabled());
        saveGrab(d, "connection_preferences_printer_test");
        app::ui::dialogtest::clickButton(d, 5062);
        app::ui::dialogtest::clickButton(d, 1161);
        EXPECT_FALSE(d.GetDlgItem(5062)->isEnabled());
        app::ui::dialogtest::clickButton(d, IDCANCEL);
    });
    dialog.DoModal();
    // One entry means one run, and the name is that of the current printer, not the profile's
    // printer number.
    EXPECT_EQ(tested, (std::vector<std::string>{"Office"}));
}

// The settings as hivex's registry-file parser reads a file.
std::string regListing(const std::filesystem::path &file)
{
    // Two files are compared through this listing and not byte by byte, so differences in form
    // that the parser does not report are of no account.
    return run("perl '" ORVEXWS_SOURCE_DIR "/tests/app/reg_listing.pl' '" + file.string() + "'");
}

TEST_F(SettingsDialogs, ExportMatchesTheGoldenFileAndImportTakesOnlyTheChosenParts)
{
    CSettingsStore &store = core.m_settings;
    // Values of several parts are written, hosts and printers among them, while the export asks
    // for the settings part. The golden file thus also decides what that part leaves out.
    ASSERT_TRUE(store.WriteProfileStringEx("Frame Info", "Messages", "No", ""));
    ASSERT_TRUE(store.WriteProfileIntEx("Frame Info", "MaxSessions", 3));
    ASSERT_TRUE(store.WriteProfileStringEx("Menu", "File.E&xit", "ON", ""));
    ASSERT_TRUE(store.WriteProfileStringEx("Host", "Last", "orvex1", ""));
    ASSERT_TRUE(store.WriteProfileStringEx("Printer", "Name", "Office", ""));

    // The name is changed in place: the export adds ".reg", and the caller goes on with the
    // completed name.
    std::string name = (dir / "mine").string();
    ASSERT_TRUE(ExportRegFile(name, regparts::kSettings, true, "OrvexWS"));
    EXPECT_EQ(name, (dir / "mine.reg").string());
    const std::string listing = regListing(name);
    // Checked first, because a parser that could not run would give two empty listings, which are
    // equal.
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing, regListing(ORVEXWS_SOURCE_DIR "/tests/app/data/settings_export.reg"));

    // An existing non-empty file is replaced only on Yes.
    g_answer = msgbox::kIdNo;
    std::string again = name;
    EXPECT_FALSE(ExportRegFile(again, regparts::kAll, false, "OrvexWS"));
    EXPECT_EQ(regListing(name), listing);

    // A menu-only import leaves the other sections alone.
    ASSERT_TRUE(store.WriteProfileStringEx("Menu", "File.E&xit", "OFF", ""));
    ASSERT_TRUE(store.WriteProfileStringEx("Frame Info", "Messages", "Yes", ""));
    uint16_t found = 0, reloaded = 0;
    // The import reports the parts it took in two ways, through the pointer and through the reload
    // function, and the two must agree. The file holds more than the menu, but only the part asked
    // for is reported.
    ASSERT_TRUE(ImportRegFile(name, regparts::kMenu, &found, "OrvexWS", [&](uint16_t parts) { reloaded = parts; }));
    EXPECT_EQ(found, regparts::kMenu);
    EXPECT_EQ(reloaded, regparts::kMenu);
    EXPECT_EQ(registryValue("Menu", "File.E&xit"), "ON");
    EXPECT_EQ(registryValue("Frame Info", "Messages"), "Yes");

    // A file of something else is refused before anything is written.
    const std::filesystem::path foreign = dir / "other.reg";
    // The header is valid and the section has a familiar name, but the key belongs to another
    // program.
    std::ofstream(foreign) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other\\Menu]\n\"File.E&xit\"=\"OFF\"\n";
    std::string foreignName = foreign.string();
    g_boxes.clear();
    // The pointer may be null and the reload function empty.
    EXPECT_FALSE(ImportRegFile(foreignName, regparts::kAll, nullptr, "OrvexWS", {}));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("other.reg"), std::string::npos);
    // The foreign file says "OFF", so "ON" shows that nothing of it was written.
    EXPECT_EQ(registryValue("Menu", "File.E&xit"), "ON");
}

// A settings file from elsewhere takes only the settings the dialog names: never the web
// update's key and address, the diagnostics, the running instances or the encryption settings;
// a file that would write outside the program's own key is refused before anything is written.
TEST_F(SettingsDialogs, AnImportNeverTakesTrustDiagnosticsOrEncryption)
{
    const std::string own = "HKEY_CURRENT_USER\\Software\\QSC\\OrvexWS";
    struct Value {
        const char *section, *name;
        bool imported;
    };
    // Each value gets the same text, which makes it easy to tell from anything the program writes
    // itself. The flag says whether that text may be found afterwards.
    const Value values[] = {
        {"Frame Info", "Messages", true},
        {"General Cfg", "Char Pacing", true},
        {"Menu", "File.E&xit", true},
        {"General Cfg", "EncriptationKey", false},
        {"General Cfg", "Encriptation", false},
        {"General Cfg", "Encryption File", false},
        {"General Cfg", "Use Encr_File", false},
        {"Updates", "Public Key", false},
        {"Updates", "Base URL", false},
        {"Debug", "Trace", false},
        {"Running", "1", false},
        // The user's own rules of what a host may do.
        {"Frame Info", "DWM Clipboard Read", false},
        {"Frame Info", "PrtFieldVariables", false},
        {"Frame Info", "Allow QCOM", false},
        {"General Cfg", "WORK_PATH", false},
        {"General", "CACHE_PATH", false},
    };
    // The values are grouped by section first, so that each section appears in the file once with
    // all its lines.
    std::map<std::string, std::string> sections;
    for (const Value &v : values)
        sections[v.section] += std::string("\"") + v.name + "\"=\"hostile\"\n";
    // The cache moved into the exchange folder, whose files the host may import.
    const std::string exchange = (platform::paths::userDataDir() / "Exchange").string();
    // The cache folder is named a second time, now with a path inside the user's data folder. That
    // path would pass the test of the location, so it has to be refused as a setting that is not
    // imported.
    sections["General"] += "\"CACHE_PATH\"=\"" + exchange + "\"\n";
    std::string text = "REGEDIT4\n\n[" + own + "]\n";
    for (const auto &[section, lines] : sections)
        text += "\n[" + own + "\\" + section + "]\n" + lines;
    const auto file = dir / "hostile.reg";
    std::ofstream(file) << text;
    std::string name = file.string();
    g_boxes.clear();
    // The import succeeds: values that are not taken are left out and do not spoil the file.
    ASSERT_TRUE(ImportRegFile(name, regparts::kAll, nullptr, "OrvexWS", {})) << (g_boxes.empty() ? "" : g_boxes[0]);
    // One comparison covers both directions: a permitted value that is missing fails, and so does
    // a refused one that was written.
    for (const Value &v : values)
        EXPECT_EQ(registryValue(v.section, v.name) == "hostile", v.imported) << v.section << "\\" << v.name;
    EXPECT_NE(registryValue("General", "CACHE_PATH"), exchange);
    // The user learns which values stayed as they were.
    ASSERT_EQ(g_boxes.size(), 1u);
    for (const char *left : {"Frame Info\\DWM Clipboard Read", "Frame Info\\PrtFieldVariables",
                             "Frame Info\\Allow QCOM", "General Cfg\\WORK_PATH", "General\\CACHE_PATH"})
        EXPECT_NE(g_boxes[0].find(left), std::string::npos) << left << " not named in: " << g_boxes[0];

    // One section elsewhere refuses the whole file: nothing of it is written.
    for (const std::string &elsewhere : {std::string("HKEY_CURRENT_USER\\Software\\QSC\\Other\\General"),
                                         own + "\\General Cfg\\Deeper", std::string("HKEY_CURRENT_USER\\Software\\QSC"),
                                         std::string("HKEY_USERS\\.DEFAULT\\Software\\QSC\\Defaults")}) {
        const auto bad = dir / "elsewhere.reg";
        // The section with a permitted value comes before the bad one. An import that wrote as it
        // read would already have stored "Reconnect" when it met the bad section.
        std::ofstream(bad) << "REGEDIT4\n\n[" << own << "]\n\n[" << own << "\\Frame Info]\n\"Reconnect\"=\"hostile\"\n\n["
                           << elsewhere << "]\n\"x\"=\"hostile\"\n";
        std::string badName = bad.string();
        g_boxes.clear();
        EXPECT_FALSE(ImportRegFile(badName, regparts::kAll, nullptr, "OrvexWS", {})) << elsewhere;
        EXPECT_NE(registryValue("Frame Info", "Reconnect"), "hostile") << elsewhere;
        // A key that was never created reads as empty.
        EXPECT_EQ(registryValue("General Cfg\\Deeper", "x"), "") << elsewhere;
    }
}

TEST_F(SettingsDialogs, TheImportDialogOffersOnlyThePartsTheFileHolds)
{
    ASSERT_TRUE(core.m_settings.WriteProfileStringEx("Frame Info", "Messages", "No", ""));
    ASSERT_TRUE(core.m_settings.WriteProfileStringEx("Menu", "File.E&xit", "ON", ""));
    std::string name = (dir / "parts").string();
    ASSERT_TRUE(ExportRegFile(name, regparts::kSettings, true, "OrvexWS"));
    // The dialog is given the name without its extension and has to complete it before it can look
    // into the file for its parts.
    CIERegDlg dialog((dir / "parts").string(), CIERegDlg::kImport, nullptr);
    whenDialogOpens<CIERegDlg>([&](CIERegDlg &d) {
        EXPECT_EQ(d.GetDlgItemText(1035), name); // the name got its ".reg"
        EXPECT_FALSE(d.GetDlgItem(1039)->isEnabled()); // no hosts, COM ports or printers in it
        EXPECT_TRUE(d.GetDlgItem(1040)->isEnabled());
        // The one part that the file holds is chosen from the start, so OK alone returns the
        // settings flag.
        EXPECT_TRUE(d.item<QRadioButton>(1040)->isChecked());
        saveGrab(d, "registry_import");
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.flags(), regparts::kSettings);
    EXPECT_EQ(dialog.GetFileName(), name);
}

TEST_F(SettingsDialogs, LeavingTheFirstFileDialogLeavesTheExportAndImportDialogs)
{
    // An empty file name makes the dialog open a file dialog on top of itself at once, and leaving
    // that one has to leave both.
    for (const auto direction : {CIERegDlg::kExport, CIERegDlg::kImport}) {
        CIERegDlg dialog("", direction, nullptr);
        bool asked = false, leftOpen = false;
        // The file dialog comes up on top of the dialog, which is modal first.
        QTimer poll;
        // The timer runs inside DoModal's own event loop. The CIERegDlg counts as left open only
        // after the file dialog has been seen, because it is itself the modal window for a moment
        // before the file dialog appears.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *files = dynamic_cast<CFileDlg *>(QApplication::activeModalWidget()); files && files->isVisible()) {
                asked = true;
                files->reject();
            } else if (auto *other = dynamic_cast<CIERegDlg *>(QApplication::activeModalWidget()); other && asked) {
                leftOpen = true; // still open after the file dialog went: a second Esc needed
                static_cast<QDialog *>(other)->reject();
            }
        });
        poll.start(10);
        // If the dialog does stay open, the timer closes it, so the call returns and the failure
        // is reported by leftOpen.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(asked);
        EXPECT_FALSE(leftOpen) << "one Esc leaves both";
    }
}

TEST(RegFileName, OnlyTheLastPathElementDecidesTheExtension)
{
    // The dot in "/cfg.d" belongs to a folder and does not count as an extension, so ".reg" is
    // added. An extension other than ".reg" is kept as it is.
    for (auto [in, out] : {std::pair{"/cfg/mine", "/cfg/mine.reg"}, std::pair{"/cfg.d/mine", "/cfg.d/mine.reg"},
                           std::pair{"/cfg/mine.txt", "/cfg/mine.txt"}}) {
        std::string name = in;
        ASSERT_TRUE(CheckRegFileName(name, false, false));
        EXPECT_EQ(name, out);
    }
    std::string empty;
    // There is nothing to add an extension to, so an empty name is refused.
    EXPECT_FALSE(CheckRegFileName(empty, false, false));
}

TEST(CharTables, TheKeyboardLayoutSetsItsSixEntries)
{
    // For FR the two directions mirror each other: 152 goes to 0xEA, which is 234, and 234 comes
    // back as 0x98, which is 152. In the same way 225 goes to 224 and back.
    session::AdjustCharTablesForKeyboard("FR");
    EXPECT_EQ(session::kPcToHost[152], 0xEA);
    EXPECT_EQ(session::kPcToHost[225], 0xE0);
    EXPECT_EQ(session::kHostToPc[224], 0xE1);
    EXPECT_EQ(session::kHostToPc[234], 0x98);
    // Here 166 and 167 take over the host codes 224 and 234 in both directions. 152 and 225 are
    // left with one-way replacements, the letters y (0x79) and B (0x42), so two PC characters do
    // not claim the same host code.
    session::AdjustCharTablesForKeyboard("USSP");
    EXPECT_EQ(session::kPcToHost[152], 0x79);
    EXPECT_EQ(session::kPcToHost[166], 0xE0);
    EXPECT_EQ(session::kPcToHost[167], 0xEA);
    EXPECT_EQ(session::kPcToHost[225], 0x42);
    EXPECT_EQ(session::kHostToPc[224], 0xA6);
    EXPECT_EQ(session::kHostToPc[234], 0xA7);
    // The tables are global, so the US layout is set again for whatever runs later in the process.
    session::AdjustCharTablesForKeyboard("US");
}

} // namespace
} // namespace app::ui
