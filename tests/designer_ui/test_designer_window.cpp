// The designer window offscreen: the empty window, the resource tree of a file, forms shown
// with every control at its record's rectangle in pixels of the measured base units, the
// title's change mark, the close question, the kept place and cell mode, and the recent
// files. Grabs of the window land in <build>/grabs/ for a person to look at.
#include <QApplication>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

#include "../designer/DesignerTestSupport.h"
#include "DesignerUiSupport.h"
#include "designer/SurfaceGeometry.h"
#include "designer/ui/CFrameDlg.h"
#include "designer/ui/CResourceViewBar.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/LockKeyPanes.h"
#include "platform/keyboardlocks.h"

using namespace designer;
using namespace designer::ui;
using designer_test::readFile;

namespace {

// The Win32 WS_DISABLED style bit, set by hand on a control's record below to check that the
// surface still shows the control enabled.
constexpr uint32_t kWsDisabled = 0x08000000;

using designer_test::FakeShell;
using designer_test::copyGolden;
using designer_test::destroyDeferred;
using designer_test::grab;
using designer_test::resNamed;

// Reads column 0 of the direct children only. Because they come back in tree order, one comparison
// with a list checks the texts, their number and their order together.
QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

// The recent-files menu as it shows when opened, newest first.
QList<QAction *> recentEntries(CFrameDlg &frame)
{
    auto *menu = designer_test::named<QMenu>(frame, "RecentFiles");
    // No menu is popped up in these tests, so the signal is sent by hand. Whatever renews the
    // entries on opening has to run before they are read.
    emit menu->aboutToShow();
    return menu->actions();
}

// The whole paths of its entries (each entry's status tip).
std::vector<std::string> recentShown(CFrameDlg &frame)
{
    std::vector<std::string> paths;
    for (const QAction *a : recentEntries(frame))
        paths.push_back(a->statusTip().toStdString());
    return paths;
}

} // namespace

TEST(DesignerWindow, ShowsTheFileAsATreeOfDialogsAndMenusInFileOrder)
{
    FakeShell shell;
    auto *frame = new CFrameDlg(shell);
    frame->resize(900, 600);
    frame->show();
    EXPECT_EQ(frame->windowTitle(), "Form Designer - Untitled");
    grab(*frame, "designer_empty.png");

    ASSERT_TRUE(frame->OpenResourceFile(copyGolden("forms.rc").string()));
    QTreeWidget *tree = designer_test::named<CResourceViewBar>(*frame, "ResourceView")->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *top = tree->topLevelItem(0);
    EXPECT_EQ(top->text(0), "forms.rc (resource file)");
    EXPECT_TRUE(top->font(0).bold());
    EXPECT_EQ(childTexts(top), (QStringList{"Dialog", "Menu"}));
    EXPECT_EQ(childTexts(top->child(0)), (QStringList{"MAIN", "CELLS"}));
    EXPECT_EQ(childTexts(top->child(1)), (QStringList{"MainMenu", "Ctx"}));
    // Bold marks what is open: the file is, MAIN is not yet. The next test expects the same entry
    // in bold once its form has been opened.
    EXPECT_FALSE(top->child(0)->child(0)->font(0).bold());
    grab(*frame, "designer_tree.png");
    frame->CloseDesigner(false);
}

