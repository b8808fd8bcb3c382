// The property pane and the image-list dialog offscreen, driven through the pane's model as
// its editors drive it: a value set in the grid changes the record, the control on the
// surface and the saved script, and undo brings it back; the item list follows the selection;
// renames reach the resource view; the filter and the alphabetic order; the image lists
// edited in the dialog. Grabs land in <build>/grabs/.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>


#include "DesignerUiSupport.h"
#include "designer/ItemProperties.h"
#include "designer/ui/CFrameDlg.h"
#include "designer/ui/CResourceViewBar.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/ImageListDialog.h"
#include "designer/ui/PropertyPane.h"

using namespace designer;
using namespace designer::ui;
using designer_test::readFile;

namespace {

// Opens forms.rc in a real frame with the dialog MAIN on the surface. Tests edit through the
// pane's model with set(), then compare the record, the widget on the surface and the saved
// script, so a change that stops at one of them is caught. The helpers look indexes up anew on
// each call, because a plain QModelIndex must not be kept across a refill of the model.
class PropertyPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = designer_test::copyGolden("forms.rc");
        frame = new CFrameDlg(shell);
        frame->resize(1200, 760);
        frame->show();
        ASSERT_TRUE(frame->OpenResourceFile(path.string()));
        res = designer_test::resNamed(*frame, "MAIN");
        // Opening the resource is what the tests rely on for res->editor. If an assertion here
        // fails, gtest skips the test body but still runs TearDown, which works because frame is
        // already set.
        frame->OpenResource(res);
        ASSERT_TRUE(res->editor);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        frame->CloseDesigner(false);
        // The frame was built on the shell member, so it has to be gone before the fixture's own
        // members are destroyed.
        designer_test::destroyDeferred();
    }

    PropertyPane *pane() { return designer_test::named<PropertyPane>(*frame, "PropertyPane"); }
    // The value cell of a property the grid shows (a row without children: groups have them);
    // invalid when the item shows none of that name.
    QModelIndex valueIndex(std::string_view property)
    {
        QAbstractItemModel *model = pane()->model();
        // The search covers the name column through all levels, and -1 asks for every hit, since
        // the first one may be a group row with the same text.
        const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, QString::fromUtf8(property.data(), int(property.size())),
                                                   -1, Qt::MatchExactly | Qt::MatchRecursive);
        for (const QModelIndex &at : found)
            if (!model->hasChildren(at))
                return at.siblingAtColumn(1);
        // An invalid index has empty data, so shown() gives an empty string for a property the
        // grid lacks, and set() fails its assertion.
        return {};
    }
    // Makes an item current as the pane's item list does.
    void choose(const std::string &name)
    {
        QComboBox *items = pane()->itemList();
        const int at = items->findText(QString::fromStdString(name));
        ASSERT_GE(at, 0) << name;
        items->setCurrentIndex(at);
        // Setting the index from code does not emit activated, which QComboBox keeps for a user's
        // choice, so the signal is sent by hand.
        emit items->activated(at);
        QApplication::processEvents();
    }
    QString shown(std::string_view property) { return valueIndex(property).data().toString(); }
    // A value as an editor commits it, then the pane's refill.
    void set(std::string_view property, const QString &value)
    {
        const QModelIndex at = valueIndex(property);
        // A failed assertion leaves only this helper, not the test that called it; the checks
        // after the call still run.
        ASSERT_TRUE(at.isValid()) << property;
        ASSERT_TRUE(pane()->model()->setData(at, value));
        QApplication::processEvents();
    }
    void undo()
    {
        // The focus decides which undo list a step works on, so the surface must have it before
        // UndoSteps is called. The first argument is the number of steps, and false means undo
        // rather than redo.
        frame->surface()->setFocus();
        frame->UndoSteps(1, false);
        QApplication::processEvents();
    }

    designer_test::FakeShell shell;
    // SaveFiles writes back to this path, and the tests read the script from it again.
    std::filesystem::path path;
    CFrameDlg *frame = nullptr;
    CQhRes *res = nullptr;
};

} // namespace

