// The shell's dialogs on their own: every template builds its controls by id, the context
// help says once that there is no help file, the message dialog keeps its bit, the input
// dialog takes only 16-bit numbers, the tree dialog puts each item under its parent, the
// unsupported-version report, and the special-key, link, paste-test and picture dialogs.
#include "shell/ui/CAuxDlg.h"
#include "shell/ui/CBmpDlg.h"
#include "shell/ui/CGenInput.h"
#include "shell/ui/CKeysDialog.h"
#include "shell/ui/CPasteTestDlg.h"
#include "shell/ui/CSupport.h"
#include "shell/ui/CTipOfDay.h"
#include "shell/ui/CUnsuppDlg.h"
#include "shell/ui/ContextHelp.h"
#include "shell/ui/DialogHost.h"
#include "shell/ui/DialogStrings.h"
#include "shell/ui/VersionString.h"
#include "shell/ui/WebUpdateButton.h"

#include "DialogDriver.h"
#include "support/CMsgDlg.h"
#include "support/LibraryBoxes.h"
#include "terminal/ScanCodeKeyboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QScrollArea>
#include <QLabel>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>

namespace app::ui {
namespace {

using dialogtest::HelpRequests;
using dialogtest::saveGrab;
using dialogtest::whenDialogOpens;

// Texts of the message boxes raised through the library, in order. SetUp empties it, so a size
// check counts the boxes of one test; a test that runs several dialogs in a loop has to clear it
// itself.
std::vector<std::string> g_boxes;

// Stands in for the real message box: it keeps the text and answers OK at once, so a refused entry
// or a help request does not leave a test waiting for a click.
int recordBox(const std::string &text, unsigned, unsigned)
{
    g_boxes.push_back(text);
    return msgbox::kIdOk;
}

// The host the dialogs question while they run. Tests set its public fields before the dialog that
// reads them is built or opened; the defaults describe a run with no connection, no options and no
// dialog time-out.
class FakeHost : public DialogHost {
public:
    std::optional<ConnectedHost> connectedHost() const override { return connected; }
    // True when at least one bit of the mask is set, not necessarily all of them.
    bool isOptionOn(uint32_t mask) const override { return (options & mask) != 0; }
    unsigned reportedVersion() const override { return reported; }
    unsigned dialogTimeoutSeconds() const override { return timeout; }
    std::optional<bool> webUpdateAvailable() const override { return webAvailable; }
    // Counts the requests and answers that no query was started, which is the answer that makes
    // the web update button go grey after a click.
    bool queryWebUpdate() override
    {
        ++queries;
        return false;
    }

    std::optional<ConnectedHost> connected;
    uint32_t options = 0;
    // Versions are held in hundredths: 320 reads as 3.20 and 260 as 2.60. A time-out of 0 leaves a
    // dialog open until something closes it, while 1 ends it after about a second.
    unsigned reported = 320, timeout = 0, queries = 0;
    // Three states: empty leaves the web update button usable, so a click reaches queryWebUpdate,
    // while false greys it from the start.
    std::optional<bool> webAvailable;
};

// Installs the recording box handler and the fake host around each test. Both are program-wide
// settings, so the previous ones are put back afterwards and tests do not see each other's state.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDialogStrings();
        g_boxes.clear();
        m_oldBox = SetLibraryBoxHandler(recordBox);
        // The program now holds a pointer into this fixture. TearDown has to replace it before the
        // fixture is destroyed, or later dialogs would use a dead host.
        m_oldHost = SetDialogHost(&host);
    }
    void TearDown() override
    {
        SetDialogHost(m_oldHost);
        SetLibraryBoxHandler(m_oldBox);
    }

    FakeHost host;

private:
    LibraryBoxHandler m_oldBox = nullptr;
    DialogHost *m_oldHost = nullptr;
};

// Compares each template with the dialog built from it: each item with an id of its own must
// exist, lie within the dialog and sit exactly where its dialog units place it.
TEST_F(Dialogs, EveryTemplateBuildsItsControlsByIdInsideTheDialog)
{
    for (const unsigned id : {30740u, 243u, 30751u, 208u, 209u, 242u, 119u, 188u, 260u, 238u, 122u, 100u}) {
        const DlgTemplate *t = FindDialogTemplate(id);
        ASSERT_NE(t, nullptr) << id;
        CTemplateDlg dialog(id, nullptr);
        dialog.show();
        for (const DlgItem &item : t->items) {
            // Static texts share this one id, so looking it up could not tell which of them was
            // found.
            if (item.id == IDC_STATIC)
                continue;
            QWidget *control = dialog.GetDlgItem(item.id);
            ASSERT_NE(control, nullptr) << "template " << id << " control " << item.id;
            EXPECT_TRUE(dialog.rect().contains(control->geometry())) << "template " << id << " control " << item.id;
            EXPECT_EQ(control->geometry(), dialog.dialogUnitsToPixels(item.x, item.y, item.cx, item.cy));
        }
        saveGrab(dialog, "template_" + std::to_string(id));
    }
    // An id without a template still gives a dialog object; it has no controls, and a lookup
    // answers null instead of failing.
    CTemplateDlg missing(4242, nullptr);
    EXPECT_EQ(missing.GetDlgItem(IDOK), nullptr);
}