TEST(DesignerWindow, ControlsSitAtTheirRecordsRectanglesInMeasuredUnits)
{
    FakeShell shell;
    auto *frame = new CFrameDlg(shell);
    frame->resize(1000, 700);
    frame->show();
    ASSERT_TRUE(frame->OpenResourceFile(copyGolden("forms.rc").string()));
    // MAIN comes last on purpose. It is then the form on the surface when the steps after the loop
    // change btnOk and refresh.
    for (const char *name : {"CELLS", "MAIN"}) {
        CQhRes *res = resNamed(*frame, name);
        ASSERT_TRUE(res);
        frame->OpenResource(res);
        // An ASSERT leaves the test at once, which is needed here because the next statement
        // dereferences the editor.
        ASSERT_TRUE(res->editor);
        const FormEditState &state = *res->editor;
        EXPECT_EQ(frame->surface()->shownForm(), &state);
        EXPECT_TRUE(designer_test::named<CResourceViewBar>(*frame, "ResourceView")->ItemOf(res)->font(0).bold());
        // The units are those of the font the surface really shows.
        auto font = QtFormFontMetrics::FormFont(state.faceName, state.fontHeight);
        ASSERT_TRUE(font) << state.faceName;
        EXPECT_EQ(state.units, QtFormFontMetrics::UnitsOf(*font));
        EXPECT_EQ(frame->surface()->formClient()->font().family(), font->family());
        for (const ControlRec &c : state.form.controls) {
            QWidget *w = designer_test::controlOnSurface(*frame, c.name);
            ASSERT_TRUE(w) << c.name;
            Rect closed = c.rect; // a combo box without its open list
            // The open list's height is taken off in the record's own units, before the
            // conversion, so that rounding happens once and on the closed rectangle.
            closed.bottom -= ExtraHeight(c);
            const Rect px = DialogUnitsToPixels(closed, state.units);
            // QRect takes a width and a height where Rect holds edges: left 10 and right 60 become
            // x 10 and width 50.
            EXPECT_EQ(w->geometry(), QRect(px.left, px.top, px.right - px.left, px.bottom - px.top)) << c.name;
            // The mouse passes through each control to the widget behind it, so a click on a
            // button in the designer does not press it.
            EXPECT_TRUE(w->testAttribute(Qt::WA_TransparentForMouseEvents)) << c.name;
        }
        // The form itself is as large as the script says, in pixels (cells of 8 x 16).
        const CQhDlg &script = *res->Form();
        // In cell mode the script counts in character cells, so a form of 80 by 25 should measure
        // 640 by 400 pixels. Otherwise its numbers are pixels already and the factor is 1. Either
        // way a difference of two pixels is accepted.
        const int scale = res->cellMode ? 8 : 1, lines = res->cellMode ? 16 : 1;
        EXPECT_NEAR(frame->surface()->formClient()->width(), script.width * scale, 2) << name;
        EXPECT_NEAR(frame->surface()->formClient()->height(), script.height * lines, 2) << name;
        grab(*frame, std::string("designer_form_") + name + ".png");
    }
    CQhRes *main = resNamed(*frame, "MAIN");
    ControlRec *ok = main->editor->form.Find("btnOk");
    // The bit goes straight into the record and Refresh brings the surface up to date. The widget
    // is looked up again afterwards, since one found earlier need not survive a refresh. It must
    // be enabled while the record still holds the bit, so showing the form loses nothing of the
    // style.
    ok->style |= kWsDisabled;
    frame->surface()->Refresh();
    EXPECT_TRUE(designer_test::controlOnSurface(*frame, "btnOk")->isEnabled());
    EXPECT_TRUE(ok->style & kWsDisabled);
    frame->CloseDesigner(false);
}

TEST(DesignerWindow, TitleMarksChangesAndSaveClearsTheMarkKeepingAnUntouchedFile)
{
    FakeShell shell;
    auto *frame = new CFrameDlg(shell);
    const auto path = copyGolden("forms.rc");
    const std::string original = readFile(path);
    ASSERT_TRUE(frame->OpenResourceFile(path.string()));
    frame->OpenResource(resNamed(*frame, "MAIN"));
    EXPECT_EQ(frame->windowTitle(), "Form Designer - forms.rc");
    // Opening a form and saving without an edit must give back the same bytes; merely looking at a
    // script may not reformat it.
    ASSERT_TRUE(frame->SaveFiles(kSaveResource | kSavePlain));
    EXPECT_EQ(readFile(path), original);

    FormEditState &state = *resNamed(*frame, "MAIN")->editor;
    // Top and bottom move together, so the label shifts down by 8 units and keeps its height.
    state.form.Find("lblName")->rect.top += 8;
    state.form.Find("lblName")->rect.bottom += 8;
    // The edit bypasses the window's own editing, so the test sets the change flag itself and then
    // asks for the title to be renewed.
    state.modified = true;
    frame->UpdateTitle(false);
    EXPECT_EQ(frame->windowTitle(), "Form Designer - forms.rc*");
    ASSERT_TRUE(frame->SaveFiles(kSaveResource | kSavePlain));
    EXPECT_EQ(frame->windowTitle(), "Form Designer - forms.rc");
    EXPECT_NE(readFile(path), original);
    // Neither save put a question to the user: the file already has a path to go to.
    EXPECT_TRUE(shell.asked.empty());
    frame->CloseDesigner(false);
}

