// Network folders: the network mounts of a mountinfo text, "\\server\share" paths mapped to
// their mount points, and the chooser over them.
#include "shell/ui/CWinDirDlg.h"
#include "shell/ui/NetworkMounts.h"

#include "DialogDriver.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace app::ui {
namespace {

// As the kernel writes it: a local disk, a cifs share with a blank in its mount point, nfs,
// sshfs, a proc mount, a line with optional fields, and a broken line.
constexpr std::string_view kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "41 22 0:40 / /mnt/team\\040data rw,relatime shared:20 - cifs //FILESRV/Data rw,vers=3.1.1\n"
    "42 22 0:41 / /home/u/nfs rw,relatime - nfs4 nas.local:/export/home rw\n"
    "43 22 0:42 / /home/u/remote rw,nosuid master:3 propagate_from:2 - fuse.sshfs alice@build:/srv rw\n"
    "24 22 0:5 / /proc rw - proc proc rw\n"
    "44 22 0:43 / /mnt/broken rw - cifs\n"
    "45 22 0:44 / /mnt/noshare rw - cifs //FILESRV rw\n";

TEST(NetworkMounts, NetworkFileSystemsFromMountInfo)
{
    const std::vector<NetworkMount> mounts = ParseMountInfo(kMountInfo);
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].server, "FILESRV");
    EXPECT_EQ(mounts[0].share, "Data");
    EXPECT_EQ(mounts[0].mountPoint, "/mnt/team data");
    EXPECT_EQ(UncName(mounts[0]), "\\\\FILESRV\\Data");
    EXPECT_EQ(mounts[1].server, "nas.local");
    EXPECT_EQ(UncName(mounts[1]), "\\\\nas.local\\export\\home");
    EXPECT_EQ(mounts[2].server, "build");
    EXPECT_EQ(mounts[2].fsType, "fuse.sshfs");
    EXPECT_EQ(mounts[2].mountPoint, "/home/u/remote");
}

TEST(NetworkMounts, UncPathsMapToMountPoints)
{
    const std::vector<NetworkMount> mounts = ParseMountInfo(kMountInfo);
    const struct {
        const char *unc;
        std::optional<std::filesystem::path> local;
    } cases[] = {
        {"\\\\FILESRV\\Data", "/mnt/team data"},
        {"\\\\filesrv\\data\\reports\\q1.txt", "/mnt/team data/reports/q1.txt"},
        {"//nas.local/export/home/u", "/home/u/nfs/u"},
        {"\\\\FILESRV\\DataX", std::nullopt},
        {"\\\\OTHER\\Data", std::nullopt},
        {"\\\\FILESRV\\Data\\..\\..\\etc", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MapUncPath(c.unc, mounts), c.local) << c.unc;
}

TEST(NetworkFolderChooser, OkOnlyForAShareAndThePathComesBack)
{
    std::string path, server;
    bool ran = false;
    dialogtest::whenModalOpens([&](QWidget *w) {
        auto *dialog = dynamic_cast<CWinDirDlg *>(w);
        ASSERT_NE(dialog, nullptr);
        ran = true;
        QTreeWidget *tree = dialog->tree();
        ASSERT_EQ(tree->topLevelItemCount(), 3);
        QTreeWidgetItem *filesrv = tree->findItems("Filesrv", Qt::MatchExactly).value(0);
        ASSERT_NE(filesrv, nullptr) << "a name in capitals shows with its first letter so";
        tree->setCurrentItem(filesrv);
        EXPECT_FALSE(dialog->okButton()->isEnabled());
        tree->setCurrentItem(filesrv->child(0));
        EXPECT_TRUE(dialog->okButton()->isEnabled());
        dialogtest::saveGrab(*dialog, "network_folder");
        dialog->okButton()->click();
    });
    EXPECT_TRUE(ChooseNetworkFolder(0, path, &server, nullptr, ParseMountInfo(kMountInfo)));
    EXPECT_TRUE(ran);
    EXPECT_EQ(path, "\\\\FILESRV\\Data");
    EXPECT_EQ(server, "FILESRV");

    // Cancelled with a path given: the path stays, and counts.
    dialogtest::whenModalOpens([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    std::string given = "\\\\nas.local\\export\\home";
    EXPECT_TRUE(ChooseNetworkFolder(0, given, nullptr, nullptr, ParseMountInfo(kMountInfo)));
    EXPECT_EQ(given, "\\\\nas.local\\export\\home");
}

} // namespace
} // namespace app::ui
