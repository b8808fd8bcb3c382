// Session support, machine identity and keyboard codes over their Linux answers.
#include "support/CWork4WTS.h"
#include "support/KbdLayout.h"
#include "support/LinuxFacts.h"
#include "support/MachineId.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(Session, TempPathIsThePrivateFolderPlusTheSessionFolder)
{
    std::string path;
    const size_t len = CWork4WTS::GetTempPathA(260, path);
    ASSERT_GT(len, 0u);
    EXPECT_EQ(path.size(), len);
    std::string expected = platform::paths::runtimeDir().string() + "/";
    uint32_t session = 0;
    if (CWork4WTS::GetSessionId(&session))
        expected += "WTS_" + std::to_string(session) + "/";
    EXPECT_EQ(path, expected);
    EXPECT_TRUE(fs::is_directory(path));

    std::string untouched = "keep";
    EXPECT_EQ(CWork4WTS::GetTempPathA(len, untouched), 0u); // no room for the terminator
    EXPECT_EQ(untouched, "keep");
    EXPECT_EQ(CWork4WTS::GetTempPathA(len + 1, untouched), len);
}

TEST(Session, SessionFolderIsAddedWheneverTheSessionIsKnown)
{
    setenv("XDG_SESSION_ID", "77", 1);
    auto session = support::linux_facts::loginSessionId();
    ASSERT_TRUE(session); // the kernel's login session, or the variable
    std::string folder = (platform::paths::runtimeDir() / "sub").string();
    CWork4WTS::SubDir4WTSClient(folder);
    EXPECT_EQ(folder, (platform::paths::runtimeDir() / "sub" / ("WTS_" + std::to_string(*session))).string() + "/");
    EXPECT_TRUE(fs::is_directory(folder));
}

namespace {

int g_calls = 0;

std::optional<std::vector<uint8_t>> fakeQuery(int infoClass)
{
    ++g_calls;
    if (infoClass == 4)
        return std::vector<uint8_t>{9, 0, 0}; // a session id of the wrong length
    if (infoClass == 5)
        return std::vector<uint8_t>{'b', 'o', 'b', 0};
    return std::nullopt;
}

} // namespace

TEST(Session, FixedSizeAnswerOfTheWrongLengthLeavesTheField)
{
    CWork4WTS::m_dwSessionId = 1234;
    EXPECT_TRUE(CWork4WTS::GetClientInfo(fakeQuery, 4));
    EXPECT_EQ(CWork4WTS::m_dwSessionId, 1234u);
    EXPECT_TRUE(CWork4WTS::GetClientInfo(fakeQuery, 5));
    EXPECT_EQ(CWork4WTS::m_szUserName, "bob");
    EXPECT_FALSE(CWork4WTS::GetClientInfo(fakeQuery, 6));

    CWork4WTS::m_dwInit = 0;
    g_calls = 0;
    EXPECT_TRUE(CWork4WTS::GetClientInfo(1u << 4, fakeQuery));
    EXPECT_TRUE(CWork4WTS::m_dwInit & (1u << 4)); // counts as fetched
    EXPECT_TRUE(CWork4WTS::GetClientInfo(1u << 4, fakeQuery));
    EXPECT_EQ(g_calls, 1); // and is not asked again
    CWork4WTS::m_dwInit = 0;
}

TEST(Session, ClientIdOfALocalSession)
{
    unsetenv("SSH_CONNECTION");
    unsetenv("SSH_CLIENT");
    CWork4WTS wts;
    uint16_t id = 99;
    EXPECT_TRUE(wts.SetClientId(&id, 1));
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(wts.ResetClientId(0));
    std::string info;
    CWork4WTS::GetAllClientInfo(info);
    EXPECT_NE(info.find("\nClientAddress: (AF_UNSPEC) [ 00"), std::string::npos) << info;
    EXPECT_NE(info.find("\nWinStationName='Console'"), std::string::npos) << info;
}

TEST(Session, RemoteLoginGivesTheSessionAsClientId)
{
    setenv("SSH_CONNECTION", "10.1.2.3 5555 10.0.0.1 22", 1);
    setenv("XDG_SESSION_ID", "70001", 1);
    CWork4WTS wts;
    uint16_t id = 0;
    uint32_t session = 0;
    ASSERT_TRUE(CWork4WTS::GetSessionId(&session));
    EXPECT_TRUE(wts.SetClientId(&id, 1));
    EXPECT_EQ(id, uint16_t(session));
    std::string info;
    CWork4WTS::GetAllClientInfo(info);
    EXPECT_NE(info.find("\nClientAddress: (AF_INET) [ 00 00 0a 01 02 03"), std::string::npos) << info;
    unsetenv("SSH_CONNECTION");
}