TEST(DesignerWindow, ClosingWithChangesAsks)
{
    struct Case {
        // Cancel keeps the window and the file as they are, No closes and leaves the file alone,
        // Yes writes the file and then closes.
        Answer answer;
        bool closes, saved;
    } cases[] = {{Answer::Cancel, false, false}, {Answer::No, true, false}, {Answer::Yes, true, true}};
    for (const auto &c : cases) {
        FakeShell shell;
        // A QPointer turns null when its object is destroyed, which lets the test ask whether the
        // window is gone without touching a dangling pointer.
        QPointer<CFrameDlg> frame = new CFrameDlg(shell);
        frame->show();
        const auto path = copyGolden("forms.rc");
        const std::string original = readFile(path);
        ASSERT_TRUE(frame->OpenResourceFile(path.string()));
        frame->OpenResource(resNamed(*frame, "CELLS"));
        resNamed(*frame, "CELLS")->editor->form.Find("btnGo")->rect.left += 8;
        resNamed(*frame, "CELLS")->editor->modified = true;
        // The answer has to be in place before close(), which asks the question while it runs.
        shell.answers = {c.answer};
        frame->close();
        // Deletion is deferred, so a closed window still exists until this call. Without it
        // isNull() would be false in all three cases.
        destroyDeferred();
        EXPECT_EQ(shell.asked.size(), 1u);
        EXPECT_EQ(frame.isNull(), c.closes);
        EXPECT_EQ(readFile(path) != original, c.saved);
        // Only the Cancel case still has a window here. It is closed now so that the next case
        // starts without it.
        if (frame)
            frame->CloseDesigner(false);
        destroyDeferred();
    }
}

TEST(DesignerWindow, PlaceAndCellModeAreKeptForTheNextOpening)
{
    FakeShell shell;
    QPointer<CFrameDlg> frame = new CFrameDlg(shell);
    frame->show();
    frame->setGeometry(40, 60, 700, 500);
    frame->SetCellMode(true);
    const QRect was = frame->geometry();
    const QPoint corner = frame->pos(); // the frame's, above and left of the inner rectangle
    ASSERT_TRUE(frame->CloseDesigner(true)); // nothing open: nothing asked
    destroyDeferred();
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(shell.settings["FormEdit/OrvexMode"], "1");
    // The four numbers are left, top, right and bottom: the outer corner combined with the inner
    // size of 700 by 500. Without a window border the corner is 40,60 and the text reads
    // "40,60,740,560"; with a border 4 wide and 24 high it would be "36,36,736,536".
    EXPECT_EQ(shell.settings["FormEdit\\Positions/WindowPos"],
              std::to_string(corner.x()) + "," + std::to_string(corner.y()) + "," + std::to_string(corner.x() + 700) +
                  "," + std::to_string(corner.y() + 500));

    // Shown again, it is where it was: the frame is not counted twice.
    auto *again = new CFrameDlg(shell, QRect(0, 0, 300, 200));
    again->show();
    EXPECT_TRUE(again->cellMode());
    // The kept place wins over the 300 by 200 rectangle handed to the constructor.
    EXPECT_EQ(again->geometry(), was);
    again->CloseDesigner(false);
    destroyDeferred();
    EXPECT_TRUE(shell.asked.empty());

    // The panes start at the sizes the settings give them, which the designer never writes.
    EXPECT_EQ(shell.settings.count("FormEdit\\Positions/Resource"), 0u);
    // Same form as the window's place. With left at 0, the third number is the pane's width: 310
    // here and 290 for the property pane.
    shell.settings["FormEdit\\Positions/Resource"] = "0,0,310,200";
    shell.settings["FormEdit\\Positions/Property"] = "0,0,290,200";
    auto *sized = new CFrameDlg(shell);
    sized->show();
    // Dock widgets get their final sizes from the layout, which needs its pending events handled
    // before a width can be read.
    QApplication::processEvents();
    EXPECT_EQ(designer_test::named<QWidget>(*sized, "ResourceView")->width(), 310);
    EXPECT_EQ(designer_test::named<QWidget>(*sized, "PropertyPane")->width(), 290);
    sized->CloseDesigner(false);
    destroyDeferred();
}

