// The settings store: registry tokens against INI files, empty values, Yes/No and On/Off
// forms, the profile-file choice; INI files as an independent reader sees them.
#include "shell/CSettingsStore.h"

#include "ConfigParserPeer.h"

#include "platform/registry.h"

#include <gtest/gtest.h>


namespace {

using app::CSettingsStore;
using platform::RegRoot;

// Runs the settings store against the shared registry and INI files in a folder of the test's own.
// Before each case the fixture deletes the settings tree, moves the process into that folder and
// locates the settings, so a case starts with no stored values. Cases write through the store and
// check by another route: a direct registry read, the file's text or a separate INI reader. The
// path argument steers each call: the two located settings names lead to the registry, a profile
// path to an INI file. The registry tree and the current folder are process-wide, so cases must
// run one after another.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Registry::shared().deleteTree(RegRoot::CurrentUser, "Software\\QSC\\OrvexWS");
        dir = shelltest::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Must precede LocateSettings, which takes the work path from the current folder.
        std::filesystem::current_path(dir);
        store.LocateSettings();
    }

    // Reads the registry past the store's own getters, so a fault shared by its write and read
    // paths would still show. An empty result means that the value does not exist, which is how
    // cases prove that nothing was stored.
    std::optional<platform::RegValue> regValue(const std::string &section, const std::string &key)
    {
        return platform::Registry::shared().value(RegRoot::CurrentUser, store.registryKey(section), key);
    }

    std::filesystem::path dir;
    CSettingsStore store;
};

TEST_F(SettingsStore, LocatesBothNamesInTheWorkFolder)
{
    EXPECT_EQ(store.m_strWorkPath, dir.string() + "/");
    EXPECT_EQ(store.m_strQpfPath, dir.string());
    EXPECT_EQ(store.m_strCfgIniWritePath, dir.string() + "/OrvexWS");
    // No candidate exists: the last one, beside the program.
    EXPECT_NE(store.m_strCfgIniPath, store.m_strCfgIniWritePath);
    // An empty file is enough to make the candidate exist. The read path is chosen inside
    // LocateSettings, so it has to run again before the new file counts.
    shelltest::writeFile(dir / "OrvexWS", "");
    store.LocateSettings();
    EXPECT_EQ(store.m_strCfgIniPath, dir.string() + "/OrvexWS");
}

TEST_F(SettingsStore, SettingsNamesGoToTheRegistryEvenWhenSuchAFileExists)
{
    // The file says No and the write below says Yes, so the answer reveals which of the two places
    // was used.
    shelltest::writeFile(dir / "OrvexWS", "[Frame Info]\r\nMenu=No\r\n");
    store.LocateSettings();
    // Without this the case would prove nothing: the read name must really be the path of the
    // existing file.
    ASSERT_EQ(store.m_strCfgIniPath, store.m_strCfgIniWritePath);
    ASSERT_TRUE(store.WriteProfileStringEx("Frame Info", "Menu", "Yes", store.m_strCfgIniPath));
    EXPECT_EQ(shelltest::readFile(dir / "OrvexWS"), "[Frame Info]\r\nMenu=No\r\n");
    ASSERT_TRUE(regValue("Frame Info", "Menu"));
    EXPECT_EQ(regValue("Frame Info", "Menu")->asText(), "Yes");
    std::string out;
    // Written through the read name and read through the write name, as both stand for the same
    // registry section. The result is the text length without a terminator, 3 for "Yes".
    EXPECT_EQ(store.GetProfileStringEx("Frame Info", "Menu", "", out, 256, store.m_strCfgIniWritePath), 3u);
    EXPECT_EQ(out, "Yes");
}

