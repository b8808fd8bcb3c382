// The settings model: defaults written on a fresh store, forced option bits, moved and
// deleted keys, limits, and where a full save puts each section.
#include "shell/CCommandLine.h"
#include "shell/CDebug.h"
#include "shell/CSettingsModel.h"
#include "shell/CSettingsStore.h"

#include "ConfigParserPeer.h"

#include "support/CMsgDlg.h"

#include "platform/inifile.h"
#include "platform/privateprofile.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using app::CSettingsModel;
using platform::RegRoot;

// Runs the model on a real store and the shared registry. The command line and the model work on
// the same option words, so a switch given to line before a load takes part in that load. Tests
// either prepare stored values and load them, or set members and save, then read the result back
// past the model.
class SettingsModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto &reg = platform::Registry::shared();
        // The registry is shared by all tests of the process, so the old tree must go before the
        // store is located, or defaults would not be written afresh.
        reg.deleteTree(RegRoot::CurrentUser, "Software\\QSC\\OrvexWS");
        dir = shelltest::freshFolder(std::string("model_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::current_path(dir);
        store.LocateSettings();
    }

    // Reads the registry directly and not through the store, so a check sees what was really
    // written. An absent key gives nullopt, which is how the tests check that a key was moved or
    // deleted.
    std::optional<std::string> reg(const std::string &section, const std::string &key)
    {
        auto v = platform::Registry::shared().value(RegRoot::CurrentUser, store.registryKey(section), key);
        return v ? v->asText() : std::nullopt;
    }
    void setReg(const std::string &section, const std::string &key, const std::string &value)
    {
        store.WriteProfileStringEx(section, key, value, store.m_strCfgIniWritePath);
    }

    std::filesystem::path dir;
    // Members are built in the order of their declaration: line and model take references or
    // pointers to those above them, so model has to stay last.
    app::CSettingsStore store;
    app::COptionWords options;
    app::CCommandLine line{store, options, nullptr};
    app::CDebug debug;
    CSettingsModel model{store, options, &line, &debug};
};

TEST_F(SettingsModel, FreshStoreGetsEveryDebugKey)
{
    model.LoadDebugSettings();
    // Loading also writes: each missing key is stored with its default, and OldQCOM is the only
    // one in this table that defaults to Yes.
    for (const auto &k : app::kDebugOptionKeys)
        EXPECT_EQ(reg("Debug", std::string(k.key)), k.key == "OldQCOM" ? "Yes" : "No") << k.key;
    for (const auto &k : app::kTraceChannelKeys)
        EXPECT_EQ(reg("Debug", std::string(k.key)), "No") << k.key;
    EXPECT_EQ(reg("Debug", "WMFail"), "No");
    EXPECT_EQ(reg("Debug", "AutoExit"), "No");
    EXPECT_EQ(model.m_wAutoExit, 0);
    EXPECT_EQ(reg("Frame Info", "Q-Windows Preferred"), "Yes");
    // Comparing the whole word, and not one bit, also shows that the defaults switched nothing
    // else on.
    EXPECT_EQ(options.m_dwOptions, 0x10000000u);
    EXPECT_TRUE(options.IsExtOptionOn(app::ext::kDwmSupport));
    EXPECT_EQ(model.m_nPattern, 154);
    EXPECT_FALSE(model.m_crPatternColor) << "this instance's colour";
    // The second load reads the keys the first one wrote, so the stored "No" of AutoExit must come
    // back as 0.
    model.LoadDebugSettings();
    EXPECT_EQ(model.m_wAutoExit, 0);
}

TEST_F(SettingsModel, ForcedOptionIsOnForTheRunAndSavedAsItWas)
{
    // The switch has to be processed before the load, which merges it with the stored value.
    line.ProcessOption("/EXTRA_INFO");
    setReg("Debug", "ExtraInfo", "No");
    model.LoadDebugSettings();
    EXPECT_TRUE(options.IsOptionOn(app::opt::kExtraInfo));
    // The save must write the stored No and not the bit in force, or a single run with the switch
    // would turn the option on for good.
    model.SaveDebugSettings();
    EXPECT_EQ(reg("Debug", "ExtraInfo"), "No");

    // The opposite case: a stored Yes survives as well, so the save does not simply write No for a
    // forced option.
    setReg("Debug", "ExtraInfo", "Yes");
    model.LoadDebugSettings();
    model.SaveDebugSettings();
    EXPECT_EQ(reg("Debug", "ExtraInfo"), "Yes");
}

