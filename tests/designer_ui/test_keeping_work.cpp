// The designer window keeps a user's work: a greyed tool places nothing, a control lands
// inside its form, the change mark follows the undo list back to the saved state, a file that
// cannot be read whole is said so before a save replaces it and stays as a copy, and the
// window is active again after each file dialog.
#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <map>

#include "DesignerUiSupport.h"
#include "designer/CommandRules.h"
#include "designer/FormCommands.h"
#include "designer/ui/CFrameDlg.h"
#include "designer/ui/CResourceViewBar.h"
#include "designer/ui/CToolBoxBarEx.h"
#include "designer/ui/DesignSurface.h"

using namespace designer;
using namespace designer::ui;
using designer_test::readFile;
using designer_test::writeFile;

namespace {

class KeepingWork : public ::testing::Test {
protected:
    void SetUp() override { Open(false); }
    // A new file with one new dialog, in the window's cell mode or not.
    void Open(bool cellMode)
    {
        if (frame) {
            frame->CloseDesigner(false);
            designer_test::destroyDeferred();
        }
        frame = new CFrameDlg(shell);
        frame->resize(1000, 700);
        frame->show();
        frame->SetCellMode(cellMode);
        frame->NewResourceFile();
        frame->NewDialogResource();
        res = frame->resFile()->GetCurrentRes();
        ASSERT_TRUE(res && res->editor);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (frame)
            frame->CloseDesigner(false);
        designer_test::destroyDeferred();
    }

    DesignForm &form() { return res->editor->form; }
    QWidget *client() { return frame->surface()->formClient(); }
    void click(QPoint p)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(p), client()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(client(), &e);
        }
    }
    QAction *command(int id) { return frame->commandAction(id); }
    bool marked() { return frame->windowTitle().endsWith("*"); }

    designer_test::FakeShell shell;
    QPointer<CFrameDlg> frame;
    CQhRes *res = nullptr;
};

} // namespace

TEST_F(KeepingWork, AGreyedToolPlacesNothingAndAKindWithoutALineIsRefused)
{
    auto *list = designer_test::named<CToolBoxBarEx>(*frame, "ToolBox")->findChild<QListWidget *>(QStringLiteral("WindowsForms"));
    ASSERT_TRUE(list);
    const auto found = list->findItems(QStringLiteral("TreeList"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    EXPECT_FALSE(found[0]->flags() & Qt::ItemIsEnabled);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    EXPECT_EQ(designer_test::named<CToolBoxBarEx>(*frame, "ToolBox")->chosen(), -1);

    // A tree chosen all the same has no line in the script: it is refused, not dropped later.
    designer_test::named<CToolBoxBarEx>(*frame, "ToolBox")->SelectTool(kCodeTree, false);
    click({60, 60});
    EXPECT_TRUE(form().controls.empty());
    ASSERT_EQ(shell.asked.size(), 1u);
    EXPECT_NE(shell.asked[0].find("cannot hold a control of the kind Tree"), std::string::npos) << shell.asked[0];
    EXPECT_EQ(designer_test::named<CToolBoxBarEx>(*frame, "ToolBox")->chosen(), -1);
}

TEST_F(KeepingWork, DeleteInTheResourceViewLeavesTheFormsControls)
{
    frame->RunCommand(std::make_unique<CreateCommand>(*res->editing, kCodeLabel, Rect{10, 10, 40, 22}));
    ASSERT_EQ(form().controls.size(), 1u);
    frame->activateWindow();
    QTreeWidget *tree = designer_test::named<CResourceViewBar>(*frame, "ResourceView")->tree();
    tree->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(tree->hasFocus());
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Delete), QKeySequence(QKeySequence::Cut)})
        QTest::keySequence(tree, keys);
    EXPECT_EQ(form().controls.size(), 1u);
    // On the surface the same key deletes the selected label.
    client()->setFocus();
    QApplication::processEvents();
    QTest::keySequence(client(), QKeySequence(Qt::Key_Delete));
    EXPECT_TRUE(form().controls.empty());
}

