// Path helpers: separators, joining, host names, extensions, folder creation and mounts.
#include "support/AuxPaths.h"
#include "support/MountTable.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

TEST(AuxPaths, EndingBSlashAddsOrRemovesOneSeparator)
{
    struct Case { const char *in; bool add; char sep; const char *out; };
    const Case cases[] = {
        {"", true, '/', "/"},       {"", false, '/', ""},        {"a/b", true, '/', "a/b/"},
        {"a/b/", true, '/', "a/b/"}, {"a/b/", false, '/', "a/b"}, {"a//", false, '/', "a/"},
        {"dir", true, '\\', "dir\\"}, {"dir\\", false, '\\', "dir"},
    };
    for (const Case &c : cases) {
        std::string path = c.in;
        EXPECT_EQ(EndingBSlash(path, c.add, c.sep), c.out) << c.in;
    }
    EXPECT_TRUE(LastIsBSlash("a/"));
    EXPECT_FALSE(LastIsBSlash(""));
    EXPECT_TRUE(LastIsBSlash("a\\", '\\'));
}

TEST(AuxPaths, CompossePathsJoinsWithExactlyOneSeparator)
{
    struct Case { const char *folder, *name, *out; };
    const Case cases[] = {
        {"/d/dir/", "/x.txt", "/d/dir/x.txt"}, {"/d/dir", "x.txt", "/d/dir/x.txt"},
        {"/d/dir/", "x.txt", "/d/dir/x.txt"},  {"/d/dir", "/x.txt", "/d/dir/x.txt"},
    };
    for (const Case &c : cases) {
        std::string out;
        EXPECT_EQ(CompossePaths(out, c.folder, c.name), c.out) << c.folder << " + " << c.name;
    }
    std::string inPlace = "/d/dir";
    CompossePaths(inPlace, inPlace, "x.txt");
    EXPECT_EQ(inPlace, "/d/dir/x.txt");
}

TEST(AuxPaths, HostNamesAreToldFromLocalOnes)
{
    struct Case { const char *name; bool host; };
    const Case cases[] = {
        {"FILE.TXT", true},     {"FILE.TXT:A", true},        {"FILE.TXT:AB", false},
        {"D:\\FILE.TXT", false}, {"/home/u/FILE.TXT", false}, {"dir/FILE.TXT:B", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsORVEXPath(c.name), c.host) << c.name;
}

TEST(AuxPaths, ExtensionIgnoresCaseAndHostDriveSuffix)
{
    struct Case { const char *name; bool jpg; };
    const Case cases[] = {
        {"PHOTO.JPG:B", true}, {"photo.jpg", true},     {"PHOTO", false},   {"", false},
        {"a.jpg/b", false},    {"dir\\x.Jpg", true},    {"x.jpg:AB", false}, {"x.bmp.jpg", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsJPG(c.name), c.jpg) << c.name;
    EXPECT_TRUE(IsBMP("/tmp/PIC.BMP"));
    EXPECT_FALSE(IsBMP("/tmp/PIC.BMPX"));
}

TEST(AuxPaths, ExpandPathCreatesFoldersButNotTheFileName)
{
    const fs::path root = fs::path(platform::paths::runtimeDir()) / "expand";
    fs::remove_all(root);
    ExpandPath((root / "a/b/file.txt").string());
    EXPECT_TRUE(fs::is_directory(root / "a/b"));
    EXPECT_FALSE(fs::exists(root / "a/b/file.txt"));
    ExpandPath((root / "c/d/").string());
    EXPECT_TRUE(fs::is_directory(root / "c/d"));
    ExpandPath("no-separator");
    EXPECT_FALSE(fs::exists("no-separator"));
    fs::remove_all(root);
}

TEST(AuxPaths, GetDriveGivesTheMountAndLeavesTheCurrentFolder)
{
    const fs::path before = fs::current_path();
    EXPECT_EQ(GetDrive("/"), "/");
    // From many threads at once, the process's current folder never moves.
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] {
            for (int j = 0; j < 20; ++j) {
                std::string drive = GetDrive("/proc/self/status");
                EXPECT_EQ(drive, "/proc/");
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(fs::current_path(), before);
    std::string drive = GetDrive("relative/missing/file");
    EXPECT_TRUE(LastIsBSlash(drive));
    EXPECT_EQ(before.string().rfind(fs::path(drive).parent_path().string(), 0), 0u) << drive;
}

TEST(MountTable, FieldsOfEachMountWithTheirEscapesUndone)
{
    // As the kernel writes it: optional fields before the "-", escaped blanks, and lines that
    // end before the source.
    const std::vector<MountEntry> mounts = ParseMountTable(
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "41 22 0:40 / /mnt/team\\040data rw master:3 propagate_from:2 - cifs //SRV/My\\040Data rw\n"
        "44 22 0:43 / /mnt/broken rw - cifs\n"
        "45 22 0:44 / /mnt/short rw\n");
    EXPECT_EQ(mounts, (std::vector<MountEntry>{{"/", "ext4", "/dev/sda1"}, {"/mnt/team data", "cifs", "//SRV/My Data"}}));
    EXPECT_TRUE(ReadMountTable("/nonexistent/mountinfo").empty());
}

TEST(MountTable, TheLongestMountPointThatHoldsThePath)
{
    const std::vector<std::string> points = {"/", "/media/disk", "/media/disk/inner/", "/home"};
    struct Case { const char *path, *mount; };
    const Case cases[] = {
        {"/media/disk", "/media/disk"},       {"/media/disk/x", "/media/disk"},
        {"/media/diskette", "/"},              {"/media/disk/inner/y", "/media/disk/inner"},
        {"/media/disk/inner", "/media/disk/inner"}, {"/home/", "/home"}, {"/etc", "/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MountPointHolding(c.path, points), c.mount) << c.path;
    EXPECT_EQ(MountPointHolding("/x", {}), "/");
}

TEST(AuxPaths, FormFNameInAppPathUsesTheProgramFolderForBareNames)
{
    std::string out;
    EXPECT_EQ(FormFNameInAppPath("/etc/x.pdf", out), "/etc/x.pdf");
    EXPECT_EQ(FormFNameInAppPath("notes.pdf", out), (platform::paths::programDir() / "notes.pdf").string());
}