TEST_F(SettingsStore, ProfileFileIsAnIniFileAndTheWriteNameIsNot)
{
    const std::string profile = (dir / "A.QPF").string();
    shelltest::writeFile(profile, "[General Cfg]\r\nChar Pacing=7\r\n");
    std::string out;
    EXPECT_EQ(store.GetProfileStringEx("General Cfg", "Char Pacing", "", out, 256, profile), 1u);
    EXPECT_EQ(out, "7");
    EXPECT_EQ(store.GetProfileIntEx("General Cfg", "Char Pacing", 0, profile), 7);
    // The same section and key now hold 7 in the file and 9 in the registry. The read name differs
    // from the write name here, since no settings file exists in the folder, yet it still finds
    // the 9.
    store.WriteProfileStringEx("General Cfg", "Char Pacing", "9", store.m_strCfgIniWritePath);
    EXPECT_EQ(store.GetProfileIntEx("General Cfg", "Char Pacing", 0, profile), 7);
    EXPECT_EQ(store.GetProfileIntEx("General Cfg", "Char Pacing", 0, store.m_strCfgIniPath), 9);
}

TEST_F(SettingsStore, EmptyValuesReadAsMissing)
{
    const std::string profile = (dir / "B.QPF").string();
    shelltest::writeFile(profile, "[Ftx]\r\nDOSwd=\r\n");
    // One empty value lies in the file and one in the registry; both must give length 0.
    store.WriteProfileStringEx("Ftx", "ORVEXwd", "", store.m_strCfgIniWritePath);
    std::string out;
    EXPECT_EQ(store.GetProfileStringEx("Ftx", "DOSwd", "", out, 256, profile), 0u);
    EXPECT_EQ(store.GetProfileStringEx("Ftx", "ORVEXwd", "", out, 256, store.m_strCfgIniPath), 0u);
    // A text longer than the buffer is cut to size - 1.
    store.WriteProfileStringEx("Ftx", "Long", "abcdefgh", store.m_strCfgIniWritePath);
    EXPECT_EQ(store.GetProfileStringEx("Ftx", "Long", "", out, 4, store.m_strCfgIniPath), 3u);
    EXPECT_EQ(out, "abc");
}

TEST_F(SettingsStore, ReadYesNoStoresTheDefaultOnlyWhenAsked)
{
    bool found = true;
    // The value is missing, so the default true comes back and the last argument has it stored as
    // "Yes". The found flag still reports false, because it tells what was there before the call.
    EXPECT_TRUE(store.ReadYesNo("Debug", "OldQCOM", true, &found, true));
    EXPECT_FALSE(found);
    EXPECT_EQ(regValue("Debug", "OldQCOM")->asText(), "Yes");
    EXPECT_FALSE(store.ReadYesNo("Debug", "LayOut", false, &found, false));
    EXPECT_FALSE(regValue("Debug", "LayOut"));
    // Lower-case "yes" counts as Yes and beats the default false.
    store.WriteProfileStringEx("Debug", "LayOut", "yes", store.m_strCfgIniWritePath);
    EXPECT_TRUE(store.ReadYesNo("Debug", "LayOut", false, &found, false));
    EXPECT_TRUE(found);
    // An empty section name gives false even with a default of true.
    EXPECT_FALSE(store.ReadYesNo("", "LayOut", true, &found, true));
}

TEST_F(SettingsStore, MenuItemsAreCutAtTheirAccelerator)
{
    store.SetMenuItemState("&Connect\tCtrl+K", false);
    EXPECT_EQ(regValue("Menu", "&Connect")->asText(), "OFF");
    // Another accelerator after the tab still leads to the entry "&Connect" stored above.
    EXPECT_FALSE(store.IsMenuItemOn("&Connect\tF2"));
    EXPECT_TRUE(store.IsMenuItemOn("&Never stored"));
}

