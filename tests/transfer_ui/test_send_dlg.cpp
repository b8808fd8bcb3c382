// The two-pane transfer dialog offscreen against the test host's file store: both panes
// walked, files moved by the button and by a drag onto the other pane, the selection rule,
// the dropped-file route, and grabs of each state in <build>/grabs/.
#include "PrivateSmbd.h"
#include "ftx_test_support.h"

#include "DialogDriver.h"

#include "shell/ui/CWinDirDlg.h"
#include "support/CMsgDlg.h"
#include "transfer/PaneModel.h"
#include "transfer/ui/CSendDlg.h"
#include "transfer/ui/CTxQueryDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <fstream>

namespace {

using namespace transfer;
using ftxtest::FtxTest;
using ftxtest::Transport;
namespace fs = std::filesystem;

// The build's macro ORVEXWS_GRAB_DIR names the folder. It is made on each call because saving a
// pixmap does not create folders. A failed save fails the test, but the test goes on.
void grab(QWidget &w, const QString &file)
{
    QDir().mkpath(QStringLiteral(ORVEXWS_GRAB_DIR));
    EXPECT_TRUE(w.grab().save(QStringLiteral(ORVEXWS_GRAB_DIR "/") + file));
}

// The mount point that holds the path, as util-linux's findmnt tells it.
std::string findmntTarget(const fs::path &path)
{
    // If the command cannot be started, the result stays empty, so a comparison with the drive
    // list fails instead of passing by accident.
    std::string out;
    if (FILE *p = ::popen(("findmnt -n -f -o TARGET --target '" + path.string() + "'").c_str(), "r")) {
        char buf[4096];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    // findmnt ends its line with a newline, which would keep the result from equalling the drive
    // list's text.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Stands in for the user at the transfer's prompts: it answers at once, without a window, and
// keeps the texts and file names so that a test can check what was asked and what was not.
class QuietPrompts : public TransferPrompts {
public:
    bool confirmCancel(const std::string &) override { return false; }
    bool askContinue(const std::string &, bool *) override { return true; }
    bool askRetry(const std::string &) override { return false; }
    bool askRemovePartial(const std::string &) override { return true; }
    int askReplace(const FileFacts &, const FileFacts &target, bool) override
    {
        // The target's name is noted before the answer goes back. With this answer the folder test
        // expects the older deep.txt to end up the same as the host's file.
        replaceAsked.push_back(target.name);
        return 3;
    }
    // The text is recorded before onAsk runs, so a question counts whatever the answer. Without a
    // handler the answer is yes.
    bool askForAll(const std::string &text) override { return asked.push_back(text), !onAsk || onAsk(text); }
    // The comma keeps the text and still answers false. Tests that expect a smooth run check that
    // errors stayed empty.
    bool showError(const std::string &text, bool) override { return errors.push_back(text), false; }
    std::vector<std::string> errors, replaceAsked, asked;
    std::function<bool(const std::string &)> onAsk;
};

// The panes' controls, as the user finds them.
QListWidget *pane(CSendDlg &dlg, int id) { return dlg.findChild<QListWidget *>(QStringLiteral("ctl%1").arg(id)); }
// Controls are found by object name, "ctl" and a number. The path line, folder list and file list
// of the host pane are numbered ten above those of the PC pane: 20252 to 20254 against 20262 to
// 20264. A wrong number or widget type gives null.
QListWidget *localFolders(CSendDlg &dlg) { return pane(dlg, 20253); }
QListWidget *localFiles(CSendDlg &dlg) { return pane(dlg, 20254); }
QListWidget *hostFolders(CSendDlg &dlg) { return pane(dlg, 20263); }
QListWidget *hostFiles(CSendDlg &dlg) { return pane(dlg, 20264); }
// The whole path a pane's path line shows (its tool tip: the line itself may be shortened).
std::string shownPath(CSendDlg &dlg, bool host)
{
    return dlg.findChild<QLabel *>(host ? "ctl20262" : "ctl20252")->toolTip().toStdString();
}

// Compares the trimmed text, so blanks around a name do not matter, and gives the first match or
// null. The list owns its items and deletes them when it is cleared, so look an item up again
// after a transfer or a change of folder and do not keep the pointer.
QListWidgetItem *itemNamed(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().trimmed() == text)
            return list->item(i);
    return nullptr;
}

// Runs each of its tests once per session level given at the suite's instantiation. The host
// folder /data and the PC folder "mine" hold a few small files, and open() builds the dialog over
// them with hooks that count and record in place of real windows.
class SendDialog : public FtxTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        FtxTest::SetUp();
        connect(Transport::Tcp);
        // Set after connect(), so the test's parameter is the level the dialog sees. The files
        // below must be there before open(), because the dialog fills its panes while it is
        // constructed.
        link.sessionLevel = GetParam();
        ftxtest::writeFile(hostFile("/data/report.txt:A"), ftxtest::randomBytes(70000, 4));
        ftxtest::writeFile(hostFile("/data/sub/deep.txt:A"), "deep");
        ftxtest::writeFile(local("mine/upload.bin"), ftxtest::randomBytes(5000, 5));
        ftxtest::writeFile(local("mine/other.txt"), "other");
    }
    // maySend and mayReceive are handed over here, so a test sets them before the call. The hooks
    // are put in after construction: a message raised while the dialog is still being built does
    // not reach the messages list.
    std::unique_ptr<CSendDlg> open(SendDlgRecord record)
    {
        auto dlg = std::make_unique<CSendDlg>(std::move(record), TransferSession{link, [] { return true; }, &rate},
                                              prompts, NameRules{}, maySend, mayReceive);
        dlg->runQuery = [this](CTxQueryDlg &query) {
            // Counts the query dialogs, then answers yes as long as the query carries a target
            // flag. The count shows whether a transfer asked once, or not at all.
            ++queries;
            return query.GetTargetFlags() != 0;
        };
        dlg->message = [this](const std::string &text) { messages.push_back(text); };
        return dlg;
    }
    // The usual starting point. The slash before the drive in "/data/:A" marks the path as a
    // folder; tests that need a path without that mark, or an empty one, change their copy.
    SendDlgRecord record()
    {
        SendDlgRecord r;
        r.localFolder = local("mine").string();
        r.hostFolder = "/data/:A";
        r.localMask = "";
        return r;
    }
    // The dialog is handed the address of rate, and its hooks capture this. Each dialog is a local
    // of a test body, so it is gone before these members are.
    QuietPrompts prompts;
    uint32_t rate = 0;
    int queries = 0;
    bool maySend = true, mayReceive = true;
    std::vector<std::string> messages;
};

