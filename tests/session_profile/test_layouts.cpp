// The handover images byte for byte against an independent writer (Python's struct), and the
// temporary profile file: its size, its privacy and the files it refuses.
#include "ProfileTestShell.h"

#include "session/profile/CProfile.h"
#include "session/profile/SessionList.h"

#include "platform/bytes.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace session::profile::test {
namespace {

std::vector<uint8_t> golden(const std::string &image)
{
    FILE *out = ::popen(("python3 " GOLDEN_LAYOUTS_SCRIPT " " + image).c_str(), "r");
    std::string hex;
    char buffer[4096];
    size_t n;
    while (out && (n = std::fread(buffer, 1, sizeof buffer, out)) > 0)
        hex.append(buffer, n);
    EXPECT_TRUE(out && ::pclose(out) == 0) << image;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The values golden_layouts.py writes.
void fillLayoutValues(CProfile &p)
{
    p.m_bLoaded = 1;
    p.m_bAutoDisconnect = 0x11;
    p.m_nTimeOut = 45;
    p.m_bExitOnDiscon = 0x12;
    p.m_bBlockMode = 0x13;
    p.m_nHostLevel = 7;
    p.m_wHostInfo = 0xA1B2;
    p.m_carried.reserved26 = 0xDEADBEEF;
    p.m_nTitleMode = 3;
    p.m_radiokeys = 2;
    p.m_bCapsOn = 1;
    p.m_bNumOn = 0x14;
    p.m_bFontAdjust = 0x15;
    p.m_lfFont = LogFont{-16, 8, 1, 2, 700, 1, 0, 1, 255, 3, 2, 1, 0x31, "Lucida Console"};
    p.m_nCols = 132;
    p.m_nRows = 43;
    p.m_bHideModeDisplay = 0x16;
    p.m_bCoupleH = 1;
    p.m_bCoupleV = 2;
    for (unsigned i = 0; i < 16; ++i) {
        p.m_Colors[i] = 0x00010203 * (i + 1);
        p.m_AttrFg[i] = 0x0A0B0C + i;
        p.m_AttrBg[i] = 0x300000 + i * 0x10101;
    }
    p.m_process = 0x00C0FFEE;
    p.m_oldinstance = -2;
    p.m_nTermClass = 185;
    p.m_bAltKey = 0x17;
    p.m_bF1Key = 0x18;
    p.m_bPrtScKey = 0x19;
    p.m_wPageLen = 66;
    p.m_wLineLen = 132;
    p.m_wPrtNum = 3;
    p.m_wPrtClass = 150;
    p.m_wWinOnlyPrtClass = 240;
    p.m_bWinOnly = 0x1A;
    p.m_bySrvFlags = 0x5A;
    p.m_bModified = 0x1B;
    p.m_carried.at357 = 0x35700357;
    p.m_nCom = 4;
    p.m_wFileComPort = 5;
    p.m_wIPPort = 3299;
    p.m_lastport = 3001;
    p.m_wFileIPPort = 3256;
    p.m_DWMport = 3100;
    p.m_OrvexDWMsocket = 3101;
    p.m_bySrvKind = 3;
    p.m_bAccountFixed = 0x1C;
    p.m_byLights = 0x60;
    p.m_IPOwn = 0x0A000001;
    p.m_bTcpService = 0x1D;
    p.m_bHostgateMode = 0x1E;
    p.m_carried.at393 = 0x39300393;
    p.m_bPrefsEdited = 0x1F;
    p.m_carried.at401 = 0x4011;
    p.m_bDwmWanted = 0x20;
    p.m_bDwmAllowed = 0x21;
    p.m_byServerMode = 0x42;
    p.m_carried.at412 = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48};
    p.m_szHostURL = "host.example.com";
    p.m_bModem = 0x22;

    p.m_strProfileFile = "/home/u/work.QPF";
    p.m_strFixedTitle = "My host window";
    p.m_strAccount = "ACC1";
    p.m_strPassword = "\x91\x92\x93\x94\x95\x96\x97\x98";
    p.m_server = "HOSTA";
    p.m_ip = "10.1.2.3";
    p.m_profileserver = "HOSTB";
    p.m_profileip = "10.1.2.4";
    p.m_strHostSystem = "ORVEX 4.2";
    p.m_strHostSerial = "SN-1234";
    p.m_strHostAccount = "HACC";
    p.m_strHostProgram = "MENU.PRG";
    p.m_tConnect = 0x180000001LL;
    p.m_AccelKey = 0x7B;
    p.m_AccelMod1 = 0x11;
    p.m_AccelMod2 = 0;
    p.m_strKeyboard = "SP";
    p.m_wReserved = -1;
    p.m_bFontPending = 1;
}

class Layouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        sh.app.genFlags = 0x00108306;
        sh.caret = {5, 7};
    }
    ProfileTestShell sh;
};