TEST_F(KeepingWork, AControlPlacedAtAnEdgeLandsInsideTheForm)
{
    const Rect formRect = form().form.rect;
    const int formW = formRect.right - formRect.left, formH = formRect.bottom - formRect.top;
    const QSize size = client()->size();
    for (const QPoint at : {QPoint(1, 1), QPoint(size.width() - 2, size.height() - 2), QPoint(1, size.height() - 2)}) {
        designer_test::named<CToolBoxBarEx>(*frame, "ToolBox")->SelectTool(kCodePush, false);
        click(at);
        ASSERT_FALSE(form().controls.empty());
        const Rect r = form().controls.back().rect;
        EXPECT_GE(r.left, 0) << at.x() << "," << at.y();
        EXPECT_GE(r.top, 0) << at.x() << "," << at.y();
        EXPECT_LE(r.right, formW) << at.x() << "," << at.y();
        EXPECT_LE(r.bottom, formH) << at.x() << "," << at.y();
    }
}

TEST_F(KeepingWork, TheChangeMarkFollowsTheUndoListBackToTheSavedState)
{
    const auto path = designer_test::scratchDir() / "marks.rc";
    shell.chosen = {path.string()};
    ASSERT_TRUE(frame->SaveFiles(kSaveResource | kSavePlain));
    EXPECT_FALSE(marked());

    frame->RunCommand(std::make_unique<CreateCommand>(*res->editing, kCodeLabel, Rect{10, 10, 40, 22}));
    EXPECT_TRUE(marked());
    // Undo and redo work on the form's list while the surface has the focus.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    frame->surface()->setFocus();
    command(kIdUndo)->trigger();
    EXPECT_FALSE(marked()) << frame->windowTitle().toStdString();
    EXPECT_EQ(frame->PromptSaveChanges(kSaveResource), Answer::Yes);
    EXPECT_TRUE(shell.asked.empty());
    command(kIdRedo)->trigger();
    EXPECT_TRUE(marked());
    command(kIdUndo)->trigger();
    EXPECT_FALSE(marked());

    // A change that no undo list holds stays a change whatever is undone.
    res->editor->form.form.text = "Renamed in a dialog";
    res->editor->modified = true;
    frame->RunCommand(std::make_unique<CreateCommand>(*res->editing, kCodeLabel, Rect{10, 10, 40, 22}));
    command(kIdUndo)->trigger();
    EXPECT_TRUE(marked());
    shell.answers = {Answer::No};
    EXPECT_EQ(frame->PromptSaveChanges(kSaveResource), Answer::No);
    EXPECT_EQ(shell.asked.size(), 1u);
}

TEST_F(KeepingWork, AFileThatCannotBeReadWholeIsSaidSoAndKeptBeforeASaveReplacesIt)
{
    const auto path = designer_test::scratchDir() / "notes.rc";
    const std::string notes = "These are notes, not forms.\r\nThey were named .rc by mistake.\r\n";
    writeFile(path, notes);
    ASSERT_TRUE(frame->OpenResourceFile(path.string()));
    ASSERT_EQ(shell.asked.size(), 1u);
    EXPECT_NE(shell.asked[0].find("not a form resource script"), std::string::npos) << shell.asked[0];
    frame->NewDialogResource();

    // No: nothing is written.
    shell.answers = {Answer::No};
    EXPECT_FALSE(frame->SaveFiles(kSaveResource | kSavePlain));
    ASSERT_EQ(shell.asked.size(), 2u);
    EXPECT_NE(shell.asked[1].find("kept as notes.rc.bak"), std::string::npos) << shell.asked[1];
    EXPECT_EQ(readFile(path), notes);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".bak"));

    // Yes: the file as it was stays beside the saved one, and later saves do not ask.
    shell.answers = {Answer::Yes};
    ASSERT_TRUE(frame->SaveFiles(kSaveResource | kSavePlain));
    EXPECT_EQ(readFile(path.string() + ".bak"), notes);
    EXPECT_NE(readFile(path).find(" DIALOG "), std::string::npos);
    res = frame->resFile()->GetCurrentRes();
    res->editor->modified = true;
    ASSERT_TRUE(frame->SaveFiles(kSaveResource | kSavePlain));
    EXPECT_EQ(shell.asked.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".bak2"));
}

TEST_F(KeepingWork, TheDesignerIsActiveAgainAfterAFileDialog)
{
    // The real file dialog, with the terminal's window behind the designer.
    struct RealDialogs : designer_test::FakeShell {
        std::optional<std::string> ChooseFile(QWidget *owner, const FileChoice &choice) override
        {
            return DesignerShell::ChooseFile(owner, choice);
        }
    } real;
    QWidget terminal;
    terminal.resize(300, 200);
    terminal.show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    // The window manager hands activation to the terminal as the dialog goes.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        terminal.activateWindow();
        dialog->reject();
    });
    EXPECT_FALSE(real.ChooseFile(frame, FileChoice{}));
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    EXPECT_EQ(QApplication::activeWindow(), frame.data());
}

