// The transfer dialog's remembered choices (host-side folder per host, patterns cut, fixed
// paths) and which drops the frame takes.
#include "app/frame/FrameDrop.h"
#include "app/frame/SendDlgChoices.h"

#include "TestFolder.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

namespace app::ui {
namespace {

TransferIdentity hostA() { return {0, "alpha", "10.0.0.1", 3256, "ann"}; }

// Both folders end in a slash and hold no pattern, so they come back from a store unchanged. Tests
// that need another value overwrite just that member.
SendDlgValues confirmed()
{
    SendDlgValues v;
    v.direction = 1;
    v.secondMode = 2;
    v.pcFolder = "/home/ann/out/";
    v.hostFolder = "/usr/ann/in/";
    v.pcFiles = "report.txt";
    v.hostFiles = "REPORT";
    return v;
}

// The choices over settings values of their own, counting the saves.
struct Choices {
    CSettingsModel::Ftx ftx;
    int saves = 0;
    // Members are initialised in the order of their declaration, so ftx and saves must stand
    // before this one, which works on them. The callback holds this object's address: a copied
    // Choices would go on counting in the original.
    SendDlgChoices choices{ftx, [this] { ++saves; }};
};

TEST(SendDlgChoices, TheDialogOpensWithTheSettingsTransferValues)
{
    Choices c;
    // As the preferences and the command line leave them, before any transfer.
    c.ftx.dosWd = "/home/ann/pc";
    c.ftx.orvexWd = "/usr/ann/";
    c.ftx.dosMask = "*.txt";
    c.ftx.orvexMask = "*.TXT";
    c.ftx.translation = 2;
    c.ftx.windowsAllCaps = false;
    const SendDlgChoices::Built built = c.choices.Build(hostA(), false);
    EXPECT_EQ(built.values.pcFolder, "/home/ann/pc");
    EXPECT_EQ(built.values.hostFolder, "/usr/ann/") << "no host is saved yet: the folder is nobody else's";
    EXPECT_TRUE(built.hostChanged) << "the session is saved with the next transfer";
    EXPECT_EQ(built.values.pcFiles, "*.txt");
    EXPECT_EQ(built.values.hostFiles, "*.TXT");
    EXPECT_EQ(built.values.direction, 2);
    EXPECT_EQ(built.values.secondMode, 128) << "the settings' default rule for existing targets asks";
    // The flags run opposite to the settings: windowsAllCaps is false, so the first is 1. The
    // closing step below shows the same, where 0 turns windowsAllCaps on and 1 turns orvexAllCaps
    // off.
    EXPECT_EQ(built.values.passed[0], 1u);
    EXPECT_EQ(built.values.passed[1], 0u);

    // What Build found about the host is handed on to Store, together with the identity that is to
    // be remembered.
    c.choices.Store(confirmed(), hostA(), built.hostChanged, false, false);
    // Build alone saves nothing. If it did, the count would already be past one here.
    EXPECT_EQ(c.saves, 1);
    EXPECT_EQ(c.ftx.dosWd, "/home/ann/out/");
    EXPECT_EQ(c.ftx.orvexWd, "/usr/ann/in/");
    EXPECT_EQ(c.ftx.dosMask, "report.txt");
    EXPECT_EQ(c.ftx.orvexMask, "REPORT");
    EXPECT_EQ(c.ftx.translation, 1);
    EXPECT_EQ(c.ftx.targetOpt, 2);
    EXPECT_EQ(c.ftx.server, "alpha");
    EXPECT_EQ(c.ftx.ip, "10.0.0.1");
    EXPECT_EQ(c.ftx.ipPort, 3256);
    EXPECT_EQ(c.ftx.account, "ann");

    // Closing, confirmed or not, leaves the names' case and the network's names.
    SendDlgValues closing = confirmed();
    closing.passed = {0, 1, 0};
    closing.winDomain = "WORK";
    closing.winServer = "files";
    c.choices.KeepClosing(closing);
    // KeepClosing saves by itself, without a Store beside it.
    EXPECT_EQ(c.saves, 2);
    EXPECT_TRUE(c.ftx.windowsAllCaps);
    EXPECT_FALSE(c.ftx.orvexAllCaps);
    EXPECT_EQ(c.ftx.windowsDomain, "WORK");
    EXPECT_EQ(c.ftx.windowsServer, "files");
    EXPECT_EQ(c.choices.Build(hostA(), false).values.winServer, "files");
}

TEST(SendDlgChoices, TheRuleForExistingTargetsIsReplaceSkipOrAsk)
{
    Choices c;
    // Only 1, 2 and 128 are kept as given; 0 and 4 turn into 128, so an unknown rule asks instead
    // of replacing or skipping. The value is settled before it reaches the settings, which is why
    // targetOpt is checked as well as the rebuilt dialog.
    for (const auto &[given, kept] : {std::pair{1, 1}, {2, 2}, {128, 128}, {0, 128}, {4, 128}}) {
        SendDlgValues v = confirmed();
        v.secondMode = given;
        c.choices.Store(v, hostA(), true, false, false);
        EXPECT_EQ(c.ftx.targetOpt, kept) << given;
        EXPECT_EQ(c.choices.Build(hostA(), false).values.secondMode, kept) << given;
    }
}

TEST(SendDlgChoices, ASessionToAnotherHostOpensWithAnEmptyHostFolder)
{
    Choices c;
    // This first store makes hostA the remembered host that the builds below are compared with.
    c.choices.Store(confirmed(), hostA(), true, false, false);

    SendDlgChoices::Built same = c.choices.Build(hostA(), false);
    EXPECT_FALSE(same.hostChanged);
    EXPECT_EQ(same.values.hostFolder, "/usr/ann/in/");

    // Any one of the five facts makes it another host.
    TransferIdentity other = hostA();
    // Name, port and login still match hostA, so the address alone must account for the change.
    other.hostAddress = "10.0.0.2";
    SendDlgChoices::Built changed = c.choices.Build(other, false);
    EXPECT_TRUE(changed.hostChanged);
    EXPECT_EQ(changed.values.hostFolder, "");
    // The folder on this computer does not depend on the host, so it survives the change while the
    // host folder is emptied.
    EXPECT_EQ(changed.values.pcFolder, "/home/ann/out/");

    // Without a session there is no identity to match, which counts as another host: the old
    // host's folder is not offered.
    EXPECT_TRUE(c.choices.Build(std::nullopt, false).hostChanged);
    EXPECT_EQ(c.choices.Build(std::nullopt, false).values.hostFolder, "");
}

TEST(SendDlgChoices, FoldersAreOfferedWithoutTheirPattern)
{
    Choices c;
    SendDlgValues v = confirmed();
    v.hostFolder = "/usr/ann/in/*.DAT";
    // The cut begins at the pattern character, not at the last slash. "#" counts as one, so
    // "report#1" leaves "report", while "*.DAT" above leaves the bare folder with its slash.
    v.pcFolder = "/home/ann/out/report#1";
    c.choices.Store(v, hostA(), true, false, false);
    const SendDlgChoices::Built built = c.choices.Build(hostA(), false);
    EXPECT_EQ(built.values.hostFolder, "/usr/ann/in/");
    EXPECT_EQ(built.values.pcFolder, "/home/ann/out/report");
}

TEST(SendDlgChoices, FixedPathsKeepTheFoldersWhateverTheHostOrTheDialog)
{
    Choices c;
    c.choices.Store(confirmed(), hostA(), true, false, false);
    TransferIdentity other = hostA();
    other.login = "bob";
    // A different login would normally empty the host folder. The second argument, for fixed
    // paths, overrides that and also reports the host as unchanged.
    const SendDlgChoices::Built built = c.choices.Build(other, true);
    EXPECT_FALSE(built.hostChanged);
    EXPECT_EQ(built.values.hostFolder, "/usr/ann/in/");

    SendDlgValues later = confirmed();
    later.hostFolder = "/tmp/";
    later.pcFiles = "other.txt";
    // The last argument marks the paths as fixed: "/tmp/" is dropped and the earlier folder stays,
    // but the file names are still taken from the dialog.
    c.choices.Store(later, other, false, false, true);
    EXPECT_EQ(c.choices.remembered().hostFolder, "/usr/ann/in/");
    EXPECT_EQ(c.choices.remembered().pcFiles, "other.txt");
}

TEST(SendDlgChoices, TheDirectionCanBeKept)
{
    Choices c;
    c.choices.Store(confirmed(), hostA(), true, false, false);
    SendDlgValues next = confirmed();
    next.direction = 0;
    next.secondMode = 1;
    // The fourth argument keeps the direction: the 1 stored before outlives the 0 given now. It
    // covers nothing else, so the new rule for existing targets is stored.
    c.choices.Store(next, hostA(), false, true, false);
    EXPECT_EQ(c.choices.remembered().direction, 1);
    EXPECT_EQ(c.choices.remembered().secondMode, 1);
}

TEST(DropAcceptance, EveryConditionIsNeeded)
{
    const DropFacts ready{false, true, true, "ann", true};
    EXPECT_TRUE(AcceptsDroppedFiles(ready));
    DropFacts f = ready;
    f.pasting = true;
    EXPECT_FALSE(AcceptsDroppedFiles(f));
    // Each case starts again from the accepted facts. Without this reset the fact spoiled before
    // would still cause the refusal, and the new one would go untested.
    f = ready;
    f.connected = false;
    EXPECT_FALSE(AcceptsDroppedFiles(f));
    f = ready;
    f.haveProfile = false;
    EXPECT_FALSE(AcceptsDroppedFiles(f));
    f = ready;
    // An empty login counts as having none, even while connected.
    f.hostLogin.clear();
    EXPECT_FALSE(AcceptsDroppedFiles(f));
    f = ready;
    f.mayTransfer = false;
    EXPECT_FALSE(AcceptsDroppedFiles(f));
}

TEST(DroppedFiles, OnlyLocalFilesThatExistAreSent)
{
    const std::filesystem::path dir = testFolder();
    const std::string present = (dir / "a file.txt").string();
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // drop is examined.
    std::ofstream(present) << "x";
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(present)), QUrl("https://example.org/remote.txt"),
                  QUrl::fromLocalFile(QString::fromStdString((dir / "gone.txt").string())),
                  QUrl::fromLocalFile(QString::fromStdString(dir.string()))});
    // The order of the drop is kept, and a folder passes as something that exists. The space in
    // the name comes back as a space, not in its URL escape, so the path can be opened directly.
    EXPECT_EQ(DroppedFiles(data), (std::vector<std::string>{present, dir.string()}));
}

} // namespace
} // namespace app::ui