TEST_F(Dialogs, HelpIsAskedOnlyForTableControlsAndSaysOnceThatThereIsNoHelpFile)
{
    CKeysDialog dialog;
    dialog.show();
    HelpRequests requests;
    // F1 on OK: not in the table, handled and silent.
    dialog.GetDlgItem(IDOK)->setFocus();
    // The event goes to the dialog itself, so the control that has the focus at that moment
    // decides what help is asked for. The same event is sent again below after the focus has
    // moved.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &f1);
    EXPECT_TRUE(dialog.OnHelpInfo(IDOK));
    // A right click on OK asks for context help although OK is not in the table.
    QWidget *ok = dialog.GetDlgItem(IDOK);
    const QPoint at = ok->geometry().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, dialog.mapToGlobal(at));
    QApplication::sendEvent(&dialog, &click);
    // F1 on a table control and the Help button ask again; only the first said so.
    dialog.GetDlgItem(CKeysDialog::kAltKey)->setFocus();
    QApplication::sendEvent(&dialog, &f1);
    app::ui::dialogtest::clickButton(dialog, IDHELP);
    // Three requests are expected from five actions: the right click, F1 on the Alt key control
    // and the Help button. F1 on OK and the direct OnHelpInfo call leave no entry.
    EXPECT_EQ(requests.take(), (std::vector<int>{int(HelpCommand::ContextMenu), int(HelpCommand::ControlHelp),
                                                 int(HelpCommand::Context)}));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "No help file is installed with this version of the program.");
}

TEST_F(Dialogs, TheMessageDialogIsNotShownWhileItsBitIsClear)
{
    // 0x10 shares no bit with the mask 0x40000000, and the dialog is not forced, so DoModal has to
    // return IDOK without a window and without touching the flags.
    uint32_t flags = 0x10;
    CTipOfDay tip("hello", &flags, 0x40000000, false);
    EXPECT_TRUE(tip.suppressed());
    EXPECT_EQ(tip.DoModal(), IDOK);
    EXPECT_FALSE(tip.isVisible());
    // A closed dialog is invisible too, so the visibility check alone would not prove that none
    // was opened. This attribute is set once a native window exists.
    EXPECT_FALSE(tip.testAttribute(Qt::WA_WState_Created)) << "no window was made";
    EXPECT_EQ(flags, 0x10u);
}

TEST_F(Dialogs, TheInvertedBoxClearsTheBitWhenTickedAndSetsItWhenCleared)
{
    // Plain bit set: inverted, the box starts clear; ticking it and OK clears the bit.
    uint32_t flags = 0x40000000 | 0x1;
    {
        CTipOfDay tip("Upgrade the host", &flags, 0x40000000, false, {}, true);
        // The action has to be registered before DoModal, which does not return until the dialog
        // closes; the action then runs from inside that modal loop.
        whenDialogOpens<CTipOfDay>([](CTipOfDay &d) {
            EXPECT_FALSE(d.item<QCheckBox>(CTipOfDay::kCheck)->isChecked());
            EXPECT_NE(d.GetDlgItemText(CTipOfDay::kMessage).find("Beta 3.20.01 ["), std::string::npos);
            EXPECT_NE(d.GetDlgItemText(CTipOfDay::kMessage).find("] \nUpgrade the host"), std::string::npos);
            saveGrab(d, "tip_of_day");
            d.item<QCheckBox>(CTipOfDay::kCheck)->setChecked(true);
            app::ui::dialogtest::clickButton(d, IDOK);
        });
        EXPECT_EQ(tip.DoModal(), IDOK);
    }
    EXPECT_EQ(flags, 0x1u);
    // Forced, with its own caption and box text: clearing the ticked box sets the bit again.
    {
        // The bit is clear by now, so the fourth argument is what makes the dialog open. With the
        // box inverted, a clear bit shows as a ticked box.
        CTipOfDay tip("again", &flags, 0x40000000, true, "Warn me", true, "Host version");
        whenDialogOpens<CTipOfDay>([](CTipOfDay &d) {
            EXPECT_EQ(d.windowTitle(), "Host version");
            EXPECT_EQ(d.item<QCheckBox>(CTipOfDay::kCheck)->text(), "Warn me");
            EXPECT_TRUE(d.item<QCheckBox>(CTipOfDay::kCheck)->isChecked());
            d.item<QCheckBox>(CTipOfDay::kCheck)->setChecked(false);
            app::ui::dialogtest::clickButton(d, IDOK);
        });
        EXPECT_EQ(tip.DoModal(), IDOK);
    }
    EXPECT_EQ(flags, 0x40000001u);
}