TEST_F(SettingsModel, ModesPatternAndDwmSupport)
{
    setReg("Frame Info", "MonochromeMode", "Yes");
    setReg("Frame Info", "AttrMappingMode", "No");
    setReg("Frame Info", "Enable DWM support", "No");
    setReg("Debug", "PatternColor", "10,20,30");
    setReg("Debug", "Pattern", "2");
    setReg("Debug", "Q-Windows Preferred", "No");
    setReg("Frame Info", "OldPrtMode", "Yes");
    model.LoadDebugSettings();
    EXPECT_TRUE(options.IsGenOptionOn(app::gen::kMonochromeMode));
    // This mode and DWM support were both stored as No above and still come out on, so the load
    // does not take these values as they stand.
    EXPECT_TRUE(options.IsGenOptionOn(app::gen::kAttrMappingMode));
    EXPECT_TRUE(options.IsExtOptionOn(app::ext::kDwmSupport));
    // Red is in the low byte: 10, 20 and 30 are 0x0A, 0x14 and 0x1E, which gives 0x1E140A.
    EXPECT_EQ(model.m_crPatternColor, 10u | 20u << 8 | 30u << 16);
    // The member does not hold the stored number: "2" becomes 151 here, and the save below has to
    // turn it back into "2".
    EXPECT_EQ(model.m_nPattern, 151);
    // Moved from "Debug" to "Frame Info".
    EXPECT_FALSE(reg("Debug", "Q-Windows Preferred"));
    // The move keeps the user's No; a fresh store would get Yes here.
    EXPECT_EQ(reg("Frame Info", "Q-Windows Preferred"), "No");
    EXPECT_FALSE(options.IsExtOptionOn(app::ext::kQWindowsPreferred));
    EXPECT_FALSE(reg("Frame Info", "OldPrtMode"));

    // "0" means no colour chosen, not black: the member is empty after the load, and the save
    // writes "0" again.
    setReg("Debug", "PatternColor", "0");
    model.LoadDebugSettings();
    EXPECT_FALSE(model.m_crPatternColor) << "this instance's colour";
    model.SaveDebugSettings();
    EXPECT_EQ(reg("Debug", "Pattern"), "2");
    EXPECT_EQ(reg("Debug", "PatternColor"), "0");
}

TEST_F(SettingsModel, TimeZoneNeverOverridesTheEnvironment)
{
    setReg("Frame Info", "Use_TimeZone", "Yes");
    ::setenv("TZ", "UTC", 1);
    // The zone is valid and its use is switched on, so only the TZ already in the environment can
    // keep it out.
    setReg("Frame Info", "TZ", "EST5EDT");
    model.LoadDebugSettings();
    EXPECT_STREQ(std::getenv("TZ"), "UTC");
    ::unsetenv("TZ");
    // Unlike EST5EDT this text has no offset, and the load leaves TZ unset instead of passing it
    // on.
    setReg("Frame Info", "TZ", "NOZONE");
    model.LoadDebugSettings();
    EXPECT_EQ(std::getenv("TZ"), nullptr);
    // What reads the environment beside the start is done before it changes, and only then.
    std::vector<std::string> zonesBeforeChange;
    // Records TZ as it is at the moment of the call: "none" proves that the hook runs before the
    // variable is set.
    model.hooks.beforeEnvironmentChange = [&] {
        const char *zone = std::getenv("TZ");
        zonesBeforeChange.push_back(zone ? zone : "none");
    };
    setReg("Frame Info", "TZ", "EST5EDT");
    model.LoadDebugSettings();
    EXPECT_STREQ(std::getenv("TZ"), "EST5EDT");
    // TZ is now set by the first load, so this one changes nothing and must not call the hook; the
    // list keeps its single entry.
    model.LoadDebugSettings();
    EXPECT_EQ(zonesBeforeChange, std::vector<std::string>{"none"});
    ::unsetenv("TZ");
}