// Goes once round the dialog: open, receive with the button, send into a subfolder, climb back up
// both paths, and accept. The steps build on each other; report.txt, for example, must have
// arrived before the PC pane is checked for it.
TEST_P(SendDialog, WalksBothPanesAndMovesFilesByTheButton)
{
    auto dlg = open(record());
    dlg->show();
    EXPECT_EQ(shownPath(*dlg, false), local("mine").string());
    // The PC's drive list stands on the mount that holds the folder shown.
    for (const fs::path &folder : {fs::path("/dev/shm"), local("mine")}) {
        // Two folders are tried so that the drive list has to follow the pane and cannot pass by
        // standing on one entry. "mine" comes last because the transfers below go into it.
        dlg->openLocalFolder(folder.string());
        EXPECT_EQ(dlg->findChild<QComboBox *>("ctl20258")->currentText().toStdString(), findmntTarget(folder)) << folder;
    }
    // The record said "/data/:A"; the path line shows the folder without its closing slash.
    EXPECT_EQ(dlg->findChild<QLabel *>("ctl20262")->text(), "/data:A");
    const auto *hostDrives = dlg->findChild<QComboBox *>("ctl20267");
    ASSERT_GT(hostDrives->count(), 0);
    EXPECT_FALSE(hostDrives->itemIcon(0).isNull()) << "each drive shows the picture of its kind";
    ASSERT_NE(itemNamed(hostFiles(*dlg), "report.txt"), nullptr);
    ASSERT_NE(itemNamed(hostFolders(*dlg), "sub"), nullptr);
    EXPECT_EQ(dlg->findChild<QLineEdit *>("ctl20259")->text(), "*.*"); // an empty mask opens all
    grab(*dlg, QStringLiteral("send-dlg-open-%1.png").arg(GetParam()));

    // Host to PC with the button.
    auto *transfer = dlg->findChild<QPushButton *>("ctl20274");
    // With nothing selected there is no direction and nothing to move, so the button is off until
    // the next line selects a file.
    EXPECT_FALSE(transfer->isEnabled());
    itemNamed(hostFiles(*dlg), "report.txt")->setSelected(true);
    EXPECT_TRUE(transfer->isEnabled());
    transfer->click();
    // One query for the transfer as a whole, put before the files move.
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(ftxtest::sameFiles(local("mine/report.txt"), hostFile("/data/report.txt:A")));
    ASSERT_NE(itemNamed(localFiles(*dlg), "report.txt"), nullptr); // the pane was refreshed

    // Into the host subfolder, then PC to host.
    emit hostFolders(*dlg)->itemActivated(itemNamed(hostFolders(*dlg), "sub"));
    EXPECT_EQ(shownPath(*dlg, true), "/data/sub:A");
    ASSERT_NE(itemNamed(hostFiles(*dlg), "deep.txt"), nullptr);
    itemNamed(localFiles(*dlg), "upload.bin")->setSelected(true);
    // The argument tells the side the files come from: false sends the PC pane's selection, true
    // fetches the host pane's. They land in the folder the other pane shows, here /data/sub.
    ASSERT_TRUE(dlg->transferSelection(false));
    EXPECT_TRUE(ftxtest::sameFiles(local("mine/upload.bin"), hostFile("/data/sub/upload.bin:A")));
    grab(*dlg, QStringLiteral("send-dlg-after-%1.png").arg(GetParam()));

    // Up the paths again: the host root shows the drive, the PC path its elements.
    emit hostFolders(*dlg)->itemActivated(hostFolders(*dlg)->item(0));
    // Row 0 of the host's folder list is the drive, the topmost element of the path, so activating
    // it in /data/sub climbs two levels at once.
    EXPECT_EQ(shownPath(*dlg, true), "/:A");
    EXPECT_EQ(hostFolders(*dlg)->item(0)->text(), ":A");
    // The current row is the folder shown. The path's elements stand above it from the root down,
    // so the row before it is its parent.
    const int mineRow = localFolders(*dlg)->currentRow();
    emit localFolders(*dlg)->itemActivated(localFolders(*dlg)->item(mineRow - 1));
    EXPECT_EQ(shownPath(*dlg, false), localDir.string());
    emit localFolders(*dlg)->itemActivated(itemNamed(localFolders(*dlg), "mine"));
    EXPECT_EQ(shownPath(*dlg, false), local("mine").string());
    EXPECT_TRUE(prompts.errors.empty());
    EXPECT_TRUE(messages.empty());

    dlg->accept();
    // Accepting stores the folders the panes stand on at the end, not those the dialog was opened
    // with: the host side opened at /data/:A and was left at the root.
    EXPECT_EQ(dlg->record().hostFolder, "/:A");
    EXPECT_EQ(dlg->record().localFolder, local("mine").string());
}

TEST_P(SendDialog, AFolderWithoutItsMarkIsAskedForAndAnOlderServerOpensAtItsCurrentFolder)
{
    SendDlgRecord r = record();
    // Without the closing slash the path could name a file as well as a folder, so the dialog has
    // to find out which it is before it lists.
    r.hostFolder = "/data:A";
    auto dlg = open(r);
    EXPECT_EQ(shownPath(*dlg, true), "/data:A");
    EXPECT_NE(itemNamed(hostFiles(*dlg), "report.txt"), nullptr) << "opened as the directory it is";
    EXPECT_NE(itemNamed(hostFolders(*dlg), "sub"), nullptr);
    if (GetParam() >= kListingLevel)
        return;
    // Reached only below kListingLevel. With no folder remembered, the pane opens at the root of
    // drive A, where "data" is listed as a subfolder.
    r.hostFolder.clear();
    auto atCurrent = open(r);
    EXPECT_EQ(shownPath(*atCurrent, true), "/:A") << "the session's current folder";
    EXPECT_NE(itemNamed(hostFolders(*atCurrent), "data"), nullptr);
}

