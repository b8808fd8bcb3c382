// The ".QPF" file: every section written and read back, the legacy keys of older files, the
// Host section's rules for other files, and what another INI reader makes of our files.
#include "ProfileTestShell.h"

#include "session/profile/CProfile.h"

#include "session/crypt/password_scrambler.h"

#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace session::profile::test {
namespace {

// Checks a profile against real files: a test writes INI text or saves a profile into a folder
// named after itself, then loads it into a CProfile or looks up single keys with valueOf. Loading
// resolves the name, hands the full path back through its second argument and may already rewrite
// legacy keys on disk. Saving with an empty path goes back to the file that was loaded. Some
// stored values live in the shell's application flags and not in the profile, so a round trip has
// to reset those as well.
class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override { dir = freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()); }

    // Binary mode keeps the bytes as given, so the CR LF line ends and a lone CR reach the file
    // untouched. The temporary stream closes at the end of its statement, so the file is complete
    // before the path is returned.
    std::string writeFile(const std::string &name, const std::string &text)
    {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Reads the file anew on each call, so it shows what is on disk at that moment and not what a
    // profile holds. An absent key gives no value, which is different from a key with empty text.
    std::optional<std::string> valueOf(const std::string &file, const char *section, const char *key)
    {
        return platform::IniFile::load(file).value(section, key);
    }

    ProfileTestShell sh;
    std::filesystem::path dir;
};

// A profile whose every stored value differs from its default.
void fillEveryValue(CProfile &p)
{
    p.m_strAccount = "ACC1";
    // Eight bytes outside ASCII, so the round trip also shows that the password is carried as raw
    // bytes.
    p.m_strPassword = "\x91\x92\x93\x94\x95\x96\x97\x98";
    p.m_nTitleMode = 3;
    p.m_strFixedTitle = "My host window";
    p.m_radiokeys = 2;
    p.m_bCapsOn = 1;
    p.m_bNumOn = 0;
    p.m_wPrtClass = 150;
    p.m_wPrtNum = 3;
    p.m_wPageLen = 66;
    p.m_wLineLen = 132;
    p.m_wWinOnlyPrtClass = 240;
    p.m_bAutoDisconnect = 1;
    p.m_bExitOnDiscon = 1;
    p.m_bWinOnly = 1;
    p.m_nTimeOut = 45;
    p.m_nTermClass = 185;
    p.m_bAltKey = 1;
    p.m_bF1Key = 0;
    p.m_bPrtScKey = 0;
    p.m_AccelKey = 0x7B;
    p.m_AccelMod1 = 0x11;
    p.m_AccelMod2 = 0;
    p.m_lfFont = LogFont{-16, 8, 1, 2, 700, 1, 0, 1, 255, 3, 2, 1, 0x31, "Lucida Console"};
    p.m_nCols = 132;
    p.m_nRows = 43;
    p.m_bHideModeDisplay = 1;
    p.m_bBlockMode = 1;
    // Horizontal 1 and vertical 2 together are what the file calls COUPLING=BOTH; the vertical
    // flag is not a plain 0 or 1.
    p.m_bCoupleH = 1;
    p.m_bCoupleV = 2;
    // Gives each entry its own value, so swapped entries or swapped colour bytes show up. Entry 0
    // is 0x010203, written low byte first as "0x03 0x02 0x01"; entry 13 is fourteen times that,
    // 0x0E1C2A, written as "0x2a 0x1c 0x0e".
    for (unsigned i = 0; i < 16; ++i) {
        p.m_Colors[i] = 0x010203 * (i + 1);
        p.m_AttrFg[i] = 0x0A0B0C + i;
        p.m_AttrBg[i] = 0x300000 + i * 0x10101;
    }
    p.m_server = "HOSTA";
    p.m_ip = "10.1.2.3";
    p.m_wIPPort = 3299;
    p.m_bModem = 1;
    p.m_strPhoneBook = "office.pbk";
    p.SetDialEntry("Head office", "+34 91 555 0101", "ttyUSB0");
}

