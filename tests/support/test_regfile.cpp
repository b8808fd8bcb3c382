// Registry export and import files: the exact text, a parse by an independent REGEDIT4
// reader, the round trip of every value type, name patterns and the refusal of foreign keys.
#include "support/RegFile.h"

#include "platform/paths.h"
#include "tests/common/childprocess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

platform::Registry &reg() { return platform::Registry::shared(); }

std::string tempFile(const char *stem)
{
    return platform::paths::makePrivateTempFile(stem, ".reg").string();
}

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string hex(const std::vector<uint8_t> &data)
{
    std::string out;
    char b[3];
    for (uint8_t v : data) {
        std::snprintf(b, sizeof b, "%02x", v);
        out += b;
    }
    return out;
}

// The independent reader's view of the file: section -> name -> [type, hex data].
QJsonObject parsedByRegedit4Rules(const std::string &file)
{
    const std::string cmd = "python3 " ORVEXWS_SOURCE_DIR "/tests/support/regedit4_parse.py '" + file + "'";
    FILE *p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    for (size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    const int status = p ? ::pclose(p) : -1;
    EXPECT_EQ(status, 0) << out;
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

} // namespace

TEST(RegFile, KeyWithoutSubkeysGivesOnlyItsSection)
{
    reg().createKey(HKEY_CURRENT_USER, "Software\\QSC\\Exp0");
    const std::string file = tempFile("exp0");
    ASSERT_TRUE(SaveRegKey("Software\\QSC\\Exp0", file, nullptr, nullptr, nullptr, HKEY_CURRENT_USER));
    EXPECT_EQ(readAll(file), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QSC\\Exp0]\r\n");

    std::string details;
    const std::string untouched = tempFile("missing");
    writeAll(untouched, "keep");
    EXPECT_FALSE(SaveRegKey("Software\\QSC\\NoSuchKey", untouched, nullptr, nullptr, &details, HKEY_CURRENT_USER));
    EXPECT_EQ(readAll(untouched), "keep");
    EXPECT_NE(details.find("NoSuchKey"), std::string::npos);
}

TEST(RegFile, ExportReadsBackByTheFormatRulesAndImportsWhole)
{
    const std::string base = "Software\\QSC\\ExpApp";
    const std::string general = base + "\\General";
    const std::string longText(5000, 'L');
    struct Value { const char *name; platform::RegValue value; };
    const Value values[] = {
        {"A", platform::RegValue::dword(255)},
        {"Path", platform::RegValue::text("C:\\x")},
        {"Quote", platform::RegValue::text("say \"hi\"")},
        {"Back\\slash\"name", platform::RegValue::text("v")},
        {"", platform::RegValue::text("default")},
        {"@", platform::RegValue::text("at")},
        {"Bin", platform::RegValue::binary(bytes("\x01\x02\xff"))},
        {"Empty", platform::RegValue::binary({})},
        {"Expand", platform::RegValue::text("%HOME%\\x", platform::RegType::ExpandSz)},
        {"Multi", {platform::RegType::MultiSz, bytes(std::string("one\0two\0\0", 9))}},
        {"Lines", platform::RegValue::text("a\r\nb")},
        {"Long", platform::RegValue::text(longText)},
        {"Latin", platform::RegValue::text("caf\xe9")},
    };
    for (const Value &v : values)
        reg().setValue(HKEY_CURRENT_USER, general, v.name, v.value);
    reg().createKey(HKEY_CURRENT_USER, base + "\\Empty");

    const std::string file = tempFile("exp");
    ASSERT_TRUE(SaveRegKey(".DEFAULT\\Software\\QSC\\ExpApp", file, nullptr, nullptr, nullptr, HKEY_USERS));
    const std::string text = readAll(file);
    EXPECT_NE(text.find("\r\n\"A\"=dword:000000ff\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n\"Path\"=\"C:\\\\x\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\"Quote\"=\"say \\\"hi\\\"\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\"Bin\"=hex:01,02,ff\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\"Expand\"=hex(2):25,48"), std::string::npos);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\QSC\\ExpApp\\Empty]\r\n"), std::string::npos);

    const QJsonObject parsed = parsedByRegedit4Rules(file);
    const QJsonObject section = parsed.value("HKEY_CURRENT_USER\\Software\\QSC\\ExpApp\\General").toObject();
    ASSERT_EQ(section.size(), int(std::size(values)));
    for (const Value &v : values) {
        const QJsonArray got = section.value(QString::fromLatin1(v.name)).toArray();
        EXPECT_EQ(got.at(0).toInt(), int(v.value.type)) << v.name;
        EXPECT_EQ(got.at(1).toString().toStdString(), hex(v.value.data)) << v.name;
    }
    EXPECT_TRUE(parsed.contains("HKEY_CURRENT_USER\\Software\\QSC\\ExpApp\\Empty"));

    // Import into an emptied tree gives every value back, type and bytes alike.
    reg().deleteTree(HKEY_CURRENT_USER, base);
    std::string details;
    ASSERT_TRUE(LoadRegKey(file, nullptr, nullptr, &details)) << details;
    for (const Value &v : values) {
        // "hex:" without bytes writes nothing.
        if (std::string_view(v.name) == "Empty")
            EXPECT_FALSE(reg().value(HKEY_CURRENT_USER, general, v.name));
        else
            EXPECT_EQ(reg().value(HKEY_CURRENT_USER, general, v.name), v.value) << v.name;
    }
    EXPECT_TRUE(reg().keyExists(HKEY_CURRENT_USER, base + "\\Empty")) << "a key without values comes back";
}