TEST_P(SendDialog, ANameOutsideAsciiGoesToTheHostAndComesBackUnchanged)
{
    const std::string name = "caf\u00e9 \u00fcber.txt";
    ftxtest::writeFile(local("mine/" + name), "accented");
    auto dlg = open(record());
    dlg->show();
    itemNamed(localFiles(*dlg), QString::fromStdString(name))->setSelected(true);
    ASSERT_TRUE(dlg->transferSelection(false));
    QListWidgetItem *listed = itemNamed(hostFiles(*dlg), QString::fromStdString(name));
    ASSERT_NE(listed, nullptr) << "the host pane shows the name as it was sent";

    // The PC copy is removed so that the text read at the end can only have come back from the
    // host under the same name.
    fs::remove(local("mine/" + name));
    localFiles(*dlg)->clearSelection();
    listed->setSelected(true);
    ASSERT_TRUE(dlg->transferSelection(true));
    EXPECT_EQ(ftxtest::readFile(local("mine/" + name)), "accented");
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty list. The same holds for the messages.front() checks further down.
    EXPECT_TRUE(prompts.errors.empty()) << prompts.errors.front();
}

TEST_P(SendDialog, ADeepFolderNeitherWidensItsPaneNorHidesItsName)
{
    // Eight nested names of 42 characters, each with its slash, add 344 characters below "mine",
    // more than half the dialog can show on one line.
    std::string deep = "mine";
    for (int level = 0; level < 8; ++level)
        deep += "/a-folder-name-long-enough-to-fill-a-line-" + std::to_string(level);
    fs::create_directories(local(deep));
    SendDlgRecord r = record();
    r.localFolder = local(deep).string();
    auto dlg = open(r);
    // The dialog must be shown before anything is measured, because the layout gives the widgets
    // their real widths only then.
    dlg->show();
    auto *path = dlg->findChild<QLabel *>("ctl20252");
    auto *pcPane = path->parentWidget(), *hostPane = dlg->findChild<QLabel *>("ctl20262")->parentWidget();
    EXPECT_LE(dlg->width(), 760) << "the dialog grew with the path";
    // Two pixels are left for rounding, as an odd width cannot be halved evenly.
    EXPECT_LE(std::abs(pcPane->width() - hostPane->width()), 2) << "the panes share the width alike";
    EXPECT_EQ(path->toolTip().toStdString(), local(deep).string());
    // Shortening may take only the middle: the line must still begin at the root and end with the
    // name of the folder shown, while the tool tip keeps the whole path.
    EXPECT_TRUE(path->text().endsWith("fill-a-line-7")) << path->text().toStdString();
    EXPECT_TRUE(path->text().startsWith("/")) << path->text().toStdString();
    // Measured in the label's own font. Text wider than the label would be cut off at its edge,
    // and the folder's name stands at that end.
    EXPECT_LE(path->fontMetrics().horizontalAdvance(path->text()), path->contentsRect().width());
    grab(*dlg, QStringLiteral("send-dlg-deep-folder-%1.png").arg(GetParam()));
}

// Sending is allowed here and receiving is not, so the same button has to be on for a PC file and
// off for a host file.
TEST_P(SendDialog, OneSideIsSelectedAndPermissionsRuleTheButton)
{
    mayReceive = false;
    auto dlg = open(record());
    auto *transfer = dlg->findChild<QPushButton *>("ctl20274");
    itemNamed(localFiles(*dlg), "other.txt")->setSelected(true);
    EXPECT_TRUE(transfer->isEnabled());
    // Selecting on one side clears the other, which leaves the button a single direction. That
    // direction is now from the host, so the button goes off.
    itemNamed(hostFiles(*dlg), "report.txt")->setSelected(true);
    EXPECT_TRUE(localFiles(*dlg)->selectedItems().isEmpty());
    EXPECT_FALSE(transfer->isEnabled()); // receiving is not allowed
    // Called directly, past the disabled button, to show that the transfer itself also refuses.
    EXPECT_FALSE(dlg->transferSelection(true));
    EXPECT_FALSE(fs::exists(local("mine/report.txt")));
}

