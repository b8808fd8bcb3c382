// Registry store: the ".Default" mapping, typed reads and writes, product and update values.
#include "support/LibraryBoxes.h"
#include "support/RegStore.h"
#include "support/VersionStart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

platform::Registry &reg() { return platform::Registry::shared(); }

std::string text(const std::optional<platform::RegValue> &v)
{
    return v ? v->asText().value_or("<not text>") : "<missing>";
}

} // namespace

TEST(RegStore, DefaultPathsMoveToTheCurrentUserWhileTheSwitchIsOn)
{
    SetZAVDfltEntry("Colour", "blue", 0, REG_SZ);
    EXPECT_EQ(text(reg().value(HKEY_CURRENT_USER, "Software\\QSC\\.Default", "Colour")), "blue");
    char buf[16];
    uint32_t len = sizeof buf;
    EXPECT_TRUE(GetZAVDfltEntry("Colour", buf, len));
    EXPECT_STREQ(buf, "blue");
    EXPECT_EQ(len, 5u);

    SetRegChangeUserByCurrentUser(false);
    SetZAVDfltEntry("Colour", "red", 0, REG_SZ);
    SetRegChangeUserByCurrentUser(true);
    EXPECT_EQ(text(reg().value(HKEY_USERS, ".DEFAULT\\Software\\QSC\\.Default", "Colour")), "red");
    EXPECT_EQ(text(reg().value(HKEY_CURRENT_USER, "Software\\QSC\\.Default", "Colour")), "blue");

    struct Case { const char *key; HKEY root; const char *mapped; HKEY mappedRoot; };
    const Case cases[] = {
        {".DEFAULT\\Software\\QSC\\A", HKEY_USERS, "Software\\QSC\\A", HKEY_CURRENT_USER},
        {".default\\x", HKEY_USERS, "x", HKEY_CURRENT_USER},
        {".Defaults\\x", HKEY_USERS, ".Defaults\\x", HKEY_USERS},
        {".DEFAULT\\x", HKEY_CURRENT_USER, ".DEFAULT\\x", HKEY_CURRENT_USER},
    };
    for (const Case &c : cases) {
        std::string key = c.key;
        HKEY root = c.root;
        RegChangeUserByCurrentUser(key, root);
        EXPECT_EQ(key, c.mapped);
        EXPECT_EQ(root, c.mappedRoot) << c.key;
    }
}