TEST_F(SettingsModel, GeneralSettingsLimitsAndMovedKeys)
{
    const std::string profile = (dir / "P.QPF").string();
    shelltest::writeFile(profile, "[Frame Info]\r\nMaxSessions=0\r\nExit_Wout_Disconnect=Yes\r\n"
                                  "Save Setting On Exit=ALWAYS_SAVE\r\nPrtJobEnd=x\r\n");
    model.LoadGeneralSettings(profile);
    // 0 is outside the accepted range and gives 8, as does 12 further down.
    EXPECT_EQ(model.m_byMaxSessions, 8);
    EXPECT_EQ(model.m_wSaveOnExit, CSettingsModel::kAlwaysSave);
    EXPECT_TRUE(options.IsGenOptionOn(app::gen::kExitWoutDisconnect));
    // The move also changes the form of the value: Yes under "Frame Info" becomes ON under
    // "Preferences".
    EXPECT_EQ(platform::IniFile::load(profile).value("Preferences", "Exit_Wout_Disconnect"), "ON");
    EXPECT_FALSE(platform::IniFile::load(profile).value("Frame Info", "Exit_Wout_Disconnect"));
    EXPECT_FALSE(platform::IniFile::load(profile).value("Frame Info", "PrtJobEnd"));
    // The old key is replaced by one with the opposite sense, which gets No; the old value x is
    // not carried over.
    EXPECT_EQ(platform::IniFile::load(profile).value("Frame Info", "IgnorePrtJobEnd"), "No");

    platform::ini::writeString(profile, "Frame Info", "MaxSessions", "12");
    // A choice that is present but not recognised leaves the one read before in force, unlike a
    // missing one, which is tested last.
    platform::ini::writeString(profile, "Frame Info", "Save Setting On Exit", "do_not_save");
    model.LoadGeneralSettings(profile);
    EXPECT_EQ(model.m_byMaxSessions, 8);
    EXPECT_EQ(model.m_wSaveOnExit, CSettingsModel::kAlwaysSave);

    // A missing choice is the default one, ASK_ON_EXIT, not the one last read.
    platform::ini::writeString(profile, "Frame Info", "Save Setting On Exit", std::nullopt);
    model.LoadGeneralSettings(profile);
    EXPECT_EQ(model.m_wSaveOnExit, CSettingsModel::kAskOnExit);
}

TEST_F(SettingsModel, HardCopiesPrintBlackOnWhiteUnlessTheUserChoseTheScreensColours)
{
    // Nothing is stored yet, so both bits checked here come from the defaults.
    model.LoadDebugSettings();
    model.LoadGeneralSettings(store.m_strCfgIniWritePath);
    EXPECT_TRUE(options.IsGenOptionOn(app::gen::kHCopySofted));
    EXPECT_TRUE(options.IsGenOptionOn(app::gen::kOldSoftHCopy));

    // The bit is on from the load before, so a load must be able to clear bits and not only set
    // them.
    setReg("Frame Info", "HCopy_Softed", "No");
    model.LoadGeneralSettings(store.m_strCfgIniWritePath);
    EXPECT_FALSE(options.IsGenOptionOn(app::gen::kHCopySofted));
}

TEST_F(SettingsModel, MessagesSwitchTheLibrarysMessageDialogs)
{
    const std::string profile = (dir / "M.QPF").string();
    shelltest::writeFile(profile, "[Frame Info]\r\nMessages=No\r\n");
    model.LoadGeneralSettings(profile);
    EXPECT_FALSE(model.m_bMessages);
    // The switch belongs to the dialog class and not to the model, so it outlasts this test;
    // loading Yes at the end turns the messages on again for the tests that follow.
    EXPECT_FALSE(CMsgDlg::AreMsgsEnabled());
    platform::ini::writeString(profile, "Frame Info", "Messages", "Yes");
    model.LoadGeneralSettings(profile);
    EXPECT_TRUE(CMsgDlg::AreMsgsEnabled());
}

TEST_F(SettingsModel, KeepAliveMinutesTooManyForMillisecondsGiveTheLongestInterval)
{
    struct Case { const char *minutes; uint32_t ms; };
    // 71582 minutes are 4294920000 ms, the last whole minute below 2^32. One minute more would be
    // 4294980000, which wraps round to 12704 ms in 32 bits, so larger values are held at the
    // limit.
    for (const Case &c : {Case{"0", 0}, Case{"2", 120000}, Case{"71582", 4294920000u}, Case{"71583", 4294920000u},
                          Case{"4294967295", 4294920000u}}) {
        setReg("General Cfg", "KeepAlive", c.minutes);
        model.LoadGeneralCfg(store.m_strCfgIniPath);
        EXPECT_EQ(model.m_dwKeepAliveMs, c.ms) << c.minutes;
    }
}