// One edit is followed through the whole chain and back: style bit 0x2, the QLabel's alignment,
// the star in the title, one undo entry and the keyword in the script, which turns from LTEXT to
// RTEXT and back again.
TEST_F(PropertyPaneTest, ALabelsAlignmentReachesTheRecordTheControlAndTheSavedScript)
{
    choose("lblName");
    EXPECT_EQ(shown("Alignment"), "Left");
    designer_test::grab(*pane(), "designer_pane_label.png");
    set("Alignment", "Right");
    EXPECT_TRUE(res->editor->form.Find("lblName")->style & 0x2);
    auto *label = qobject_cast<QLabel *>(designer_test::controlOnSurface(*frame, "lblName"));
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    EXPECT_EQ(shown("Alignment"), "Right");
    EXPECT_EQ(frame->windowTitle(), "Form Designer - forms.rc*");
    frame->surface()->setFocus();
    EXPECT_EQ(frame->UndoNames(false), std::vector<std::string>{"Property Edit"});
    ASSERT_TRUE(frame->SaveFiles(kSaveResource | kSavePlain));
    EXPECT_NE(readFile(path).find("RTEXT \"Name:\", lblName"), std::string::npos);

    undo();
    EXPECT_EQ(shown("Alignment"), "Left");
    // The label is looked up again rather than reused, since a change to the record may put a new
    // widget on the surface.
    label = qobject_cast<QLabel *>(designer_test::controlOnSurface(*frame, "lblName"));
    EXPECT_FALSE(label->alignment() & Qt::AlignRight);
    // Saving a second time shows that the undo reached what is written, not just what the pane
    // displays.
    ASSERT_TRUE(frame->SaveFiles(kSaveResource | kSavePlain));
    EXPECT_NE(readFile(path).find("LTEXT \"Name:\", lblName"), std::string::npos);
}

TEST_F(PropertyPaneTest, OptionsOnlyTheRunTimeUsesChangeTheRecordNotTheControl)
{
    choose("txtName");
    // The pointer is kept only to compare identity: the same address after both edits means the
    // widget was not replaced.
    QWidget *before = designer_test::controlOnSurface(*frame, "txtName");
    set("Read Only", "Yes");
    set("Upper Case", "No");
    EXPECT_TRUE(res->editor->form.Find("txtName")->style & 0x800);
    EXPECT_EQ(designer_test::controlOnSurface(*frame, "txtName"), before);
    // A caption shows at once.
    choose("chkActive");
    set("Caption", "Enabled");
    auto *box = designer_test::controlOnSurface(*frame, "chkActive");
    ASSERT_TRUE(box);
    // Reading the text as a Qt property spares the test from knowing the widget's class.
    EXPECT_EQ(box->property("text").toString(), "Enabled");
}

TEST_F(PropertyPaneTest, ThePaneFollowsTheSelectionAndShowsNothingWithoutOne)
{
    choose("btnOk");
    EXPECT_EQ(res->editor->form.current, "btnOk");
    EXPECT_EQ(shown("Handle ID"), "btnOk");
    EXPECT_EQ(shown("Alignment"), "Right");
    res->editor->form.DeselectAll();
    // DeselectAll alters only the form's data. The frame has to be told before the pane empties
    // itself.
    frame->SelectionChanged();
    EXPECT_EQ(pane()->model()->rowCount(), 0);
    EXPECT_EQ(pane()->itemList()->currentIndex(), -1);
    EXPECT_TRUE(pane()->toolBar()->isEnabled());
    // The list holds every item, sorted.
    QComboBox *items = pane()->itemList();
    // The extra one is the form itself, which the list offers beside its controls.
    EXPECT_EQ(items->count(), int(res->editor->form.controls.size()) + 1);
    for (int i = 1; i < items->count(); ++i)
        EXPECT_LE(items->itemText(i - 1).compare(items->itemText(i), Qt::CaseInsensitive), 0);
    // Without a dialog on the surface the pane offers nothing.
    frame->CloseCurrentResource();
    EXPECT_EQ(pane()->itemList()->count(), 0);
    // This differs from the check above, where a dialog was open with nothing selected and the
    // tool bar stayed enabled.
    EXPECT_FALSE(pane()->toolBar()->isEnabled());
}