// The resource view on the left; on the right the tool box above the property pane, every tool
// in sight and the pane below the larger part.
TEST(DesignerWindow, ToolBoxDocksRightAboveThePropertyPane)
{
    FakeShell shell;
    auto *frame = new CFrameDlg(shell);
    frame->show();
    QApplication::processEvents();
    auto *resources = designer_test::named<QDockWidget>(*frame, "ResourceView");
    auto *toolBox = designer_test::named<QDockWidget>(*frame, "ToolBox");
    auto *properties = designer_test::named<QDockWidget>(*frame, "PropertyPane");
    EXPECT_EQ(frame->dockWidgetArea(resources), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(toolBox), Qt::RightDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(properties), Qt::RightDockWidgetArea);
    // The same left edge means the two share a column; the next check, that one ends before the
    // other begins, rules out their being tabbed on top of each other.
    EXPECT_EQ(toolBox->x(), properties->x());
    EXPECT_LT(toolBox->geometry().bottom(), properties->y());
    EXPECT_LT(toolBox->height(), properties->height());
    auto *tools = toolBox->findChild<QListWidget *>(QStringLiteral("WindowsForms"));
    ASSERT_TRUE(tools);
    // The last tool is the lowest in the list. If its lower edge lies inside the viewport, no tool
    // needs scrolling to be reached.
    EXPECT_LE(tools->visualItemRect(tools->item(tools->count() - 1)).bottom(), tools->viewport()->height());
    frame->CloseDesigner(false);
    destroyDeferred();
}

// Offscreen the display tells no lock, so every pane reads off; on X11 (the OnXcb run) a lock
// set on the display shows once its key is released in any window of the program.
TEST(DesignerWindow, LockPanesFollowTheKeyboardsLocks)
{
    using namespace platform::keyboard;
    FakeShell shell;
    auto *frame = new CFrameDlg(shell);
    frame->show();
    // Found by object name as a plain widget and then cast, so a widget of another class under
    // that name stops the test here.
    auto *panes = dynamic_cast<LockKeyPanes *>(designer_test::named<QWidget>(*frame, "LockKeyPanes"));
    ASSERT_TRUE(panes);
    EXPECT_EQ(panes->pane(kCapsLock)->text(), "CAP");
    EXPECT_EQ(panes->pane(kNumLock)->text(), "NUM");
    EXPECT_EQ(panes->pane(kScrollLock)->text(), "SCRL");
    if (QGuiApplication::platformName() != "xcb") {
        for (uint8_t lock : {kCapsLock, kNumLock, kScrollLock})
            EXPECT_FALSE(panes->pane(lock)->isEnabled());
    } else {
        // The lock belongs to the whole display and outlives the test, so its state is remembered
        // and put back at the end. A display that tells nothing counts as off.
        const bool wasOn = lockKeyFlags().value_or(0) & kCapsLock;
        for (bool on : {true, false}) {
            ASSERT_TRUE(setLockKey(kCapsLock, on));
            // The lock has already changed on the display; this event only gives the panes the
            // occasion to read it again. Going on and then off checks both directions, whatever
            // the state was at the start.
            QTest::keyRelease(frame, Qt::Key_CapsLock);
            EXPECT_EQ(panes->pane(kCapsLock)->isEnabled(), on);
        }
        setLockKey(kCapsLock, wasOn);
    }
    frame->CloseDesigner(false);
    destroyDeferred();
}

