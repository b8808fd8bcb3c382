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

SendDlgValues confirmed()
{
    SendDlgValues v;
    v.direction = 1;
    v.secondMode = 4;
    v.pcFolder = "/home/ann/out/";
    v.hostFolder = "/usr/ann/in/";
    v.pcFiles = "report.txt";
    v.hostFiles = "REPORT";
    return v;
}

TEST(SendDlgChoices, ASessionToAnotherHostOpensWithAnEmptyHostFolder)
{
    SendDlgChoices choices;
    choices.Store(confirmed(), hostA(), true, false, false);

    SendDlgChoices::Built same = choices.Build(hostA(), false);
    EXPECT_FALSE(same.hostChanged);
    EXPECT_EQ(same.values.hostFolder, "/usr/ann/in/");

    // Any one of the five facts makes it another host.
    TransferIdentity other = hostA();
    other.hostAddress = "10.0.0.2";
    SendDlgChoices::Built changed = choices.Build(other, false);
    EXPECT_TRUE(changed.hostChanged);
    EXPECT_EQ(changed.values.hostFolder, "");
    EXPECT_EQ(changed.values.pcFolder, "/home/ann/out/");

    EXPECT_TRUE(choices.Build(std::nullopt, false).hostChanged);
}

TEST(SendDlgChoices, FoldersAreOfferedWithoutTheirPattern)
{
    SendDlgChoices choices;
    SendDlgValues v = confirmed();
    v.hostFolder = "/usr/ann/in/*.DAT";
    v.pcFolder = "/home/ann/out/report#1";
    choices.Store(v, hostA(), true, false, false);
    const SendDlgChoices::Built built = choices.Build(hostA(), false);
    EXPECT_EQ(built.values.hostFolder, "/usr/ann/in/");
    EXPECT_EQ(built.values.pcFolder, "/home/ann/out/report");
}

TEST(SendDlgChoices, FixedPathsKeepTheFoldersWhateverTheHostOrTheDialog)
{
    SendDlgChoices choices;
    choices.Store(confirmed(), hostA(), true, false, false);
    TransferIdentity other = hostA();
    other.login = "bob";
    const SendDlgChoices::Built built = choices.Build(other, true);
    EXPECT_FALSE(built.hostChanged);
    EXPECT_EQ(built.values.hostFolder, "/usr/ann/in/");

    SendDlgValues later = confirmed();
    later.hostFolder = "/tmp/";
    later.pcFiles = "other.txt";
    choices.Store(later, other, false, false, true);
    EXPECT_EQ(choices.remembered().hostFolder, "/usr/ann/in/");
    EXPECT_EQ(choices.remembered().pcFiles, "other.txt");
}

TEST(SendDlgChoices, TheDirectionCanBeKept)
{
    SendDlgChoices choices;
    choices.Store(confirmed(), hostA(), true, false, false);
    SendDlgValues next = confirmed();
    next.direction = 0;
    next.secondMode = 7;
    choices.Store(next, hostA(), false, true, false);
    EXPECT_EQ(choices.remembered().direction, 1);
    EXPECT_EQ(choices.remembered().secondMode, 7);
}

TEST(DropAcceptance, EveryConditionIsNeeded)
{
    const DropFacts ready{false, true, true, "ann", true};
    EXPECT_TRUE(AcceptsDroppedFiles(ready));
    DropFacts f = ready;
    f.pasting = true;
    EXPECT_FALSE(AcceptsDroppedFiles(f));
    f = ready;
    f.connected = false;
    EXPECT_FALSE(AcceptsDroppedFiles(f));
    f = ready;
    f.haveProfile = false;
    EXPECT_FALSE(AcceptsDroppedFiles(f));
    f = ready;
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
    std::ofstream(present) << "x";
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(present)), QUrl("https://example.org/remote.txt"),
                  QUrl::fromLocalFile(QString::fromStdString((dir / "gone.txt").string())),
                  QUrl::fromLocalFile(QString::fromStdString(dir.string()))});
    EXPECT_EQ(DroppedFiles(data), (std::vector<std::string>{present, dir.string()}));
}

} // namespace
} // namespace app::ui