// The export replaces its file whole: what held the old export (another name for the same
// file, here a hard link) keeps it, and a save that fails leaves it as it was.
TEST(RegFile, ExportReplacesTheFileWhole)
{
    reg().setValue(HKEY_CURRENT_USER, "Software\\QSC\\Whole\\S", "v", platform::RegValue::dword(1));
    const std::string file = tempFile("whole"), other = tempFile("whole-link");
    writeAll(file, "old export");
    std::filesystem::remove(other);
    std::filesystem::create_hard_link(file, other);
    ASSERT_TRUE(SaveRegKey("Software\\QSC\\Whole", file, nullptr, nullptr, nullptr, HKEY_CURRENT_USER));
    EXPECT_EQ(readAll(other), "old export");
    EXPECT_NE(readAll(file).find("\"v\"=dword:00000001"), std::string::npos);
}

// An import whose values the store cannot take says so, line by line, and fails.
TEST(RegFile, ImportReportsWhatCouldNotBeWritten)
{
    // In the runtime folder, which the launcher leaves searchable for the user a root test becomes.
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    const std::string file = (std::filesystem::path(runtime) / "unwritable.reg").string();
    writeAll(file, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QSC\\Locked]\r\n\"a\"=dword:00000001\r\n");
    // A key without values, alone in its file (an import stops at the first section that fails).
    const std::string bare = (std::filesystem::path(runtime) / "bare.reg").string();
    writeAll(bare, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QSC\\Locked\\Bare]\r\n");
    std::filesystem::permissions(bare, std::filesystem::perms(0644));
    std::filesystem::permissions(file, std::filesystem::perms(0644));
    if (!orvextest::canActAsOrdinaryUser(runtime))
        GTEST_SKIP() << "no ordinary user can reach " << file;
    // A store nobody may write: read-only for its owner, unreachable for the user a root test
    // becomes. Nothing here has opened it yet.
    const std::filesystem::path store = platform::paths::configDir() / "registry.db";
    std::filesystem::create_directories(store.parent_path());
    writeAll(store.string(), "");
    std::filesystem::permissions(store, std::filesystem::perms(0400));
    const int rc = orvextest::inChild([&] {
        if (!orvextest::becomeOrdinaryUser())
            return 90;
        std::string details, bareDetails;
        if (LoadRegKey(file, nullptr, nullptr, &details) || LoadRegKey(bare, nullptr, nullptr, &bareDetails))
            return 1;
        const bool named = details.find("cannot be written: \"a\"=dword:00000001") != std::string::npos &&
                           bareDetails.find("Locked\\Bare]: cannot be written") != std::string::npos;
        return named ? 0 : 2;
    });
    EXPECT_EQ(rc, 0);
}