TEST_P(SendDialog, ADragOntoTheOtherPaneMovesTheSelection)
{
    auto dlg = open(record());
    dlg->show();
    itemNamed(hostFiles(*dlg), "report.txt")->setSelected(true);
    QMimeData mime;
    // The data names only the side the drag came from. The files moved are those selected in that
    // pane, which is why report.txt is selected first.
    mime.setData(kTransferMimeType, "host");
    // Qt delivers drag and drop on a list to its viewport, not to the list widget itself, so the
    // events are sent there.
    QWidget *target = localFiles(*dlg)->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Lets work that the drop left to the event loop run before the results are checked.
    QApplication::processEvents();
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(ftxtest::sameFiles(local("mine/report.txt"), hostFile("/data/report.txt:A")));

    // A drop from the same side, or of another kind, is not taken.
    QMimeData same;
    // The target is still the PC's file list, so a drag marked "pc" would drop the files on the
    // pane they came from.
    same.setData(kTransferMimeType, "pc");
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &same, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_P(SendDialog, ADoubleClickMovesAFileAndAMaskAppliesAsItsEditIsLeft)
{
    auto dlg = open(record());
    dlg->show();
    const struct {
        QListWidget *(*list)(CSendDlg &);
        const char *name;
        fs::path arrived;
    } cases[] = {{hostFiles, "report.txt", local("mine/report.txt")},
                 {localFiles, "upload.bin", hostFile("/data/upload.bin:A")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QListWidget *files = c.list(*dlg);
        QListWidgetItem *item = itemNamed(files, c.name);
        ASSERT_NE(item, nullptr);
        // Emitting the signal by hand does not select the item as a real double click would, so
        // that is done first.
        item->setSelected(true);
        emit files->itemActivated(item);
        EXPECT_TRUE(fs::exists(c.arrived)) << "moved as by the transfer button";
    }
    // Two files, one in each direction, with one query each.
    EXPECT_EQ(queries, 2);

    auto *mask = dlg->findChild<QLineEdit *>("ctl20259");
    mask->setText("*.bin");
    // The event is sent straight to the edit, because really moving the focus depends on the
    // window being active, which an offscreen run need not give.
    QFocusEvent left(QEvent::FocusOut);
    QApplication::sendEvent(mask, &left);
    EXPECT_NE(itemNamed(localFiles(*dlg), "upload.bin"), nullptr);
    EXPECT_EQ(itemNamed(localFiles(*dlg), "other.txt"), nullptr) << "the mask applied without Enter";
}

TEST_P(SendDialog, ADragTheSessionMayNotTakeIsRefusedWithTheReason)
{
    // Each row sets the session's two permissions and the side dragged. A drag from the PC depends
    // on send alone and one from the host on receive alone, for files and folders alike; an
    // accepted drag leaves the reason line empty.
    const struct {
        const char *side;
        bool send, receive, accepted;
        const char *reason;
    } cases[] = {
        {"pc", false, true, false, "This session may not send files to the host."},
        {"pc-folder", false, true, false, "This session may not send files to the host."},
        {"host", true, false, false, "This session may not receive files from the host."},
        {"host-folder", true, false, false, "This session may not receive files from the host."},
        {"pc", true, false, true, ""},
        {"host", false, true, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.side) + (c.send ? " send" : "") + (c.receive ? " receive" : ""));
        maySend = c.send, mayReceive = c.receive;
        auto dlg = open(record());
        QMimeData mime;
        mime.setData(kTransferMimeType, c.side);
        // Set for the plain file drags too; only the side's "-folder" ending tells the two kinds
        // apart.
        mime.setData(kTransferFolderMimeType, "/data/sub/:A");
        // rfind with position 0 is a test for a prefix, so "pc" and "pc-folder" both count as
        // going to the host.
        const bool toHost = std::string(c.side).rfind("pc", 0) == 0;
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent((toHost ? hostFiles(*dlg) : localFiles(*dlg))->viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        EXPECT_EQ(dlg->findChild<QLabel *>("ctl20260")->text().toStdString(), c.reason);
        EXPECT_TRUE(messages.empty()) << "no box while the drag holds the pointer";
    }
}

// The box a folder tree's listing shows while it runs; none between listings.
CMsgDlg *treeBox(CSendDlg &dlg) { return dlg.findChild<CMsgDlg *>(); }

// Drops a drag of the folder list's item onto the other pane's file list.
bool dropFolder(CSendDlg &dlg, bool fromHost, const QString &name)
{
    QListWidget *folders = fromHost ? hostFolders(dlg) : localFolders(dlg);
    QListWidgetItem *item = itemNamed(folders, name);
    if (!item)
        return false;
    // The dialog works out the path to be dragged, so the drop carries the same text a real drag
    // of this item would. The path travels as UTF-8 bytes.
    const std::string folder = dlg.draggedFolder(fromHost, item);
    QMimeData mime;
    mime.setData(kTransferMimeType, fromHost ? "host-folder" : "pc-folder");
    mime.setData(kTransferFolderMimeType, QString::fromStdString(folder).toUtf8());
    QWidget *target = (fromHost ? localFiles(dlg) : hostFiles(dlg))->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // Qt sends no drop to a widget that refused the drag, so the helper stops here too. A false
    // result means that the folder is not listed or that the pane would not take it.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QApplication::processEvents();
    return true;
}

// The question about the empty folder is the one moment the test can act in the middle of the
// walk. Its handler reads the listing's box, clicks Cancel and answers no; the second question is
// then whether to send what was listed so far.
TEST_P(SendDialog, AFolderTreeListingShowsItsProgressAndStopsAtItsCancel)
{
    // Listed in name order: x.txt, then the empty a (whose question comes mid-walk), then b.
    ftxtest::writeFile(local("mine/tree/x.txt"), "x");
    fs::create_directories(local("mine/tree/a"));
    ftxtest::writeFile(local("mine/tree/b/y.txt"), "y");
    link.hostMakesFolders = [] { return true; };
    auto dlg = open(record());
    dlg->show();
    // The pass that declines comes first: it must leave the host without tree/x.txt. The other way
    // round, the file sent by the first pass would make the second pass fail.
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn);
        std::string shownWhileAsked;
        prompts.asked.clear();
        // The handler refers to locals of this pass, so the next pass must replace it before it
        // drops the folder again, as it does here.
        prompts.onAsk = [&](const std::string &text) {
            if (text.find("Create the empty folder") == std::string::npos)
                return goOn; // the question after the cancel
            CMsgDlg *box = treeBox(*dlg);
            // Without a box nothing is read or canceled; shownWhileAsked stays empty and the check
            // after the drop fails.
            if (!box)
                return false;
            box->GetMsg(shownWhileAsked, 0);
            if (auto *cancel = qobject_cast<QPushButton *>(box->Control(CMsgDlg::kCancelButton)))
                cancel->click();
            return false;
        };
        const int before = queries;
        ASSERT_TRUE(dropFolder(*dlg, false, "tree"));
        EXPECT_EQ(shownWhileAsked, local("mine/tree/a/").string()) << "the folder being listed";
        EXPECT_EQ(treeBox(*dlg), nullptr) << "the box goes with the listing";
        // Exactly two: the empty folder and the canceled listing. The size is asserted first
        // because the next check reads the second entry.
        ASSERT_EQ(prompts.asked.size(), 2u);
        // One file, because x.txt was listed before the question about "a" and the cancel came
        // before "b".
        EXPECT_EQ(prompts.asked[1], "The listing of the folder tree was canceled with 1 files listed.\n"
                                    "Transfer the files listed?");
        // Declining ends the matter before the transfer query, so the count rises only in the pass
        // that goes on.
        EXPECT_EQ(queries, before + (goOn ? 1 : 0));
        EXPECT_EQ(fs::exists(hostFile("/data/tree/x.txt:A")), goOn);
        EXPECT_FALSE(fs::exists(hostFile("/data/tree/b/y.txt:A"))) << "b was never listed";
    }
}

