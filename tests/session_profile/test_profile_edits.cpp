// Edits of the running profile: font steps, keyboard lights, the accelerator, the special keys,
// the printer values, colours and the profile-wide defaults.
#include "ProfileTestShell.h"

#include "session/profile/CProfile.h"
#include "session/profile/AcceleratorKeyLists.h"
#include "session/crypt/password_scrambler.h"

#include <gtest/gtest.h>

namespace session::profile::test {
namespace {

// Drives a CProfile through the edits a running session makes, and checks both its fields and what
// it tells the shell around it. The shell works in two directions: a test sets its inputs, such as
// the keys held down or the connection state, and then reads the notifications, beeps and light
// requests it recorded. Those records grow until they are cleared, so a check after a second edit
// needs a clear first or has to look at the last entry. Each test starts from a profile fresh from
// SetDefaults.
class Edits : public ::testing::Test {
protected:
    void SetUp() override { p.SetDefaults(); }
    // Must stay ahead of p: members are built in this order and destroyed in reverse, so the shell
    // is there for the profile's whole life.
    ProfileTestShell sh;
    CProfile p;
};

TEST_F(Edits, FontHeightSteps)
{
    // The step works on the size of the height and keeps its sign: -12 grows to -13 and shrinks to
    // -11, as 12 goes to 13 and 11. Size 1 is the floor, where a decrease beeps and changes
    // nothing. Height 0 becomes 1 in both directions.
    struct Case {
        int32_t from;
        bool increase;
        int32_t to;
        int beeps;
    } cases[] = {{-12, true, -13, 0}, {12, true, 13, 0}, {0, true, 1, 0}, {-1, false, -1, 1},
                 {1, false, 1, 1},    {-12, false, -11, 0}, {12, false, 11, 0}, {0, false, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        sh.beeps = 0;
        sh.notifications.clear();
        p.m_lfFont.height = c.from;
        c.increase ? p.IncreaseFontHeight(true) : p.DecreaseFontHeight(true);
        EXPECT_EQ(p.m_lfFont.height, c.to);
        EXPECT_EQ(sh.beeps, c.beeps);
        // A successful decrease sends kFontLarger too, so the pair of notifications does not tell
        // the direction. After a beep the list is not checked.
        if (c.beeps == 0) {
            EXPECT_EQ(sh.notifications, (std::vector<unsigned>{change::kFont, change::kFontLarger}));
        }
    }
}

TEST_F(Edits, LightByte)
{
    // The keyboard shows Num and Scroll while the fixed lights of mode 2 hold Caps, so the result
    // tells which of the two sources was read.
    sh.keyboardLights = kNumLight | kScrollLight;
    p.m_radiokeys = 2;
    p.m_bCapsOn = 1;
    EXPECT_EQ(p.GetScanSt(false, false), kCapsLight);
    // The Caps light just returned is not recorded here; the next call, with both arguments true,
    // reads the keyboard and does record what it returns.
    EXPECT_EQ(p.m_byLights, 0xFF);
    EXPECT_EQ(p.GetScanSt(true, true), kNumLight | kScrollLight);
    EXPECT_EQ(p.m_byLights, kNumLight | kScrollLight);
    p.m_radiokeys = 0;
    EXPECT_EQ(p.GetScanSt(false, false), kNumLight | kScrollLight);
}

TEST_F(Edits, LightChangesAsScanCodes)
{
    // Each light that differs from m_byLights goes out as a key press and its release, the release
    // being the press code plus 0x80: Caps went off (0x3A, 0xBA), Num came on (0x45, 0xC5). The
    // new state is then stored, which is why the second call finds no difference.
    p.m_byLights = kCapsLight;
    sh.keyboardLights = kNumLight;
    EXPECT_TRUE(p.UpdateLights(true));
    EXPECT_EQ(sh.sent, (std::vector<uint8_t>{0x3A, 0xBA, 0x45, 0xC5}));
    EXPECT_EQ(p.m_byLights, kNumLight);
    sh.sent.clear();
    EXPECT_TRUE(p.UpdateLights(true)); // nothing changed, nothing sent
    EXPECT_TRUE(sh.sent.empty());
    EXPECT_TRUE(sh.toggles.empty());
}

TEST_F(Edits, LightRequestAfterConnecting)
{
    // CURRENT: the keyboard's own state goes to the host, and its toggles stay.
    sh.keyboardLights = kCapsLight;
    EXPECT_TRUE(p.UpdateLights(false));
    EXPECT_EQ(sh.lightRequests, (std::vector<uint8_t>{kCapsLight}));
    EXPECT_TRUE(sh.toggles.empty());

    // FIXED: the fixed lights go, and the PC keyboard is set to show them.
    p.m_radiokeys = 2;
    p.m_bNumOn = 1;
    sh.tracing = true;
    EXPECT_TRUE(p.UpdateLights(false));
    // The "last" value is the Caps light (0x40) sent by the CURRENT step above, so this text
    // depends on the order of the two steps.
    EXPECT_EQ(sh.traced, "\nscan_st=0x20, last=0x40\n\nm_radiokeys=2 (Fixed) : CAPS=OFF, NUM=ON");
    EXPECT_EQ(sh.lightRequests.back(), kNumLight);
    // 0x14 and 0x90 are the Windows virtual-key codes of Caps Lock and Num Lock: Caps is turned
    // off and Num on, to match the fixed lights.
    EXPECT_EQ(sh.toggles, (std::vector<std::pair<uint8_t, bool>>{{0x14, false}, {0x90, true}}));

    // A fresh NEWSTART session carried them already.
    sh.app.newStartSession = true;
    sh.lightRequests.clear();
    // Still true although no request goes out, so the result does not say whether the host was
    // told.
    EXPECT_TRUE(p.UpdateLights(false));
    EXPECT_TRUE(sh.lightRequests.empty());
    EXPECT_FALSE(p.UpdateSerialLights());
}

TEST_F(Edits, Accelerator)
{
    // F10 with Shift and Ctrl.
    sh.keysDown = {0x11};
    // Ctrl (0x11) alone is not enough: both modifiers have to be down, Shift being 0x10. The key
    // itself comes as the argument and is not looked up among the held keys.
    EXPECT_FALSE(p.IsAcceleratorPressed(0x79));
    sh.keysDown = {0x11, 0x10};
    EXPECT_TRUE(p.IsAcceleratorPressed(0x79));
    EXPECT_FALSE(p.IsAcceleratorPressed(0x78));
    // A modifier of 0 asks for nothing, so with both at 0 the bare key is enough.
    p.m_AccelMod1 = p.m_AccelMod2 = 0;
    sh.keysDown.clear();
    EXPECT_TRUE(p.IsAcceleratorPressed(0x79));
}

TEST_F(Edits, SpecialKeysDialogResult)
{
    // The key list starts at 0x71, so 0x79 sits at position 8. The modifier list holds 0, 0x11 and
    // 0x10 in its first three places; Alt (0x12) is not in it and gives -1, the same value that
    // tells ApplySpecialKeys to keep a stored code.
    EXPECT_EQ(listPosition(kAcceleratorKeys, p.m_AccelKey), 8);
    EXPECT_EQ(listPosition(kAcceleratorModifiers, p.m_AccelMod1), 2);
    EXPECT_EQ(listPosition(kAcceleratorModifiers, 0x12), -1);

    p.ApplySpecialKeys(true, true, true, -1, -1, -1); // only ALTKEY changed; lists kept
    EXPECT_EQ(p.m_bAltKey, 1);
    EXPECT_EQ(p.m_AccelKey, 0x79);
    EXPECT_EQ(sh.notifications, (std::vector<unsigned>{change::kSpecialKeys}));
    sh.notifications.clear();
    // The last three arguments are list positions, not key codes: 0, 1 and 0 select 0x71, 0x11 and
    // no second modifier. All three change, yet one notification covers them.
    p.ApplySpecialKeys(true, true, true, 0, 1, 0);
    EXPECT_EQ(p.m_AccelKey, 0x71);
    EXPECT_EQ(p.m_AccelMod1, 0x11);
    EXPECT_EQ(p.m_AccelMod2, 0x00);
    EXPECT_EQ(sh.notifications, (std::vector<unsigned>{change::kSpecialKeys}));
    EXPECT_EQ(p.m_bModified, 1);
}

TEST_F(Edits, SpecialKeysCountOnlyWhileConnectedAndFocused)
{
    EXPECT_FALSE(p.IsSpecialKeyEnabled(1));
    sh.connected = true;
    EXPECT_FALSE(p.IsSpecialKeyEnabled(1));
    // Differs from the plain shell in the focus answer alone, so the connection is shown to be
    // necessary but not sufficient. Building it is enough to make it the shell the profile asks.
    struct FocusShell : ProfileTestShell {
        bool viewHasFocus() const override { return true; }
    } focused;
    focused.connected = true;
    EXPECT_TRUE(p.IsSpecialKeyEnabled(1));
    EXPECT_TRUE(p.IsSpecialKeyEnabled(2));
    EXPECT_FALSE(p.IsSpecialKeyEnabled(0));
    EXPECT_FALSE(p.IsSpecialKeyEnabled(3));
    EXPECT_FALSE(p.IsSpecialKeyEnabled(-1));
    // Puts the fixture's shell back before the local one goes out of scope.
    setProfileShell(&sh);
}

TEST_F(Edits, PrinterSettings)
{
    sh.printerSelectable = 0;
    // The shell's answer is passed on as the result. With 0 the edit is refused and the class
    // stays 145 instead of becoming 150; the 7 below comes back as 7, not as a plain true.
    EXPECT_EQ(p.SetPrinterSettings(5, 150, 240, 66, 132, 3, "lp0"), 0);
    EXPECT_EQ(p.m_wPrtClass, 145);
    sh.printerSelectable = 7;
    EXPECT_EQ(p.SetPrinterSettings(5, 150, 240, 66, 132, 3, "lp0"), 7);
    uint16_t printer = 0, lineLen = 0;
    int winOnly = 0;
    // A null pointer skips a value the caller does not want.
    p.GetPrinterSettings(&printer, nullptr, nullptr, nullptr, &lineLen, &winOnly, nullptr);
    EXPECT_EQ(printer, 5);
    EXPECT_EQ(lineLen, 132);
    EXPECT_EQ(winOnly, 1);
}

TEST_F(Edits, ColourDialogResult)
{
    ColorTable colors = p.m_Colors;
    colors[3] = 0x123456;
    // Taken before the 0x40 bit is raised, so the call is handed flags that differ from the
    // current ones as well as a changed colour.
    const uint32_t old = sh.app.genFlags;
    sh.app.genFlags |= 0x40;
    p.ApplyTerminalColors(colors, p.m_AttrFg, p.m_AttrBg, old);
    EXPECT_EQ(p.m_Colors[3], 0x123456u);
    EXPECT_EQ(p.m_nTermClass, 90);
    EXPECT_EQ(p.m_bModified, 1);
}

TEST_F(Edits, DefaultsAndModemSwitch)
{
    p.m_nCols = 10;
    p.m_AccelKey = 1;
    p.m_strProfileFile = "x.QPF";
    p.ResetToDefaults();
    EXPECT_EQ(p.m_nCols, 80);
    EXPECT_EQ(p.m_AccelKey, 0x79);
    // A reset counts as an edit that still has to be saved.
    EXPECT_EQ(p.m_bModified, 1);
    EXPECT_EQ(p.m_wReserved, -1);
    EXPECT_EQ(p.m_bLoaded, 1);

    p.SetModemConnection("Office", "555", 2, "book.pbk");
    EXPECT_EQ(p.m_bModem, 1);
    EXPECT_EQ(p.m_bAutoConnect, 1);
    EXPECT_EQ(p.m_bRedial, 2);
    EXPECT_EQ(p.m_strPhoneBook, "book.pbk");
    EXPECT_FALSE(p.IsNetworkLink());
    ASSERT_TRUE(p.m_pDialEntry);
    EXPECT_EQ(p.m_pDialEntry->phone, "555");

    CommandLineHost cl;
    cl.account = "USR";
    cl.password = "secret";
    cl.hostName = "H";
    cl.address = "10.0.0.1";
    cl.port = 3299;
    // Runs on the profile that still holds the modem connection, so m_bModem has to be cleared by
    // this call.
    p.SetHostAndAccount(cl);
    EXPECT_EQ(p.m_bModem, 0);
    EXPECT_EQ(p.m_bAccountFixed, 1);
    EXPECT_EQ(p.m_ip, "10.0.0.1");
    EXPECT_EQ(p.GetAddressText(), "10.0.0.1:3299");
    // Stored scrambled, never as typed.
    EXPECT_EQ(p.m_strPassword.size(), 8u);
    // The six typed characters were stored as eight.
    EXPECT_EQ(p.m_strPassword.find("secret"), std::string::npos);
}

TEST_F(Edits, PasswordOnlyPreferenceEdit)
{
    sh.connected = true;
    // The callback stands for the dialog: it edits a set of values, and its result says whether
    // they are to be taken over. Only the password differs here, so no other notification goes out
    // even while connected.
    const bool ok = p.EditPreferences([](PreferenceValues &v) {
        v.password = "newpw";
        return true;
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(sh.notifications, (std::vector<unsigned>{change::kPassword}));
    EXPECT_EQ(p.m_bModified, 1);
    EXPECT_EQ(p.m_bPrefsEdited, 1);
    EXPECT_FALSE(p.m_strTempFile.empty()); // rewritten
    EXPECT_EQ(p.PreferencesForDialog().password, "newpw");
    EXPECT_NE(p.m_strPassword, "newpw");
    p.DeleteTempProfile();

    // Cancel changes nothing.
    sh.notifications.clear();
    EXPECT_FALSE(p.EditPreferences([](PreferenceValues &v) {
        v.password = "other";
        return false;
    }));
    EXPECT_TRUE(sh.notifications.empty());
}

// A typed password reaches the host in its character set, one byte a character: its first eight
// characters, never a half of one.
TEST_F(Edits, TypedPasswordsKeepWholeCharacters)
{
    // Typed and shown texts are UTF-8, the stored one has a byte for each character. In the second
    // row the first eight characters take nine UTF-8 bytes, so a cut at eight bytes would split
    // the last one.
    const struct {
        const char *typed, *shown, *stored;
    } cases[] = {
        {"p\xC3\xA4ssw\xC3\xB6rd", "p\xC3\xA4ssw\xC3\xB6rd", "p\xE4ssw\xF6rd"}, // pässwörd
        {"abcdefg\xC3\xA4xyz", "abcdefg\xC3\xA4", "abcdefg\xE4"},                    // cut after the ä
        {"\xE2\x82\xAC" "uro", "\xE2\x82\xAC" "uro", "\x80uro"},               // € is 0x80
        {"plain", "plain", "plain"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(p.EditPreferences([&](PreferenceValues &v) {
            v.password = c.typed;
            return true;
        }));
        EXPECT_EQ(p.PreferencesForDialog().password, c.shown);
        EXPECT_EQ(crypt::PasswordScrambler().UnscramblePassword(p.m_strPassword), c.stored);
    }
    p.DeleteTempProfile();
}

TEST_F(Edits, ConnectionEditsWaitForTheSessionToEnd)
{
    p.m_server = "LIVE";
    p.m_ip = "10.0.0.1";
    // m_server is the live host, m_profileserver the one kept for the file. An edit reaches the
    // kept values at once, but the live name follows only in the round without a connection.
    struct Round {
        bool connected;
        const char *server, *printer, *liveAfter;
    } rounds[] = {{true, "NEW", "4", "LIVE"}, {false, "NEWER", "5", "NEWER"}};
    for (const Round &r : rounds) {
        SCOPED_TRACE(r.server);
        sh.connected = r.connected;
        sh.notifications.clear();
        ASSERT_TRUE(p.EditPreferences([&](PreferenceValues &v) {
            v.server = r.server;
            v.port = 4000;
            v.printerNumber = r.printer;
            return true;
        }));
        // Server and port together give a single kConnection. In the second round the port is
        // already 4000, so the server name alone brings it.
        EXPECT_EQ(sh.notifications, (std::vector<unsigned>{change::kConnection, change::kPrinter}));
        EXPECT_EQ(p.m_profileserver, r.server);
        EXPECT_EQ(p.m_wFileIPPort, 4000);
        EXPECT_EQ(p.m_wPrtNum, std::stoi(r.printer));
        EXPECT_EQ(p.m_server, r.liveAfter);
        p.DeleteTempProfile();
    }
    // A server name differing only in case is no change.
    sh.notifications.clear();
    ASSERT_TRUE(p.EditPreferences([](PreferenceValues &v) {
        v.server = "newer";
        return true;
    }));
    EXPECT_TRUE(sh.notifications.empty());
}

TEST_F(Edits, DisplayEditNotifiesEachChange)
{
    ASSERT_TRUE(p.EditDisplay([](DisplayValues &v) {
        v.blockMode = true;
        v.cols = 132;
        v.coupleH = true;
        v.controlsMapping = false;
        return true;
    }));
    // The order is part of the check. The controls mapping edit has no entry of its own and shows
    // only as the clear 0x200 bit in the application flags.
    EXPECT_EQ(sh.notifications,
              (std::vector<unsigned>{change::kBlockMode, change::kFont, change::kScreenSize, change::kCoupling}));
    EXPECT_EQ(p.m_nCols, 132);
    EXPECT_EQ(p.m_bCoupleH, 1);
    EXPECT_EQ(p.m_bCoupleV, 0);
    EXPECT_EQ(sh.app.genFlags & 0x200, 0u);

    sh.notifications.clear();
    EXPECT_EQ(p.m_bFontAdjust, 1) << "a new profile's font follows the window";
    ASSERT_TRUE(p.EditDisplay([](DisplayValues &v) {
        v.fontAdjust = false;
        v.font.weight = 700; // not a change for the terminal
        return true;
    }));
    EXPECT_EQ(sh.notifications, (std::vector<unsigned>{change::kFontAdjust}));
    EXPECT_EQ(p.m_bFontAdjust, 0);
}

} // namespace
} // namespace session::profile::test