TEST(RegFile, AValueNameWithALineBreakIsLeftOutAndTheExportSaysSo)
{
    const std::string general = "Software\\QSC\\BreakApp\\General";
    reg().setValue(HKEY_CURRENT_USER, general, "Before", platform::RegValue::text("1"));
    reg().setValue(HKEY_CURRENT_USER, general, "Two\nLines", platform::RegValue::text("2"));
    reg().setValue(HKEY_CURRENT_USER, general, "Carriage\rReturn", platform::RegValue::text("3"));
    reg().setValue(HKEY_CURRENT_USER, general, "After", platform::RegValue::text("4"));
    const std::string file = tempFile("brk");
    std::string details;
    EXPECT_FALSE(SaveRegKey("Software\\QSC\\BreakApp", file, nullptr, nullptr, &details, HKEY_CURRENT_USER));
    EXPECT_NE(details.find("line break"), std::string::npos) << details;
    // Every line of the file is whole: the other values read back, the broken names are not there.
    const QJsonObject section = parsedByRegedit4Rules(file).value("HKEY_CURRENT_USER\\Software\\QSC\\BreakApp\\General").toObject();
    EXPECT_EQ(section.keys(), (QStringList{"After", "Before"}));
    EXPECT_EQ(readAll(file).find("Lines"), std::string::npos);
}

TEST(RegFile, NamePatterns)
{
    struct Case { const char *name; RegPatterns patterns; bool match; };
    const Case cases[] = {
        {"Print", {"Print*"}, true},
        {"Printer", {"Print*"}, true},
        {"PRINTERS", {"Print*"}, true},
        {"Prin", {"Print*"}, false},
        {"General Cfg", {"*Cfg"}, true},
        {"Cfg", {"*Cfg"}, false},
        {"HKEY_CURRENT_USER\\Software\\QSC\\App\\Printer", {"Print*"}, true},
        {"HKEY_CURRENT_USER\\Printer\\App", {"Print*"}, false},
        {"Host", {"Menu", "host"}, true},
        {"Host", {"Menu", "", "Host"}, false}, // an empty entry ends the list
        {"abcabc", {"abc*abc"}, true},
        {"abc", {"ab*bc"}, true}, // prefix and suffix may overlap
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchKeyName(c.name, c.patterns), c.match) << c.name;
}

TEST(RegFile, SectionSelection)
{
    const std::string file = tempFile("sel");
    writeAll(file, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QSC\\Sel\\Menu]\r\n\"a\"=\"1\"\r\n"
                   "\r\n[HKEY_CURRENT_USER\\Software\\QSC\\Sel\\Host]\r\n\"b\"=\"2\"\r\n");
    const RegPatterns both = {"Menu", "Host"}, menu = {"Menu"};
    EXPECT_FALSE(FindOneSection(file, &both, false));
    EXPECT_TRUE(FindOneSection(file, &both, true));
    EXPECT_TRUE(FindOneSection(file, &menu, false));
    EXPECT_FALSE(FindOneSection(file, nullptr, true));

    ASSERT_TRUE(LoadRegKey(file, &menu, nullptr, nullptr));
    EXPECT_FALSE(reg().value(HKEY_CURRENT_USER, "Software\\QSC\\Sel\\Menu", "a"));
    EXPECT_TRUE(reg().value(HKEY_CURRENT_USER, "Software\\QSC\\Sel\\Host", "b"));
}