// The section read at once answers for every name as the name's own key read does.
TEST_F(SettingsStore, MenuItemsReadTogetherAnswerAsEachKeyRead)
{
    using platform::RegValue;
    const std::string section = store.registryKey("Menu");
    // Each entry varies one thing: case, a trailing blank, the value type, an inner zero, or the
    // name. Just a text value reading "off" in any case switches an item off, so "OFF " with its
    // blank and the binary O, F, F, 0 both leave it on.
    const std::pair<const char *, RegValue> stored[] = {
        {"&Connect", RegValue::text("OFF")},
        {"&Lower", RegValue::text("off")},
        {"&Blank", RegValue::text("OFF ")},
        {"&On", RegValue::text("ON")},
        {"&Expand", RegValue::text("Off", platform::RegType::ExpandSz)},
        {"&Number", RegValue::dword(0)},
        {"&Bytes", RegValue::binary(std::vector<uint8_t>{'O', 'F', 'F', 0})},
        {"&Zero", RegValue::binary(std::vector<uint8_t>{'O', 'F', 'F', 0, 'X', 0})},
        {"&Tab\tCtrl+T", RegValue::text("OFF")},
        {"", RegValue::text("OFF")},
    };
    // Written directly, since SetMenuItemState cuts names at the tab and could not create
    // "&Tab\tCtrl+T".
    for (const auto &[name, value] : stored)
        platform::Registry::shared().setValue(RegRoot::CurrentUser, section, name, value);
    // The text of a text value ends at its first zero.
    platform::Registry::shared().setValue(RegRoot::CurrentUser, section, "&Ends",
                                          RegValue{platform::RegType::Sz, {'o', 'f', 'f', 0, 'X', 0}});
    // The file contradicts the registry on "&On" and alone names "&InFile"; both are expected on,
    // so the file has no say.
    shelltest::writeFile(dir / "OrvexWS", "[Menu]\r\n&On=OFF\r\n&InFile=OFF\r\n");
    // Lookups ignore case and cut the name at its tab. "&Tab\tCtrl+T" is thus sought as "&Tab" and
    // misses the entry stored under the full name, while "\tCtrl+X" becomes an empty name, which
    // is on despite the stored "OFF".
    const struct {
        const char *name;
        bool on;
    } probes[] = {
        {"&Connect", false}, {"&CONNECT", false}, {"&connect\tCtrl+K", false}, {"&Lower", false},
        {"&Blank", true},    {"&On", true},       {"&Expand", false},         {"&Number", true},
        {"&Bytes", true},    {"&Zero", true},     {"&Tab", true},             {"&Tab\tCtrl+T", true},
        {"&Ends", false},    {"", true},          {"\tCtrl+X", true},         {"&InFile", true},
        {"&Never stored", true},
    };
    const CSettingsStore::MenuSwitches switches = store.ReadMenuSwitches();
    for (const auto &probe : probes) {
        SCOPED_TRACE(probe.name);
        EXPECT_EQ(store.IsMenuItemOn(probe.name), probe.on);
        EXPECT_EQ(switches.IsOn(probe.name), probe.on);
    }
    // Without the section every item is on.
    platform::Registry::shared().deleteTree(RegRoot::CurrentUser, section);
    EXPECT_TRUE(store.ReadMenuSwitches().IsOn("&Connect"));
}

TEST_F(SettingsStore, ProfileFileChoice)
{
    std::string out;
    store.m_strProfileFileArg = (dir / "X.qpf").string();
    store.GetProfileFile(out);
    EXPECT_EQ(out, store.m_strProfileFileArg);

    // A session profile whose file name lacks ".QPF" wins over "/O=" with the settings name.
    store.m_sessionProfile = [] { return CSettingsStore::SessionProfileFile{false, "/tmp/session.tmp"}; };
    store.GetProfileFile(out);
    EXPECT_EQ(out, store.m_strCfgIniPath);
    store.m_sessionProfile = [] { return CSettingsStore::SessionProfileFile{true, "/tmp/S.QPF"}; };
    store.GetProfileFile(out);
    EXPECT_EQ(out, store.m_strCfgIniPath);
    // Both conditions hold at last: the flag is false and the name ends in ".QPF". Failing either
    // one gave the settings name above, never the argument file, which stays set throughout.
    store.m_sessionProfile = [] { return CSettingsStore::SessionProfileFile{false, "/tmp/S.QPF"}; };
    store.GetProfileFile(out);
    EXPECT_EQ(out, "/tmp/S.QPF");
}