TEST_F(ProfileFile, EverySectionRoundTrips)
{
    sh.app.genFlags = 0x100000 | 0x8000 | 0x100; // Controls Mapping off, Exit_Wout_Disconnect on
    sh.app.safeDisconnection = true;
    const std::string file = (dir / "every.QPF").string();
    {
        // The saving profile ends with this block, so what q holds later can come only from the
        // file and the shell's flags.
        CProfile p;
        p.SetDefaults();
        fillEveryValue(p);
        // Set here and not in fillEveryValue, because it does not come back as it was saved: the
        // load turns it into m_bFontPending.
        p.m_bFontAdjust = 1;
        ASSERT_TRUE(p.SaveToFile(true, file));
    }
    // Undoes what was saved: 0x8000 is cleared, 0x200 is raised and the safe disconnection is off.
    // The load has to change all three for the flag checks below to pass.
    sh.app.genFlags = 0x300;
    sh.app.safeDisconnection = false;
    CProfile q;
    q.SetDefaults();
    std::string path;
    ASSERT_TRUE(q.LoadFromFile(file, path));
    EXPECT_EQ(path, file);

    // Filled by the same function but never saved, so the larger values can be compared whole
    // without writing them out twice.
    CProfile expected;
    expected.SetDefaults();
    fillEveryValue(expected);
    EXPECT_EQ(q.m_strAccount, expected.m_strAccount);
    EXPECT_EQ(q.m_strPassword, expected.m_strPassword);
    EXPECT_EQ(q.m_nTitleMode, 3);
    EXPECT_EQ(q.m_strFixedTitle, expected.m_strFixedTitle);
    EXPECT_EQ(q.m_radiokeys, 2);
    EXPECT_EQ(q.m_bCapsOn, 1);
    EXPECT_EQ(q.m_bNumOn, 0);
    EXPECT_EQ(q.m_wPrtClass, 150);
    EXPECT_EQ(q.m_wPrtNum, 3);
    EXPECT_EQ(q.m_wPageLen, 66);
    EXPECT_EQ(q.m_wLineLen, 132);
    EXPECT_EQ(q.m_wWinOnlyPrtClass, 240);
    EXPECT_EQ(q.m_bAutoDisconnect, 1);
    EXPECT_EQ(q.m_bExitOnDiscon, 1);
    EXPECT_EQ(q.m_bWinOnly, 1);
    EXPECT_EQ(q.m_nTimeOut, 45);
    EXPECT_EQ(q.m_nTermClass, 185);
    EXPECT_EQ(sh.app.genFlags & 0x8000, 0x8000u);
    EXPECT_TRUE(sh.app.safeDisconnection);
    EXPECT_EQ(sh.app.genFlags & 0x300, 0x100u);

    EXPECT_EQ(q.m_bAltKey, 1);
    EXPECT_EQ(q.m_bF1Key, 0);
    EXPECT_EQ(q.m_bPrtScKey, 0);
    EXPECT_EQ(q.m_AccelKey, 0x7B);
    EXPECT_EQ(q.m_AccelMod1, 0x11);
    EXPECT_EQ(q.m_AccelMod2, 0);

    EXPECT_EQ(q.m_lfFont, expected.m_lfFont);
    EXPECT_EQ(q.m_nCols, 132);
    EXPECT_EQ(q.m_nRows, 43);
    EXPECT_EQ(q.m_bHideModeDisplay, 1);
    EXPECT_EQ(q.m_bBlockMode, 1);
    EXPECT_EQ(q.m_bCoupleH, 1);
    EXPECT_EQ(q.m_bCoupleV, 2);
    // A font adjustment waits for the window.
    EXPECT_EQ(q.m_bFontAdjust, 0);
    EXPECT_EQ(q.m_bFontPending, 1);

    EXPECT_EQ(q.m_Colors, expected.m_Colors);
    EXPECT_EQ(q.m_AttrFg, expected.m_AttrFg);
    EXPECT_EQ(q.m_AttrBg, expected.m_AttrBg);

    EXPECT_EQ(q.m_server, "HOSTA");
    EXPECT_EQ(q.m_ip, "10.1.2.3");
    // A load fills both the live host and the copy kept for the file.
    EXPECT_EQ(q.m_profileserver, "HOSTA");
    EXPECT_EQ(q.m_profileip, "10.1.2.3");
    EXPECT_EQ(q.m_wIPPort, 3299);
    EXPECT_EQ(q.m_bModem, 1);
    EXPECT_EQ(q.m_strPhoneBook, "office.pbk");
    ASSERT_TRUE(q.m_pDialEntry);
    EXPECT_EQ(*q.m_pDialEntry, (DialEntry{"Head office", "+34 91 555 0101", "ttyUSB0"}));
    // Loading is not an edit, although it sets nearly every field.
    EXPECT_EQ(q.m_bModified, 0);
    EXPECT_EQ(q.m_bAutoConnect, 1);
}