TEST_F(PropertyPaneTest, RenamingTheFormRenamesTheResourceAndItsTreeItemUndoBoth)
{
    choose("MAIN");
    designer_test::grab(*pane(), "designer_pane_form.png");
    set("Handle ID", "Customer");
    EXPECT_EQ(res->name, "Customer");
    EXPECT_EQ(designer_test::named<CResourceViewBar>(*frame, "ResourceView")->ItemOf(res)->text(0), "Customer");
    EXPECT_GE(pane()->itemList()->findText("Customer"), 0);
    undo();
    EXPECT_EQ(res->name, "MAIN");
    EXPECT_EQ(designer_test::named<CResourceViewBar>(*frame, "ResourceView")->ItemOf(res)->text(0), "MAIN");
    EXPECT_EQ(shown("Handle ID"), "MAIN");

    // Each name breaks another rule: CELLS is already a resource of this file, txtName is a
    // control of this form, and 2nd begins with a digit.
    for (const char *refused : {"CELLS", "txtName", "2nd"}) {
        // Emptied on each round so that the size check means exactly one message for this name.
        shell.asked.clear();
        set("Handle ID", refused);
        EXPECT_EQ(res->name, "MAIN") << refused;
        ASSERT_EQ(shell.asked.size(), 1u) << refused;
        EXPECT_NE(shell.asked[0].find(refused), std::string::npos) << shell.asked[0];
        EXPECT_EQ(shown("Handle ID"), "MAIN");
    }
}

TEST_F(PropertyPaneTest, CellModeShowsTheFormsSizeInCells)
{
    frame->OpenResource(designer_test::resNamed(*frame, "CELLS"));
    QApplication::processEvents();
    CQhRes *cells = designer_test::resNamed(*frame, "CELLS");
    choose("CELLS");
    const Rect px = cells->editor->ToPixels(cells->editor->form.form.rect);
    // Both edges are divided by the 8 pixel cell before subtracting, so the result counts grid
    // steps between them. With edges at 7 and 16 this gives 2 - 0 = 2, where dividing the width of
    // 9 would give 1.
    EXPECT_EQ(shown("Width"), QString::number(px.right / 8 - px.left / 8));
    set("Width", "30");
    EXPECT_EQ(shown("Width"), "30");
    // The expected width comes from the changed record, so this ties the widget on the surface to
    // the record, not to the typed 30.
    EXPECT_EQ(frame->surface()->formClient()->width(),
              cells->editor->ToPixels(cells->editor->form.form.rect).right - cells->editor->ToPixels(cells->editor->form.form.rect).left);
}

TEST_F(PropertyPaneTest, FilterAndAlphabeticOrder)
{
    choose("txtName");
    pane()->filter()->setText("case");
    QTreeView *grid = pane()->grid();
    int visible = 0;
    QStandardItemModel *m = pane()->model();
    // A row counts only if its group is visible too, because hiding a group leaves the hidden flag
    // of its children as it was.
    for (int g = 0; g < m->rowCount(); ++g)
        for (int r = 0; r < m->item(g)->rowCount(); ++r)
            if (!grid->isRowHidden(r, m->item(g)->index()) && !grid->isRowHidden(g, {}))
                ++visible;
    EXPECT_EQ(visible, 2); // Lower Case, Upper Case
    // The chosen row's help text shows below the grid.
    grid->setCurrentIndex(valueIndex("Upper Case"));
    auto *help = pane()->findChild<QLabel *>(QStringLiteral("propertyDescription"));
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->text().contains("Upper Case")) << help->text().toStdString();
    // QString::contains minds case by default, so this looks for the words of the description,
    // while the check before it looks for the property's name.
    EXPECT_TRUE(help->text().contains("upper case")) << help->text().toStdString();
    pane()->filter()->clear();
    pane()->SetAlphabetic(true);
    // The loop below compares neighbours and would pass on an empty or single-row model, so enough
    // top-level rows are required first.
    ASSERT_GT(m->rowCount(), 3);
    for (int r = 1; r < m->rowCount(); ++r)
        EXPECT_LE(m->item(r - 1)->text(), m->item(r)->text());
    EXPECT_EQ(shown("Upper Case"), "Yes");
    pane()->SetAlphabetic(false);
    // Leaving the alphabetic order brings the groups back as top-level rows.
    EXPECT_EQ(m->item(0)->text(), "Appearance");
}