TEST_P(SendDialog, AFolderDraggedOntoTheOtherPaneGoesWholeWithAPromptPerExistingFile)
{
    ftxtest::writeFile(local("mine/tree/a.txt"), "a");
    ftxtest::writeFile(local("mine/tree/sub/b.bin"), ftxtest::randomBytes(3000, 6));
    ftxtest::writeFile(local("mine/tree/sub/c.dat"), "c");
    ftxtest::writeFile(local("mine/sub/deep.txt"), "older"); // there before: asked about
    SendDlgRecord r = record();
    // With the query option, a target that exists leads to askReplace, which lets the test count
    // the prompts.
    r.targetOption = opt::kQuery;
    auto dlg = open(r);
    dlg->show();
    // Only a subfolder is dragged: the folder shown is no source.
    EXPECT_EQ(dlg->draggedFolder(false, localFolders(*dlg)->currentItem()), "");
    // The path comes without a closing slash. The folder's own name is kept on the other side, so
    // "tree" arrives as /data/tree.
    EXPECT_EQ(dlg->draggedFolder(false, itemNamed(localFolders(*dlg), "tree")), local("mine/tree").string());

    ASSERT_TRUE(dropFolder(*dlg, false, "tree"));
    EXPECT_EQ(queries, 1);
    for (const char *f : {"a.txt", "sub/b.bin", "sub/c.dat"})
        EXPECT_TRUE(ftxtest::sameFiles(local(std::string("mine/tree/") + f), hostFile(std::string("/data/tree/") + f + ":A")))
            << f;
    // The host had no /data/tree, so none of the three files met an older one.
    EXPECT_TRUE(prompts.replaceAsked.empty());

    ASSERT_TRUE(dropFolder(*dlg, true, "sub"));
    EXPECT_EQ(queries, 2);
    EXPECT_TRUE(ftxtest::sameFiles(local("mine/sub/deep.txt"), hostFile("/data/sub/deep.txt:A")));
    // The host's sub holds only deep.txt, and the PC already has one there: one existing file, one
    // prompt.
    ASSERT_EQ(prompts.replaceAsked.size(), 1u);
    // Back into an empty PC folder: the tree's folders are made for its files.
    fs::create_directories(local("mine/back"));
    // A drop lands in the folder the pane shows, so the pane is moved to the empty folder first.
    dlg->openLocalFolder(local("mine/back").string());
    ASSERT_TRUE(dropFolder(*dlg, true, "tree"));
    // Three drops, three queries: a tree is asked about once as a whole, however many files it
    // holds.
    EXPECT_EQ(queries, 3);
    for (const char *f : {"a.txt", "sub/b.bin", "sub/c.dat"})
        EXPECT_TRUE(ftxtest::sameFiles(local(std::string("mine/back/tree/") + f), local(std::string("mine/tree/") + f)))
            << f;
    EXPECT_TRUE(messages.empty()) << messages.front();
    grab(*dlg, QStringLiteral("send-dlg-folders-%1.png").arg(GetParam()));
}

TEST_P(SendDialog, DroppedFilesGoToTheRememberedHostFolder)
{
    SendDlgRecord r = record();
    r.hostFolder.clear(); // none remembered: the root of drive S
    auto dlg = open(r);
    EXPECT_TRUE(dlg->SendDroppedFiles({local("mine/other.txt").string()}));
    // The file lands on drive S although the other tests' host files are on drive A: with no
    // folder remembered, the drop does not fall back to the record's usual one.
    EXPECT_EQ(ftxtest::readFile(hostFile("/other.txt:S")), "other");
    EXPECT_TRUE(messages.empty());

    // A drop that gives nothing to send says so, with the name dropped.
    fs::create_directories(local("nothing"));
    EXPECT_FALSE(dlg->SendDroppedFiles({local("nothing").string()}));
    // The refusal is told once, as the dropped path, a line break and the reason.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], local("nothing").string() + "\nThere is no file to send in it.");
}

TEST_P(SendDialog, NoRememberedPcFolderOpensTheProgramsCurrentFolder)
{
    SendDlgRecord r = record();
    r.localFolder.clear();
    // The current folder belongs to the whole process. It is put back as soon as the dialog is
    // built, so that later tests do not start inside "mine"; the dialog has read it by then.
    const fs::path before = fs::current_path();
    fs::current_path(local("mine"));
    auto dlg = open(r);
    fs::current_path(before);
    EXPECT_EQ(shownPath(*dlg, false), local("mine").string());
}

TEST_P(SendDialog, AFolderTheHostRefusesToListGivesWayToTheFolderItNames)
{
    if (GetParam() < kListingLevel)
        GTEST_SKIP() << "a host that lists by find names no folder in its refusals";
    auto dlg = open(record());
    // The subfolder goes on the host after the pane listed it; the user opens it.
    fs::remove_all(hostFile("/data/sub:A"));
    emit hostFolders(*dlg)->itemActivated(itemNamed(hostFolders(*dlg), "sub"));
    // The refused folder is not kept: the pane shows the folder that the host's answer names, and
    // that one is also what the record holds after accept().
    EXPECT_EQ(shownPath(*dlg, true), "/:A") << "the session's current folder, which the refusal names";
    EXPECT_NE(itemNamed(hostFolders(*dlg), "data"), nullptr);
    ASSERT_EQ(messages.size(), 1u) << "the refusal is told once";
    // The message quotes the request as it was sent, the folder with its mask before the drive, so
    // the user sees which folder failed.
    EXPECT_NE(messages[0].find("/data/sub/*.*:A"), std::string::npos) << messages[0];
    dlg->accept();
    EXPECT_EQ(dlg->record().hostFolder, "/:A");
}