TEST_F(Layouts, SettingsBlockMatchesIndependentWriter)
{
    CProfile p;
    fillLayoutValues(p);
    std::vector<uint8_t> block;
    platform::LeWriter out(block);
    p.WriteSettingsBlock(out);
    ASSERT_EQ(block.size(), CProfile::kSettingsBlockSize);
    EXPECT_EQ(block, golden("settings"));

    // Read back into a profile of other values, the same bytes come out again.
    CProfile q;
    const auto g = golden("settings");
    platform::LeReader in(g);
    q.ReadSettingsBlock(in);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);
    std::vector<uint8_t> again;
    platform::LeWriter againOut(again);
    q.WriteSettingsBlock(againOut);
    EXPECT_EQ(again, g);
}

TEST_F(Layouts, TempProfileAndSessionRecordMatchIndependentWriter)
{
    CProfile p;
    fillLayoutValues(p);
    std::vector<uint8_t> temp = p.BuildTempTextRecord();
    platform::LeWriter out(temp);
    p.WriteSettingsBlock(out);
    EXPECT_EQ(temp, golden("temp"));

    std::vector<uint8_t> record;
    platform::LeWriter recordOut(record);
    p.WriteSessionRecord(recordOut);
    EXPECT_EQ(record, golden("record"));

    CSessObList list;
    list.entries.push_back({std::make_unique<CProfile>(), 2});
    fillLayoutValues(*list.entries.back().profile);
    std::vector<uint8_t> block(kSessionListBlockSize, 0xEE);
    ASSERT_TRUE(list.Save(block));
    EXPECT_EQ(block, golden("block"));
}

TEST_F(Layouts, SessionRecordReadsBackAsTheWriterMeantIt)
{
    const auto g = golden("block");
    sh.app.genFlags = 0;
    CSessObList list;
    std::string error;
    ASSERT_TRUE(list.Load(g, &error)) << error;
    ASSERT_EQ(list.entries.size(), 1u);
    const CProfile &q = *list.entries[0].profile;
    EXPECT_EQ(list.entries[0].count, 2);
    EXPECT_EQ(q.m_strAccount, "HACC"); // the writer's host account
    EXPECT_EQ(q.m_strPassword, "\x91\x92\x93\x94\x95\x96\x97\x98");
    EXPECT_EQ(q.m_strKeyboard, "SP");
    EXPECT_EQ(q.m_wReserved, -1);
    EXPECT_EQ(q.m_nTermClass, 185);
    EXPECT_EQ(q.m_bySrvFlags, 0x5A);
    EXPECT_EQ(q.m_Colors[15], 0x00010203u * 16);
    EXPECT_EQ(q.m_recordGenFlags, 0x00108306u);
    // Reading a list does not change this instance's flags; taking an entry does.
    EXPECT_EQ(sh.app.genFlags, 0u);

    // A list read and written again keeps every byte, the accounts included.
    std::vector<uint8_t> again(kSessionListBlockSize);
    ASSERT_TRUE(list.Save(again));
    EXPECT_EQ(again, g);
}

TEST_F(Layouts, BadSessionListCountsAreRefused)
{
    for (uint16_t count : {uint16_t(9), uint16_t(0xFFFF)}) {
        std::vector<uint8_t> block(kSessionListBlockSize, 0);
        platform::storeLe16(block.data(), count);
        CSessObList list;
        std::string error;
        EXPECT_FALSE(list.Load(block, &error));
        EXPECT_NE(error.find(std::to_string(count)), std::string::npos) << error;
    }
    std::vector<uint8_t> zeros(kSessionListBlockSize, 0);
    CSessObList empty;
    EXPECT_TRUE(empty.Load(zeros));
    EXPECT_TRUE(empty.entries.empty());

    CSessObList nine;
    for (int i = 0; i < 9; ++i)
        nine.entries.push_back({std::make_unique<CProfile>(), 1});
    std::vector<uint8_t> block(kSessionListBlockSize, 0);
    EXPECT_FALSE(nine.Save(block));
    EXPECT_EQ(block, zeros);
}

class TempProfile : public Layouts {
protected:
    void SetUp() override
    {
        Layouts::SetUp();
        sh.connected = true;
    }
};

