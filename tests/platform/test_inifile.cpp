// Private INI files: the reading rules of the Windows profile functions, their buffer size and
// truncation rules, rewrites that keep every untouched line, the atomic save, concurrent
// writers, and Python's configparser as an independent reader of what we write.
#include "platform/inifile.h"
#include "platform/privateprofile.h"

#include "tests/common/childprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::IniError;
using platform::IniFile;
namespace ini = platform::ini;

namespace {

std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path &p, std::string_view text)
{
    std::ofstream(p, std::ios::binary) << text;
}

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::path(ORVEXWS_TEST_ROOT) / "test_platform_inifile" / info->name();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    fs::path m_dir;
};

TEST(IniRead, FollowsTheProfileRules)
{
    const struct {
        const char *text;
        const char *section;
        const char *key;
        std::optional<std::string> want;
    } cases[] = {
        {"[S]\nk=v\n", "S", "k", "v"},
        {"[Host]\nSERVER=orvex1\n", "host", "server", "orvex1"},
        {"[ Spaced ]\n  k  =  v w  \n", "Spaced", "k", "v w"},
        {"[S]\nk = \" v \"\n", "S", "k", " v "},
        {"[S]\nk='x'\n", "S", "k", "x"},
        {"[S]\nk=\"x'\n", "S", "k", "\"x'"},
        {"[S]\nk=''x''\n", "S", "k", "'x'"},
        {"[S]\nk=\"\n", "S", "k", "\""},
        {"[S]\nk=\"a\" \"b\"\n", "S", "k", "a\" \"b"},
        {"[S]\nk=\n", "S", "k", ""},
        {"[S]\nk=v\n", "S", "other", std::nullopt},
        {"[S]\nk=v\n", "T", "k", std::nullopt},
        {"[S]\nk=1\nK=2\n", "S", "k", "1"},
        {"[S]\na=1\n[T]\n[s]\na=2\nb=3\n", "S", "a", "1"},
        {"[S]\na=1\n[T]\n[s]\na=2\nb=3\n", "S", "b", std::nullopt},
        {"[S]\n;k=v\n", "S", ";k", std::nullopt},
        {"[S]\n  ; k=v\n", "S", "k", std::nullopt},
        {"[S]\nk=v ;not a comment\n", "S", "k", "v ;not a comment"},
        {"[S]\n#k=v\n", "S", "#k", "v"},
        {"[S]\nCURSOR\n", "S", "CURSOR", std::nullopt},
        {"[S]\r\nk=v\r\n", "S", "k", "v"},
        {"[S]\nk=v", "S", "k", "v"},
        {"k=v\n[S]\n", "S", "k", std::nullopt},
        {"[S]\nk=a=b\n", "S", "k", "a=b"},
        {"[S]\n=v\nk=w\n", "S", "k", "w"},
        {"[HKEY_CURRENT_USER\\Software\\QSC\\App]\n\"A\"=\"C:\\\\x\"\n",
         "hkey_current_user\\software\\qsc\\app", "\"A\"", "C:\\\\x"},
        {"[S] trailing words\nk=v\n", "S", "k", "v"},
        {"[S\nk=v\n", "S", "k", std::nullopt},
        {"[Host\\Modem]\nPhone=555\n", "HOST\\MODEM", "phone", "555"},
        {"[S]\nk=v\n[T]\nk=w\n", "T", "k", "w"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IniFile::parse(c.text).value(c.section, c.key), c.want);
    }
}

TEST(IniRead, ListsSectionsKeysAndLines)
{
    auto f = IniFile::parse("REGEDIT4\n\n[Menu]\nFile=ON\n; off\nfile=OFF\nEdit = 'x' \nODD line\n"
                            "\n[Printer]\n[menu]\nView=ON\n[]\n[COM1 Info]\n");
    EXPECT_EQ(f.sectionNames(), (std::vector<std::string>{"Menu", "Printer", "COM1 Info"}));
    EXPECT_EQ(f.keyNames("MENU"), (std::vector<std::string>{"File", "Edit"}));
    EXPECT_EQ(f.sectionLines("menu"),
              (std::vector<std::string>{"File=ON", "file=OFF", "Edit='x'", "ODD line"}));
    EXPECT_TRUE(f.keyNames("Printer").empty());
    EXPECT_TRUE(f.sectionLines("Missing").empty());
}