TEST_P(SendDialog, TheCapitalsBoxShowsNamesInCapitalsAsStoredOrWithOneCapital)
{
    ftxtest::writeFile(hostFile("/data/LOUD.TXT:A"), "h");
    ftxtest::writeFile(local("mine/SHOUT.TXT"), "p");
    auto dlg = open(record());
    auto *capitals = dlg->findChild<QCheckBox *>("ctl1099");
    ASSERT_NE(capitals, nullptr);
    EXPECT_TRUE(capitals->isChecked()) << "both sides keep their capitals";
    // Names stored wholly in capitals are the ones the box changes: unchecked, LOUD.TXT is shown
    // as Loud.txt; checked, it is shown as stored.
    const struct {
        bool keep;
        const char *host, *pc;
    } cases[] = {{false, "Loud.txt", "Shout.txt"}, {true, "LOUD.TXT", "SHOUT.TXT"}};
    // The box starts checked, so false comes first and both passes really toggle it. setChecked()
    // with the state it already has emits no signal.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keep);
        capitals->setChecked(c.keep);
        EXPECT_NE(itemNamed(hostFiles(*dlg), c.host), nullptr);
        EXPECT_NE(itemNamed(localFiles(*dlg), c.pc), nullptr);
        // One box rules both panes, so both fields of the record must follow it.
        EXPECT_EQ(dlg->record().hostCapitals, c.keep);
        EXPECT_EQ(dlg->record().localCapitals, c.keep);
    }
    NameRules shortNames;
    shortNames.shortNames = true;
    // Built by hand because open() passes default name rules.
    auto older = std::make_unique<CSendDlg>(record(), TransferSession{link, [] { return true; }, &rate}, prompts,
                                            shortNames, maySend, mayReceive);
    // isHidden() tells that the box itself was hidden. isVisible() would be false in any case, as
    // this dialog is not shown.
    EXPECT_TRUE(older->findChild<QCheckBox *>("ctl1099")->isHidden()) << "short names have no capitals to keep";
}

TEST_P(SendDialog, HiddenFilesShowOnlyWithTheSetting)
{
    ftxtest::writeFile(hostFile("/data/.hostsecret:A"), "h");
    ftxtest::writeFile(local("mine/.pcsecret"), "p");
    // The ordinary file is looked for in both passes, so a pane that listed nothing cannot pass
    // for one that hides its dot files.
    for (const bool showHidden : {false, true}) {
        SCOPED_TRACE(showHidden);
        SendDlgRecord r = record();
        r.showHidden = showHidden;
        auto dlg = open(r);
        EXPECT_EQ(itemNamed(localFiles(*dlg), ".pcsecret") != nullptr, showHidden);
        ASSERT_NE(itemNamed(localFiles(*dlg), "other.txt"), nullptr);
        // A host that lists by find decides itself what it shows.
        if (GetParam() >= kListingLevel)
            EXPECT_EQ(itemNamed(hostFiles(*dlg), ".hostsecret") != nullptr, showHidden);
        ASSERT_NE(itemNamed(hostFiles(*dlg), "report.txt"), nullptr);
    }
    // A mask that names dot files lists them whatever the setting says.
    SendDlgRecord r = record();
    r.localMask = ".*";
    // The dialog made here lives until the end of the whole check, and the item found in it is
    // only compared with null.
    EXPECT_NE(itemNamed(localFiles(*open(r)), ".pcsecret"), nullptr);
}

TEST_P(SendDialog, AHostThatDoesNotAnswerItsListingsIsGivenUpAtTheUsersCancel)
{
    // As a host's transfer command with no names opens it: the host's drive listing (a find
    // before listings came, a listing after) gets no answer, however often it is asked.
    files->script(session::cmd::FIND, sessiontest::HostFileStore::Fault::Mute);
    files->script(session::cmd::DIR_READ, sessiontest::HostFileStore::Fault::Mute);
    int noAnswerBoxes = 0;
    // Counts only the boxes about a missing answer; the comparison adds 1 for such a box and 0 for
    // another.
    shell.onAsk = [&](const connection::Question &q) {
        noAnswerBoxes += q.text.find("No answer from the server") != std::string::npos;
    };
    shell.answers[0] = {session::IDRETRY, session::IDCANCEL};
    auto dlg = open(record());
    // The first box is answered Retry, which leads to the second, and that is answered Cancel.
    // Both come up while the dialog is being constructed.
    EXPECT_EQ(noAnswerBoxes, 2) << "Retry asks again, Cancel ends the asking";
    // Nothing is left to wait for: the dialog closes as soon as it runs.
    QTimer::singleShot(std::chrono::seconds(20), dlg.get(), [&] { dlg->done(99); });
    // If the dialog did not close by itself, the timer would end it after 20 seconds with 99, so
    // the test fails here instead of hanging. The timer is tied to the dialog and goes with it.
    EXPECT_EQ(dlg->exec(), QDialog::Rejected);
    EXPECT_EQ(noAnswerBoxes, 2) << "no box after the Cancel";
}

// The PC pane on a Windows network folder of a private smbd, chosen from the drive list.
class NetworkPane : public FtxTest {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so a machine without samba
        // reports these tests as skipped.
        if (!transfer::test::PrivateSmbd::available())
            GTEST_SKIP() << "samba's smbd and pdbedit are not installed";
        FtxTest::SetUp();
        connect(Transport::Tcp);
        link.sessionLevel = kListingLevel;
        transfer::test::PrivateSmbd::keepClientsOnThisMachine(local("home"));
        server = std::make_unique<transfer::test::PrivateSmbd>(local("server") / "share");
        std::string why;
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // server that is up.
        ASSERT_TRUE(server->ready(why)) << why;
        ftxtest::writeFile(hostFile("/data/report.txt:A"), ftxtest::randomBytes(70000, 4));
        ftxtest::writeFile(server->share / "net.bin", ftxtest::randomBytes(40000, 7));
        ftxtest::writeFile(server->share / "tree/a.txt", "a");
        ftxtest::writeFile(server->share / "tree/sub/b.txt", "b");
        fs::create_directories(local("mine"));
    }
    // The dialog on the PC's folder "mine" and the host's "/data/", each query answered yes,
    // its messages kept, the server's account given at each login.
    std::unique_ptr<CSendDlg> dialog(SendDlgRecord r = {})
    {
        // Both folders are set whatever record comes in; a caller passes one for its other fields,
        // such as winServer.
        r.localFolder = local("mine").string();
        r.hostFolder = "/data/:A";
        auto dlg = std::make_unique<CSendDlg>(r, TransferSession{link, [] { return true; }, &rate}, prompts,
                                              NameRules{}, true, true);
        dlg->runQuery = [](CTxQueryDlg &) { return true; };
        dlg->message = [this](const std::string &text) { messages.push_back(text); };
        // Gives the private server's own account and counts the requests. Tests expect a count of
        // 1, which shows that one login serves the browsing and the transfers after it.
        dlg->askNetworkLogin = [this](const std::string &, const std::string &) {
            ++logins;
            return std::optional<SmbLogin>(SmbLogin{"", server->user, transfer::test::PrivateSmbd::kPassword});
        };
        return dlg;
    }
    std::unique_ptr<transfer::test::PrivateSmbd> server;
    QuietPrompts prompts;
    uint32_t rate = 0;
    int logins = 0;
    std::vector<std::string> messages;
};