TEST(RegFile, ImportRefusesForeignKeysAndBadLines)
{
    const std::string foreign = tempFile("imp");
    writeAll(foreign,
             "REGEDIT4\n\n"
             "[HKEY_CURRENT_USER\\Software\\Other\\Evil]\n\"x\"=\"1\"\n\n"
             "[HKEY_CURRENT_USER\\Software\\QSC\\NotReached]\n\"x\"=\"1\"\n");
    std::string details;
    EXPECT_FALSE(LoadRegKey(foreign, nullptr, nullptr, &details));
    EXPECT_NE(details.find("Software\\Other\\Evil]: refused"), std::string::npos) << details;
    EXPECT_FALSE(reg().keyExists(HKEY_CURRENT_USER, "Software\\Other\\Evil"));
    // The import stops at the first section that fails.
    EXPECT_FALSE(reg().keyExists(HKEY_CURRENT_USER, "Software\\QSC\\NotReached"));

    const std::string system = tempFile("imp");
    writeAll(system, "REGEDIT4\n\n[HKEY_USERS\\S-1-5-18\\Software\\QSC\\App]\n\"x\"=\"1\"\n");
    details.clear();
    EXPECT_FALSE(LoadRegKey(system, nullptr, nullptr, &details));
    EXPECT_NE(details.find("S-1-5-18"), std::string::npos) << details;
    EXPECT_FALSE(reg().keyExists(HKEY_USERS, "S-1-5-18\\Software\\QSC\\App"));

    const std::string file = tempFile("imp");
    writeAll(file,
             "REGEDIT4\n\n"
             "[HKEY_USERS\\.DEFAULT\\Software\\ZAV\\OldApp\\General]\n@=\"literal\"\n\"n\"=dword:0000002a\n"
             "\"long\"=hex:01,02,\\\n  03,04\n   \"indented\"=\"i\"\n\t\"tabbed\"=dword:00000001 \n\"nothing\"=hex:\n\n"
             "[HKEY_CURRENT_USER\\Software\\QSC\\ImpApp]\n\"before\"=\"1\"\n\"odd\"=qword:01\n\"after\"=\"2\"\n\n"
             "[HKEY_CURRENT_USER\\Software\\QSC\\ImpApp\\Later]\n\"x\"=\"1\"\n");
    details.clear();
    EXPECT_FALSE(LoadRegKey(file, nullptr, nullptr, &details));
    EXPECT_EQ(details.find("line refused"), std::string::npos) << details;

    // The older brand's tree loads into the current one, through the ".Default" mapping; an
    // unquoted @ is a value of that name; an indented line's blanks are no part of its name;
    // "hex:" without bytes writes nothing.
    const std::string old = "Software\\QSC\\OldApp\\General";
    EXPECT_EQ(reg().value(HKEY_CURRENT_USER, old, "@"), platform::RegValue::text("literal"));
    EXPECT_EQ(reg().value(HKEY_CURRENT_USER, old, "n"), platform::RegValue::dword(42));
    EXPECT_EQ(reg().value(HKEY_CURRENT_USER, old, "long"), platform::RegValue::binary(bytes("\x01\x02\x03\x04")));
    EXPECT_EQ(reg().value(HKEY_CURRENT_USER, old, "indented"), platform::RegValue::text("i"));
    EXPECT_EQ(reg().value(HKEY_CURRENT_USER, old, "tabbed"), platform::RegValue::dword(1));
    EXPECT_FALSE(reg().value(HKEY_CURRENT_USER, old, "nothing"));

    // An unknown type ends its section: the values before it are written, the rest is not,
    // and no later section is imported.
    EXPECT_TRUE(reg().value(HKEY_CURRENT_USER, "Software\\QSC\\ImpApp", "before"));
    EXPECT_FALSE(reg().value(HKEY_CURRENT_USER, "Software\\QSC\\ImpApp", "after"));
    EXPECT_FALSE(reg().keyExists(HKEY_CURRENT_USER, "Software\\QSC\\ImpApp\\Later"));
    EXPECT_NE(details.find("unknown value type"), std::string::npos);

    EXPECT_FALSE(LoadRegKey("/nonexistent/file.reg", nullptr, nullptr, nullptr));
}