// A report of many lines (the host features a server lacks) shows every line: the dialog grows
// and its box and button move below the text; a text taller than the screen scrolls.
TEST_F(Dialogs, TheMessageDialogShowsEveryLineOfALongReport)
{
    // 3 and 14 lines must be shown by growing the dialog, whereas 400 lines must end up in a
    // scroll area.
    const struct {
        int lines;
        bool scrolls;
    } cases[] = {{3, false}, {14, false}, {400, true}};
    for (const auto &c : cases) {
        std::string report;
        for (int i = 1; i <= c.lines; ++i)
            report += "\nFeature " + std::to_string(i) + " is not supported by this server";
        uint32_t flags = 0x40000000;
        CTipOfDay tip(report, &flags, 0x40000000, true);
        whenDialogOpens<CTipOfDay>([&](CTipOfDay &d) {
            auto *label = d.item<QLabel>(CTipOfDay::kMessage);
            ASSERT_NE(label, nullptr);
            // A widget placed in a QScrollArea is a child of its viewport, so the area is two
            // parents up. For the short reports the label itself is the place to measure.
            const QWidget *place = c.scrolls ? label->parentWidget()->parentWidget() : label;
            EXPECT_EQ(qobject_cast<const QScrollArea *>(place) != nullptr, c.scrolls) << c.lines;
            // The label or scroll area may be nested, so its rectangle is converted to dialog
            // coordinates before it is compared with the box and the button.
            const QRect text(place->mapTo(&d, QPoint(0, 0)), place->size());
            if (!c.scrolls) {
                // heightForWidth gives the height the wrapped text needs at the label's present
                // width; a smaller label would cut off its last lines. Inside a scroll area a part
                // of the text is meant to be out of sight.
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << c.lines;
            }
            for (int id : {int(CTipOfDay::kCheck), int(IDOK)}) {
                const QWidget *below = d.GetDlgItem(id);
                // QRect::bottom is the last row inside the rectangle, so a control that begins
                // directly below the text passes.
                EXPECT_GE(below->y(), text.bottom()) << c.lines << " " << id;
                EXPECT_LE(below->geometry().bottom(), d.height()) << c.lines << " " << id;
            }
            if (d.screen()) {
                EXPECT_LE(d.height(), d.screen()->availableGeometry().height()) << c.lines;
            }
            app::ui::dialogtest::clickButton(d, IDOK);
        });
        tip.DoModal();
    }
}