TEST_F(KeepingWork, SymbolsAreOpenedAndSavedAndAskedAboutBeforeTheResourceFile)
{
    const auto dir = designer_test::scratchDir();
    writeFile(dir / "ids.h", "#define IDC_FIRST 2\n#define IDC_SECOND 0x3\n");
    shell.chosen = {(dir / "ids.h").string()};
    ASSERT_TRUE(frame->OpenSymbolDialog());
    const SymbolLabels &labels = *frame->ids().symbols;
    ASSERT_EQ(labels.labels().size(), 2u);
    // A new control takes an id that no symbol names.
    frame->RunCommand(std::make_unique<CreateCommand>(*res->editing, kCodeLabel, Rect{10, 10, 40, 22}));
    EXPECT_EQ(form().controls.back().id, 4);

    // Saved under a name, the symbols read back from the file written.
    shell.chosen = {(dir / "saved.h").string()};
    ASSERT_TRUE(frame->SaveFiles(kSaveSymbols | kSaveAs));
    SymbolLabels back;
    ASSERT_TRUE(back.ReadSymbolFile((dir / "saved.h").string()).ok);
    EXPECT_EQ(back.labels().size(), 2u);

    // Save As asks for the symbol file's name, then for the resource file's, and writes both.
    shell.choices.clear();
    shell.chosen = {(dir / "again.h").string(), (dir / "again.rc").string()};
    ASSERT_TRUE(frame->SaveCommand(true));
    ASSERT_EQ(shell.choices.size(), 2u);
    EXPECT_EQ(frame->ids().symbols->path(), (dir / "again.h").string());
    EXPECT_EQ(frame->resourcePath(), (dir / "again.rc").string());
    EXPECT_TRUE(back.ReadSymbolFile((dir / "again.h").string()).ok);
    EXPECT_EQ(back.labels().size(), 2u);

    // The editors that name ids mark the symbols changed: Save writes them where they came
    // from, asking nothing, even with the resource file unchanged.
    const_cast<SymbolLabels &>(labels).modified = true;
    std::filesystem::remove(dir / "again.h");
    ASSERT_TRUE(frame->SaveCommand(false));
    EXPECT_EQ(shell.choices.size(), 2u);
    EXPECT_TRUE(back.ReadSymbolFile((dir / "again.h").string()).ok);

    // Closing asks about changed symbols first, then about the changed resource file.
    const_cast<SymbolLabels &>(labels).modified = true;
    frame->RunCommand(std::make_unique<CreateCommand>(*res->editing, kCodeLabel, Rect{50, 10, 80, 22}));
    shell.asked.clear();
    shell.answers = {Answer::No, Answer::No};
    EXPECT_TRUE(frame->CloseDesigner(true));
    ASSERT_EQ(shell.asked.size(), 2u);
    EXPECT_NE(shell.asked[0].find("The symbols of again.h"), std::string::npos) << shell.asked[0];
    EXPECT_NE(shell.asked[1].find("The resource file"), std::string::npos) << shell.asked[1];
}

TEST_F(KeepingWork, ControlsPlacedInCellModeComeBackWhereTheyWere)
{
    Open(true);
    ASSERT_TRUE(res->cellMode);
    for (const QPoint at : {QPoint(60, 40), QPoint(200, 120), QPoint(2, 2)}) {
        designer_test::named<CToolBoxBarEx>(*frame, "ToolBox")->SelectTool(kCodePush, false);
        click(at);
    }
    std::map<std::string, Rect> placed;
    for (const ControlRec &c : form().controls)
        placed[c.name] = c.rect;
    ASSERT_EQ(placed.size(), 3u);
    const auto path = designer_test::scratchDir() / "cells.rc";
    shell.chosen = {path.string()};
    ASSERT_TRUE(frame->SaveFiles(kSaveResource | kSavePlain));
    ASSERT_TRUE(frame->OpenResourceFile(path.string()));
    frame->OpenResource(frame->resFile()->GetRes(0));
    res = frame->resFile()->GetCurrentRes();
    ASSERT_TRUE(res && res->editor);
    for (const ControlRec &c : form().controls) {
        ASSERT_TRUE(placed.count(c.name)) << c.name;
        const Rect &want = placed[c.name];
        EXPECT_TRUE(c.rect == want) << c.name << ": " << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                    << c.rect.bottom << " for " << want.left << "," << want.top << "," << want.right
                                    << "," << want.bottom;
    }
}
