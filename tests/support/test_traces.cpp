// Trace lines, memory dumps, file dumps, the debug switch and the library's own log.
#include "support/DbgDump.h"
#include "support/DbgTrace.h"
#include "support/LibraryBoxes.h"
#include "support/MsgBoxes.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> counting(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t('A' + i % 26);
    return v;
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

const std::string kRuler = std::string(10, ' ') + "  0 1 2 3  4 5 6 7  8 9 A B  C D E F";

} // namespace

TEST(Traces, TraceLinesGoToTheNamedFileWhileSwitchedOn)
{
    const fs::path file = platform::paths::runtimeDir() / "trace-test.trz";
    fs::remove(file);
    _SetTrzName(file.c_str());
    DbgTracer("\n\nfirst %d", 1);
    _SetTrzName("");
    DbgTracer("dropped");
    const std::string name = file.string();
    SetTrzName(&name);
    DbgTracer("second");
    SetTrzName(nullptr);

    const std::string text = readAll(file);
    const std::regex line(R"(\n\[\d\d-\d\d-\d{4} \(\d\d:\d\d:\d\d:\d{3}\)\]\[Thread=[0-9A-F]{8}\](first 1|second))");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator()), 2) << text;
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    EXPECT_EQ(text.find("\n\n"), std::string::npos); // the format's own line ends make no empty lines
}

TEST(Traces, TimeStampOfAGivenTime)
{
    struct tm t {};
    t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 15, t.tm_min = 47, t.tm_sec = 48, t.tm_isdst = -1;
    EXPECT_EQ(FmtTimeStamp(mktime(&t)), "15-12-2026 (00:47:48)");
}

TEST(Traces, MemoryDumpLayout)
{
    std::string out;
    DbgBinDumper(&out, "empty", {}, "\n");
    EXPECT_EQ(out, "\n-----------------------------\nempty (len=0 bytes)\n\n--------------------------\n");

    out.clear();
    const auto data = counting(16);
    DbgBinDumper(&out, "abc", data, "\n");
    auto l = lines(out);
    ASSERT_EQ(l.size(), 7u) << out;
    EXPECT_EQ(l[2], "abc (len=16 bytes)");
    EXPECT_EQ(l[3], "");
    EXPECT_EQ(l[4], kRuler);
    EXPECT_EQ(l[5], "0x00000000 41424344 45464748 494a4b4c 4d4e4f50\t\t'ABCDEFGHIJKLMNOP'");
    EXPECT_EQ(l[6], std::string(26, '-'));

    out.clear();
    std::vector<uint8_t> seventeen = counting(17);
    seventeen[1] = 0x07;
    seventeen[2] = 0xe9;
    DbgBinDumper(&out, "abc", seventeen, "\n");
    l = lines(out);
    ASSERT_EQ(l.size(), 8u) << out;
    EXPECT_EQ(l[5], "0x00000000 4107e944 45464748 494a4b4c 4d4e4f50\t\t'A.\xe9" "DEFGHIJKLMNOP'");
    EXPECT_EQ(l[6], "0x00000010 51" + std::string(33, ' ') + "\t\t'Q'");
    EXPECT_EQ(DbgBinDumper(nullptr, "x", data), nullptr);
}

TEST(Traces, FileDump)
{
    std::string target;
    EXPECT_FALSE(FileBinDumper("/nonexistent/source", &target));
    const fs::path empty = platform::paths::makePrivateTempFile("empty");
    EXPECT_FALSE(FileBinDumper(empty.string(), &target));

    const fs::path source = platform::paths::makePrivateTempFile("src");
    {
        std::ofstream out(source, std::ios::binary);
        const auto data = counting(1500);
        out.write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
    }
    ASSERT_TRUE(FileBinDumper(source.string(), &target));
    ASSERT_FALSE(target.empty());
    EXPECT_EQ(fs::path(target).parent_path(), platform::paths::runtimeDir());
    EXPECT_EQ(fs::path(target).filename().string().rfind("qws", 0), 0u);
    const std::string text = readAll(target);
    EXPECT_NE(text.find("\nBinary Dump of " + source.string() + " file\nSize="), std::string::npos);
    EXPECT_NE(text.find("(len=1024 bytes)"), std::string::npos);
    EXPECT_NE(text.find("(len=476 bytes)"), std::string::npos);
}

TEST(Traces, DebugQuestionsAreAlwaysPut)
{
    static int shown = 0;
    auto old = SetLibraryBoxHandler([](const std::string &, unsigned type, unsigned) {
        ++shown;
        return DefaultMsgAnswer(type);
    });
    // Nobody answers a question for the user: it is shown, and its default is the answer only
    // when the box runs out.
    EXPECT_EQ(DbgYesNoMsgBox("q", msgbox::kYesNo | msgbox::kDefButton2), msgbox::kIdNo);
    EXPECT_EQ(DbgYesNoMsgBox("q", msgbox::kYesNo), msgbox::kIdYes);
    EXPECT_EQ(shown, 2);
    SetLibraryBoxHandler(old);
}

fs::path libraryLog(pid_t pid)
{
    return platform::paths::runtimeDir() / ("inetlog_" + std::to_string(pid) + ".log");
}

bool ownerOnly(const fs::path &file)
{
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) == 0600;
}

TEST(Traces, LibraryLogOfThisProcess)
{
    const fs::path log = libraryLog(::getpid());
    EXPECT_EQ(readAll(log), "CZAV_InetApp::CZAV_InetApp Entering... \n");
    EXPECT_TRUE(ownerOnly(log)) << "others may read the log";
}

// A process's log is its own, readable by its user alone, and gone once the process ended:
// a child forked from this one keeps a log of its own and takes only that one with it.
TEST(Traces, LibraryLogIsPrivateAndGoesAtExit)
{
    const fs::path parentLog = libraryLog(::getpid());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file left under the child's name, open to all: the child's last line takes it over.
        const fs::path mine = libraryLog(::getpid());
        std::ofstream(mine) << "left over";
        fs::permissions(mine, fs::perms::all);
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_FALSE(fs::exists(libraryLog(child))) << "the log outlived its process";
    EXPECT_TRUE(fs::exists(parentLog)) << "the child removed its parent's log";
}