TEST_F(Dialogs, TheMessageDialogClosesItselfAfterTheDialogTimeOutAndKeepsTheBox)
{
    host.timeout = 1;
    uint32_t flags = 0x40000000;
    {
        CTipOfDay tip("timed", &flags, 0x40000000, false);
        // The action clears the box and leaves the dialog open, so the time-out of one second is
        // the one thing that ends DoModal.
        whenDialogOpens<CTipOfDay>([](CTipOfDay &d) { d.item<QCheckBox>(CTipOfDay::kCheck)->setChecked(false); });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(tip.DoModal(), IDOK);
        // The limit is 900 ms for a time-out of 1000 ms, which leaves room for a timer that fires
        // slightly early yet still rules out a dialog that closes at once.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    }
    EXPECT_EQ(flags, 0u) << "the cleared box was written back";
    // Without flags the box is hidden.
    CTipOfDay plain("no flags", nullptr, 0x1, true);
    // The dialog must be shown first: children of a hidden window count as invisible anyway, and
    // the check of the box would then prove nothing.
    plain.show();
    EXPECT_FALSE(plain.item<QCheckBox>(CTipOfDay::kCheck)->isVisible());
    EXPECT_FALSE(plain.item<QCheckBox>(CTipOfDay::kCheck)->isEnabled());
}

TEST_F(Dialogs, TheNumberFieldTakesOnlySixteenBitNumbers)
{
    // The rows sit on both sides of the 16-bit limits: 32767 and -32768 are taken, 32768 and
    // -32769 are not. Blanks around a number and a leading plus are accepted, trailing letters are
    // not.
    const struct {
        const char *typed;
        bool taken;
        int16_t value;
    } kCases[] = {
        {"32768", false, 0},    {"-32769", false, 0},     {"12x", false, 0},  {"", false, 0},
        {"32767", true, 32767}, {"-32768", true, -32768}, {" 42 ", true, 42}, {"+7", true, 7},
    };
    for (const auto &c : kCases) {
        // SetUp clears the list once for the whole test, but each refused row expects exactly one
        // box of its own.
        g_boxes.clear();
        // The int16_t argument selects the number form of the dialog; a std::string in its place
        // selects the text form used in the next test.
        CGenInput input(int16_t(5), "Port", "Which port?", "Number:");
        bool stayedOpen = false;
        whenDialogOpens<CGenInput>([&](CGenInput &d) {
            EXPECT_EQ(d.GetDlgItemText(CGenInput::kValue), "5");
            EXPECT_EQ(d.GetDlgItemText(CGenInput::kPrompt), "Which port?");
            EXPECT_EQ(d.GetDlgItemText(CGenInput::kLabel), "Number:");
            EXPECT_EQ(d.windowTitle(), "Port");
            // Asks the dialog for its focus widget, which does not depend on the window having
            // been activated.
            EXPECT_EQ(d.focusWidget(), d.GetDlgItem(CGenInput::kValue));
            d.item<QLineEdit>(CGenInput::kValue)->setText(c.typed);
            app::ui::dialogtest::clickButton(d, IDOK);
            // A refused number leaves the dialog open after OK. It then needs Cancel, or DoModal
            // would not return, as no time-out is set here.
            stayedOpen = d.isVisible();
            if (stayedOpen)
                app::ui::dialogtest::clickButton(d, IDCANCEL);
        });
        const int result = input.DoModal();
        EXPECT_EQ(result, c.taken ? IDOK : IDCANCEL) << c.typed;
        EXPECT_EQ(stayedOpen, !c.taken) << c.typed;
        // A refused entry must not leak into the member: for "32768" OK raises the box, Cancel
        // closes the dialog and the value is still the 5 given at the start.
        EXPECT_EQ(input.m_nValue, c.taken ? c.value : 5) << c.typed;
        if (!c.taken) {
            ASSERT_EQ(g_boxes.size(), 1u) << c.typed;
            EXPECT_EQ(g_boxes[0], "Please enter an integer between -32768 and 32767.");
        }
    }
}

TEST_F(Dialogs, TheTextFormTakesALineAndCancelKeepsWhatWasGiven)
{
    CGenInput text(std::string("old"), "", "Key text", "Text:");
    whenDialogOpens<CGenInput>([](CGenInput &d) {
        EXPECT_EQ(d.focusWidget(), d.GetDlgItem(CGenInput::kText)); // the window's own: the application's follows a window activation that may come later
        EXPECT_TRUE(d.windowTitle().isEmpty());
        saveGrab(d, "gen_input_text");
        d.item<QLineEdit>(CGenInput::kText)->setText("new line");
        app::ui::dialogtest::clickButton(d, IDCANCEL);
    });
    // The field held "new line" when Cancel was clicked, so this shows that the text is copied to
    // the member on OK and not while it is typed.
    EXPECT_EQ(text.DoModal(), IDCANCEL);
    EXPECT_EQ(text.m_strText, "old");
    EXPECT_EQ(text.m_nValue, 0);

    whenDialogOpens<CGenInput>([](CGenInput &d) {
        d.item<QLineEdit>(CGenInput::kText)->setText("new line");
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    // The same object is opened a second time after the cancelled run and has to accept the entry
    // as if it were new.
    EXPECT_EQ(text.DoModal(), IDOK);
    EXPECT_EQ(text.m_strText, "new line");

    // A template without the label and the fields opens and closes without complaint.
    CGenInput bare(std::string("x"), "Bare", "", "", CAuxDlg::kMixerTree);
    whenDialogOpens<CGenInput>([](CGenInput &d) { app::ui::dialogtest::clickButton(d, IDOK); });
    EXPECT_EQ(bare.DoModal(), IDOK);
    // Without a text field there is nothing to read back, so OK leaves the given text as it was.
    EXPECT_EQ(bare.m_strText, "x");
}

TEST_F(Dialogs, TreeItemsGoUnderParentsAddedBeforeThemElseAtTheRoot)
{
    CAuxDlg dialog(CAuxDlg::kMixerTree);
    // AddTreeItem hands each item's index back through its second argument, counting from 0. A
    // later item names that index as its parent, and -1 means the root.
    int a = -1, b = -1, c = -1, d = -1;
    ASSERT_TRUE(dialog.AddTreeItem("Mixer", a, -1));
    // Index 2 does not exist yet at this point. "Capture" receives it on the next line, but the
    // orphan stays at the root and is not moved under it.
    ASSERT_TRUE(dialog.AddTreeItem("Orphan", b, 2)); // its parent comes later
    ASSERT_TRUE(dialog.AddTreeItem("Capture", c, -1));
    ASSERT_TRUE(dialog.AddTreeItem("Master volume", d, a));
    EXPECT_EQ(d, 3);
    whenDialogOpens<CAuxDlg>([&](CAuxDlg &dlg) {
        auto *tree = dlg.item<QTreeWidget>(CAuxDlg::kTree);
        ASSERT_EQ(tree->topLevelItemCount(), 3);
        const QStringList roots{tree->topLevelItem(0)->text(0), tree->topLevelItem(1)->text(0),
                                tree->topLevelItem(2)->text(0)};
        EXPECT_EQ(roots, (QStringList{"Capture", "Mixer", "Orphan"})) << "sorted by text";
        QTreeWidgetItem *mixer = tree->topLevelItem(1);
        ASSERT_EQ(mixer->childCount(), 1);
        EXPECT_EQ(mixer->child(0)->text(0), "Master volume");
        // The selection follows the order of adding, not of display: "Capture" is sorted to the
        // top, yet "Mixer" with index 0 is current.
        EXPECT_EQ(tree->currentItem(), mixer) << "the first item added";
        tree->expandAll();
        saveGrab(dlg, "pick_tree");
        app::ui::dialogtest::clickButton(dlg, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(Dialogs, ThePickListShowsItsStringsInIndexOrderAndGivesTheChosensIndex)
{
    CAuxDlg dialog(CAuxDlg::kPickList);
    // The strings are added with the higher index first, so the order in the list can only come
    // from the indexes, not from the calls.
    ASSERT_TRUE(dialog.AddString("[DevID=7]- seven", 7));
    ASSERT_TRUE(dialog.AddString("[DevID=2]- two", 2));
    whenDialogOpens<CAuxDlg>([&](CAuxDlg &dlg) {
        auto *list = dlg.item<QListWidget>(CAuxDlg::kList);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), "[DevID=2]- two") << "index order";
        EXPECT_EQ(list->currentRow(), 0);
        list->setCurrentRow(1);
        app::ui::dialogtest::clickButton(dlg, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    std::string text;
    // The answer is the index given to AddString, not the row: row 1 holds the string added with
    // 7.
    EXPECT_EQ(dialog.GetSelection(text), 7);
    EXPECT_EQ(text, "[DevID=7]- seven");

    // One string leaves nothing to choose: no window, and that string is the choice.
    CAuxDlg single(CAuxDlg::kPickList);
    single.AddString("only", 3);
    // No action is registered for this dialog, so a window that did open would have nobody to
    // close it and the test would hang here.
    EXPECT_EQ(single.DoModal(), IDOK);
    EXPECT_FALSE(single.isVisible());
    EXPECT_EQ(single.GetSelection(text), 3);
    EXPECT_EQ(text, "only");
    CAuxDlg empty(CAuxDlg::kPickList);
    empty.AddString("", 0);
    EXPECT_EQ(empty.DoModal(), IDCANCEL);
}

TEST_F(Dialogs, TheUnsupportedReportNamesTheVersionsOnlyWhenTheHostIsBelow)
{
    // The version line appears when the present version is lower than a required one. A
    // requirement of 0 means none, and equal versions such as 305 and 305 do not count as below.
    const struct {
        uint16_t required, present;
        bool versionLine;
    } kCases[] = {{0, 100, false}, {305, 305, false}, {310, 305, true}, {310, 400, false}};
    for (const auto &c : kCases) {
        // The text is built without opening the dialog, so the table can be run without a modal
        // loop.
        const std::string report =
            CUnsuppDlg("Extended function 7", "detail text", false, c.required, c.present).ReportText();
        EXPECT_EQ(report.find("Extended function 7"), std::string::npos) << "the text needs option 0x40";
        EXPECT_NE(report.find("] \n\ndetail text"), std::string::npos);
        EXPECT_EQ(report.find("needs host version") != std::string::npos, c.versionLine) << c.required;
    }
    host.options = 0x40;
    // The minor number keeps two digits: 310 is written as 3.10 and 305 as 3.05. With option 0x40
    // the title stands on a line of its own before the detail text.
    EXPECT_NE(
        CUnsuppDlg("Extended function 7", "d", false, 310, 305)
            .ReportText()
            .find("] \n\nExtended function 7\nd\n\nThis needs host version 3.10 or later; the host runs version 3.05."),
        std::string::npos);

    // The version line of a connected, encrypted host and of a reported version the user chose.
    host.connected = ConnectedHost{412, 4, "AES-256"};
    // This assignment replaces the options, so 0x40 from the check above is off again. The
    // reported version needs this bit, and it must also differ from 320, as the second call below
    // shows.
    host.options = 0x800000;
    host.reported = 260;
    std::string version;
    GetVersionString(version, true);
    EXPECT_NE(
        version.find("] \nHost server version 4.12 [encrypted with AES-256 (4)]\nVersion reported to the host: 2.60"),
        std::string::npos)
        << version;
    host.reported = 320;
    EXPECT_EQ(GetVersionString(version, true).find("reported"), std::string::npos);

    CUnsuppDlg dialog("t", "d", false, 0, 0);
    whenDialogOpens<CUnsuppDlg>([](CUnsuppDlg &d) {
        saveGrab(d, "unsupported");
        // The fake host leaves availability open, so the button can be clicked. The click makes
        // the one query counted below, and the refusal greys the button.
        app::ui::dialogtest::clickButton(d, kWebUpdateButton);
        EXPECT_FALSE(d.GetDlgItem(kWebUpdateButton)->isEnabled()) << "no query was started";
        d.item<QCheckBox>(CUnsuppDlg::kDontShow)->setChecked(true);
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.m_bDontShow);
    EXPECT_EQ(host.queries, 1u);
}

TEST_F(Dialogs, AnUnattendedRunIsNotHeldUpByTheReport)
{
    host.timeout = 1;
    CUnsuppDlg dialog("t", "d", false, 0, 0);
    // Nothing clicks a button here; the time-out closes the report and counts as OK. The "don't
    // show" choice stays off because nobody ticked it.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.m_bDontShow);
}

TEST_F(Dialogs, TheWebUpdateButtonFollowsTheWebUpdateObject)
{
    // A definite false greys the button as the dialog is built, before any click could start a
    // query.
    host.webAvailable = false;
    CUnsuppDlg dialog("t", "d", false, 0, 0);
    dialog.show();
    EXPECT_FALSE(dialog.GetDlgItem(kWebUpdateButton)->isEnabled());
}

// The members hold rows of the key tables, not key codes, and -1 stands for no row. The test sets
// rows before the dialog, changes them in it and then looks up the key codes of the rows it gets
// back.
TEST_F(Dialogs, TheSpecialKeysDialogWorksInRowsOfItsKeyTables)
{
    CKeysDialog keys;
    keys.m_nFunctionKey = -1; // F1, which is no hot key
    keys.m_nFirstModifier = 1;
    keys.m_bF1Key = 1;
    whenDialogOpens<CKeysDialog>([](CKeysDialog &d) {
        auto *function = d.item<QComboBox>(CKeysDialog::kFunctionKey);
        // The list starts at F2, so a row is two less than the number of its function key: row 3
        // is F5.
        ASSERT_EQ(function->count(), 11);
        EXPECT_EQ(function->itemText(0), "F2");
        EXPECT_EQ(function->currentIndex(), -1);
        EXPECT_EQ(d.item<QComboBox>(CKeysDialog::kFirstModifier)->currentText(), "Ctrl");
        EXPECT_EQ(d.item<QComboBox>(CKeysDialog::kSecondModifier)->count(), 3);
        EXPECT_TRUE(d.item<QCheckBox>(CKeysDialog::kF1Key)->isChecked());
        function->setCurrentIndex(3);
        d.item<QComboBox>(CKeysDialog::kSecondModifier)->setCurrentIndex(2);
        d.item<QCheckBox>(CKeysDialog::kPrintScreenKey)->setChecked(true);
        saveGrab(d, "special_keys");
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    EXPECT_EQ(keys.DoModal(), IDOK);
    ASSERT_EQ(keys.m_nFunctionKey, 3);
    // Ties the row to its key code: 0x74 is the virtual key of F5. In the same way row 2 of the
    // modifiers below is 0x10, the Shift key.
    EXPECT_EQ(kHotKeys[3].virtualKey, 0x74);
    ASSERT_EQ(keys.m_nSecondModifier, 2);
    EXPECT_EQ(kModifierKeys[2].virtualKey, 0x10);
    EXPECT_EQ(keys.m_bPrintScreenKey, 1);
    EXPECT_EQ(keys.m_bAltKey, 0);
}

TEST_F(Dialogs, TheLinkKindInUseCannotBeSwitchedOff)
{
    // The arguments are the network switch, the serial switch and the link in use. The box of the
    // link in use is shown greyed, so its value comes back unchanged while serial can be switched
    // on.
    CSupport support(true, false, CSupport::kNetwork);
    whenDialogOpens<CSupport>([](CSupport &d) {
        EXPECT_FALSE(d.GetDlgItem(CSupport::kNetwork)->isEnabled());
        EXPECT_TRUE(d.GetDlgItem(CSupport::kSerial)->isEnabled());
        saveGrab(d, "support");
        d.item<QCheckBox>(CSupport::kSerial)->setChecked(true);
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    EXPECT_EQ(support.DoModal(), IDOK);
    EXPECT_EQ(support.m_bNetwork, 1);
    EXPECT_EQ(support.m_bSerial, 1);
}

// A keyboard host that records what the keyboard sends.
class RecordingKeys : public terminal::KeyboardHost {
public:
    bool isConnected() const override { return true; }
    bool isPasting() const override { return false; }
    void setPasting(bool) override {}
    long emulationSend(std::span<const uint8_t> bytes, uint16_t) override
    {
        // The bytes are stored before onSend runs, so a callback that looks at sent already finds
        // them there.
        sent.insert(sent.end(), bytes.begin(), bytes.end());
        if (onSend)
            onSend();
        // Reports the full length as sent, so the keyboard has no remainder to deal with.
        return long(bytes.size());
    }
    // Queued bytes join the same list as direct ones, which keeps the overall order comparable.
    // They do not trigger onSend.
    void queuePendingSend(std::span<const uint8_t> bytes) override
    {
        sent.insert(sent.end(), bytes.begin(), bytes.end());
    }
    uint16_t charPacing() const override { return 0; }
    bool useAltNumTyping() const override { return false; }
    bool oddKeyboard() const override { return false; }
    bool numLockFixUpOff() const override { return false; }
    bool numLockOn() const override { return true; }
    void setNumLock(bool) override {}
    bool lightsByte(uint8_t &) const override { return false; }
    void updateLights() override {}
    void kbdLayoutTick() override {}
    // Returns at once, so the pacing a test asks for costs no real time here.
    void delayMs(uint32_t) override {}

    std::vector<uint8_t> sent;
    std::function<void()> onSend;
};

// Gives the bytes a fresh keyboard sends for some typing. The tests below use it for their
// expected values, so they compare the dialog with direct typing and need not spell out how a
// character is encoded.
std::vector<uint8_t> typed(const std::function<void(terminal::ScanCodeKeyboard &)> &typing)
{
    RecordingKeys host;
    terminal::ScanCodeKeyboard keys(host);
    typing(keys);
    return host.sent;
}

TEST_F(Dialogs, ThePasteTestTypesTheTextWithOneReturnEachTime)
{
    RecordingKeys keysHost;
    terminal::ScanCodeKeyboard keys(keysHost);
    CPasteTestDlg paste(&keys, 5);
    whenDialogOpens<CPasteTestDlg>([](CPasteTestDlg &d) {
        d.item<QLineEdit>(CPasteTestDlg::kText)->setText("ls");
        saveGrab(d, "paste_test");
        app::ui::dialogtest::clickButton(d, CPasteTestDlg::kTypeText);
        // The second click shows that the return is added to what is typed and not to the field:
        // two clicks give "ls" and a return twice, with no doubled return.
        app::ui::dialogtest::clickButton(d, CPasteTestDlg::kTypeText);
        app::ui::dialogtest::clickButton(d, IDCANCEL);
    });
    EXPECT_EQ(paste.DoModal(), IDCANCEL);
    EXPECT_EQ(keysHost.sent, typed([](terminal::ScanCodeKeyboard &k) {
                  k.SimulateKbdStr("ls\r");
                  k.SimulateKbdStr("ls\r");
              }));
    // Cancel is how this dialog is left, so the text is kept even then, unlike in the input
    // dialog.
    EXPECT_EQ(paste.m_strText, "ls");
}

TEST_F(Dialogs, ACancelledCharacterTableStopsAndStillEndsWithTheDashedLine)
{
    RecordingKeys keysHost;
    terminal::ScanCodeKeyboard keys(keysHost);
    CPasteTestDlg paste(&keys, 7);
    const std::string heading = "\nASCII Windows Table: [0..255]- Char Pacing=7 msec\n";
    // The reference run is the heading followed by codes 0 to 65, and 65 is 'A'. Its length tells
    // the callback below when to cancel, so the heading must match the dialog's own, including the
    // pacing of 7.
    const std::vector<uint8_t> upToA = typed([&](terminal::ScanCodeKeyboard &k) {
        k.SimulateKbdStr(heading);
        for (int c = 0; c <= 65; ++c)
            k.SimulateKbd(uint8_t(c));
    });
    // Cancel the progress box as soon as the 'A' is out.
    keysHost.onSend = [&] {
        // The sizes are compared with "at least" because one send may carry several bytes. The
        // progress box is checked as well, since the pointer is null when no table is running.
        if (keysHost.sent.size() >= upToA.size() && paste.progress())
            if (auto *cancel = qobject_cast<QAbstractButton *>(paste.progress()->Control(CMsgDlg::kCancelButton)))
                cancel->click();
    };
    whenDialogOpens<CPasteTestDlg>([](CPasteTestDlg &d) {
        app::ui::dialogtest::clickButton(d, CPasteTestDlg::kCharTable);
        app::ui::dialogtest::clickButton(d, IDCANCEL);
    });
    paste.DoModal();
    // Exactly the reference bytes and then the dashed line: a 'B' typed after the cancel, or a
    // missing end line, would make the comparison fail.
    std::vector<uint8_t> expected = upToA;
    const std::vector<uint8_t> dashes =
        typed([](terminal::ScanCodeKeyboard &k) { k.SimulateKbdStr("\n-----------------------------\n"); });
    expected.insert(expected.end(), dashes.begin(), dashes.end());
    EXPECT_EQ(keysHost.sent, expected);
    EXPECT_EQ(paste.progress(), nullptr) << "the progress box is closed";
}

TEST_F(Dialogs, ThePictureTestTakesItsFileNumbersAndSwitches)
{
    CBmpDlg bmp("", "/var/cache/hostfiles");
    std::string askedFolder;
    // Replaces the file chooser with a fixed answer, so no second dialog opens, and keeps the
    // folder the chooser would have started in.
    bmp.askFile = [&](const std::string &, const std::string &folder) {
        askedFolder = folder;
        return std::optional<std::string>("/srv/pictures/logo.bmp");
    };
    whenDialogOpens<CBmpDlg>([](CBmpDlg &d) {
        app::ui::dialogtest::clickButton(d, CBmpDlg::kBrowse);
        EXPECT_EQ(d.GetDlgItemText(CBmpDlg::kFile), "/srv/pictures/logo.bmp");
        d.item<QLineEdit>(1002)->setText("10");
        // The largest value that fits in 32 bits; it has to arrive whole and not be cut or turned
        // negative.
        d.item<QLineEdit>(1005)->setText("4294967295");
        d.item<QLineEdit>(1006)->setText("-1");
        app::ui::dialogtest::clickButton(d, IDOK);
        // The refused OK raises the single box checked at the end; the dialog stays open so the
        // field can be corrected and confirmed again.
        EXPECT_TRUE(d.isVisible()) << "a negative number is refused";
        d.item<QLineEdit>(1006)->setText("7");
        d.item<QCheckBox>(1227)->setChecked(true);
        saveGrab(d, "picture_test");
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    EXPECT_EQ(bmp.DoModal(), IDOK);
    EXPECT_EQ(askedFolder, "/var/cache/hostfiles");
    EXPECT_EQ(bmp.m_strFile, "/srv/pictures/logo.bmp");
    // Choosing a file moves the folder along with it, away from the one given to the constructor.
    EXPECT_EQ(bmp.m_strFolder, "/srv/pictures");
    // Controls 1002, 1005 and 1006 fill places 0, 3 and 4, and fields left alone read as 0. The
    // box 1227 likewise fills place 6 of the switches below.
    EXPECT_EQ(bmp.m_dwNumbers, (std::array<uint32_t, 5>{10, 0, 0, 4294967295u, 7}));
    EXPECT_EQ(bmp.m_bSwitches, (std::array<int, 9>{0, 0, 0, 0, 0, 0, 1, 0, 0}));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Please enter a positive integer.");
}

} // namespace
} // namespace app::ui
