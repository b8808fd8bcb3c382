// Network folders: the network mounts of a mountinfo text and the chooser over a scripted
// network.
#include "shell/ui/CWinDirDlg.h"
#include "shell/ui/NetworkMounts.h"

#include "DialogDriver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace app::ui {
namespace {

// The folder field and the OK button, as the dialog names them.
QLineEdit *pathEdit(const CWinDirDlg &dialog) { return dialog.findChild<QLineEdit *>("ctl1099"); }
QPushButton *okButton(const CWinDirDlg &dialog) { return dialog.findChild<QPushButton *>("ctl1"); }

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

// Of the seven lines three remain: ext4 and proc are no network file systems, one cifs line breaks
// off before its source, and the last names a server without a share. The order of the text is
// kept, so the indexes below follow it.
TEST(NetworkMounts, NetworkFileSystemsFromMountInfo)
{
    const std::vector<NetworkMount> mounts = NetworkMountsOf(ParseMountTable(kMountInfo));
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].server, "FILESRV");
    EXPECT_EQ(mounts[0].share, "Data");
    // The kernel writes a blank in a mount point as the octal escape \040, so the parser has to
    // turn it back before the path can be used.
    EXPECT_EQ(mounts[0].mountPoint, "/mnt/team data");
    EXPECT_EQ(mounts[1].server, "nas.local");
    EXPECT_EQ(mounts[1].share, "/export/home");
    // The source alice@build:/srv gives only its host: the account before the @ is dropped, as is
    // the path after the colon.
    EXPECT_EQ(mounts[2].server, "build");
    EXPECT_EQ(mounts[2].fsType, "fuse.sshfs");
    EXPECT_EQ(mounts[2].mountPoint, "/home/u/remote");
}

// A small network: a workgroup with one server and its shares, and the levels asked for.
struct ScriptedNetwork {
    // One entry for each call, written server|workgroup, so "|" is the top level and "|Office" the
    // servers of a workgroup. The tests read from it which levels were enumerated, and how often.
    std::vector<std::string> asked;
    // The function returned holds this object by pointer, so the network must outlive each dialog
    // that browses it.
    WinNetBrowser browser()
    {
        return [this](const std::string &server, const std::string &workgroup) -> std::optional<std::vector<NetResource>> {
            asked.push_back(server + "|" + workgroup);
            if (server.empty() && workgroup.empty())
                return std::vector<NetResource>{{netres::kDomain, "OFFICE", {}}};
            // Any workgroup name gets the same server. The chooser asks with the name it shows,
            // "Office", and not with the "OFFICE" listed above.
            if (server.empty())
                return std::vector<NetResource>{{netres::kServer, "smb://FILESRV", "files"}};
            // Both spellings are answered, since the server is asked for by its shown name, which
            // is in small letters unless the case is kept.
            if (server == "smb://filesrv" || server == "smb://FILESRV")
                return std::vector<NetResource>{{netres::kShare, "smb://FILESRV/DATA", {}},
                                                {netres::kShare, "smb://FILESRV/Public", {}}};
            return std::nullopt; // a server that does not answer
        };
    }
};

