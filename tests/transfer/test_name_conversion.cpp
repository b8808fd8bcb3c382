// Names between the PC and the host: tables of sources, templates and the names they give.
#include "transfer/NameConversion.h"

#include <gtest/gtest.h>

namespace {

using namespace transfer;

// The tests feed tables of names, templates and rule sets to the conversion functions and compare
// the strings that come back; the paths are plain text and are never created on disk. In the
// tables that hold optional results, std::nullopt marks a name that must be refused. The three
// rule sets give shortNames first and allowLongExtensions second, and most rows use the long form,
// with the short ones added where a length or a dot count matters.
const NameRules kLong{false, false}, kShort{true, false}, kShortLongExt{true, true};

// Either a true first argument or a false second one is enough to make names short; the third is
// carried into allowLongExtensions.
TEST(NameConversion, NamesAreShortForAHostBeforeFiveOrWithoutLongNames)
{
    EXPECT_FALSE(NameRules::forHost(false, true, false).shortNames);
    EXPECT_TRUE(NameRules::forHost(true, true, false).shortNames);
    EXPECT_TRUE(NameRules::forHost(false, false, false).shortNames);
    EXPECT_TRUE(NameRules::forHost(false, false, true).allowLongExtensions);
}

TEST(NameConversion, PcNamesBecomeHostNamesUnderTheTemplate)
{
    // Each '=' in a template is filled from the source name, and literal text stays: "/dir/=.bak"
    // keeps the base and replaces the extension. Short rules cut both parts to eight characters,
    // so "averylongname.extension" gives "averylon.extensio". A third '=' with nothing left to
    // fill it vanishes together with its dot.
    struct Case {
        std::string local, tmpl;
        NameRules rules;
        std::optional<std::string> host;
    } cases[] = {
        {"/home/u/report.txt", "=.=", kLong, "report.txt"},
        {"/home/u/report.txt", "/dir/=.=:s", kLong, "/dir/report.txt:s"},
        {"/home/u/report.txt", "", kLong, "report.txt"},
        {"/home/u/report.txt", "d", kLong, "report.txt:d"}, // one letter names a drive
        {"/home/u/report.txt", "/dir/new.=", kLong, "/dir/new.txt"},
        {"/home/u/report.txt", "/dir/=.bak", kLong, "/dir/report.bak"},
        {"/home/u/report.txt", "/lib/lib.src.=", kLong, "/lib/lib.src.report"}, // base in third place
        {"/home/u/report.txt", "/lib/=.=.mem", kLong, "/lib/report.txt.mem"},
        {"/home/u/report.txt", "/lib/=.=.=", kLong, "/lib/report.txt"},
        {"/home/u/README", "=.=", kLong, "README."}, // no extension
        {"/home/u/archive.tar.gz", "=.=", kLong, "archive.tar.gz"},
        {"/home/u/averylongname.extension", "=.=", kShort, "averylon.extensio"},
        {"/home/u/caf\xC3\xA9.txt", "=.=", kLong, "caf\xE9.txt"}, // UTF-8 to Windows-1252
        {"/home/u/\xE2\x82\xAC.txt", "=.=", kLong, "\x80.txt"},   // the euro sign is in 1252
        {"/home/u/\xE4\xB8\xAD.txt", "=.=", kLong, std::nullopt}, // but not every character
        {"/home/u/a.txt", "/dir/=.=:sa", kLong, std::nullopt},    // a two-letter drive
        {"/home/u/a.b.c", "/dir/=.=", kShort, "/dir/a.b.c"},      // two dots in the last element
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowsToHostName(c.local, c.tmpl, c.rules), c.host) << c.local << " under " << c.tmpl;
}

TEST(NameConversion, HostNamesAreValidatedByTheRules)
{
    // Under the short rules a folder may hold one dot and the last element two: "/a.b/x.y.z"
    // passes, while "/a.b.c/x" and "/a/x.y.z.w" do not. A '=' and a drive of two letters are
    // refused even under the long rules.
    struct Case {
        std::string name;
        NameRules rules;
        bool ok;
    } cases[] = {
        {"/dir/a.b", kLong, true},     {"/dir/a=b", kLong, false},  {"/dir/a:sa", kLong, false},
        {"/dir/a:s", kLong, true},     {"/a.b.c/x", kLong, true},   {"/a.b.c/x", kShort, false},
        {"/a.b/x.y.z", kShort, true},  {"/a/x.y.z.w", kShort, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ValidateHostName(c.name, c.rules), c.ok) << c.name;
    EXPECT_NE(HostNameRefusedText("/a=b").find("/a=b"), std::string::npos);
}

TEST(NameConversion, HostNamesBecomePcNamesUnderTheTemplate)
{
    // The way back drops the drive, and a name of three parts turns round: "lib.src.prog" becomes
    // "prog.src". Short rules cut the extension to three characters unless long extensions are
    // allowed, so "longext" becomes "lon" or stays whole.
    struct Case {
        std::string host, tmpl;
        NameRules rules;
        std::string local;
    } cases[] = {
        {"/usr/a.b:s", "/home/u/=.=", kLong, "/home/u/a.b"},
        {"/usr/lib.src.prog", "/home/u/=.=", kLong, "/home/u/prog.src"},
        {"/usr/NAME", "/home/u/", kLong, "/home/u/NAME."}, // no extension: a trailing dot
        {"/usr/data.longext", "/home/u/", kShort, "/home/u/data.lon"},
        {"/usr/data.longext", "/home/u/", kShortLongExt, "/home/u/data.longext"},
        {"/usr/data.txt", "/home/u/new.=", kLong, "/home/u/new.txt"},
        {"/usr/data.txt", "/home/u/=.bak", kLong, "/home/u/data.bak"},
        {"/usr/caf\xE9.txt", "/home/u/", kLong, "/home/u/caf\xC3\xA9.txt"},
        {"/usr/../../etc/passwd", "/home/u/", kLong, "/home/u/passwd."}, // only the last name counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(HostToWindowsName(c.host, c.tmpl, c.rules), c.local) << c.host;
}

TEST(NameConversion, PathHelpers)
{
    // The flag tells where the drive stands: false for a host name's suffix, true for a PC path's
    // start. Letters come back in lower case, and 0 means no drive, as for the digit.
    EXPECT_EQ(GetDriveLetter("/a/b:S", false), 's');
    EXPECT_EQ(GetDriveLetter("/a/b:1", false), 0);
    EXPECT_EQ(GetDriveLetter("C:x", true), 'c');
    EXPECT_EQ(GetDriveLetter("/a/b", false), 0);

    std::string host = "/usr/";
    AppendParentFolderName(host, "/home/u/docs/");
    EXPECT_EQ(host, "/usr/docs/");
    // The helper appends in place, so the string is reset before the second call.
    host = "/usr/";
    AppendParentFolderName(host, "docs/");
    EXPECT_EQ(host, "/usr/"); // a folder without a parent appends nothing

    // The last folder of the host path is added to the local one, without its drive or a trailing
    // dot. "." and ".." are refused, as they would name the local folder itself or its parent.
    struct Case {
        std::string hostFolder;
        NameRules rules;
        std::optional<std::string> local;
    } cases[] = {
        {"/usr/data/:s", kLong, "/pc/data/"},   {"/usr/lib.src.:s", kLong, "/pc/lib.src/"},
        {"/usr/d.longer/", kShort, "/pc/d.lon/"}, {"/usr/../", kLong, std::nullopt},
        {"/usr/./", kLong, std::nullopt},        {"noslash", kLong, std::nullopt},
    };
    for (const Case &c : cases) {
        std::string local = "/pc/";
        const bool ok = AppendHostFolderAsWindowsFolder(local, c.hostFolder, c.rules);
        EXPECT_EQ(ok, c.local.has_value()) << c.hostFolder;
        // A refused folder has to leave the caller's path as it was, "/pc/".
        EXPECT_EQ(local, c.local.value_or("/pc/")) << c.hostFolder;
    }

    for (const std::string &bad : std::vector<std::string>{"", ".", "..", "a\nb", "a\x7F"})
        EXPECT_FALSE(IsSafeLocalElement(bad)) << bad;
    // Only the exact names "." and ".." are special; a check of the leading dots would wrongly
    // refuse this one.
    EXPECT_TRUE(IsSafeLocalElement("..a"));
}

} // namespace