TEST(RegStore, ReadsWritesAndDeletes)
{
    const std::string key = ".DEFAULT\\Software\\QSC\\StoreApp\\Sect";
    const uint8_t dword[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_TRUE(SetRegistryEntry(key, "N", dword, 4, REG_DWORD));
    // A write the store refuses is reported to the caller.
    EXPECT_FALSE(SetRegistryEntry(key + "\\\\Empty", "N", dword, 4, REG_DWORD));
    uint8_t buf[8] = {0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee};
    uint32_t len = sizeof buf;
    ASSERT_TRUE(GetRegistryEntry(key + "\\", "N", buf, len)); // one trailing backslash is dropped
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(std::memcmp(buf, dword, 4), 0);
    EXPECT_EQ(buf[4], 0); // the buffer was cleared over its size first

    uint8_t small[2];
    len = sizeof small;
    EXPECT_FALSE(GetRegistryEntry(key, "N", small, len));
    EXPECT_EQ(len, 4u); // the length it needs
    len = sizeof buf;
    EXPECT_FALSE(GetRegistryEntry("", "N", buf, len));
    EXPECT_FALSE(GetRegistryEntry(key, "missing", buf, len));

    RemoveRegistryValue(key, "N");
    len = sizeof buf;
    EXPECT_FALSE(GetRegistryEntry(key, "N", buf, len));

    SetRegistryEntry(key + "\\Child", "v", "x", 0, REG_SZ);
    SetRegistryEntry(key, nullptr, nullptr, 0, REG_SZ); // deletes only a key without subkeys
    EXPECT_TRUE(reg().keyExists(HKEY_CURRENT_USER, "Software\\QSC\\StoreApp\\Sect"));
    SetRegistryEntry(key + "\\Child", nullptr, nullptr, 0, REG_SZ);
    EXPECT_FALSE(reg().keyExists(HKEY_CURRENT_USER, "Software\\QSC\\StoreApp\\Sect\\Child"));
}

TEST(RegStore, KeyNames)
{
    std::string out;
    EXPECT_EQ(FormSection(out, "Host", "App"), ".DEFAULT\\Software\\QSC\\App\\Host");
    EXPECT_EQ(FormSection(out, "", "App"), ".DEFAULT\\Software\\QSC\\App");
    EXPECT_EQ(FormUpdatesKey(out, "App"), ".DEFAULT\\Software\\QSC\\App\\Updates\\");
    EXPECT_EQ(FormProductKey(out, "ORVEX", "Q-Windows"), ".DEFAULT\\Software\\QSC\\Products\\ORVEX\\Q-Windows");
    EXPECT_EQ(FormProductKey(out, "ORVEX\\", "Q"), ".DEFAULT\\Software\\QSC\\Products\\ORVEX\\Q");
}

TEST(RegStore, ProductVersionsAreReadInTheAutomaticBase)
{
    EXPECT_EQ(LoadZAVProductVersion("Missing", "ORVEX"), 0u);
    SaveZAVProductVersion("P1", 30512, "ORVEX");
    EXPECT_EQ(LoadZAVProductVersion("P1", "ORVEX"), 30512u);
    struct Case { const char *stored; uint32_t version; };
    for (const Case &c : {Case{"0x1F6", 502}, Case{"010", 8}, Case{"305", 305}, Case{"09", 0}}) {
        SaveZAVProductEntry("Version", c.stored, "P2", "ORVEX");
        EXPECT_EQ(LoadZAVProductVersion("P2", "ORVEX"), c.version) << c.stored;
    }
    std::string serial;
    SaveZAVProductEntry("serial", "S-1", "Q-Windows", "ORVEX");
    EXPECT_EQ(LoadZAVProductEntry("serial", serial, "Q-Windows", "ORVEX"), "S-1");
}

TEST(RegStore, UpdateTimesAndDownloadFolder)
{
    std::string key;
    FormSection(key, "Updates", "UpdApp");
    struct Case { const char *stored; bool ok; int year, month, day, hour, minute; };
    const Case cases[] = {
        {"5-3-2021 17:04", true, 2021, 3, 5, 17, 4},
        {"5-3-2021", true, 2021, 3, 5, 0, 0},
        {"2021", false, 0, 0, 0, 0, 0},
        {"40-3-2021 10:00", false, 0, 0, 0, 0, 0},
        {"31-2-2021 10:00", false, 0, 0, 0, 0, 0}, // no such day, not 3 March
        {"29-2-2024 08:30", true, 2024, 2, 29, 8, 30},
    };
    for (const Case &c : cases) {
        SetRegistryEntry(key, "Last", c.stored, 0, REG_SZ);
        time_t t = 1;
        EXPECT_EQ(GetUpdatesTime("Last", t, "UpdApp"), c.ok) << c.stored;
        if (!c.ok) {
            EXPECT_EQ(t, 1) << c.stored;
            continue;
        }
        struct tm local {};
        localtime_r(&t, &local);
        EXPECT_EQ(local.tm_year + 1900, c.year);
        EXPECT_EQ(local.tm_mon + 1, c.month);
        EXPECT_EQ(local.tm_mday, c.day);
        EXPECT_EQ(local.tm_hour, c.hour);
        EXPECT_EQ(local.tm_min, c.minute);
    }
    SetUpdatesTime("Now", "UpdApp");
    time_t now = 0;
    EXPECT_TRUE(GetUpdatesTime("Now", now, "UpdApp"));
    EXPECT_LE(std::abs(std::difftime(std::time(nullptr), now)), 120.0);

    std::string folder;
    SetDownloadFolder("/dl/file.zip", "UpdApp", &folder);
    EXPECT_EQ(folder, "/dl/");
    EXPECT_EQ(GetDownloadFolder(folder, "UpdApp"), "/dl/");
}

TEST(RegStore, OlderBrandTreeIsCopied)
{
    EXPECT_FALSE(ChangeZAV4QSC("NoSuchApp"));
    reg().setValue(HKEY_CURRENT_USER, "Software\\ZAV\\Brand\\General", "Long", platform::RegValue::text(std::string(3000, 'x')));
    reg().setValue(HKEY_CURRENT_USER, "Software\\ZAV\\Brand\\General", "N", platform::RegValue::dword(7));
    EXPECT_TRUE(ChangeZAV4QSC("Brand"));
    EXPECT_EQ(reg().value(HKEY_CURRENT_USER, "Software\\QSC\\Brand\\General", "N"), platform::RegValue::dword(7));
    // A value longer than the first program's 1024-byte buffers is copied whole: ending the
    // copy of its subkey there would lose that value and every one after it.
    EXPECT_EQ(text(reg().value(HKEY_CURRENT_USER, "Software\\QSC\\Brand\\General", "Long")).size(), 3000u);
}

TEST(RegStore, ABrandCopyThatCannotBeMadeIsNoSuccess)
{
    // A name the store refuses (an empty key name inside the path) fails the copy.
    EXPECT_FALSE(ChangeZAV4QSC("Brand\\\\General"));
}

TEST(RegStore, FirstStartOfANewVersion)
{
    static std::vector<std::string> asked;
    auto old = SetLibraryBoxHandler([](const std::string &text, unsigned, unsigned) {
        asked.push_back(text);
        return int(msgbox::kIdNo);
    });
    const std::string updates = "Software\\QSC\\QWS\\Updates\\QWS";
    for (const char *tree : {"Software\\QSC\\QWS", "Software\\QSC\\P%s", "Software\\QSC\\Products\\ORVEX\\P%s"})
        reg().deleteTree(HKEY_CURRENT_USER, tree); // left by an earlier run
    SaveZAVProductVersion("QWS", 30512, "ORVEX");

    SaveVersion(30512, "QWS", "notes.pdf", "ORVEX"); // the same version: nothing at all
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(reg().value(HKEY_CURRENT_USER, updates, "Upgrade Status"));

    SaveVersion(30600, "QWS", "notes.pdf", "ORVEX");
    EXPECT_EQ(LoadZAVProductVersion("QWS", "ORVEX"), 30600u);
    EXPECT_EQ(text(reg().value(HKEY_CURRENT_USER, updates, "Upgrade Status")), "Complete");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Welcome to 'QWS' version 3.06.\n\nDo you want to view the release notes for this version ?");

    reg().deleteValue(HKEY_CURRENT_USER, updates, "Upgrade Status");
    SaveVersion(30512, "QWS", "notes.pdf", "ORVEX"); // a downgrade keeps the higher version
    EXPECT_EQ(LoadZAVProductVersion("QWS", "ORVEX"), 30600u);
    EXPECT_EQ(text(reg().value(HKEY_CURRENT_USER, updates, "Upgrade Status")), "Complete");
    EXPECT_EQ(asked.size(), 1u);

    SaveVersion(307, "P%s", "notes.pdf", "ORVEX"); // the product's own text is never a format
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].rfind("Welcome to 'P%s' version 3.07.", 0), 0u) << asked[1];
    SetLibraryBoxHandler(old);
}