TEST_F(NetworkPane, ANetworkFolderIsBrowsedAndUsedLikeThePcsOwn)
{
    auto dlg = dialog();
    dlg->askNetworkFolder = [this](const app::WinNetBrowser &) { return std::optional<std::string>(server->url("")); };
    dlg->show();
    auto *drives = dlg->findChild<QComboBox *>("ctl20258");
    // Setting the box's index from code does not emit activated, so the user's choice is made by
    // sending the signal.
    emit drives->activated(drives->count() - 1); // the network entry, last in the list
    EXPECT_EQ(shownPath(*dlg, false), server->url(""));
    ASSERT_NE(itemNamed(localFiles(*dlg), "net.bin"), nullptr);
    ASSERT_NE(itemNamed(localFolders(*dlg), "tree"), nullptr);
    grab(*dlg, QStringLiteral("send-dlg-network.png"));

    // To the host with the button, and back from it into the network folder.
    auto *transfer = dlg->findChild<QPushButton *>("ctl20274");
    itemNamed(localFiles(*dlg), "net.bin")->setSelected(true);
    // The same button serves both ways; the pane that holds the selection decides the direction,
    // here to the host and three lines on back into the share.
    transfer->click();
    EXPECT_TRUE(ftxtest::sameFiles(server->share / "net.bin", hostFile("/data/net.bin:A")));
    itemNamed(hostFiles(*dlg), "report.txt")->setSelected(true);
    transfer->click();
    EXPECT_TRUE(ftxtest::sameFiles(hostFile("/data/report.txt:A"), server->share / "report.txt"));
    EXPECT_NE(itemNamed(localFiles(*dlg), "report.txt"), nullptr); // the pane shows it

    // A network subfolder goes whole, and a host folder whole into the network folder.
    EXPECT_EQ(dlg->transferFolder(false, dlg->draggedFolder(false, itemNamed(localFolders(*dlg), "tree"))), 0);
    EXPECT_EQ(ftxtest::readFile(hostFile("/data/tree/sub/b.txt:A")), "b");
    ftxtest::writeFile(hostFile("/data/up/c.txt:A"), "c");
    // The folder "up" was made in the host's store without the dialog, so the pane must list again
    // before the item can be found.
    dlg->refresh();
    EXPECT_EQ(dlg->transferFolder(true, dlg->draggedFolder(true, itemNamed(hostFolders(*dlg), "up"))), 0);
    EXPECT_EQ(ftxtest::readFile(server->share / "up/c.txt"), "c");
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(logins, 1);

    // The folder remembered for the next opening stays the PC's own.
    dlg->accept();
    // The panes stood on the share when the dialog was accepted. An ordinary PC folder would have
    // been stored, but a network address is not.
    EXPECT_EQ(dlg->record().localFolder, local("mine").string());
}