TEST(IniRead, TextIsKeptByteForByte)
{
    for (const char *text : {"", "[S]\nk=v", "[S]\r\nk=v\r\n; c\r\n\r\n", "x\n\n[A]\n  odd \n",
                             "[S]\nmixed\r\nends\n"})
        EXPECT_EQ(IniFile::parse(text).text(), text);
}

TEST(IniWrite, ChangesOnlyItsOwnLines)
{
    using Edit = void (*)(IniFile &);
    const struct {
        const char *name;
        const char *before;
        Edit edit;
        const char *after;
    } cases[] = {
        {"new file", "", [](IniFile &f) { f.setValue("S", "k", "v"); }, "[S]\r\nk=v\r\n"},
        {"replace keeps spelling and neighbours", "; top\n[S]\nKey = old\n; c\nb=2\n",
         [](IniFile &f) { f.setValue("s", "KEY", "new"); }, "; top\n[S]\nKey=new\n; c\nb=2\n"},
        {"new key before the blank lines", "[A]\na=1\n\n[B]\nb=1\n",
         [](IniFile &f) { f.setValue("a", "n", "2"); }, "[A]\na=1\nn=2\n\n[B]\nb=1\n"},
        {"new section after a last line without end", "[A]\na=1",
         [](IniFile &f) { f.setValue("B", "b", "2"); }, "[A]\na=1\n\n[B]\nb=2\n"},
        {"key into a file without any line end", "[A]",
         [](IniFile &f) { f.setValue("A", "k", "v"); }, "[A]\r\nk=v\r\n"},
        {"CRLF kept", "[A]\r\na=1\r\n", [](IniFile &f) { f.setValue("A", "b", "2"); },
         "[A]\r\na=1\r\nb=2\r\n"},
        {"first duplicate replaced", "[A]\na=1\na=2\n", [](IniFile &f) { f.setValue("A", "a", "9"); },
         "[A]\na=9\na=2\n"},
        {"plain value written as given", "", [](IniFile &f) { f.setValue("S", "k", "a 'q' b"); },
         "[S]\r\nk=a 'q' b\r\n"},
        {"value that reading would change goes in quotes", "",
         [](IniFile &f) { f.setValue("S", "k", " 'q' "); }, "[S]\r\nk=\" 'q' \"\r\n"},
        {"delete every duplicate of a key", "[A]\na=1\nb=2\nA=3\n[B]\na=4\n",
         [](IniFile &f) { f.deleteKey("A", "a"); }, "[A]\nb=2\n[B]\na=4\n"},
        {"delete every copy of a section", "[A]\na=1\n[B]\nb=1\n[a]\nc=1\n",
         [](IniFile &f) { f.deleteSection("A"); }, "[B]\nb=1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IniFile f = IniFile::parse(c.before);
        c.edit(f);
        EXPECT_EQ(f.text(), c.after);
    }
}

// Whatever a value holds at its ends (a scrambled password can start or end with a blank) comes
// back from the file as it was written.
TEST_F(IniFileTest, EveryValueReadsBackAsWritten)
{
    const std::string values[] = {" lead", "trail ", " both ", "\tTab", "\"quoted\"", "'single'",
                                  "\"", "'", "a\"b", " \"q\" ", "\"x", "x'", "", "plain text",
                                  std::string("\x20\xa4\x59\x62\x6f\xd2\xfd\xf6", 8)};
    const fs::path file = m_dir / "values.ini";
    for (size_t i = 0; i < std::size(values); ++i)
        ini::writeString(file, "S", "k" + std::to_string(i), values[i]);
    const IniFile back = IniFile::load(file);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(back.value("S", "k" + std::to_string(i)), values[i]) << "value " << i;
}

// What reading gives back, writing takes: a CR inside a value (older files hold some) and a CR
// that ends the file's last line survive any later edit.
TEST(IniWrite, LoneCarriageReturnsStayText)
{
    IniFile f = IniFile::parse("[A]\na=1\r");
    f.setValue("B", "b", "2");
    IniFile back = IniFile::parse(f.text());
    EXPECT_EQ(back.value("A", "a"), "1\r");
    EXPECT_EQ(back.value("B", "b"), "2");

    for (const std::string v : {"x\ry", "ends\r", "\r"}) {
        SCOPED_TRACE(v);
        IniFile g = IniFile::parse("[S]\n");
        g.setValue("S", "k", v);
        EXPECT_EQ(IniFile::parse(g.text()).value("S", "k"), v);
    }
}

// Thousands of copies of a key (a legacy key taken and deleted on reading) or of a section cost
// one pass, not one pass each.
TEST(IniWrite, ManyDuplicatesAreDeletedInOnePass)
{
    constexpr int kCopies = 50000;
    std::string text = "[Preferences]\n";
    for (int i = 0; i < kCopies; ++i)
        text += "TimeOut=" + std::to_string(i) + "\n[Dup]\nx=1\n[preferences]\n";
    IniFile f = IniFile::parse(text);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(f.deleteKey("Preferences", "timeout"));
    EXPECT_TRUE(f.deleteSection("dup"));
    EXPECT_EQ(f.sectionNames(), std::vector<std::string>{"Preferences"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(f.value("Preferences", "TimeOut"), std::nullopt);
}

// Whatever the edits, the file answers as the same text read afresh does: sections and keys of
// one name in several places, a "[]" header, keys above the first section.
TEST(IniWrite, EditedFileAnswersAsItsTextReadAgain)
{
    using Edit = void (*)(IniFile &);
    const Edit edits[] = {
        [](IniFile &f) { f.setValue("b", "new", "1"); },
        [](IniFile &f) { f.deleteKey("A", "k"); },
        [](IniFile &f) { f.setValue("A", "K", "again"); },
        [](IniFile &f) { f.deleteSection("a"); },
        [](IniFile &f) { f.setValue("A", "k", "back"); },
        [](IniFile &f) { f.setValue("Fresh", "f", "1"); },
        [](IniFile &f) { f.deleteKey("b", "x"); },
        [](IniFile &f) { f.setValue("b", "x", " quoted "); },
        [](IniFile &f) { f.deleteSection("B"); },
        [](IniFile &f) { f.setValue("B", "k", "last"); },
    };
    const std::vector<std::string> names = {"A", "a", "B", "b", "Fresh", "", "k", "K", "x", "new", "f", "top"};
    IniFile f = IniFile::parse("top=1\n[A]\nk=1\n; c\nk=2\n\n[B]\nk=3\n[]\nk=4\n[a]\nk=5\n[ b ]\nx=6\n\n");
    for (size_t step = 0; step < std::size(edits); ++step) {
        SCOPED_TRACE("after edit " + std::to_string(step));
        edits[step](f);
        const IniFile again = IniFile::parse(f.text());
        EXPECT_EQ(f.sectionNames(), again.sectionNames());
        for (const std::string &section : names) {
            EXPECT_EQ(f.keyNames(section), again.keyNames(section)) << section;
            EXPECT_EQ(f.sectionLines(section), again.sectionLines(section)) << section;
            for (const std::string &key : names)
                EXPECT_EQ(f.value(section, key), again.value(section, key)) << section << "/" << key;
        }
    }
}

// Writing a whole file key by key takes time in proportion to it (a profile writes some
// hundreds of keys on every save).
TEST(IniWrite, WritingManyKeysTakesLinearTime)
{
    constexpr int kSections = 200, kKeys = 200;
    IniFile f;
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < kSections; ++s)
        for (int k = 0; k < kKeys; ++k)
            f.setValue("Section" + std::to_string(s), "Key" + std::to_string(k), std::to_string(k));
    for (int s = 0; s < kSections; ++s)
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(f.value("section" + std::to_string(s), "key" + std::to_string(k)), std::to_string(k));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(IniWrite, RefusesWhatWouldBreakTheLayout)
{
    IniFile f = IniFile::parse("[S]\nk=v\n");
    EXPECT_THROW(f.setValue("S ", "k", "v"), std::invalid_argument);
    EXPECT_THROW(f.setValue("S", " k", "v"), std::invalid_argument);
    EXPECT_THROW(f.setValue("S", "k", "two\r\n[Evil]\nx=1"), std::invalid_argument);
    EXPECT_THROW(f.setValue("S", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(f.setValue("S", "", "v"), std::invalid_argument);
    EXPECT_THROW(f.setValue("S", ";k", "v"), std::invalid_argument);
    EXPECT_THROW(f.setValue("a]b", "k", "v"), std::invalid_argument);
    EXPECT_THROW(f.setValue(" ", "k", "v"), std::invalid_argument);
    EXPECT_EQ(f.text(), "[S]\nk=v\n");
}

class BufferRules : public IniFileTest {
protected:
    void SetUp() override
    {
        IniFileTest::SetUp();
        m_file = m_dir / "t.ini";
        spit(m_file, "[Sec]\nval=abcdef\nn=12\n[Two]\n");
    }
    fs::path m_file;
};

TEST_F(BufferRules, TextAnswersHoldSizeMinusOne)
{
    const struct {
        const char *key;
        const char *dflt;
        uint32_t size;
        uint32_t want;
        const char *text;
    } cases[] = {
        {"val", nullptr, 1, 0, ""},        {"val", nullptr, 4, 3, "abc"},
        {"val", nullptr, 6, 5, "abcde"},   {"val", nullptr, 7, 6, "abcdef"},
        {"val", nullptr, 64, 6, "abcdef"}, {"none", "dflt  \t", 64, 4, "dflt"},
        {"none", "dflt", 3, 2, "df"},      {"none", nullptr, 64, 0, ""},
        {"none", "   ", 64, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " size " + std::to_string(c.size));
        char buf[64];
        std::memset(buf, 'X', sizeof buf);
        EXPECT_EQ(ini::getPrivateProfileString("sec", c.key, c.dflt, buf, c.size, m_file), c.want);
        EXPECT_STREQ(buf, c.text);
    }
    char untouched = 'X';
    EXPECT_EQ(ini::getPrivateProfileString("Sec", "val", nullptr, &untouched, 0, m_file), 0u);
    EXPECT_EQ(untouched, 'X');
}

TEST_F(BufferRules, ListAnswersHoldSizeMinusTwoAndTwoZeros)
{
    // Section names "Sec" and "Two" make the list "Sec\0Two\0\0": 9 bytes.
    const struct {
        uint32_t size;
        uint32_t want;
        std::string bytes;
    } cases[] = {
        {64, 8, std::string("Sec\0Two\0\0", 9)},
        {9, 8, std::string("Sec\0Two\0\0", 9)},
        {8, 6, std::string("Sec\0Tw\0\0", 8)},
        {6, 4, std::string("Sec\0\0\0", 6)},
        {5, 3, std::string("Sec\0\0", 5)},
        {2, 0, std::string("\0\0", 2)},
        {1, 0, std::string("\0", 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        char buf[64];
        std::memset(buf, 'X', sizeof buf);
        EXPECT_EQ(ini::getPrivateProfileString(nullptr, "ignored", "d", buf, c.size, m_file), c.want);
        EXPECT_EQ(std::string(buf, c.bytes.size()), c.bytes);
    }

    char buf[64];
    EXPECT_EQ(ini::getPrivateProfileString("SEC", nullptr, nullptr, buf, 64, m_file), 6u);
    EXPECT_EQ(std::string(buf, 7), std::string("val\0n\0\0", 7));
    EXPECT_EQ(ini::getPrivateProfileString("Two", nullptr, nullptr, buf, 64, m_file), 0u);
    EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));
}

TEST_F(BufferRules, GrowingTheBufferUntilTheListFitsFindsEverySection)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "[HKEY_CURRENT_USER\\Software\\QSC\\OrvexWS\\Section" + std::to_string(i) + "]\n";
    spit(m_file, text);
    std::vector<char> buf(1024);
    while (ini::getPrivateProfileString(nullptr, nullptr, nullptr, buf.data(), uint32_t(buf.size()), m_file) >=
           buf.size() - 2)
        buf.resize(buf.size() * 2);
    size_t count = 0;
    for (const char *p = buf.data(); *p; p += std::strlen(p) + 1)
        ++count;
    EXPECT_EQ(count, 300u);
}

TEST_F(BufferRules, IntegersReadTheLeadingNumber)
{
    const struct {
        const char *value;
        int want;
    } cases[] = {
        {"12", 12},   {"  -7  ", -7},  {"+5", 5},          {"12abc", 12},
        {"abc", 0},   {"0x1F", 0},     {"4294967295", -1}, {"\"42\"", 42},
        {"", 99},     {"  ", 99},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        spit(m_file, std::string("[S]\nn=") + c.value + "\n");
        EXPECT_EQ(ini::getPrivateProfileInt("S", "n", 99, m_file), c.want);
    }
    EXPECT_EQ(ini::getPrivateProfileInt("S", "missing", 32, m_file), 32);
    EXPECT_EQ(ini::getPrivateProfileInt("S", "n", 32, m_dir / "no-such.ini"), 32);
}

TEST_F(IniFileTest, WindowsStyleWritesDeleteWithNulls)
{
    fs::path f = m_dir / "p.qpf";
    ASSERT_TRUE(ini::writePrivateProfileString("Preferences", "TimeOut", "16", f));
    ASSERT_TRUE(ini::writePrivateProfileString("Preferences", "NewTimeOut", "32", f));
    ASSERT_TRUE(ini::writePrivateProfileString("Display", "FONT", "16 8 0 Courier", f));
    EXPECT_EQ(slurp(f), "[Preferences]\r\nTimeOut=16\r\nNewTimeOut=32\r\n\r\n[Display]\r\n"
                        "FONT=16 8 0 Courier\r\n");

    ASSERT_TRUE(ini::writePrivateProfileString("preferences", "timeout", nullptr, f));
    ASSERT_TRUE(ini::writePrivateProfileString("DISPLAY", nullptr, nullptr, f));
    EXPECT_EQ(slurp(f), "[Preferences]\r\nNewTimeOut=32\r\n\r\n");

    // A line break in a value must not smuggle in a section of its own.
    EXPECT_FALSE(ini::writePrivateProfileString("Preferences", "ACCOUNT", "x\n[Evil]", f));
    EXPECT_EQ(IniFile::load(f).sectionNames(), std::vector<std::string>{"Preferences"});

    // Deleting what is not there leaves a missing file missing.
    fs::path none = m_dir / "none.ini";
    EXPECT_TRUE(ini::writePrivateProfileString("S", "k", nullptr, none));
    EXPECT_TRUE(ini::writePrivateProfileString("S", nullptr, nullptr, none));
    EXPECT_FALSE(fs::exists(none));
}

TEST_F(IniFileTest, SaveIsAtomicAndKeepsTheMode)
{
    fs::path f = m_dir / "profile.qpf";
    ini::writeString(f, "Host", "SERVER", "orvex1");
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new profile is the owner's only";

    ::chmod(f.c_str(), 0640);
    ini::writeString(f, "Host", "IPPORT", "4000");
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Through a link the target changes and the link stays.
    fs::create_symlink(f, m_dir / "link.qpf");
    ini::writeString(m_dir / "link.qpf", "Host", "COM", "1");
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.qpf"));
    EXPECT_EQ(IniFile::load(f).value("Host", "COM"), "1");

    size_t entries = 0;
    for (const auto &e : fs::directory_iterator(m_dir))
        entries += e.path().filename().string().rfind(".profile.qpf.", 0) == 0 ? 100 : 1;
    EXPECT_EQ(entries, 2u) << "a temporary file was left behind";
}

// A save that was killed leaves its temporary file; the next save of the file removes it once
// no save can still be writing it, and leaves a fresh one alone.
TEST_F(IniFileTest, SaveRemovesTheTemporariesOfKilledSaves)
{
    const fs::path file = m_dir / "t.ini";
    const fs::path stale = m_dir / ".t.ini.a1b2c3", fresh = m_dir / ".t.ini.d4e5f6", other = m_dir / ".u.ini.a1b2c3";
    for (const fs::path &p : {stale, fresh, other})
        spit(p, "half");
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    ini::writeString(file, "S", "k", "v");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(other)) << "another file's";
}

TEST_F(IniFileTest, ReportsFilesThatCannotBeSavedOrRead)
{
    fs::path f = m_dir / "missing-folder" / "x.ini";
    try {
        ini::writeString(f, "S", "k", "v");
        FAIL() << "a save into a missing folder was not reported";
    } catch (const IniError &e) {
        EXPECT_NE(std::string(e.what()).find("missing-folder"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(ini::writePrivateProfileString("S", "k", "v", f));

    // A folder where the file should be cannot be read; the buffer flavour sees no file.
    fs::create_directory(m_dir / "dir.ini");
    EXPECT_THROW(IniFile::load(m_dir / "dir.ini"), IniError);
    char buf[8];
    EXPECT_EQ(ini::getPrivateProfileString("S", "k", "d", buf, sizeof buf, m_dir / "dir.ini"), 1u);
    EXPECT_FALSE(ini::writePrivateProfileString("S", "k", "v", m_dir / "dir.ini"));
}

TEST_F(IniFileTest, ReadOnlyFileIsNotReplaced)
{
    // The folder would let a rename replace the file; its mode must still be honoured.
    if (!orvextest::canActAsOrdinaryUser(m_dir))
        GTEST_SKIP() << "running as root where the user nobody cannot reach " << m_dir;
    fs::path shared = m_dir / "open";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all);
    spit(shared / "ro.ini", "[S]\nk=old\n");
    ::chmod((shared / "ro.ini").c_str(), 0444);
    int rc = orvextest::inChild([&] {
        if (!orvextest::becomeOrdinaryUser())
            return 90;
        if (ini::writePrivateProfileString("S", "k", "new", shared / "ro.ini"))
            return 1;
        try {
            ini::writeString(shared / "ro.ini", "S", "k", "new");
            return 2;
        } catch (const IniError &e) {
            return std::string(e.what()).find("ro.ini") == std::string::npos ? 3 : 0;
        }
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(slurp(shared / "ro.ini"), "[S]\nk=old\n");
}

TEST_F(IniFileTest, ConcurrentWritersLoseNoKey)
{
    constexpr int kProcesses = 4;
    constexpr int kKeysEach = 25;
    fs::path f = m_dir / "shared.ini";
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int rc = 0;
            for (int i = 0; i < kKeysEach && rc == 0; ++i)
                rc = ini::writePrivateProfileString(("S" + std::to_string(i % 3)).c_str(),
                                                    ("k" + std::to_string(p) + "_" + std::to_string(i)).c_str(),
                                                    std::to_string(i).c_str(), f)
                         ? 0
                         : 1;
            ::_exit(rc);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kKeysEach; ++i)
            EXPECT_EQ(IniFile::load(f).value("S" + std::to_string(i % 3),
                                      "k" + std::to_string(p) + "_" + std::to_string(i)),
                      std::to_string(i));
}

// Every (section, key, value) that Python's configparser reads, one per line.
std::string readWithConfigParser(const fs::path &file)
{
    const char *script = "import configparser, sys\n"
                         "p = configparser.RawConfigParser()\n"
                         "p.optionxform = str\n"
                         "p.read_file(open(sys.argv[1], encoding='latin-1'))\n"
                         "for s in p.sections():\n"
                         "    for k, v in p.items(s):\n"
                         "        print(s + '|' + k + '|' + v)\n";
    fs::path py = file.parent_path() / "read.py";
    spit(py, script);
    std::string cmd = "python3 '" + py.string() + "' '" + file.string() + "' 2>&1";
    FILE *pipe = ::popen(cmd.c_str(), "r");
    if (!pipe)
        return "cannot run python3";
    std::string out;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe))
        out.append(buf, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "configparser failed: " + out;
}

TEST_F(IniFileTest, ConfigParserReadsWhatWeWrite)
{
    if (std::system("python3 -c 'import configparser' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    fs::path f = m_dir / "profile.qpf";
    // A hand-made file with comments and a CRLF body, then changed by us.
    spit(f, "; written by hand\r\n[Host]\r\nSERVER = old\r\n\r\n[Colors]\r\nBlack=0x00 0x00 0x00\r\n");
    ini::writeString(f, "host", "server", "orvex1");
    ini::writeString(f, "Host", "IPPORT", "4000");
    ini::writeString(f, "Host\\Modem", "Phone", "+34 555 0100");
    ini::writeString(f, "Display", "NEWFONT",
                     "-16, 0, 0, 0, 400, 0, 0, 0, 255, 1, 2, 1, 49, 'Courier New'");
    ini::writeString(f, "Colors", "Light White", "0xff 0xff 0xff");
    ini::writeString(f, "Colors", "Black", std::nullopt);

    EXPECT_EQ(readWithConfigParser(f), "Host|SERVER|orvex1\n"
                                       "Host|IPPORT|4000\n"
                                       "Colors|Light White|0xff 0xff 0xff\n"
                                       "Host\\Modem|Phone|+34 555 0100\n"
                                       "Display|NEWFONT|-16, 0, 0, 0, 400, 0, 0, 0, 255, 1, 2, 1, 49, "
                                       "'Courier New'\n");
    EXPECT_EQ(slurp(f).rfind("; written by hand\r\n", 0), 0u);
}

} // namespace