TEST(DesignerWindow, RecentFilesShowAtMostThirtyCharactersOfAPathAndAtLeastItsName)
{
    struct Case {
        std::string path, shown;
    };
    // Leading folders give way to "..." until the text fits in 30 characters. The second path has
    // 34; without "/home/ana" it is 29, while keeping "/ana" would make 33. The relative path has
    // 36 and loses two folders to reach 24, since keeping "/folder" would give 31. A file name is
    // never cut: the one of 34 characters stands whole, without dots.
    const Case cases[] = {
        {"/home/ana/forms/orders.rc", "/home/ana/forms/orders.rc"},
        {"/home/ana/projects/forms/orders.rc", "/.../projects/forms/orders.rc"},
        {"/home/ana/projects/forms/2026/orders.rc", "/.../forms/2026/orders.rc"},
        {"/srv/a-very-long-folder-name/orders.rc", "/.../orders.rc"},
        {"/srv/x/a_script_whose_own_name_is_long.rc", "a_script_whose_own_name_is_long.rc"},
        {"relative/folder/name/forms/orders.rc", ".../name/forms/orders.rc"},
        {"/home/äöü/project/forms/ord.rc", "/home/äöü/project/forms/ord.rc"}, // 30 characters, 33 bytes
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecentFileList::DisplayName(c.path), c.shown) << c.path;

    // In the menu the entry's number is its key; a "&" of the name is shown as it is.
    FakeShell shell;
    auto *frame = new CFrameDlg(shell);
    const std::string path = (designer_test::scratchDir() / "a&b.rc").string();
    // The stream is a temporary, closed at the end of the statement, so the whole script is on
    // disk before the window opens it.
    std::ofstream(path, std::ios::binary) << readFile(designer_test::goldenDir() / "cells.rc");
    shell.chosen.push_back(path);
    ASSERT_TRUE(frame->OpenResourceDialog());
    const QList<QAction *> entries = recentEntries(*frame);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0]->text().startsWith(QStringLiteral("&1 "))) << entries[0]->text().toStdString();
    EXPECT_TRUE(entries[0]->text().endsWith(QStringLiteral("/a&&b.rc"))) << entries[0]->text().toStdString();
    // The 3 is the length of "&1 " in front of the path, and the 1 allows for the doubled "&",
    // which takes two characters in the text but shows as one.
    EXPECT_LE(entries[0]->text().size() - 3, int(RecentFileList::kDisplayLength) + 1);
    frame->CloseDesigner(false);
    destroyDeferred();
}

TEST(DesignerWindow, RecentFilesKeepTenNewestFirstAndDropAFileThatIsGone)
{
    FakeShell shell;
    auto *frame = new CFrameDlg(shell);
    const auto dir = designer_test::scratchDir();
    const std::string script = readFile(designer_test::goldenDir() / "cells.rc");
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        paths.push_back((dir / ("f" + std::to_string(i) + ".rc")).string());
        std::ofstream(paths.back(), std::ios::binary) << script;
        shell.chosen.push_back(paths.back());
        ASSERT_TRUE(frame->OpenResourceDialog());
    }
    // Twelve files were opened, f0 to f11, so the reversed first ten are f11 down to f2; f0 and f1
    // have dropped out.
    std::vector<std::string> want(paths.rbegin(), paths.rbegin() + 10);
    EXPECT_EQ(recentShown(*frame), want);

    std::filesystem::remove(paths[9]); // third newest
    // Positions count from 0 at the newest, so 2 is f9, the file just removed. The user is told
    // once, the entry goes, and f11 stays open.
    frame->OpenRecentFile(2);
    EXPECT_EQ(shell.asked.size(), 1u);
    want.erase(want.begin() + 2);
    EXPECT_EQ(recentShown(*frame), want);
    EXPECT_EQ(frame->resourcePath(), paths[11]);
    // With f9 erased the list runs f11, f10, f8, f7, so this is f7. Opening it moves it to the
    // front.
    const std::string fourth = want[3];
    frame->OpenRecentFile(3);
    EXPECT_EQ(frame->resourcePath(), fourth);
    EXPECT_EQ(recentShown(*frame).front(), fourth);

    // One that is there but cannot be read (larger than any script) leaves the list as well.
    const std::string unreadable = want[4];
    std::filesystem::resize_file(unreadable, kMaxScriptBytes + 1);
    // The message about f9 is still recorded; without clearing it the count below would be 2.
    shell.asked.clear();
    frame->OpenRecentFile(4);
    EXPECT_EQ(shell.asked.size(), 1u);
    const auto afterUnreadable = recentShown(*frame);
    EXPECT_EQ(std::count(afterUnreadable.begin(), afterUnreadable.end(), unreadable), 0);
    // Nine entries were left, so eight must remain: the unreadable file went and took no other
    // entry with it.
    EXPECT_EQ(afterUnreadable.size(), want.size() - 1);

    const auto kept = recentShown(*frame);
    frame->CloseDesigner(false);
    destroyDeferred();
    // The first window is destroyed by now, and the new one is given the same shell. An equal list
    // shows that the recent files outlast the window that gathered them.
    auto *again = new CFrameDlg(shell);
    EXPECT_EQ(recentShown(*again), kept);
    again->CloseDesigner(false);
    destroyDeferred();
}