TEST_F(SettingsStore, OnOffTextsAndNumbers)
{
    const std::string profile = (dir / "C.QPF").string();
    std::string text;
    ASSERT_TRUE(store.WriteProfileOnOff("Preferences", "Exit_Wout_Disconnect", true, profile));
    EXPECT_GT(store.GetProfileStringEx("Preferences", "Exit_Wout_Disconnect", "", text, 80, profile), 0u);
    EXPECT_EQ(text, "ON");
    ASSERT_TRUE(store.WriteProfileOnOff("Preferences", "Exit_Wout_Disconnect", false, profile));
    EXPECT_GT(store.GetProfileStringEx("Preferences", "Exit_Wout_Disconnect", "", text, 80, profile), 0u);
    EXPECT_EQ(text, "OFF");

    using Form = CSettingsStore::NumberForm;
    // The unsigned form is stored as a number value in the registry, not as text, and
    // GetProfileIntEx reads it back.
    store.WriteProfileNumber("IP Ports", "Classic_QWS_Port", Form::Unsigned, 3256, store.m_strCfgIniWritePath);
    EXPECT_EQ(regValue("IP Ports", "Classic_QWS_Port")->asDword(), 3256u);
    EXPECT_EQ(store.GetProfileIntEx("IP Ports", "Classic_QWS_Port", 0, store.m_strCfgIniPath), 3256);
    store.WriteProfileNumber("IP Ports", "Neg", Form::Signed, -5, profile);
    EXPECT_EQ(store.GetProfileIntEx("IP Ports", "Neg", 0, profile), -5);
    // Without a form the entry is removed and the 0 is ignored: the next read returns its default
    // 42, neither -5 nor 0.
    store.WriteProfileNumber("IP Ports", "Neg", std::nullopt, 0, profile);
    EXPECT_EQ(store.GetProfileIntEx("IP Ports", "Neg", 42, profile), 42);
}

// Python's configparser is an INI reader that shares no code with ours.
TEST_F(SettingsStore, IniFileReadsBackWithConfigParser)
{
    const std::string profile = (dir / "D.QPF").string();
    const std::pair<const char *, const char *> values[] = {
        {"SessionsAutoAccount", "Yes"}, {"Save Setting On Exit", "ALWAYS_SAVE"}, {"MaxSessions", "8"},
        {"Use Alt+Num for kbd simlation", "No"}, {"TZ", "GMT-1GDT"}};
    for (auto [k, v] : values)
        ASSERT_TRUE(store.WriteProfileStringEx("Frame Info", k, v, profile));
    ASSERT_TRUE(store.WriteProfileStringEx("Ftx", "DOSwd", "/home/u/Work Dir", profile));
    // A missing text deletes the key, so TZ is the one value written above that the expected
    // output lacks.
    ASSERT_TRUE(store.WriteProfileStringEx("Frame Info", "TZ", std::nullopt, profile));

    const std::string output = shelltest::readWithConfigParser(profile);
    EXPECT_EQ(output, "Frame Info|SessionsAutoAccount|Yes\n"
                      "Frame Info|Save Setting On Exit|ALWAYS_SAVE\n"
                      "Frame Info|MaxSessions|8\n"
                      "Frame Info|Use Alt+Num for kbd simlation|No\n"
                      "Ftx|DOSwd|/home/u/Work Dir\n");
}

} // namespace

// The start's reads and writes share one transaction: the body runs once, sees its own writes,
// and they are stored when it ends.
TEST_F(SettingsStore, OneTransactionRunsTheBodyOnceAndKeepsItsWrites)
{
    int runs = 0;
    std::string seen;
    store.InOneTransaction([&] {
        ++runs;
        // An ASSERT that fails here leaves just the lambda; the checks after the transaction still
        // run. The empty path leads to the registry, as the direct reads below confirm.
        ASSERT_TRUE(store.WriteProfileStringEx("Frame Info", "Menu", "No", ""));
        store.GetProfileStringEx("Frame Info", "Menu", "Yes", seen, 256, "");
        // The found pointer may be null. This read also writes, storing its default, so the
        // transaction has to keep that value too.
        EXPECT_TRUE(store.ReadYesNo("Frame Info", "Status", true, nullptr, true));
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, "No");
    ASSERT_TRUE(regValue("Frame Info", "Menu"));
    EXPECT_EQ(regValue("Frame Info", "Menu")->asText(), "No");
    EXPECT_TRUE(regValue("Frame Info", "Status"));
}