TEST_F(TempProfile, WrittenOnlyWhileConnectedPrivateAndAlwaysOneImageLong)
{
    CProfile p;
    fillLayoutValues(p);
    sh.connected = false;
    p.WriteTempProfile(false);
    EXPECT_TRUE(p.m_strTempFile.empty());

    sh.connected = true;
    p.WriteTempProfile(false);
    ASSERT_FALSE(p.m_strTempFile.empty());
    const std::string path = p.m_strTempFile;
    // In this login session's private temporary folder.
    EXPECT_EQ(path.rfind(platform::paths::runtimeDir().string(), 0), 0u) << path;
    const std::string name = std::filesystem::path(path).filename().string();
    EXPECT_EQ(name.substr(0, 3), "qhp");
    EXPECT_EQ(name.substr(name.size() - 4), ".TMP");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, off_t(CProfile::kTempFileSize));

    p.m_strFixedTitle = "short";
    p.m_strHostProgram = std::string(300, 'P'); // cut to its slot
    p.WriteTempProfile(false);
    p.WriteTempProfile(false);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, off_t(CProfile::kTempFileSize));

    // Closed but kept, as for an instance that ends while connected.
    p.CloseTempFile();
    CProfile q;
    ASSERT_TRUE(q.ReadTempProfile(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(q.m_strFixedTitle, "short");
    EXPECT_EQ(q.m_strHostProgram, std::string(255, 'P'));
    EXPECT_EQ(q.m_strPassword, p.m_strPassword);
    EXPECT_EQ(q.m_tConnect, -2147483647);
    EXPECT_EQ(q.m_AccelKey, 0x7B);
    EXPECT_EQ(q.m_nTermClass, 185);
    EXPECT_EQ(sh.viewSize, (std::pair<uint16_t, uint16_t>{132, 43}));
    EXPECT_EQ(sh.caret, (std::pair<int32_t, int32_t>{5, 7}));
}

TEST_F(TempProfile, DamagedFilesAreRefusedAndDeleted)
{
    const auto dir = freshFolder("damaged");
    auto image = golden("temp");
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"short", std::vector<uint8_t>(image.begin(), image.end() - 1)});
    for (size_t slotEnd : {79u, 335u, 985u, 1241u}) {
        auto bad = image;
        bad[slotEnd] = 'X';
        cases.push_back({"unterminated", bad});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "qhp0001.TMP";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(c.bytes.data()),
                                                    std::streamsize(c.bytes.size()));
        CProfile p;
        p.m_strFixedTitle = "before";
        EXPECT_FALSE(p.ReadTempProfile(path.string()));
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(p.m_strFixedTitle, "before");
    }

    // A file of another kind named on the command line is refused but left alone.
    const auto foreign = dir / "notes.txt";
    std::ofstream(foreign) << "not a profile";
    CProfile other;
    EXPECT_FALSE(other.ReadTempProfile(foreign.string()));
    EXPECT_TRUE(std::filesystem::exists(foreign));
    EXPECT_FALSE(other.ReadTempProfile((dir / "qhpMISSING.TMP").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "qhpMISSING.TMP"));

    // A failed hand-over falls back to the defaults and tells the frame.
    const auto path = dir / "qhp0002.TMP";
    std::ofstream(path, std::ios::binary) << "short";
    CProfile p;
    p.m_nCols = 100;
    const std::string file = path.string();
    EXPECT_FALSE(p.LoadFromTempProfile(&file));
    EXPECT_EQ(p.m_nCols, 80);
}

TEST_F(TempProfile, HandOverTakesTheSession)
{
    const auto dir = freshFolder("handover");
    const auto g = golden("temp");
    const auto path = dir / "qhp00AB.TMP";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(g.data()), std::streamsize(g.size()));
    CProfile p;
    const std::string file = path.string();
    ASSERT_TRUE(p.LoadFromTempProfile(&file));
    EXPECT_EQ(p.m_bIsReconnecting, 1);
    EXPECT_EQ(p.m_bAutoConnect, 1);
    EXPECT_EQ(p.m_bModified, 1);
    EXPECT_EQ(p.m_process, 0x00C0FFEE);
    EXPECT_EQ(p.m_strHostAccount, "HACC");
    EXPECT_TRUE(sh.app.quietClose);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(TempProfile, HostAccountTakenForAnUnnamedProfile)
{
    CProfile p;
    p.m_strHostAccount = "HOSTACC";
    p.WriteTempProfile(true);
    EXPECT_EQ(p.m_strAccount, "HOSTACC");
    EXPECT_EQ(p.m_bModified, 1);
    EXPECT_EQ(sh.notifications, (std::vector<unsigned>{change::kAccount}));
    p.DeleteTempProfile();
}

TEST_F(TempProfile, DestructorKeepsTheFileOfAConnectedSession)
{
    std::string kept, removed;
    {
        CProfile p;
        p.WriteTempProfile(false);
        kept = p.m_strTempFile;
    }
    EXPECT_TRUE(std::filesystem::exists(kept));
    std::filesystem::remove(kept);
    {
        CProfile p;
        p.WriteTempProfile(false);
        removed = p.m_strTempFile;
        sh.connected = false;
    }
    EXPECT_FALSE(std::filesystem::exists(removed));
}

} // namespace
} // namespace session::profile::test