TEST_F(ProfileFile, SavedFileIsPrivateAndReadByConfigParser)
{
    const std::string file = (dir / "py.QPF").string();
    {
        CProfile p;
        p.SetDefaults();
        fillEveryValue(p);
        p.m_strPassword = "PWSCRMBL"; // printable, so the comparison below stays plain
        ASSERT_TRUE(p.SaveToFile(true, file));
    }
    // The mask keeps the permission bits and drops the file type, which stat returns in the same
    // number.
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Prints section, key and value with tabs between them. Setting optionxform to str keeps the
    // case of the keys, which configparser would otherwise lower, and latin-1 accepts any byte.
    const std::string script = "import configparser,sys\n"
                               "c=configparser.RawConfigParser(interpolation=None)\n"
                               "c.optionxform=str\n"
                               "c.read(sys.argv[1],encoding='latin-1')\n"
                               "for s in c.sections():\n"
                               "  for k,v in c.items(s): print(s+'\\t'+k+'\\t'+v)\n";
    const auto scriptFile = dir / "read.py";
    std::ofstream(scriptFile) << script;
    // Needs python3 on the path. If it is missing, popen can still succeed because it starts a
    // shell; the exit status checked at pclose then tells.
    FILE *out = ::popen(("python3 " + scriptFile.string() + " " + file).c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::map<std::string, std::string> seen;
    char line[512];
    // A line longer than the buffer would arrive in pieces, and a piece without a tab stops the
    // test at the check below. The values used here are far shorter.
    while (std::fgets(line, sizeof line, out)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        const size_t tab = s.find('\t');
        ASSERT_NE(tab, std::string::npos) << s;
        // The map key runs up to the second tab, so it is "section, tab, key", the same form the
        // expected table uses.
        const size_t tab2 = s.find('\t', tab + 1);
        seen[s.substr(0, tab2)] = s.substr(tab2 + 1);
    }
    ASSERT_EQ(::pclose(out), 0);
    // The table fixes the text forms: the accelerator codes 0x7B and 0x11 are decimal 123 and 17,
    // while the colours are hexadecimal. The attribute colours are decimal again, low byte first:
    // the last foreground entry is 0x0A0B0C plus 15, so 0x1B, 0x0B, 0x0A becomes "27 11 10".
    const std::pair<const char *, const char *> expected[] = {
        {"Preferences\tACCOUNT", "ACC1"},
        {"Preferences\tPASSWORD", "PWSCRMBL"},
        {"Preferences\tTITLE", "FIXED My host window"},
        {"Preferences\tKEYSTATE", "FIXED"},
        {"Preferences\tCAPS", "ON"},
        {"Preferences\tNUM", "OFF"},
        {"Preferences\tTerminal Class", "185"},
        {"Preferences\tNewTimeOut", "45"},
        {"SpecialKeys\tACCELERATOR", "123 17 0"},
        {"Display\tNEWFONT", "-16, 8, 1, 2, 700, 1, 0, 1, 255, 3, 2, 1, 49, 'Lucida Console'"},
        {"Display\tSCREEN", "132 43"},
        {"Display\tMODEDISPLAY", "OFF"},
        {"Display\tCOUPLING", "BOTH"},
        {"Colors\tBlack", "0x03 0x02 0x01"},
        {"Colors\tLigh Magenta", "0x2a 0x1c 0x0e"},
        {"ATTR_FG\tPONRVONBONULON", "27 11 10"},
        {"Host\tSERVER", "HOSTA"},
        {"Host\tIPADDRESS", "10.1.2.3"},
        {"Host\tIPPORT", "3299"},
        {"Host\tModem", "ON"},
        {"Host\\Modem\tPhone", "+34 91 555 0101"},
    };
    // A key the script did not print reads as an empty text here, so it fails the comparison under
    // its own name.
    for (auto [key, value] : expected)
        EXPECT_EQ(seen[key], value) << key;
}

// Older files: each legacy key gives the present value and is gone after the load.
struct LegacyCase {
    // Also the name of the file the case is written to, so it has to be unique and fit for a file
    // name.
    const char *name;
    const char *fileText;
    std::function<void(const CProfile &)> check;
    // The key that must be gone from the file after the load. A null section skips the check.
    const char *goneSection;
    const char *goneKey;
    // The key that must have taken its place, with its text. Here too a null section skips the
    // check.
    const char *newSection;
    const char *newKey;
    const char *newValue; // null: not checked
};

// The stored form of some passwords starts or ends with a blank ("Mustang1" starts with one),
// which a plain INI line would lose; each comes back whole from the file.
TEST_F(ProfileFile, EveryPasswordSurvivesASaveAndAReload)
{
    // Quotes, inner and leading blanks, and lengths from one to nine characters, since each could
    // be lost in an INI value in its own way.
    const std::string passwords[] = {"Mustang1", "Dragon7s", "demo", "a", "pass word", "\"quoted\"",
                                     "'x'", " lead", "12345678", "~!@#$%^&"};
    const crypt::PasswordScrambler scrambler;
    // Guards the table: the blanks at the ends arise in the scrambling and cannot be seen in the
    // typed passwords, so the test checks that at least one case has them.
    bool someStartOrEndWithABlank = false;
    for (const std::string &password : passwords) {
        SCOPED_TRACE(password);
        const std::string stored = scrambler.ScramblePassword(password);
        someStartOrEndWithABlank |= stored.front() == ' ' || stored.back() == ' ';
        // One name for all rounds, so from the second on the save replaces the password of the
        // round before.
        const std::string file = (dir / "pw.QPF").string();
        {
            CProfile p;
            p.SetDefaults();
            p.m_strPassword = stored;
            ASSERT_TRUE(p.SaveToFile(true, file));
        }
        CProfile q;
        q.SetDefaults();
        std::string path;
        ASSERT_TRUE(q.LoadFromFile(file, path));
        EXPECT_EQ(q.m_strPassword, stored);
        // Eight characters are kept, so the nine of "pass word" come back as "pass wor".
        EXPECT_EQ(scrambler.UnscramblePassword(q.m_strPassword), password.substr(0, 8));
    }
    EXPECT_TRUE(someStartOrEndWithABlank) << "the table no longer holds the case it is for";
}

// An existing profile that others could read is the owner's alone once a password is saved in
// it, even when the save changes nothing else.
TEST_F(ProfileFile, SavingAPasswordMakesTheFilePrivate)
{
    const std::string file = writeFile("shared.QPF", "[Host]\r\nSERVER=HOSTA\r\n");
    // An explicit chmod, because the mode of a newly created file depends on the umask of whoever
    // runs the test.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    CProfile p;
    p.SetDefaults();
    std::string path;
    ASSERT_TRUE(p.LoadFromFile(file, path));
    p.m_strPassword = crypt::PasswordScrambler().ScramblePassword("Dragon7s");
    ASSERT_TRUE(p.SaveToFile(true, file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Saved again unchanged after someone opened it up: private again.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    // The profile and the file already agree, so setting the mode must not depend on there being
    // new text to write.
    ASSERT_TRUE(p.SaveToFile(true, file));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Without a password the owner's choice of mode stands.
    const std::string open = writeFile("open.QPF", "[Host]\r\nSERVER=HOSTA\r\n");
    ASSERT_EQ(::chmod(open.c_str(), 0644), 0);
    CProfile o;
    o.SetDefaults();
    ASSERT_TRUE(o.LoadFromFile(open, path));
    // Changes something, so that this save has text to write and the mode is seen to outlast a
    // real write.
    o.m_strAccount = "GUEST";
    ASSERT_TRUE(o.SaveToFile(true, open));
    ASSERT_EQ(::stat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// What a profile reads, it writes: a legacy FONT face holding a lone CR, and a fixed title cut
// to its length in front of a blank, survive a load and two saves unchanged.
TEST_F(ProfileFile, WhatIsReadIsWrittenTheSameTwice)
{
    const std::string title(72, 't'); // "FIXED " and these: the 79 characters kept end in the blank
    // The value is cut after 79 characters: 6 for "FIXED ", 72 for the title and the blank before
    // "and". A blank at the end of a plain INI value is easily lost, which would make the title
    // one shorter with the first save.
    const std::string source = writeFile("legacy.QPF", "[Display]\r\nFONT=16 8 0 Cour\rier\r\n[Preferences]\r\nTITLE=FIXED " +
                                                             title + " and more\r\n");
    CProfile p;
    p.SetDefaults();
    std::string path;
    ASSERT_TRUE(p.LoadFromFile(source, path));
    EXPECT_EQ(p.m_lfFont.faceName, "Cour\rier");
    // The first file comes from the legacy source and the second from the first. If they are equal
    // byte by byte, writing and reading have settled and further saves do not drift.
    const std::string first = (dir / "first.QPF").string(), second = (dir / "second.QPF").string();
    ASSERT_TRUE(p.SaveToFile(true, first));
    CProfile q;
    q.SetDefaults();
    ASSERT_TRUE(q.LoadFromFile(first, path));
    EXPECT_EQ(q.m_strFixedTitle, p.m_strFixedTitle);
    ASSERT_TRUE(q.SaveToFile(true, second));
    // Binary again, so the lone CR in the font face and the line ends take part in the comparison.
    std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
}

TEST_F(ProfileFile, LegacyKeysMigrate)
{
    // Some old values are converted and others pass through: a TimeOut of 16 becomes 32 but 20
    // stays, and class 120 or 150 becomes 210 while 95 and 185 stay. A file without any class
    // gives 210 as well. The grey 128 128 128 loads as 0x404040 and not as 0x808080.
    const LegacyCase cases[] = {
        {"timeout16", "[Preferences]\r\nTimeOut=16\r\n", [](const CProfile &p) { EXPECT_EQ(p.m_nTimeOut, 32); },
         "Preferences", "TimeOut", nullptr, nullptr, nullptr},
        {"timeout20", "[Preferences]\r\nTimeOut=20\r\n", [](const CProfile &p) { EXPECT_EQ(p.m_nTimeOut, 20); },
         "Preferences", "TimeOut", nullptr, nullptr, nullptr},
        {"class95", "[Preferences]\r\nEmulation Class=95\r\n",
         [](const CProfile &p) { EXPECT_EQ(p.m_nTermClass, 95); }, "Preferences", "Emulation Class", nullptr,
         nullptr, nullptr},
        {"class120", "[Preferences]\r\nEmulation Class=120\r\n",
         [](const CProfile &p) { EXPECT_EQ(p.m_nTermClass, 210); }, "Preferences", "Emulation Class", nullptr,
         nullptr, nullptr},
        {"class185", "[Preferences]\r\nTerminal Class=185\r\n",
         [](const CProfile &p) { EXPECT_EQ(p.m_nTermClass, 185); }, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"class150", "[Preferences]\r\nTerminal Class=150\r\n",
         [](const CProfile &p) { EXPECT_EQ(p.m_nTermClass, 210); }, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"noclass", "[Preferences]\r\nPL=60\r\n", [](const CProfile &p) { EXPECT_EQ(p.m_nTermClass, 210); },
         nullptr, nullptr, nullptr, nullptr, nullptr},
        {"font", "[Display]\r\nFONT=16 8 0 Courier\r\n",
         [](const CProfile &p) {
             // The old form has three numbers and a bare face name; the first two are height and
             // width. What it does not give stays as a new LogFont has it, and shows as zeros in
             // the NEWFONT text.
             LogFont f;
             f.height = 16;
             f.width = 8;
             f.faceName = "Courier";
             EXPECT_EQ(p.m_lfFont, f);
         },
         "Display", "FONT", "Display", "NEWFONT", "16, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'Courier'"},
        {"grey", "[Colors]\r\nULON=128 128 128\r\n",
         [](const CProfile &p) { EXPECT_EQ(p.m_Colors[8], 0x404040u); }, nullptr, nullptr, nullptr, nullptr,
         nullptr},
        {"legacyBlue", "[Colors]\r\nPON=1 2 3\r\nBlack=0x10 0x20 0x30\r\nNORMAL=9 9 9\r\n",
         [](const CProfile &p) {
             // The first number is the low byte: 1 2 3 gives 0x030201. The file lists NORMAL after
             // Black, so the new key does not win by its place in the file.
             EXPECT_EQ(p.m_Colors[1], 0x030201u);
             EXPECT_EQ(p.m_Colors[0], 0x302010u); // the new key wins over the legacy one
         },
         nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    for (const LegacyCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = writeFile(std::string(c.name) + ".QPF", c.fileText);
        CProfile p;
        p.SetDefaults();
        std::string path;
        ASSERT_TRUE(p.LoadFromFile(file, path));
        c.check(p);
        // Nothing has been saved at this point, so a key that is gone was removed by the load
        // itself.
        if (c.goneSection) {
            EXPECT_FALSE(valueOf(file, c.goneSection, c.goneKey));
        }
        if (c.newSection) {
            EXPECT_EQ(valueOf(file, c.newSection, c.newKey).value_or("<none>"), c.newValue);
        }
    }
}

TEST_F(ProfileFile, LegacyTimeOutSavedAsNewTimeOut)
{
    const std::string file = writeFile("t.QPF", "[Preferences]\r\nTimeOut=16\r\n");
    CProfile p;
    p.SetDefaults();
    std::string path;
    ASSERT_TRUE(p.LoadFromFile(file, path));
    // An empty path saves to the file the profile was loaded from. The converted 32 goes under its
    // own key, so it cannot be mistaken for an old TimeOut.
    ASSERT_TRUE(p.SaveToFile(true, {}));
    EXPECT_EQ(valueOf(file, "Preferences", "NewTimeOut"), "32");
    EXPECT_FALSE(valueOf(file, "Preferences", "TimeOut"));
}

TEST_F(ProfileFile, WordsReadInAnyCase)
{
    const std::string file = writeFile("w.QPF", "[Preferences]\r\nTITLE=program\r\nKEYSTATE=current\r\n"
                                                "CAPS=ON\r\n[Display]\r\nCOUPLING=both\r\nMODEDISPLAY=on\r\n");
    CProfile p;
    p.SetDefaults();
    std::string path;
    ASSERT_TRUE(p.LoadFromFile(file, path));
    EXPECT_EQ(p.m_nTitleMode, 2);
    EXPECT_EQ(p.m_radiokeys, 0);
    EXPECT_EQ(p.m_bCapsOn, 0); // CAPS counts only with a light mode other than CURRENT
    EXPECT_EQ(p.m_bCoupleH, 1);
    EXPECT_EQ(p.m_bCoupleV, 2);
    // The file says whether the mode display is shown, the field whether it is hidden, so "on"
    // reads as 0.
    EXPECT_EQ(p.m_bHideModeDisplay, 0);
    ASSERT_TRUE(p.SaveToFile(true, {}));
    // The word is saved in capitals, whatever case it was read in. The ignored CAPS key does not
    // survive the save.
    EXPECT_EQ(valueOf(file, "Display", "COUPLING"), "BOTH");
    EXPECT_FALSE(valueOf(file, "Preferences", "CAPS"));
    EXPECT_FALSE(valueOf(file, "Preferences", "NUM"));
    EXPECT_EQ(valueOf(file, "Preferences", "TITLE"), "PROGRAM");
}

TEST_F(ProfileFile, OnlyAFileThatAsksFitsItsFontToTheWindow)
{
    // The first element names std::pair because the type of the list cannot be deduced from bare
    // braces. A file without the key counts as OFF.
    for (const auto &[display, pending] : {std::pair{"", 0}, {"FONTADJ=OFF\r\n", 0}, {"FONTADJ=ON\r\n", 1}}) {
        const std::string file = writeFile("f.QPF", std::string("[Display]\r\n") + display);
        CProfile p;
        p.SetDefaults();
        std::string path;
        ASSERT_TRUE(p.LoadFromFile(file, path));
        EXPECT_EQ(p.m_bFontPending, pending) << display;
        EXPECT_EQ(p.m_bFontAdjust, 0) << display << ": the window turns it on once it is open";
    }
}

// The lock lights a session end wrote for EMULATION are the next start's: a save keeps them.
// CURRENT keeps none, FIXED the user's own.
TEST_F(ProfileFile, LockLightsStayForTheModesThatReadThem)
{
    // All three files start with CAPS=ON and NUM=OFF, so the columns show what the save did: kept
    // both, dropped both, or wrote the profile's own lights.
    struct Case {
        const char *keyState;
        std::optional<std::string> caps, num;
    } cases[] = {{"EMULATION", "ON", "OFF"}, {"CURRENT", std::nullopt, std::nullopt}, {"FIXED", "OFF", "ON"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyState);
        const std::string file = writeFile("l.QPF", std::string("[Preferences]\r\nKEYSTATE=") + c.keyState +
                                                        "\r\nCAPS=ON\r\nNUM=OFF\r\n");
        CProfile p;
        p.SetDefaults();
        std::string path;
        ASSERT_TRUE(p.LoadFromFile(file, path));
        // The opposite of what the file holds, so the FIXED case can pass only if the profile's
        // lights replace the file's.
        if (p.m_radiokeys == 2) {
            p.m_bCapsOn = 0;
            p.m_bNumOn = 1;
        }
        ASSERT_TRUE(p.SaveToFile(true, {}));
        EXPECT_EQ(valueOf(file, "Preferences", "CAPS"), c.caps);
        EXPECT_EQ(valueOf(file, "Preferences", "NUM"), c.num);
    }
}

TEST_F(ProfileFile, FixedTitleAndUnknownWords)
{
    const std::string file = writeFile("f.QPF", "[Preferences]\r\nTITLE=FIXED Sales floor\r\nKEYSTATE=odd\r\n"
                                                "[Display]\r\nCOUPLING=diagonal\r\n");
    CProfile p;
    p.SetDefaults();
    // Set beforehand to show that an unknown coupling word switches coupling off and does not
    // leave the old value standing.
    p.m_bCoupleH = 1;
    std::string path;
    ASSERT_TRUE(p.LoadFromFile(file, path));
    EXPECT_EQ(p.m_nTitleMode, 3);
    EXPECT_EQ(p.m_strFixedTitle, "Sales floor");
    EXPECT_EQ(p.m_radiokeys, 0);
    EXPECT_EQ(p.m_bCoupleH, 0);
    EXPECT_EQ(p.m_bCoupleV, 0);
}

TEST_F(ProfileFile, HostOfOtherFilesTakesOnlyItsFirstKeysOnceAHostIsKnown)
{
    const std::string file = writeFile("settings.ini", "[Host]\r\nHost_URL=h.example\r\nIPPORT=4000\r\nCOM=2\r\n"
                                                       "SERVER=OTHER\r\nIPADDRESS=10.9.9.9\r\nModem=ON\r\n");
    CProfile p;
    p.SetDefaults();
    // A server name already set is what makes the host known. From then on the URL, the port and
    // the COM number go to the values kept for the file, while the live port stays 3256 and the
    // server, address and modem keys are passed over.
    p.m_server = "MINE";
    p.m_wIPPort = 3256;
    p.ReadHost(file);
    EXPECT_EQ(p.m_szHostURL, "h.example");
    EXPECT_EQ(p.m_wFileIPPort, 4000);
    EXPECT_EQ(p.m_wFileComPort, 2);
    EXPECT_EQ(p.m_server, "MINE");
    EXPECT_EQ(p.m_ip, "");
    EXPECT_EQ(p.m_wIPPort, 3256);
    EXPECT_EQ(p.m_nCom, 0);
    EXPECT_EQ(p.m_bModem, 0);

    // Without a host of its own a profile takes the rest too, and the port and COM number also
    // become the live ones.
    CProfile fresh;
    fresh.SetDefaults();
    fresh.ReadHost(file);
    EXPECT_EQ(fresh.m_server, "OTHER");
    EXPECT_EQ(fresh.m_wIPPort, 4000);
    EXPECT_EQ(fresh.m_nCom, 2);
}

TEST_F(ProfileFile, NewFontFaceIsCutTo31Characters)
{
    // A Windows LOGFONT face name has room for 31 characters and its terminator.
    const std::string face(40, 'F');
    const std::string file = writeFile("n.QPF", "[Display]\r\nNEWFONT=-12, 0, 0, 0, 400, 0, 0, 0, 255, 0, 0, 0, 49, '"
                                                    + face + "'\r\n");
    CProfile p;
    p.SetDefaults();
    std::string path;
    ASSERT_TRUE(p.LoadFromFile(file, path));
    EXPECT_EQ(p.m_lfFont.faceName, std::string(31, 'F'));
    // The values ahead of the overlong name must still arrive whole, the negative height with its
    // sign and the character set 255 unchanged.
    EXPECT_EQ(p.m_lfFont.height, -12);
    EXPECT_EQ(p.m_lfFont.charSet, 255);
}

TEST_F(ProfileFile, ProfileNamesResolve)
{
    // A bare name is joined to the folder, with one slash whether or not the folder ends in one,
    // and gets ".QPF" if it has no extension. A name with a path ignores the folder. The dot in
    // "/p.d/work" belongs to a folder and is no extension, so ".QPF" is still added.
    EXPECT_EQ(ResolveProfileName("work", "/opt/orvexws/bin"), "/opt/orvexws/bin/work.QPF");
    EXPECT_EQ(ResolveProfileName("work.qpf", "/opt/orvexws/bin/"), "/opt/orvexws/bin/work.qpf");
    EXPECT_EQ(ResolveProfileName("/p/work", "/x"), "/p/work.QPF");
    EXPECT_EQ(ResolveProfileName("/p.d/work", "/x"), "/p.d/work.QPF");
    EXPECT_EQ(ResolveProfileName("/p/work.ini", "/x"), "/p/work.ini");
    // The case of the extension does not matter and longer ones that begin with it count as well,
    // so "x.QPFX" passes and "a.qp" does not.
    EXPECT_TRUE(IsProfileFileName("a.b.QpF"));
    EXPECT_TRUE(IsProfileFileName("x.QPFX"));
    EXPECT_FALSE(IsProfileFileName("a.qp"));
    EXPECT_FALSE(IsProfileFileName(""));

    // The folder in which a load looks for bare names such as "work".
    sh.folder = dir.string();
    writeFile("work.QPF", "[Display]\r\nSCREEN=100 30\r\n");
    CProfile p;
    p.SetDefaults();
    std::string path;
    EXPECT_FALSE(p.LoadFromFile("absent", path));
    ASSERT_TRUE(p.LoadFromFile("work", path));
    // The caller gets the resolved path and the profile remembers the same one, which a later save
    // with an empty path relies on.
    EXPECT_EQ(path, (dir / "work.QPF").string());
    EXPECT_EQ(p.m_nCols, 100);
    EXPECT_EQ(p.m_strProfileFile, path);
}

TEST_F(ProfileFile, SettingsStoreStandsForTheDefaultProfile)
{
    sh.app.cfgIniPath = "orvexws.ini";
    CProfile p;
    p.SetDefaults();
    fillEveryValue(p);
    // The name matches the configured one in any case, so both spellings lead to the settings
    // store and no file appears in the working folder.
    p.WritePreferences(std::string("ORVEXWS.INI"));
    p.WriteDisplay(std::string("orvexws.ini"));
    EXPECT_FALSE(std::filesystem::exists("orvexws.ini"));
    EXPECT_EQ(sh.settingsStore().text("Display", "SCREEN"), "132 43");

    CProfile q;
    q.SetDefaults();
    q.ReadPreferences(std::string("orvexws.ini"));
    // The default profile keeps no account unless AccountAutoSave is on.
    EXPECT_EQ(q.m_strAccount, "");
    // Shows that the read did take place, so the empty account above was held back and not just
    // missed.
    EXPECT_EQ(q.m_wLineLen, 132);
    // The store has held the account since the write above; this bit decides whether a read hands
    // it over.
    sh.app.genFlags |= 0x10000;
    q.ReadPreferences(std::string("orvexws.ini"));
    EXPECT_EQ(q.m_strAccount, "ACC1");
}

TEST_F(ProfileFile, WriteHostFillsStoredValuesAndHostUrl)
{
    sh.app.extOptions = 4;
    // Answers address lookups from the test itself, so the result does not depend on the network
    // or a name server.
    sh.lookups = [](const std::string &a) { return a == "10.1.2.3" ? std::string("host.example") : std::string(); };
    const std::string file = (dir / "h.QPF").string();
    CProfile p;
    p.SetDefaults();
    p.m_server = "S";
    p.m_ip = "10.1.2.3";
    p.m_wIPPort = 3299;
    p.m_nCom = 0;
    // Only the live values were set. As the preferences were not edited, they are what the file
    // gets.
    p.WriteHost(file);
    EXPECT_EQ(valueOf(file, "Host", "Host_URL"), "host.example");
    EXPECT_EQ(valueOf(file, "Host", "SERVER"), "S");
    EXPECT_EQ(valueOf(file, "Host", "IPPORT"), "3299");
    EXPECT_EQ(valueOf(file, "Host", "COM"), "0");

    // Edited preferences keep their own stored values.
    CProfile e;
    e.SetDefaults();
    e.m_server = "LIVE";
    // With this flag the live name is not taken over, so "LIVE" does not reach the file and the
    // "S" written before does not stay either.
    e.m_bPrefsEdited = 1;
    e.WriteHost(file);
    EXPECT_EQ(valueOf(file, "Host", "SERVER"), "");
}

TEST_F(ProfileFile, AHostTextWithALineBreakIsReportedAndLeavesTheFileAsItWas)
{
    const std::string file = (dir / "n.QPF").string();
    CProfile p;
    p.SetDefaults();
    p.m_server = "S";
    p.m_ip = "10.1.2.3";
    p.m_wIPPort = 3299;
    // Puts a good Host section on disk first, so there is something to compare with after the
    // refused write.
    ASSERT_EQ(p.WriteHost(file), "");
    // Written as it stands, this text would end the SERVER line and add an IPPORT line of its own.
    p.m_profileserver = "EVIL\r\nIPPORT=1";
    // A port that could be written by itself. It must stay out too, because a refused text holds
    // back the whole section and not just its own key.
    p.m_wFileIPPort = 4000;
    const std::string error = p.WriteHost(file);
    EXPECT_NE(error.find("line break"), std::string::npos) << error;
    EXPECT_EQ(valueOf(file, "Host", "SERVER"), "S");
    EXPECT_EQ(valueOf(file, "Host", "IPPORT"), "3299");
}

TEST_F(ProfileFile, FailedSaveIsNotReportedAsSaved)
{
    // A folder that is a plain file: no user, root included, can save below it.
    const std::string notAFolder = writeFile("plain", "x");
    CProfile p;
    p.SetDefaults();
    // The path runs through a regular file, so the folder needed for the save cannot exist or be
    // created.
    EXPECT_FALSE(p.SaveToFile(true, notAFolder + "/x.QPF"));
    // Other notifications are allowed; the last one must not announce a save.
    EXPECT_TRUE(sh.notifications.empty() || sh.notifications.back() != change::kSaved);
}

} // namespace
} // namespace session::profile::test