TEST_F(PropertyPaneTest, ImageListsEditedInTheDialogReachTheFormOnlyOnOk)
{
    FormEditState &state = *res->editor;
    const size_t count = state.form.controls.size();
    // The name a prompt proposes is selected, so that typing replaces it.
    NamePrompt named(NamePrompt::Kind::NewList, "ImageList_9", -1, frame);
    EXPECT_EQ(named.findChild<QLineEdit *>(QStringLiteral("text"))->selectedText(), "ImageList_9");
    // A picture of its own, and a file that is not there, which is refused.
    const std::string tools = (designer_test::scratchDir() / "tools.png").string();
    QPixmap red(16, 16);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(tools)));
    // Each command that asks for a name or a file gets the answer typed into its prompt.
    auto run = [](ImageListDialog &dialog, ImageListDialog::Command command, const std::string &typed) {
        // The answer is arranged before Run, because the prompt appears while Run is still under
        // way.
        designer_test::answerNextPrompt(typed);
        dialog.Run(command);
    };
    {
        // This dialog goes out of scope without Commit, which stands for Cancel.
        ImageListDialog dialog(state, frame->ids(), 0, -1, shell, frame);
        dialog.show();
        auto *images = designer_test::named<QListWidget>(dialog, "images");
        auto *lists = designer_test::named<QComboBox>(dialog, "lists");
        run(dialog, ImageListDialog::kNewList, "Icons");
        run(dialog, ImageListDialog::kAddImage, "missing.ico");
        ASSERT_EQ(shell.asked.size(), 1u);
        EXPECT_EQ(shell.asked[0], "There is no picture file missing.ico.");
        EXPECT_EQ(images->count(), 0);
        run(dialog, ImageListDialog::kAddImage, tools);
        // The list shows the picture itself.
        ASSERT_EQ(images->count(), 1);
        // Pixel (8, 8) is the middle of the 16 by 16 red picture, well away from any edge.
        EXPECT_EQ(images->item(0)->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
        run(dialog, ImageListDialog::kNewList, "Photos");
        EXPECT_EQ(lists->count(), 2);
        EXPECT_EQ(lists->currentText(), "Photos");
        lists->setCurrentIndex(0);
        // As in choose(), the signal must be sent by hand for the dialog to switch to the first
        // list.
        emit lists->activated(0);
        EXPECT_EQ(images->count(), 1);
        EXPECT_EQ(images->item(0)->text(), QString::fromStdString("[0] " + tools));
        EXPECT_FALSE(designer_test::ctl<QPushButton>(dialog, ImageListDialog::kRemoveImage)->isEnabled());
        designer_test::grab(dialog, "designer_image_lists.png");
        // Cancel: nothing reaches the form.
    }
    EXPECT_EQ(state.form.controls.size(), count);

    ImageListDialog dialog(state, frame->ids(), 0, -1, shell, frame);
    run(dialog, ImageListDialog::kNewList, "Icons");
    run(dialog, ImageListDialog::kAddImage, tools);
    const auto choice = dialog.Commit();
    // An image list is kept as one more record among the form's controls, so Commit raises the
    // count by one and the new list is the last.
    ASSERT_EQ(state.form.controls.size(), count + 1);
    EXPECT_EQ(state.form.controls.back().name, "Icons");
    EXPECT_EQ(choice.listName, "Icons");
    // The form offers the list in its image-list property.
    choose("MAIN");
    const QStringList options = valueIndex("Image List").data(PropertyPane::kOptionsRole).toStringList();
    EXPECT_EQ(options, QStringList{"Icons"});
}

TEST_F(PropertyPaneTest, AColoursEditorFitsTheValueColumn)
{
    choose("MAIN");
    const QModelIndex at = valueIndex("First Colour");
    ASSERT_TRUE(at.isValid());
    QTreeView *grid = pane()->grid();
    QStyleOptionViewItem option;
    option.rect = grid->visualRect(at);
    // The delegate is called directly, as the view would call it. The unique_ptr destroys the
    // editor before the viewport that is its parent, and a deleted child takes itself off its
    // parent.
    std::unique_ptr<QWidget> editor(grid->itemDelegateForColumn(1)->createEditor(grid->viewport(), option, at));
    ASSERT_TRUE(editor);
    editor->setGeometry(option.rect);
    // The text, and both buttons, whole in the column's width.
    EXPECT_LE(editor->minimumSizeHint().width(), grid->columnWidth(1));
    auto *text = editor->findChild<QLabel *>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "#fcfcfc");
    EXPECT_TRUE(editor->findChild<QWidget *>(QStringLiteral("other")));
    EXPECT_TRUE(editor->findChild<QWidget *>(QStringLiteral("default")));
    designer_test::grab(*editor, "designer_colour_editor.png");
}