TEST(NetworkFolderChooser, LevelsOpenWhenOpenedAndOkTakesOnlyAShare)
{
    ScriptedNetwork net;
    std::string path, workgroup, server;
    // Set inside the handler and checked at the end; without it, a dialog that never opened would
    // skip the expectations in the handler unnoticed.
    bool ran = false;
    // The handler has to be in place before ChooseNetworkFolder is called, because that call
    // returns only once its modal dialog has closed.
    dialogtest::whenModalOpens([&](QWidget *w) {
        dialogtest::RejectIfOpen closer{static_cast<QDialog *>(w)};
        auto *dialog = dynamic_cast<CWinDirDlg *>(w);
        ASSERT_NE(dialog, nullptr);
        ran = true;
        QTreeWidget *tree = dialog->tree();
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *office = tree->topLevelItem(0);
        EXPECT_EQ(office->text(0), "Office") << "a name in capitals shows with its first letter so";
        EXPECT_EQ(net.asked, (std::vector<std::string>{"|"})) << "only the top level at the start";
        office->setExpanded(true);
        ASSERT_EQ(office->childCount(), 1);
        QTreeWidgetItem *filesrv = office->child(0);
        EXPECT_EQ(filesrv->text(0), "smb://filesrv");
        filesrv->setExpanded(true);
        // Opening a node asks for that one level, with the names as shown: the workgroup first,
        // then the server together with its workgroup.
        EXPECT_EQ(net.asked, (std::vector<std::string>{"|", "|Office", "smb://filesrv|Office"}));
        ASSERT_EQ(filesrv->childCount(), 2);
        tree->setCurrentItem(filesrv);
        EXPECT_FALSE(okButton(*dialog)->isEnabled()) << "a server is no folder";
        tree->setCurrentItem(filesrv->child(0));
        EXPECT_EQ(pathEdit(*dialog)->text(), "smb://filesrv/Data");
        EXPECT_TRUE(okButton(*dialog)->isEnabled());
        dialogtest::saveGrab(*dialog, "network_folder");
        // A typed path goes even with the server selected; an empty one does not.
        tree->setCurrentItem(filesrv);
        pathEdit(*dialog)->setText("smb://other/x");
        EXPECT_TRUE(okButton(*dialog)->isEnabled());
        pathEdit(*dialog)->clear();
        EXPECT_FALSE(okButton(*dialog)->isEnabled());
        // Opened again, a level is enumerated again.
        filesrv->setExpanded(false);
        filesrv->setExpanded(true);
        // Three requests before, four now: only the server's level is asked for again. Its shares
        // are looked up anew below, as items taken before the second opening may be gone.
        EXPECT_EQ(net.asked.size(), 4u);
        tree->setCurrentItem(filesrv->child(1));
        EXPECT_TRUE(okButton(*dialog)->isEnabled());
        okButton(*dialog)->click();
    });
    EXPECT_TRUE(ChooseNetworkFolder(0, path, &workgroup, &server, net.browser()));
    EXPECT_TRUE(ran);
    EXPECT_EQ(path, "smb://filesrv/Public");
    EXPECT_EQ(workgroup, "Office");
    EXPECT_EQ(server, "smb://filesrv");

    // Opened with those names, the share is selected again; with keep case the names stay.
    dialogtest::whenModalOpens([](QWidget *w) {
        dialogtest::RejectIfOpen closer{static_cast<QDialog *>(w)};
        auto *dialog = static_cast<CWinDirDlg *>(w);
        EXPECT_EQ(pathEdit(*dialog)->text(), "smb://filesrv/Public");
        ASSERT_NE(dialog->tree()->currentItem(), nullptr);
        EXPECT_EQ(dialog->tree()->currentItem()->text(0), "Public");
        // Moves from Public to its sibling DATA, so that the result comes from a new selection and
        // not from the path handed in.
        dialog->tree()->setCurrentItem(dialog->tree()->currentItem()->parent()->child(0));
        EXPECT_TRUE(okButton(*dialog)->isEnabled());
        okButton(*dialog)->click();
    });
    EXPECT_TRUE(ChooseNetworkFolder(1, path, &workgroup, &server, net.browser()));
    EXPECT_EQ(path, "smb://FILESRV/DATA");

    // Cancelled with a path given: the path stays, and counts.
    dialogtest::whenModalOpens([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    std::string given = "smb://nas/home";
    // True here means that there is a path to use, not that OK was pressed. The workgroup and the
    // server may be null when the caller does not want them.
    EXPECT_TRUE(ChooseNetworkFolder(0, given, nullptr, nullptr, net.browser()));
    EXPECT_EQ(given, "smb://nas/home");
}

TEST(NetworkFolderChooser, AServerKnownByNameShowsWithoutAWorkgroup)
{
    // No browse service: the top level fails; the server given still opens by name.
    ScriptedNetwork net;
    // An empty server fails for the top level and for a workgroup's level alike; only a request
    // that names a server reaches the scripted network.
    const WinNetBrowser noWorkgroups = [&](const std::string &server, const std::string &workgroup) {
        return server.empty() ? std::nullopt : net.browser()(server, workgroup);
    };
    std::string path = "smb://FILESRV/data", server = "smb://FILESRV";
    dialogtest::whenModalOpens([](QWidget *w) {
        dialogtest::RejectIfOpen closer{static_cast<QDialog *>(w)};
        auto *dialog = static_cast<CWinDirDlg *>(w);
        ASSERT_EQ(dialog->tree()->topLevelItemCount(), 1);
        ASSERT_NE(dialog->tree()->currentItem(), nullptr);
        // The path given ends in "data" and the network lists "DATA"; the share is matched without
        // regard to case and shown as "Data".
        EXPECT_EQ(dialog->tree()->currentItem()->text(0), "Data");
        EXPECT_TRUE(okButton(*dialog)->isEnabled());
        okButton(*dialog)->click();
    });
    EXPECT_TRUE(ChooseNetworkFolder(0, path, nullptr, &server, noWorkgroups));
    EXPECT_EQ(path, "smb://FILESRV/data") << "the path as typed";
    // Unlike the path, the server comes back in its shown form, even though nothing was selected
    // anew.
    EXPECT_EQ(server, "smb://filesrv");
}

TEST(NetworkFolderChooser, DisplayNames)
{
    const struct {
        int keepCase;
        const char *remote, *parent, *shown;
    } cases[] = {
        {0, "smb://SERVER/DATA", "smb://SERVER", "Data"},
        {0, "smb://server/DATA", "smb://SERVER", "Data"},
        {1, "smb://SERVER/DATA", "smb://SERVER", "DATA"},
        {0, "smb://SERVER", "", "smb://server"},
        {0, "smb://Mixed", "", "smb://Mixed"},
        {0, "smb://127.0.0.1:4455/share", "smb://127.0.0.1:4455", "share"},
        {0, "WORKGROUP", "", "Workgroup"},
        {0, "", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NetDisplayName(c.keepCase, c.remote, c.parent), c.shown) << c.remote;
    // Names are cut to 259 characters, here from 400, also when the case is kept.
    EXPECT_EQ(NetDisplayName(1, std::string(400, 'a'), "").size(), 259u);
}

// //FILESRV/Data and //filesrv/Other are one server, listed once in the spelling met first. The
// nfs and sshfs mounts add none, as they are no Windows shares.
TEST(NetworkMounts, TheServersOfWindowsSharesOnce)
{
    std::string twice(kMountInfo);
    twice += "46 22 0:45 / /mnt/other rw - cifs //filesrv/Other rw\n";
    EXPECT_EQ(MountedSmbServers(NetworkMountsOf(ParseMountTable(twice))), (std::vector<std::string>{"smb://FILESRV"}));
}

} // namespace
} // namespace app::ui