TEST_F(SettingsModel, SaveWithASessionProfile)
{
    const std::string profile = (dir / "S.QPF").string();
    bool printerSaved = false;
    // Both hooks are needed to send the save to the file: one says that the session has a profile
    // file, the other names it.
    model.hooks.sessionProfileHasFile = [] { return true; };
    model.hooks.sessionProfileFile = [profile] { return profile; };
    model.hooks.savePrinterSettings = [&](const std::string &, bool) { printerSaved = true; };
    model.m_wDefSlavePrinter = 3;
    model.m_strHtmlBrowser = "LYNX";
    model.m_byReconnect = 2;
    model.SaveSettings(false, true);
    EXPECT_FALSE(printerSaved);
    // "Frame Info" is split by the save: ToolBar goes to the profile, while the printer, browser
    // and reconnect choices checked below go to the registry.
    EXPECT_EQ(platform::IniFile::load(profile).value("Frame Info", "ToolBar"), "Yes");
    EXPECT_TRUE(platform::IniFile::load(profile).value("Ftx", "FtxCmd"));
    EXPECT_TRUE(platform::IniFile::load(profile).value("MultiMedia Preferences", "Objects Support"));
    EXPECT_TRUE(platform::IniFile::load(profile).sectionLines("General Cfg").empty());
    EXPECT_TRUE(platform::IniFile::load(profile).sectionLines("IP Ports").empty());
    EXPECT_EQ(reg("Frame Info", "DfltSlvPrt"), "3");
    EXPECT_EQ(reg("Frame Info", "HTML_Browser"), "LYNX");
    EXPECT_EQ(reg("Frame Info", "Reconnect"), "SKIP");
    EXPECT_EQ(reg("IP Ports", "Classic_QWS_Port"), "3256");
    // "General Cfg" is written to neither place here, whereas the save without a profile stores
    // this key.
    EXPECT_FALSE(reg("General Cfg", "Char Pacing"));

    // A second reader checks that the file is not readable by platform::IniFile alone. The line
    // end in each expected text closes the value, so MaxSessions 8 would not match 80.
    const std::string seen = shelltest::readWithConfigParser(profile);
    for (const char *expected : {"Frame Info|Save Setting On Exit|ASK_ON_EXIT\n", "Frame Info|MaxSessions|8\n",
                                 "Ftx|TargetOpt|QUERY\n", "Ftx|Translation|NONE\n", "ZMODEM|SendCmd|ZSEND\n",
                                 "MultiMedia Preferences|Objects Support|Complete\n"})
        EXPECT_NE(seen.find(expected), std::string::npos) << expected << seen;
}

TEST_F(SettingsModel, SaveWithoutAProfileGoesToTheRegistry)
{
    model.m_ftx.dosWd = "/home/u/pc";
    model.m_strEncriptationKey = "k3y text";
    model.SaveSettings(false, false);
    EXPECT_EQ(reg("Ftx", "DOSwd"), "/home/u/pc");
    // Scrambling keeps the length, 8 characters here, and has to be reversible: the second model
    // below must get the text back.
    const auto storedKey = reg("General Cfg", "EncriptationKey");
    ASSERT_TRUE(storedKey);
    EXPECT_EQ(storedKey->size(), 8u);
    EXPECT_EQ(storedKey->find("k3y"), std::string::npos) << "the key text is kept scrambled";
    EXPECT_EQ(reg("General Cfg", "Char Pacing"), "5");
    // "AutoSave CFG INI" is on by default, so the profile sections are written too.
    EXPECT_EQ(reg("MultiMedia Preferences", "Objects Support"), "Complete");

    // A second model with its own option words and no command line shares only the store with the
    // first, so what it reads must have been saved.
    app::COptionWords options2;
    CSettingsModel reread(store, options2, nullptr, nullptr);
    reread.LoadAllSettings();
    EXPECT_EQ(reread.m_ftx.dosWd, "/home/u/pc");
    EXPECT_EQ(reread.m_strEncriptationKey, "k3y text");
    EXPECT_EQ(reread.m_wCharPacing, 5u);
    EXPECT_EQ(reread.m_wClassicPort, 3256);
}

TEST_F(SettingsModel, CommandLineWorkFoldersCountOnce)
{
    setReg("Ftx", "DOSwd", "/stored");
    // The folder from the switch wins over the stored one for one load only. The second load
    // returns /stored, which also shows that the switch never overwrote the saved value.
    line.ProcessOption("/WX=/given/Here");
    model.LoadFtx(store.m_strCfgIniPath);
    EXPECT_EQ(model.m_ftx.dosWd, "/given/Here");
    model.LoadFtx(store.m_strCfgIniPath);
    EXPECT_EQ(model.m_ftx.dosWd, "/stored");
}

TEST_F(SettingsModel, ClientSerialEqualToTheMachinesIsNotStored)
{
    const app::ClientSerial machine{1, 2, 3, 4, 5, 6}, other{9, 9, 9, 9, 9, 9};
    // Fixes the machine's serial, so the test does not depend on the computer it runs on.
    model.hooks.makeClientSerial = [machine] { return machine; };
    model.SetClientSerial(other);
    app::ClientSerial loaded{};
    model.LoadClientSerial(loaded);
    EXPECT_EQ(loaded, other);
    // Setting the machine's own serial must also remove the entry stored by the call before, or
    // the old one would still be loaded.
    model.SetClientSerial(machine);
    EXPECT_FALSE(platform::Registry::shared().value(RegRoot::CurrentUser, "Software\\QSC\\OrvexWS\\Host",
                                                     "New_Client_Serial"));
    // loaded still holds the other serial from above, so the match proves that the load fell back
    // to the machine's.
    model.LoadClientSerial(loaded);
    EXPECT_EQ(loaded, machine);
}

} // namespace