TEST(MachineId, VersionClasses)
{
    struct Case { uint32_t platform, major, minor; bool extended; uint8_t product; int cls; const char *name; };
    const Case cases[] = {
        {0, 3, 1, false, 0, Win32s, "Win32s"},   {1, 4, 0, false, 0, Win95, "Win95"},
        {1, 4, 10, false, 0, Win98, "Win98"},    {1, 4, 90, false, 0, WinME, "WinME"},
        {2, 4, 0, false, 0, WinNT, "WinNT"},     {2, 5, 0, true, 3, Win2000, "Win2000 Server"},
        {2, 5, 1, true, 1, WinXP, "WinXP Professional"}, {2, 5, 2, false, 0, WinXP, "WinXP (revision ?)"},
        {2, 6, 2, false, 0, WinUnknown, "Unknown"},
    };
    for (const Case &c : cases) {
        WinVersionInfo v;
        v.platformId = c.platform, v.major = c.major, v.minor = c.minor, v.extended = c.extended, v.productType = c.product;
        std::string name;
        EXPECT_EQ(ClassifyWinVersion(v, &name), c.cls) << c.name;
        EXPECT_EQ(name, c.name);
    }
    EXPECT_EQ(WhatWinVersion(), WinUnknown);
    std::string majorMinor, description;
    EXPECT_TRUE(GetWinSystemVersion(nullptr, &description, nullptr, &majorMinor, nullptr));
    EXPECT_EQ(majorMinor, "6.2");
    EXPECT_NE(description.find("\nPlatform=2 (WIN32_NT)"), std::string::npos);
}

TEST(MachineId, NetworkIdIsStableAndStoredWhenPreferred)
{
    NetId first{}, second{};
    std::string text;
    _GetMAC(&text, &first, true, nullptr);
    EXPECT_EQ(text.size(), 12u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
    NetId stored{};
    ASSERT_TRUE(LoadHostMAC(stored));
    EXPECT_EQ(stored, first);
    std::string trace;
    _GetMAC(nullptr, &second, true, &trace);
    EXPECT_EQ(second, first);
    EXPECT_NE(trace.find("UUID saved to registry !!"), std::string::npos);

    NetId adapter{};
    const bool haveAdapter = GetNetSerial(nullptr, &adapter);
    EXPECT_EQ(haveAdapter, support::linux_facts::adapterAddress().has_value());
    if (haveAdapter)
        EXPECT_EQ(adapter, *support::linux_facts::adapterAddress());
    else
        EXPECT_EQ(adapter, stored); // no adapter: the stored id still

    std::string info;
    GetMachineInfo(info);
    EXPECT_NE(info.find(haveAdapter ? "\nNetSerial: " : "\nNetSerial: NULL"), std::string::npos) << info;
    EXPECT_NE(info.find("\nTerminal Service: Disabled"), std::string::npos);
}

TEST(Keyboard, CodesNumbersAndPreferredLayouts)
{
    struct Case { const char *layout; const char *code; int nr; bool qcom; };
    const Case cases[] = {
        {"es", "SP", 5, true}, {"us", "US", 0, false}, {"pt", "PO", 0, true}, {"fr", "FR", 2, true},
        {"de", "GR", 3, false}, {"xx", "", 0, false},
    };
    for (const Case &c : cases) {
        setenv("XKB_DEFAULT_LAYOUT", (std::string(c.layout) + ",us").c_str(), 1);
        std::string code;
        GetKbd(&code);
        EXPECT_EQ(code, c.code) << c.layout;
        EXPECT_EQ(GetClassNr(), c.nr) << c.layout;
        EXPECT_EQ(AllowQcomByDefault(), c.qcom) << c.layout;
    }
    std::string trace;
    setenv("XKB_DEFAULT_LAYOUT", "es", 1);
    GetClassNr(&trace);
    EXPECT_EQ(trace, "\nKbd='SP'- nr=5");

    struct Preload { std::vector<std::string> layouts; const char *code; };
    const Preload preloads[] = {{{"us", "fr", "es"}, "SP"}, {{"us", "fr"}, "FR"}, {{"us"}, "US"}, {{"fr", "pt"}, "FR"}, {{}, ""}};
    for (const Preload &p : preloads)
        EXPECT_EQ(PreloadedPCKbd(p.layouts), p.code);

    EXPECT_EQ(NormalizePCKbd("KBDDV.DLL"), "US");
    EXPECT_EQ(NormalizePCKbd("kbdsp.kbd"), "SP");
    EXPECT_EQ(NormalizePCKbd(""), "US");

    const fs::path file = platform::paths::runtimeDir() / "keyboard";
    std::ofstream(file) << "XKBMODEL=\"pc105\"\nXKBLAYOUT=\"us,es\"\n";
    EXPECT_EQ(PreloadedPCKbd(support::linux_facts::configuredXkbLayouts(file.string())), "SP");

    static bool asked = false;
    SetKbdChooser([](std::string &code) { asked = true; code = "FR"; return true; });
    std::string code;
    GetKbd(&code, true, false);
    EXPECT_FALSE(asked); // the chooser only in debug mode
    GetKbd(&code, true, true);
    EXPECT_TRUE(asked);
    EXPECT_EQ(code, "FR");
    SetKbdChooser(nullptr);
    unsetenv("XKB_DEFAULT_LAYOUT");
}