TEST_F(NetworkPane, TheChooserListsAServersSharesAndTheOneChosenIsUsed)
{
    // Cuts the share's address at its last slash, which leaves the address of the server alone.
    const std::string serverUrl = server->url("").substr(0, server->url("").rfind('/'));
    SendDlgRecord r;
    r.winServer = serverUrl; // opened before: the chooser shows it though the network lists no workgroup
    auto dlg = dialog(r);
    std::vector<std::string> networkErrors;
    dlg->networkError = [&](const std::string &text) { networkErrors.push_back(text); };
    QStringList shares;
    // Registered before the network entry is activated, because the chooser is modal and the
    // activation does not return until it is closed.
    app::ui::dialogtest::whenModalOpens([&](QWidget *w) {
        // An ASSERT in here returns only from the lambda. The guard is made first so that it is
        // destroyed on such an early return too.
        app::ui::dialogtest::RejectIfOpen closer{static_cast<QDialog *>(w)};
        auto *chooser = dynamic_cast<app::ui::CWinDirDlg *>(w);
        ASSERT_NE(chooser, nullptr);
        // value(0) gives null when the tree has no such entry, which the next check catches;
        // indexing the empty list would be an error.
        QTreeWidgetItem *serverItem = chooser->tree()->findItems(QString::fromStdString(serverUrl), Qt::MatchExactly).value(0);
        ASSERT_NE(serverItem, nullptr);
        // Expanding the server is what lists its shares. The children are read right after it,
        // without waiting on the event loop.
        serverItem->setExpanded(true);
        for (int i = 0; i < serverItem->childCount(); ++i)
            shares << serverItem->child(i)->text(0);
        ASSERT_EQ(shares.size(), 1);
        chooser->tree()->setCurrentItem(serverItem->child(0));
        app::ui::dialogtest::saveGrab(*chooser, "network_folder_shares");
        auto *ok = chooser->findChild<QPushButton *>("ctl1");
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    dlg->show();
    auto *drives = dlg->findChild<QComboBox *>("ctl20258");
    emit drives->activated(drives->count() - 1);
    EXPECT_EQ(shares, QStringList{"share"});
    // The top level failed (no browse service here) and said so; the server still answered.
    ASSERT_EQ(networkErrors.size(), 1u);
    // A failed search for workgroups is reported but does not end the choice: the server
    // remembered in the record can still be opened.
    EXPECT_NE(networkErrors[0].find("No workgroup"), std::string::npos) << networkErrors[0];
    EXPECT_EQ(shownPath(*dlg, false), server->url(""));
    EXPECT_EQ(dlg->record().winServer, serverUrl);

    itemNamed(localFiles(*dlg), "net.bin")->setSelected(true);
    dlg->findChild<QPushButton *>("ctl20274")->click();
    EXPECT_TRUE(ftxtest::sameFiles(server->share / "net.bin", hostFile("/data/net.bin:A")));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(logins, 1);
}

TEST_F(NetworkPane, AServerShowsItsSharesAndTakesNoFiles)
{
    const std::string serverUrl = server->url("").substr(0, server->url("").rfind('/'));
    auto dlg = dialog();
    dlg->askNetworkFolder = [&](const app::WinNetBrowser &) { return std::optional<std::string>(serverUrl); };
    dlg->show();
    auto *drives = dlg->findChild<QComboBox *>("ctl20258");
    emit drives->activated(drives->count() - 1);
    EXPECT_EQ(shownPath(*dlg, false), serverUrl);
    EXPECT_EQ(dlg->record().winServer, serverUrl);
    // A server holds shares, not files, so the file list stays empty and the shares stand in the
    // folder list.
    EXPECT_EQ(localFiles(*dlg)->count(), 0);
    ASSERT_NE(itemNamed(localFolders(*dlg), "share"), nullptr);
    // By Windows convention a share whose name ends in a dollar sign is left out of browse lists.
    EXPECT_EQ(itemNamed(localFolders(*dlg), "hidden$"), nullptr);

    // A host file is not put onto the server itself; in the share it is.
    itemNamed(hostFiles(*dlg), "report.txt")->setSelected(true);
    // The address shown has no share in it, so there is nowhere to put a file. The attempt gives
    // one message and leaves the share as it was.
    EXPECT_FALSE(dlg->transferSelection(true));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(fs::exists(server->share / "report.txt"));
    emit localFolders(*dlg)->itemActivated(itemNamed(localFolders(*dlg), "share"));
    EXPECT_EQ(shownPath(*dlg, false), server->url(""));
    itemNamed(hostFiles(*dlg), "report.txt")->setSelected(true);
    EXPECT_EQ(dlg->transferSelection(true), 0);
    EXPECT_TRUE(ftxtest::sameFiles(hostFile("/data/report.txt:A"), server->share / "report.txt"));
}

// The two levels lie on either side of kListingLevel. The names must differ, as gtest does not
// take the same parameter name twice in a suite.
INSTANTIATE_TEST_SUITE_P(Levels, SendDialog, ::testing::Values(1, 2),
                         [](const auto &level) { return level.param < kListingLevel ? "Find" : "Listing"; });

TEST(PaneModel, MountPointsFoldersAndMasks)
{
    const fs::path dir = fs::path(::testing::TempDir()) / "pane-model";
    // Clears what an interrupted run may have left; otherwise the symlink below could not be
    // created again.
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    fs::create_directories(dir / ".hidden");
    fs::create_symlink("/etc", dir / "link");
    std::ofstream(dir / "mountinfo") << "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                        "23 22 0:5 / /proc rw - proc proc rw\n"
                                        "24 22 8:2 / /media/my\\040disk rw - vfat /dev/sdb1 rw\n"
                                        "25 22 0:6 / /sys rw - sysfs sysfs rw\n";
    const auto mounts = ReadMountPoints((dir / "mountinfo").string());
    // Of the four sample lines, the two on proc and sysfs are left out. The escape \040 in the
    // other path is the octal code of a blank and is decoded to one.
    EXPECT_EQ(mounts, (std::vector<MountPoint>{{"/", "ext4"}, {"/media/my disk", "vfat"}}));

    const auto items = LocalFolderItems(dir.string());
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items.front(), (FolderItem{"/", folderkind::kAncestor, 0}));
    // "sub" follows directly on the current folder, one level deeper, so neither the dot folder
    // nor the link to a directory is in the list.
    EXPECT_EQ(items.back(), (FolderItem{"sub", folderkind::kSub, items[items.size() - 2].level + 1}));
    EXPECT_EQ(items[items.size() - 2].kind, folderkind::kCurrent);
    EXPECT_EQ(LocalFolderItems("/").front(), (FolderItem{"/", folderkind::kCurrent, 0}));

    const auto host = FillHostFolderList("/usr/data/", ":s", false);
    // The path is split at its slashes into levels: the drive at 0, usr at 1 and data at 2. The
    // last one is the current folder, and the mask goes before the drive to make the pattern.
    EXPECT_EQ(host.pattern, "/usr/data/*.*:s");
    EXPECT_EQ(host.items, (std::vector<FolderItem>{{":s", folderkind::kAncestor, 0},
                                                   {"usr", folderkind::kAncestor, 1},
                                                   {"data", folderkind::kCurrent, 2}}));
    EXPECT_EQ(FillHostFolderList("/", ":s", false).items.front(), (FolderItem{":s", folderkind::kCurrent, 0}));
    // With true as the last argument the path's last element is not a folder to open but the
    // beginning of the names looked for.
    EXPECT_EQ(FillHostFolderList("/lib.src", ":s", true).pattern, "/lib.src.*:s");

    // The folder is dropped, and so is what follows the second dot. With false the extension is
    // cut to three characters, so "text" becomes "tex".
    EXPECT_EQ(SetMaskFromName("/a/b/report.text.old", false), "report.tex");
    EXPECT_EQ(SetMaskFromName("/a/b/report.document:s", true), "report.document");
    // With true the limit is eight characters: "document" above just fits, while "longextension"
    // is cut to "longexte".
    EXPECT_EQ(SetMaskFromName("x.longextension", true), "x.longexte");
    EXPECT_EQ(SetMaskFromName("", false), "*.*");
    EXPECT_EQ(ShownName("README.TXT", false), "Readme.txt");
    EXPECT_EQ(ShownName("README.TXT", true), "README.TXT");
    // A name that already mixes capitals and small letters is shown as stored, even when capitals
    // are not kept.
    EXPECT_EQ(ShownName("Mixed.TXT", false), "Mixed.TXT");
    fs::remove_all(dir);
}

} // namespace
