// Host forms on real widgets (offscreen), built and read through the DWM test host's
// commands: a form with buttons, option buttons, a text box, labels, a frame, a separator
// and a progress bar; clicks and keys with QTest reach the host as events after their 0xEF
// notice; Esc and the close box raise Terminate and the form stays; cwFinish leaves window 0;
// message boxes, resource scripts and menus. Each form's picture is saved under <build>/grabs/.
#include "HostFormsFixture.h"
#include "ShownWidgets.h"

#include <QClipboard>
#include <QFrame>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "remotegui/ui/CQuilledit.h"
#include "remotegui/ui/CalculatorPopup.h"
#include "remotegui/ui/CWMDialog.h"
#include "remotegui/ui/CWMListCtrl.h"
#include "remotegui/ui/CWMSpinButton.h"
#include "remotegui/ui/MenuControls.h"
#include "remotegui/ui/PictureBoxControl.h"
#include "remotegui/ui/QtHostWindows.h"
#include "remotegui/widgets/CwmMsgBox.h"
#include "remotegui/PropertyNames.h"
#include "terminal/ui/CFontMapper.h"
#include "terminal/ui/FontNames.h"
#include "remotegui/ui/SimpleControls.h"
#include "tests/common/testprocess.h"

namespace remotegui::test {
namespace {

using dwmhost::Bytes;
using dwmhost::Longs;
using dwmhost::Words;
using dwmhost::Command;
using namespace terminal;

// Window numbers are handed out in the order the windows are made, from 2 on after form 1. The
// values must therefore follow the order of the New calls in SetUp; a control added in the middle
// shifts all the numbers behind it.
enum : int { kForm = 1, kOk = 2, kCheck = 3, kFirstOption = 4, kSecondOption = 5, kName = 6, kLabel = 7,
             kProgress = 8, kGroup = 9, kLine = 10, kNotes = 11 };

class OrderForm : public HostForms {
protected:
    void SetUp() override
    {
        // The host chooses the form's number itself. After it come the position, column 10 and row
        // 3, and the size, 44 by 14, all in character cells and not in pixels.
        auto form = Run(Command(2, Words({kForm, 10, 3, 44, 14, wCLASS_FORM, 0, -1, 0})));
        ASSERT_EQ(form.header.rc, 0);
        ASSERT_EQ(Run(Command(91, Words({kForm})), {"Order"}).header.rc, 0);
        // Each result is compared with its constant, so a wrong order stops the setup here instead
        // of letting later tests address the wrong control.
        ASSERT_EQ(New(30, 11, 10, 2, wCLASS_BUTTON, kForm, "&OK"), kOk);
        ASSERT_EQ(New(2, 8, 16, 1, wCLASS_CHECK, kForm, "&Express"), kCheck);
        ASSERT_EQ(New(22, 7, 16, 1, wCLASS_OPTION, kForm, "&Card"), kFirstOption);
        ASSERT_EQ(New(22, 8, 16, 1, wCLASS_OPTION, kForm, "Ca&sh"), kSecondOption);
        ASSERT_EQ(New(10, 1, 20, 1, wCLASS_TEXT_BOX, kForm), kName);
        ASSERT_EQ(New(2, 1, 8, 1, wCLASS_LABEL, kForm, "&Name:"), kLabel);
        ASSERT_EQ(New(2, 11, 26, 1, wCLASS_PROGRESS, kForm), kProgress);
        ASSERT_EQ(New(20, 6, 20, 4, wCLASS_FRAME, kForm, "Payment"), kGroup);
        // A frame of height 0 becomes a separator line, while the frame above, four cells high,
        // becomes a group box.
        ASSERT_EQ(New(2, 10, 40, 0, wCLASS_FRAME, kForm), kLine);
        ASSERT_EQ(New(10, 3, 30, 2, wCLASS_TEXT_BOX, kForm), kNotes);
        dialog = WidgetOf<ui::CWMDialog>(kForm);
        ASSERT_TRUE(dialog);
        // Lets Qt handle the pending show and layout events, so that the tests find the widgets
        // visible and at their final places.
        QApplication::processEvents();
    }
    ui::CWMDialog *dialog = nullptr;
};

TEST_F(OrderForm, TheFormShowsItsControlsWhereTheCellsPutThem)
{
    EXPECT_EQ(dialog->windowTitle(), "Order");
    EXPECT_TRUE(dialog->isVisible());
    auto *ok = WidgetOf<QPushButton>(kOk);
    auto *name = WidgetOf<ui::CQuilledit>(kName);
    auto *notes = WidgetOf<ui::CQuilledit>(kNotes);
    ASSERT_TRUE(ok && name && notes);
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_EQ(ok->parentWidget(), dialog);
    EXPECT_TRUE(name->lineEdit()) << "one unit high: one line";
    EXPECT_TRUE(LinesOf(*notes)) << "three units high: several lines";
    // The box is one cell high, which is 16 pixels, and yet it is shown 22 pixels high: the
    // control gets more room than its cell so that a line of text fits within its border.
    EXPECT_EQ(name->geometry().height(), 22);
    EXPECT_TRUE(WidgetOf<QGroupBox>(kGroup));
    EXPECT_TRUE(WidgetOf<ui::CWMSeparator>(kLine));
    // Every control lies inside the form's client area.
    for (int n = kOk; n <= kNotes; ++n) {
        QWidget *w = WidgetOf<QWidget>(n);
        ASSERT_TRUE(w) << n;
        EXPECT_TRUE(dialog->rect().contains(w->geometry())) << "window " << n;
    }
    // The progress bar through cwProperty: a value set twice answers -1 the second time.
    auto property = [this](int code, int value, int action) {
        // The last number selects the direction: 1 sets the value and answers 0, or -1 if nothing
        // changed; 0 ignores the value passed and answers with the current one.
        return Run(Command(106, Longs({kProgress, code, value, action}))).header.rc;
    };
    EXPECT_EQ(property(HP_PROGRESS_MAX, 200, 1), 0);
    EXPECT_EQ(property(HP_PROGRESS_VALUE, 80, 1), 0);
    EXPECT_EQ(property(HP_PROGRESS_VALUE, 80, 1), -1);
    EXPECT_EQ(property(HP_PROGRESS_VALUE, 0, 0), 80);
    EXPECT_EQ(WidgetOf<ui::CWMProgress>(kProgress)->value(), 80);
    EXPECT_EQ(WidgetOf<ui::CWMProgress>(kProgress)->maximum(), 200);
    // A value outside the range puts the bar at the end it passed.
    EXPECT_EQ(property(HP_PROGRESS_VALUE, 300, 1), 0);
    EXPECT_EQ(property(HP_PROGRESS_VALUE, 0, 0), 200);
    // 250 is limited to 200 before it is compared, and the bar already stands at 200, so this
    // counts as setting the same value twice.
    EXPECT_EQ(property(HP_PROGRESS_VALUE, 250, 1), -1) << "still at the end";
    // Limited to 0, which differs from the current 200, so this answers 0 as a change.
    EXPECT_EQ(property(HP_PROGRESS_VALUE, -5, 1), 0);
    EXPECT_EQ(WidgetOf<ui::CWMProgress>(kProgress)->value(), 0);
    // These texts and the check mark are there for the saved picture; nothing after this checks
    // them.
    Run(Command(91, Words({kName})), {"Jane Doe"});
    Run(Command(91, Words({kNotes})), {"Leave at the door.\rRing twice."});
    WidgetOf<QCheckBox>(kCheck)->setChecked(true);
    SaveGrab(*dialog, "remotegui_order_form");
}

TEST_F(OrderForm, AClickReachesTheHostAsItsEventWithTheHostsBytes)
{
    // Has to come before the click: the host receives an event only for a window and event it has
    // asked for.
    Listen(kOk, wEVENT_Click);
    QTest::mouseClick(WidgetOf<QPushButton>(kOk), Qt::LeftButton);
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, wEVENT_Click);
    EXPECT_EQ(events[0].window, kOk);
    EXPECT_EQ(events[0].pid, 0x42);
    // What identifies the handler has to come back with the event. For window 2 that is process 2,
    // a callback of 0x100 plus the event's number, and run-time bytes that all hold 2, so bytes
    // belonging to another control would be noticed.
    EXPECT_EQ(events[0].proc, uint32_t(kOk));
    EXPECT_EQ(events[0].callback, 0x100u + wEVENT_Click);
    for (uint8_t b : events[0].runTime)
        EXPECT_EQ(b, kOk);
}

TEST_F(OrderForm, ButtonsWithoutAClickListenerRaiseChange)
{
    // Only Change is asked for. With no listener for Click, the same mouse click has to arrive as
    // Change, with the new check state in wParam1.
    Listen(kCheck, wEVENT_Change);
    QTest::mouseClick(WidgetOf<QCheckBox>(kCheck), Qt::LeftButton);
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, wEVENT_Change);
    EXPECT_EQ(events[0].wParam1, 1) << "checked";
    // Enter on the focused check box toggles it once.
    WidgetOf<QCheckBox>(kCheck)->setFocus();
    QTest::keyClick(WidgetOf<QCheckBox>(kCheck), Qt::Key_Return);
    // Events hands over only what has arrived since the last call, so one event here means that
    // Enter toggled the box once and the earlier click is not counted again.
    events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].wParam1, 0);
}

TEST_F(OrderForm, AnOptionButtonChecksItselfAloneInItsRing)
{
    Listen(kSecondOption, wEVENT_Click);
    // On the button's round mark: the rest of its row past the caption takes no clicks.
    const QPoint mark(6, WidgetOf<QRadioButton>(kFirstOption)->height() / 2);
    // The first option is checked so that the click on the second has something to uncheck. Only
    // the second has a listener, so this click adds no event. Both buttons are one cell high,
    // which lets them share the same point.
    QTest::mouseClick(WidgetOf<QRadioButton>(kFirstOption), Qt::LeftButton, {}, mark);
    QTest::mouseClick(WidgetOf<QRadioButton>(kSecondOption), Qt::LeftButton, {}, mark);
    EXPECT_FALSE(WidgetOf<QRadioButton>(kFirstOption)->isChecked());
    EXPECT_TRUE(WidgetOf<QRadioButton>(kSecondOption)->isChecked());
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].window, kSecondOption);
    EXPECT_EQ(events[0].wParam1, 1);
}

TEST_F(OrderForm, TypedTextRaisesKeysAndChangesAndIsReadBack)
{
    Listen(kName, wEVENT_Change);
    Listen(kName, wEVENT_KeyPress);
    QLineEdit *line = WidgetOf<ui::CQuilledit>(kName)->lineEdit();
    QTest::keyClicks(line, "ab");
    QTest::keyClick(line, Qt::Key_F2);
    auto events = Events();
    std::vector<std::pair<uint16_t, uint16_t>> got;
    // Only a key press has its wParam1 compared. For a Change it is replaced by 0, so the test
    // does not depend on what that event carries there.
    for (const auto &e : events)
        got.push_back({e.event, e.event == wEVENT_KeyPress ? e.wParam1 : 0});
    // The order matters: for each character the host hears of the key first and of the changed
    // text afterwards. F2 changes no text, so its key press has no Change behind it.
    const std::vector<std::pair<uint16_t, uint16_t>> want = {
        {wEVENT_KeyPress, 'a'}, {wEVENT_Change, 0}, {wEVENT_KeyPress, 'b'}, {wEVENT_Change, 0}, {wEVENT_KeyPress, 24}};
    EXPECT_EQ(got, want);
    auto answer = Run(Command(90, Longs({kName, 0, 0})));
    EXPECT_EQ(answer.header.rc, 0);
    // Reading the text gives two messages: the answer with its return code, which Run has taken
    // already, and then the text, ended by a zero byte.
    auto data = m_link->out.Next();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->body, (Bytes{'a', 'b', 0}));
}

TEST_F(OrderForm, TextBoxStylesChangeTheBox)
{
    auto *box = WidgetOf<ui::CQuilledit>(kName);
    // The text is set once and has to survive the changes of style below, including the one that
    // replaces the line edit with an edit of several lines.
    box->setControlText("secret");
    ASSERT_EQ(box->setTextBoxStyle(ui::CQuilledit::kPassword | ui::CQuilledit::kAutoHScroll, 0), 0);
    EXPECT_EQ(box->lineEdit()->echoMode(), QLineEdit::Password);
    SaveGrab(*dialog, "remotegui_password");
    // A style replaces the one before it and is not added to it, so leaving out the password bit
    // brings the readable text back.
    box->setTextBoxStyle(ui::CQuilledit::kAutoHScroll, 0);
    EXPECT_EQ(box->lineEdit()->echoMode(), QLineEdit::Normal);
    // Multi-line with Enter as Tab: made again, the text kept, Enter inserts nothing.
    ASSERT_EQ(box->setTextBoxStyle(0x0021, 0), 0);
    // The edit inside the box may have been made again, so it is looked up anew after a change of
    // style; a pointer from before could refer to a deleted widget.
    ASSERT_TRUE(LinesOf(*box));
    EXPECT_EQ(LinesOf(*box)->toPlainText(), "secret");
    QTest::keyClick(LinesOf(*box), Qt::Key_Return);
    EXPECT_EQ(LinesOf(*box)->toPlainText(), "secret");
    box->setTextBoxStyle(0x0400, 0);
    box->setTextBoxStyle(0x2000, 0);
    ASSERT_TRUE(BrowseButtonOf(*box));
    EXPECT_EQ(BrowseButtonOf(*box)->text(), "...");
}

// The executor's default font is "Courier New" (its stand-in here) fitted to the 8 by 16 cell;
// a text box takes it for edit font 0 and for a style of several lines.
TEST_F(OrderForm, TextBoxesTakeTheDefaultFontFittedToTheCell)
{
    const std::optional<terminal::LogFont> &font = m_dwm->defaultFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->face, "Courier New");
    EXPECT_EQ(font->charSet, terminal::OEM_CHARSET);
    EXPECT_EQ(font->weight, 400);
    // Fitting has to meet only one side of the cell, as a font that is exactly 16 pixels high need
    // not have characters exactly 8 pixels wide.
    const terminal::FontMeasure fitted = terminal::ui::CFontMapper::MeasureFont(*font, 0);
    EXPECT_TRUE(fitted.width == 8 || fitted.height == 16) << fitted.width << " x " << fitted.height;
    auto *name = WidgetOf<ui::CQuilledit>(kName);
    // Compares only what the cell size decides, the family and the pixel height. Other attributes
    // of the two fonts may differ without failing the test.
    auto same = [](const QFont &a, const QFont &b) { return a.family() == b.family() && a.pixelSize() == b.pixelSize(); };
    const QFont shown = terminal::ui::qtFont(*font);
    ASSERT_EQ(Run(Command(106, Longs({kName, HP_EDIT_FONT, 0, 1}))).header.rc, 0);
    EXPECT_TRUE(same(name->lineEdit()->font(), shown));
    // Font 1 is set last before the style changes, so finding the default font after the box is
    // made again shows that the style chose it and that it was not just left over.
    ASSERT_EQ(Run(Command(106, Longs({kName, HP_EDIT_FONT, 1, 1}))).header.rc, 0);
    EXPECT_TRUE(same(name->lineEdit()->font(), ui::QtHostWindows::FixedFont())) << "the view's font";
    ASSERT_EQ(Run(Command(89, Words({kName, 0x0001, 0, 0}))).header.rc, 0);
    ASSERT_TRUE(LinesOf(*name)) << "made again with several lines";
    EXPECT_TRUE(same(LinesOf(*name)->font(), shown));
}

TEST(Calculator, KeysGiveTheDesktopCalculatorsResults)
{
    // In "1+2*3=" the multiplication first completes 1+2 and then gives 3*3, so 9. In "12\b3" the
    // backspace removes the 2. A first digit replaces the start value, so 5 followed by "9" shows
    // 9, and after "=" the next operator goes on from the result: 2+3 is 5, plus 1 is 6.
    struct Case {
        double start;
        const char *keys;
        const char *display;
    } cases[] = {
        {0, "12+30=", "42"},      {7.5, "*2=", "15"},   {0, "1+2*3=", "9"}, // each operator applies the last
        {0, "10/4=", "2.5"},       {5, "9", "9"},        {0, "1..5", "1.5"},
        {0, "12\b3", "13"},       {0, "8/0=", "nan"},   {0, "8/0=C2", "2"},
        {3, "=", "3"},            {0, "2+3=+1=", "6"},
    };
    for (const Case &c : cases) {
        ui::Calculator calc(c.start);
        for (const char *k = c.keys; *k; ++k)
            calc.Press(QChar::fromLatin1(*k));
        // Lower case makes the test accept any spelling of "nan"; digits are not affected.
        EXPECT_EQ(calc.display().toLower(), c.display) << c.keys;
    }
}

TEST_F(OrderForm, TheCalculatorButtonPutsItsResultIntoTheBox)
{
    auto *box = WidgetOf<ui::CQuilledit>(kName);
    // The box's text is the calculator's start value, so the keys below work out 20*2+2, which is
    // 42.
    box->setControlText("20");
    ASSERT_EQ(box->setTextBoxStyle(ui::CQuilledit::kCalculator, 0), 0);
    ASSERT_TRUE(BrowseButtonOf(*box));
    EXPECT_FALSE(BrowseButtonOf(*box)->icon().isNull()) << "the calculator's picture";
    QApplication::processEvents();
    SaveGrab(*dialog, "remotegui_calculator_button");
    BrowseButtonOf(*box)->click();
    // The drop-down is a popup and not a modal window, so click returns at once and the test can
    // go on to type into it.
    auto *popup = qobject_cast<QFrame *>(QApplication::activePopupWidget());
    ASSERT_TRUE(popup) << "no calculator dropped down";
    SaveGrab(*popup, "remotegui_calculator");
    QTest::keyClicks(popup, "*2+2");
    // Return acts as the equals key and also ends the calculator: the result goes into the box and
    // the popup closes, which the two checks below expect.
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(box->controlText(), "42");
    EXPECT_FALSE(QApplication::activePopupWidget());
    // A later browse bit takes the calculator's place.
    box->setTextBoxStyle(ui::CQuilledit::kCalculator | ui::CQuilledit::kPlainBrowse, 0);
    EXPECT_TRUE(BrowseButtonOf(*box)->icon().isNull());
}

TEST_F(OrderForm, FiveCutsFromTheCaretToTheEnd)
{
    auto *box = WidgetOf<ui::CQuilledit>(kName);
    box->setControlText("ABCDEF");
    // The caret stands behind the third character, so "ABC" stays and "DEF" goes to the clipboard.
    // Nothing is selected beforehand; the caret alone decides what is cut.
    box->lineEdit()->setCursorPosition(3);
    QTest::keyClick(box->lineEdit(), Qt::Key_F5);
    EXPECT_EQ(box->lineEdit()->text(), "ABC");
    EXPECT_EQ(QApplication::clipboard()->text(), "DEF");
}

TEST_F(OrderForm, TerminateKeepsTheFormOpen)
{
    Listen(kForm, wEVENT_Terminate);
    // The close box and Esc are two separate ways to end a form. Each has to raise its own
    // Terminate, and as the form stays open after the first, the second still finds it there.
    dialog->close();
    QTest::keyClick(dialog, Qt::Key_Escape);
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    for (const auto &e : events) {
        EXPECT_EQ(e.event, wEVENT_Terminate);
        EXPECT_EQ(e.window, kForm);
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Run(Command(18, Words({kForm}))).header.rc, 1);
}

TEST_F(OrderForm, AltF4IsAMenuCommandOfTheFormNamingTheFocusedControl)
{
    Listen(kForm, wEVENT_Context);
    // The check box has its turn as if by a key, the button as if from a menu. Two controls are
    // used so that an event carrying a stale focus would be noticed.
    for (const int control : {kCheck, kOk}) {
        WidgetOf<QWidget>(control)->setFocus();
        ASSERT_TRUE(WidgetOf<QWidget>(control)->hasFocus()) << control;
        // The command is given directly, because the second argument then allows both cases: true
        // gives the 4 in lParam1, false gives 0.
        dialog->MenuCommand(ui::CWMDialog::kExitCommand, control == kCheck);
    }
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].wParam1, ui::CWMDialog::kExitCommand);
    EXPECT_EQ(events[0].lParam1, 4u) << "by a key";
    EXPECT_EQ(events[0].wParam2, kCheck) << "the control with the focus";
    EXPECT_EQ(events[1].lParam1, 0u);
    EXPECT_EQ(events[1].wParam2, kOk);
}

TEST_F(OrderForm, AMenuBarGrowsTheFormDownwardsAndKeepsTheControlsClear)
{
    auto *ok = WidgetOf<QPushButton>(kOk);
    // Position and frame are noted before the bar is attached, since the checks below are all
    // about the difference it makes.
    const QPoint before = ok->pos();
    const QRect frame = dialog->geometry();
    auto *bar = new QMenuBar;
    bar->addMenu("&File");
    dialog->AttachMenuBar(bar);
    const int grown = bar->sizeHint().height();
    ASSERT_GT(grown, 0);
    // With a bar 20 pixels high, for example, the button moves down by 20 and the form becomes 20
    // taller while its top edge stays, so each control keeps its distance from the bottom.
    EXPECT_EQ(ok->pos(), before + QPoint(0, grown));
    EXPECT_EQ(dialog->geometry().height(), frame.height() + grown);
    EXPECT_EQ(dialog->geometry().top(), frame.top()) << "where the host placed it, off the main window's bars";
    EXPECT_FALSE(bar->geometry().intersects(ok->geometry()));
    // Taking the bar away has to undo the shift completely; otherwise attaching one again and
    // again would push the controls further down each time.
    dialog->AttachMenuBar(nullptr);
    EXPECT_EQ(ok->pos(), before);
}

TEST_F(OrderForm, TabFollowsTheHostsTabOrder)
{
    // Keyboard focus belongs to the active window, so the form is made active before focus is set
    // and moved.
    QApplication::setActiveWindow(dialog);
    WidgetOf<QPushButton>(kOk)->setFocus();
    QTest::keyClick(WidgetOf<QPushButton>(kOk), Qt::Key_Tab);
    // After the button (2) the check box (3) comes; options take the focus as one group.
    EXPECT_TRUE(WidgetOf<QCheckBox>(kCheck)->hasFocus());
}

TEST_F(OrderForm, FinishLeavesOnlyWindowZero)
{
    // A QPointer turns null when its widget is deleted. The plain dialog pointer would keep its
    // old address after the next command and could not be tested.
    QPointer<QWidget> form = dialog;
    EXPECT_EQ(Run(Command(1)).header.rc, 0);
    EXPECT_EQ(m_dwm->windows().count(), 1u);
    EXPECT_FALSE(form);
}

TEST_F(HostForms, ASeparatorDrawsItsEtchedLineAlongItsLongerSide)
{
    // The line is inset by 8 pixels at both ends, so its length is the longer side less 16: 184 of
    // 200 and 84 of 100.
    struct Case {
        int width, height;
        QPoint start, step, across; // the shadow line's first pixel, its direction, the light line's offset
        int length;
    } cases[] = {{200, 2, {8, 0}, {1, 0}, {0, 1}, 184}, {2, 100, {0, 8}, {0, 1}, {1, 0}, 84}};
    for (const Case &c : cases) {
        ui::CWMSeparator line(nullptr);
        line.resize(c.width, c.height);
        const QImage image = line.grab().toImage();
        const QRgb shadow = line.palette().color(QPalette::Dark).rgb(), light = line.palette().color(QPalette::Light).rgb();
        const QRgb face = line.palette().color(QPalette::Button).rgb();
        for (int i = 0; i < c.length; ++i) {
            const QPoint p = c.start + c.step * i;
            ASSERT_EQ(image.pixel(p), shadow) << c.width << "x" << c.height << " at " << i;
            ASSERT_EQ(image.pixel(p + c.across), light) << c.width << "x" << c.height << " at " << i;
        }
        // The pixels just outside both ends have to show the plain face colour. For the 200 pixel
        // line these are x = 7 and x = 192, so a line one pixel too long at either end fails here.
        EXPECT_EQ(image.pixel(c.start - c.step), face);
        EXPECT_EQ(image.pixel(c.start + c.step * c.length), face);
    }
}

// Presses a button of the next modal box once it shows.
void PressInNextBox(const char *standardText, int ownId)
{
    // Has to be queued before the command that opens the box. Run does not return while a modal
    // box is open, so the timer can only fire from within the box's own event loop.
    QTimer::singleShot(0, [standardText, ownId] {
        // A failed assertion here leaves only the lambda and not the test that queued it.
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QPushButton *b = nullptr;
        // A standard box is searched by caption, with the shortcut mark removed, and the program's
        // own box by the button's id, which is its object name. A caller gives the one that fits.
        for (QPushButton *candidate : box->findChildren<QPushButton *>())
            if ((standardText && candidate->text().remove('&') == standardText) ||
                candidate->objectName() == QString::number(ownId))
                b = candidate;
        ASSERT_NE(b, nullptr);
        b->click();
    });
}

TEST_F(HostForms, MessageBoxesAnswerWithTheButtonPressed)
{
    // Yes and No, question, modal: the standard box.
    PressInNextBox("No", 0);
    // Run returns only once the queued press has closed the box, and its answer is then the
    // button: 7 for No.
    EXPECT_EQ(Run(Command(59, Words({0, 0, 0, 0x0034})), {"Save the order?", "Orders", ""}).header.rc, 7);
    // Yes, 134, No, 135: the program's own box, modal; button 134 answers 8.
    PressInNextBox(nullptr, 134);
    EXPECT_EQ(Run(Command(59, Words({0, 0, 0, 0x1037})), {"Replace all?", "Orders", "help.htm"}).header.rc, 8);
}

TEST_F(HostForms, AModelessBoxAnswersAsTheClickOfItsOwnWindow)
{
    // Modality 0x3000: the box stays open, and the command answers with its window number.
    const int32_t number = Run(Command(59, Words({0, 0, 0, 0x3037})), {"Replace all?", "Orders", ""}).header.rc;
    ASSERT_GT(number, 0);
    // The answer is an ordinary window number, so both the object and its widget can be found by
    // it, as with any control.
    CWMObj *obj = m_dwm->windows().Find(number);
    ASSERT_TRUE(obj);
    auto *box = WidgetOf<CwmMsgBox>(number);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(ShownButtons(*box), (std::vector<int>{kAnsYes, kButton134, kAnsNo, kButton135}));
    QApplication::processEvents();
    SaveGrab(*box, "remotegui_modeless_box");
    // An empty command that gets its answer shows that the executor is not waiting inside the box.
    EXPECT_EQ(Run(Command(0)).header.rc, 0) << "the host goes on while the box is open";

    // Possible only now, as the number was not known before the box was made; the box then reports
    // its click like any other window.
    Listen(number, wEVENT_Click);
    // The click ends the box, so box and obj must not be used from here on. The checks below look
    // the number up again instead.
    box->button(kButton134)->click();
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].window, number);
    EXPECT_EQ(events[0].event, wEVENT_Click);
    EXPECT_EQ(events[0].wParam1, kButton134) << "the button's id, not its answer";
    EXPECT_EQ(m_dwm->windows().Find(number), nullptr) << "the box and its object are gone";
    EXPECT_EQ(WidgetOf<CwmMsgBox>(number), nullptr);
}

// A resource script the host names runs its forms through the executor: loaded by id, the form
// made with its controls, an item found by name, the id freed and given out again.
TEST_F(HostForms, AResourceScriptFromTheHostRunsItsFormAndFindsItsItems)
{
    const std::filesystem::path host = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "scripts";
    std::filesystem::create_directories(host);
    // The unnamed stream closes at the end of the statement, so the script is complete before the
    // host's request for it is served.
    std::ofstream(host / "order.rc") << "ORDERS DIALOG 10, 10, 240, 120\n"
                                        "STYLE ds_modalframe | ws_popup\n"
                                        "CAPTION \"Order from a script\"\n"
                                        "BEGIN\n"
                                        "\tLTEXT \"Name:\", lblName, 8, 8, 60, 16\n"
                                        "\tCHECKBOX \"Express\" ,chkExpress, 8, 40, 100, 16,\"\"\n"
                                        "\tDEFPUSHBUTTON \"OK\" ,btnOk, 170, 90, 50, 20,\"\", \"\"\n"
                                        "END\n";
    FolderTransfer transfer(host);
    // Stores the address of a local object, so scripts can be fetched only as long as this test
    // body is running.
    m_host.transfer = &transfer;
    // One command serves all script requests, and the first word, a negative number, selects
    // which: -2 loads another script, -3 finds a form and makes it, -4 gives the window number of
    // an item, and -5 frees the id.
    auto caption = [&](int number, int id, int value, const std::string &text) {
        return Run(Command(114, Words({number, 0, id, value})), {text}).header.rc;
    };

    EXPECT_EQ(Run(Command(54, Bytes{}), {"/forms/missing.rc"}).header.rc, -1) << "not on the host";
    // Stops the test if no report was made, because back on an empty vector is undefined.
    ASSERT_FALSE(m_host.reports.empty());
    EXPECT_NE(m_host.reports.back().find("missing.rc"), std::string::npos) << m_host.reports.back();
    const int32_t id = Run(Command(54, Bytes{}), {"/forms/order.rc"}).header.rc;
    ASSERT_EQ(id, 0);
    // The same script is loaded a second time and still gets an id of its own, so ids 0 and 1 are
    // both in use from here on.
    EXPECT_EQ(caption(-2, 0, 0, "/forms/order.rc"), 1) << "the second id";

    EXPECT_EQ(caption(-3, id, 1, "NOSUCH"), -1);
    // The slot is a second index beneath the script's id. It may be 0, so only a negative answer
    // counts as a failure.
    const int32_t slot = caption(-3, id, 1, "ORDERS");
    ASSERT_GE(slot, 0);
    // An empty name asks for the form itself, any other name for one of its items. Both answers
    // are ordinary window numbers.
    const int32_t formNumber = caption(-4, id, slot, "");
    ASSERT_GT(formNumber, 0);
    auto *form = WidgetOf<ui::CWMDialog>(formNumber);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Order from a script");
    const int32_t ok = caption(-4, id, slot, "btnOk");
    // The form gets its number before its controls are made, so a control's number has to be the
    // higher one.
    ASSERT_GT(ok, formNumber);
    auto *button = WidgetOf<QPushButton>(ok);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "OK");
    EXPECT_EQ(caption(-4, id, slot, "btnok"), -1) << "names are compared exactly";
    SaveGrab(*form, "remotegui_resource_form");

    EXPECT_EQ(caption(-5, id, 0, ""), 0);
    EXPECT_EQ(caption(-5, id, 0, ""), -1) << "freed once";
    EXPECT_EQ(caption(-3, id, 1, "ORDERS"), -1) << "a freed id runs nothing";
    // Only id 0 was freed and 1 is still taken, so a new load has to get 0 and not 2.
    EXPECT_EQ(Run(Command(54, Bytes{}), {"/forms/order.rc"}).header.rc, id) << "the lowest free id again";
}

TEST_F(HostForms, ControlsMadeLargerThanTheScreensAreNoLargerThanThem)
{
    ASSERT_EQ(Run(Command(2, Words({kForm, 10, 3, 30, 10, wCLASS_FORM, 0, -1, 0}))).header.rc, 0);
    const QSize screens = WidgetOf<QWidget>(kForm)->screen()->virtualSize();
    // 32767 cells each way are 262,136 by 524,272 pixels: a picture box of that size would
    // keep two pictures of half a terabyte.
    for (const int type : {wCLASS_PICTURE, wCLASS_LIST_BOX, wCLASS_TEXT_BOX}) {
        SCOPED_TRACE(type);
        // 0x7FFF is the largest value that fits in a signed 16-bit word. The command must still
        // succeed: the size is cut down and the request is not refused.
        const int32_t number = New(0, 0, 0x7FFF, 0x7FFF, type, kForm);
        ASSERT_GT(number, 0);
        const QWidget *w = WidgetOf<QWidget>(number);
        ASSERT_TRUE(w);
        EXPECT_LE(w->width(), screens.width());
        EXPECT_LE(w->height(), screens.height());
    }
    // Number 2 is the first window made after the form, which is the picture box of the first
    // pass. Its stored picture is checked too, since a limit on the widget alone would not keep
    // that from being huge.
    const auto *box = WidgetOf<ui::PictureBoxControl>(2);
    ASSERT_TRUE(box);
    EXPECT_LE(box->surface().committed().width(), screens.width());
}

// A combo box a cell or two wide still shows its arrow beside a little of its text.
TEST_F(HostForms, ANarrowComboBoxIsWideEnoughForItsArrow)
{
    ASSERT_EQ(Run(Command(2, Words({kForm, 10, 3, 30, 10, wCLASS_FORM, 0, -1, 0}))).header.rc, 0);
    // The arrow is about as wide as a scroll bar, and 16 pixels are added for two character cells
    // of text.
    const int least = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
    for (const int cells : {1, 2, 20}) {
        SCOPED_TRACE(cells);
        const int32_t number = New(2, 2, cells, 5, wCLASS_COMBO_BOX, kForm);
        ASSERT_GT(number, 0);
        const QWidget *combo = WidgetOf<QWidget>(number);
        ASSERT_TRUE(combo);
        EXPECT_GE(combo->width(), least);
        // A cell is 8 pixels wide, so the boxes of 1 and 2 cells ask for 8 and 16 pixels, which is
        // less than the minimum. Only the one of 20 cells asks for more, 160, and has to stay
        // within one cell of that.
        if (cells * 8 > least) {
            EXPECT_LE(combo->width(), cells * 8 + 8) << "a wide one keeps the host's width";
        }
    }
}

// A form's menu bar and a button's context menu, built item by item with cwSetMenu and
// cwSetContext; the user's choices come back as Context events.
class MenuForm : public HostForms {
protected:
    // The button is the first control made after form 1, so it gets number 2; a control that a
    // test adds next, before any menu item, becomes 3.
    static constexpr int kButton = 2;
    void SetUp() override
    {
        ASSERT_EQ(Run(Command(2, Words({kForm, 10, 3, 30, 8, wCLASS_FORM, 0, -1, 0}))).header.rc, 0);
        ASSERT_EQ(New(2, 2, 10, 2, wCLASS_BUTTON, kForm, "&Go"), kButton);
        dialog = WidgetOf<ui::CWMDialog>(kForm);
        ASSERT_TRUE(dialog);
    }
    // One item: its index, level, image and checked-image numbers (-1 none), id and flags.
    int32_t SetItem(uint16_t command, int window, int index, int level, int image, int checkedImage, int id,
                    uint32_t flags, const std::string &text)
    {
        // Six 16-bit words are followed by the flags as one 32-bit value, so the flags start at
        // byte 12. Command 172 answers with the same layout.
        Bytes p = Words({window, index, level, image, checkedImage, id});
        dwmhost::PutU32(p, flags);
        // Each item has two texts, its caption and its status text. The second is sent empty here,
        // so a test that needs a status text has to send the command itself.
        return Run(Command(command, p), {text, ""}).header.rc;
    }
    int32_t SetMenu(int index, int level, int id, uint32_t flags, const std::string &text, int image = -1)
    {
        return SetItem(171, kForm, index, level, image, -1, id, flags, text);
    }
    CWMMenu &MenuOf(CWMObj *menuObj)
    {
        auto *control = WidgetOf<ui::MenuControl>(menuObj->windowNumber());
        EXPECT_TRUE(control);
        return control->menu();
    }
    ui::CWMDialog *dialog = nullptr;
};

TEST_F(MenuForm, MenuItemsFromTheHostMakeTheFormsMenuBar)
{
    Listen(kForm, wEVENT_Context);
    // Items arrive as a flat list in which the level makes the tree: level 0 is an entry of the
    // bar, and a level 1 item belongs to the last level 0 item before it. Items 1 to 3 are
    // therefore under File and 5 to 8 under View.
    ASSERT_EQ(SetMenu(0, 0, 0, 0, "&File"), 0);
    // The flags hold the accelerator's key in their low bits, with the modifier added as a
    // separate bit: 'O' with kMenuCtrl is shown behind a tab as Ctrl+O, and 0x10D with kMenuShift
    // as Shift+F1.
    ASSERT_EQ(SetMenu(1, 1, 101, 'O' | kMenuCtrl, "&Open"), 0);
    ASSERT_EQ(SetMenu(2, 1, 0, kItemSeparator, ""), 0);
    ASSERT_EQ(SetMenu(3, 1, 102, 0x10D | kMenuShift, "E&xit"), 0);
    ASSERT_EQ(SetMenu(4, 0, 0, 0, "&View"), 0);
    ASSERT_EQ(SetMenu(5, 1, 201, kMenuRadio | kMenuChecked, "&Small"), 0);
    ASSERT_EQ(SetMenu(6, 1, 202, kMenuRadio, "&Large"), 0);
    ASSERT_EQ(SetMenu(7, 1, 203, kMenuChecked, "&Grid"), 0);
    ASSERT_EQ(SetMenu(8, 1, 204, kMenuDisabled, "&Zoom"), 0);

    CWMObj *form = m_dwm->windows().Find(kForm);
    // The bar is an object of its own with its own number. The host never asked for it by number;
    // it is made with the first item and found through its link to the form.
    CWMObj *menuObj = m_dwm->links().MenuBarOf(*form);
    ASSERT_TRUE(menuObj);
    CWMMenu &menu = MenuOf(menuObj);
    ASSERT_TRUE(menu.menuBar());
    EXPECT_EQ(menu.menuBar()->parentWidget(), dialog) << "the form shows the bar";
    // Nine items were sent, but only the two of level 0 are entries of the bar.
    ASSERT_EQ(menu.menuBar()->actions().size(), 2);
    EXPECT_EQ(menu.menuBar()->actions()[1]->text(), "&View");
    ASSERT_TRUE(ShownAction(menu, 101));
    EXPECT_EQ(ShownAction(menu, 101)->text(), "&Open\tCtrl+O");
    EXPECT_EQ(ShownAction(menu, 102)->text(), "E&xit\tShift+F1");
    EXPECT_TRUE(ShownAction(menu, 201)->isChecked());
    EXPECT_FALSE(ShownAction(menu, 202)->isChecked());
    EXPECT_TRUE(ShownAction(menu, 203)->isChecked());
    EXPECT_FALSE(ShownAction(menu, 204)->isEnabled());

    // The host moves the radio mark: the item it marks takes it, the other loses its bit.
    ASSERT_EQ(SetMenu(6, 1, 202, kMenuRadio | kMenuChecked, "&Large"), 0);
    EXPECT_FALSE(ShownAction(menu, 201)->isChecked());
    EXPECT_TRUE(ShownAction(menu, 202)->isChecked());
    auto small = Run(Command(172, Words({kForm, 5, 0, 0, 0, 0, 0, 0})));
    ASSERT_EQ(small.header.rc, 0);
    // The fields are little-endian words in the order SetItem sends them: image at byte 6, command
    // id at 10 and flags at 12. The image is read as signed so that "none" comes back as -1 and
    // not as 65535.
    const uint8_t *b = small.body.data();
    EXPECT_EQ(b[10] | b[11] << 8, 201) << "command id";
    // Item 5 was sent with both the radio and the checked bit. Only the radio bit is left, so
    // marking item 6 changed the stored flags and not just what is drawn.
    EXPECT_EQ(uint32_t(b[12] | b[13] << 8 | b[14] << 16 | uint32_t(b[15]) << 24), kMenuRadio);
    EXPECT_EQ(int16_t(b[6] | b[7] << 8), -1) << "no image";
    auto texts = m_link->out.Next();
    ASSERT_TRUE(texts);
    // The length 8 has to be given: "&Small" with its ending zero is seven bytes and the empty
    // status text adds one more zero. Without the length the string would end at the first zero.
    EXPECT_EQ(std::string(texts->body.begin(), texts->body.end()), std::string("&Small\0\0", 8));
    EXPECT_EQ(Run(Command(172, Words({kForm, 40}))).header.rc, -1);

    // Accelerators and clicks reach the host as Context events of the form.
    dialog->activateWindow();
    // Accelerators work only in the active window, and activation may take a while, so the keys
    // are not sent before it has happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(dialog, Qt::Key_F1, Qt::ShiftModifier); // the host's, not context help
    ShownAction(menu, 203)->trigger();
    const auto events = Events();
    ASSERT_EQ(events.size(), 3u);
    // Ids and indexes differ on purpose, so that mixing up wParam1 and wParam2 would be noticed.
    const uint16_t ids[] = {101, 102, 203}, indexes[] = {1, 3, 7};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].event, wEVENT_Context);
        EXPECT_EQ(events[i].window, kForm);
        EXPECT_EQ(events[i].wParam1, ids[i]);
        EXPECT_EQ(events[i].wParam2, indexes[i]) << "the item's host index";
        // The source is 1 for the menu bar, with 4 added when a key was used, so an accelerator of
        // the bar gives 5.
        EXPECT_EQ(events[i].lParam1, i < 2 ? 5u : 1u) << "from the menu bar, by its accelerator or a click";
    }
    // Qt toggles a checkable action when it is triggered. The menu has to undo that, because only
    // the host changes a mark, by sending the item again.
    EXPECT_TRUE(ShownAction(menu, 203)->isChecked()) << "the host keeps the check marks";
    ShownAction(menu, 201)->trigger();
    EXPECT_FALSE(ShownAction(menu, 201)->isChecked());
    EXPECT_TRUE(ShownAction(menu, 202)->isChecked()) << "a click leaves the radio mark where the host put it";
    ASSERT_EQ(Events().size(), 1u);
    SaveGrab(*dialog, "remotegui_menu_bar");
    if (QMenu *view = menu.menuBar()->actions()[1]->menu()) {
        // popup shows the menu and returns at once, whereas exec would wait here for the user.
        view->popup(dialog->mapToGlobal(QPoint(0, 0)));
        QApplication::processEvents();
        SaveGrab(*view, "remotegui_menu_view");
        view->close();
    }

    // Only forms have menu bars.
    m_host.reports.clear();
    // The button exists but is not a form, so the item is refused with -1 and the report names the
    // class that was required. The reports were emptied just before, so entry 0 belongs to this
    // call.
    EXPECT_EQ(SetItem(171, kButton, 0, 0, -1, -1, 1, 0, "&X"), -1);
    ASSERT_FALSE(m_host.reports.empty());
    EXPECT_NE(m_host.reports[0].find("wCLASS_FORM"), std::string::npos) << m_host.reports[0];
}

// F1 on a highlighted item of the bar asks the form's host for that item's help: Context with
// the item's id and index, the source marked 0x80; the menu stays open.
TEST_F(MenuForm, FOneOnAHighlightedItemAsksTheFormForItsHelp)
{
    Listen(kForm, wEVENT_Context);
    ASSERT_EQ(SetMenu(0, 0, 0, 0, "&File"), 0);
    ASSERT_EQ(SetMenu(1, 1, 101, 0, "&Open"), 0);
    ASSERT_EQ(SetMenu(2, 1, 102, 0, "&Save"), 0);
    CWMMenu &menu = MenuOf(m_dwm->links().MenuBarOf(*m_dwm->windows().Find(kForm)));
    ASSERT_TRUE(menu.menuBar());
    QMenu *file = menu.menuBar()->actions()[0]->menu();
    ASSERT_TRUE(file);
    file->popup(dialog->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    // Highlights the item without choosing it. F1 is then sent to the open menu, which has the
    // keyboard, and not to the form.
    file->setActiveAction(ShownAction(menu, 102));
    QTest::keyClick(file, Qt::Key_F1);
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, wEVENT_Context);
    EXPECT_EQ(events[0].window, kForm);
    EXPECT_EQ(events[0].wParam1, 102);
    EXPECT_EQ(events[0].wParam2, 2) << "the item's host index";
    // The 1 of the menu bar with 0x80 added marks a request for help, so the host can tell it from
    // choosing the same item. As there is only one event, the item was not chosen as well.
    EXPECT_EQ(events[0].lParam1, 0x81u) << "the menu bar's item, for its help";
    EXPECT_TRUE(file->isVisible());
    file->close();
}

// A highlighted item's status text (its second text) shows on the form's status bar, made for
// it; when the menu closes the bar shows the focused control's own text again.
TEST_F(MenuForm, AHighlightedItemShowsItsStatusTextOnTheForm)
{
    // Sent directly because SetItem can't pass a status text; the two zero words at the end make
    // up the 32-bit flags.
    ASSERT_EQ(Run(Command(171, Words({kForm, 0, 0, -1, -1, 0, 0, 0})), {"&File", ""}).header.rc, 0);
    ASSERT_EQ(Run(Command(171, Words({kForm, 1, 1, -1, -1, 101, 0, 0})), {"&Open", "Opens a file"}).header.rc, 0);
    ASSERT_EQ(Run(Command(171, Words({kForm, 2, 1, -1, -1, 102, 0, 0})), {"&Save", ""}).header.rc, 0);
    // Gives the button its own status text, the one that has to come back when the menu closes.
    ASSERT_EQ(Run(Command(114, Words({kButton, 0, 21, 0, 1})), {"Goes on"}).header.rc, 0);
    CWMMenu &menu = MenuOf(m_dwm->links().MenuBarOf(*m_dwm->windows().Find(kForm)));
    ASSERT_TRUE(menu.menuBar());
    QMenu *file = menu.menuBar()->actions()[0]->menu();
    ASSERT_TRUE(file);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    // The button gets the focus before the menu opens, since the bar returns to the text of
    // whichever control has it.
    WidgetOf<QPushButton>(kButton)->setFocus();
    ASSERT_TRUE(WidgetOf<QPushButton>(kButton)->hasFocus());
    file->popup(dialog->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    file->setActiveAction(ShownAction(menu, 101));
    ASSERT_TRUE(dialog->statusBar());
    EXPECT_EQ(dialog->statusBar()->currentMessage(), "Opens a file");
    file->setActiveAction(ShownAction(menu, 102));
    // Save has no status text. The text of Open must not remain, and the button's text must not
    // show yet while the menu is open.
    EXPECT_EQ(dialog->statusBar()->currentMessage(), "") << "an item without a status text empties the bar";
    file->close();
    // The button's text is expected only after the events that follow the menu's closing have been
    // handled.
    QApplication::processEvents();
    EXPECT_EQ(dialog->statusBar()->currentMessage(), "Goes on") << "the focused control's text again";
}

TEST_F(MenuForm, AContextMenuIsDisabledUntilTheHostListens)
{
    ASSERT_EQ(SetItem(169, kButton, 0, 0, -1, -1, 301, 0, "&Copy"), 0);
    ASSERT_EQ(SetItem(169, kButton, 1, 0, -1, -1, 302, 'V' | kMenuCtrl, "&Paste"), 0);
    auto *button = WidgetOf<QPushButton>(kButton);
    ASSERT_TRUE(button);
    QApplication::processEvents();
    // Gives the menu that a right click brings up, or null if none opens. The caller has to close
    // it before the next click.
    auto rightClick = [&] {
        QTest::mouseClick(button, Qt::RightButton, {}, QPoint(5, 5));
        QApplication::processEvents();
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    QMenu *shown = rightClick();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->actions().size(), 2);
    EXPECT_EQ(shown->actions()[1]->text(), "&Paste\tCtrl+V");
    EXPECT_FALSE(shown->actions()[0]->isEnabled()) << "no host callback for Context: the disabled copy";
    SaveGrab(*shown, "remotegui_context_menu_disabled");
    shown->close();

    // The menu itself is not sent again. Asking for the event is enough for the next right click
    // to show the items enabled.
    Listen(kButton, wEVENT_Context);
    shown = rightClick();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->actions()[1]->isEnabled());
    shown->actions()[1]->trigger();
    shown->close();
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].window, kButton);
    EXPECT_EQ(events[0].event, wEVENT_Context);
    EXPECT_EQ(events[0].wParam1, 302);
    EXPECT_EQ(events[0].wParam2, 1);
    EXPECT_EQ(events[0].lParam1, 2u) << "from a context menu";

    // Closing the button takes the context menu the executor made for it.
    CWMObj *menuObj = m_dwm->links().ContextMenuOf(*m_dwm->windows().Find(kButton));
    ASSERT_TRUE(menuObj);
    // The number is noted before the button is closed, because the menu's object goes with it and
    // its pointer can't be used afterwards.
    const int32_t menuNumber = menuObj->windowNumber();
    EXPECT_EQ(Run(Command(3, Words({kButton}))).header.rc, 0);
    EXPECT_EQ(m_dwm->windows().Find(menuNumber), nullptr);
}

TEST_F(MenuForm, AListShowsItsContextMenuOffItsRowsToo)
{
    // Form 1 and button 2 come from SetUp, so the list is number 3. Its menu is made after it and
    // does not shift that number.
    constexpr int kList = 3;
    ASSERT_EQ(New(2, 4, 20, 4, wCLASS_LIST_BOX, kForm), kList);
    ASSERT_EQ(SetItem(169, kList, 0, 0, -1, -1, 301, 0, "&Copy"), 0);
    auto *list = WidgetOf<ui::CWMListCtrl>(kList);
    ASSERT_TRUE(list);
    QApplication::processEvents();
    // Three pixels above the lower edge: inside the list, yet below the rows as long as they do
    // not fill it.
    const QPoint nearTheBottom(5, list->viewport()->height() - 3);
    const auto rightClickShowsTheMenu = [&] {
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, nearTheBottom);
        QApplication::processEvents();
        QMenu *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // The menu is closed at once, so that the next right click is not taken by a popup that is
        // still open.
        if (shown)
            shown->close();
        return shown != nullptr;
    };
    EXPECT_TRUE(rightClickShowsTheMenu()) << "an empty list";
    ASSERT_EQ(SetList(kList, 0xFFFF, {"Apples", "Pears"}), 0);
    // Checks the premise of the step that follows: with two rows the clicked point must really be
    // empty, or the test would only repeat a click on a row.
    ASSERT_EQ(list->itemAt(nearTheBottom), nullptr) << "the list is taller than its rows";
    EXPECT_TRUE(rightClickShowsTheMenu()) << "below its last row";
    EXPECT_TRUE(list->selectedItems().isEmpty()) << "a press off the rows selects none";
}

TEST_F(MenuForm, ASpinButtonShowsItsContextMenuOverItsNumberAndItsArrows)
{
    constexpr int kSpin = 3;
    ASSERT_EQ(New(14, 2, 8, 2, wCLASS_SPIN_BUTTON, kForm), kSpin);
    ASSERT_EQ(SetItem(169, kSpin, 0, 0, -1, -1, 301, 0, "&Copy"), 0);
    auto *spin = WidgetOf<ui::CWMSpinButton>(kSpin);
    ASSERT_TRUE(spin);
    // The number is a line edit inside the spin button, and a QLineEdit brings up a standard menu
    // of its own on a right click. The host's menu has to come in its place.
    auto *number = spin->findChild<QLineEdit *>();
    ASSERT_TRUE(number);
    QApplication::processEvents();
    // Should another menu open in its own loop, it is closed rather than waited on.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    // Repeats every second. A menu that waits in its own loop would otherwise hold up the test;
    // closed this way, it lets the checks below fail instead.
    closer.start(1000);
    const struct {
        const char *part;
        QWidget *widget;
        QPoint at;
    } cases[] = {{"the number", number, QPoint(3, number->height() / 2)},
                 {"the arrows", spin, QPoint(spin->width() - 3, spin->height() / 2)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.part);
        QTest::mouseClick(c.widget, Qt::RightButton, {}, c.at);
        QApplication::processEvents();
        auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(shown) << "the host's menu";
        // The host's menu has exactly one item, so the count tells it apart from the edit's
        // standard menu.
        ASSERT_EQ(shown->actions().size(), 1) << "not the edit's own menu";
        EXPECT_EQ(shown->actions()[0]->text(), "&Copy");
        shown->close();
    }
}

// A context-menu command is the focused control's first; the object the menu belongs to takes
// it only when that control does not listen.
TEST_F(MenuForm, AContextMenuCommandGoesFirstToTheFocusedControl)
{
    constexpr int kFocused = 3;
    ASSERT_EQ(New(14, 2, 10, 2, wCLASS_BUTTON, kForm, "&Stop"), kFocused);
    ASSERT_EQ(SetItem(169, kButton, 0, 0, -1, -1, 301, 0, "&Copy"), 0);
    ASSERT_EQ(SetItem(169, kButton, 1, 0, -1, -1, 302, 0, "&Paste"), 0);
    // The button that owns the menu listens from the start and the focused one does not yet, so
    // the first case has to reach the owner.
    Listen(kButton, wEVENT_Context);
    CWMMenu &menu = MenuOf(m_dwm->links().ContextMenuOf(*m_dwm->windows().Find(kButton)));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    WidgetOf<QWidget>(kFocused)->setFocus();
    ASSERT_TRUE(WidgetOf<QWidget>(kFocused)->hasFocus());

    // The order of the cases matters: Listen is not taken back, so the case in which the focused
    // control listens has to come last.
    const struct {
        bool focusedListens;
        int window;
    } cases[] = {{false, kButton}, {true, kFocused}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.focusedListens);
        if (c.focusedListens)
            Listen(kFocused, wEVENT_Context);
        QAction *paste = ShownAction(menu, 302);
        ASSERT_TRUE(paste);
        paste->trigger();
        const auto events = Events();
        ASSERT_EQ(events.size(), 1u);
        // The same command of the same menu goes to window 2 first, and to window 3 once that one
        // listens. In both cases exactly one event arrives, so it is never sent to both.
        EXPECT_EQ(events[0].window, c.window);
        EXPECT_EQ(events[0].event, wEVENT_Context);
        EXPECT_EQ(events[0].wParam1, 302);
        EXPECT_EQ(events[0].wParam2, 1) << "the item's host index";
        EXPECT_EQ(events[0].lParam1, 2u) << "from a context menu";
    }
}

// A host that takes no menu commands hears of it when a menu of its form opens and when a
// command goes to no one: a named warning, shown until the user ticks "not again"; another
// object's warning keeps its own flag, and a host that listens hears nothing.
TEST_F(MenuForm, AMenuNobodyHandlesWarnsUntilTheUserSilencesIt)
{
    // The warnings are an option of the session, switched on here by its bit; the other bits stay
    // as they are.
    m_host.remoteGuiOptions |= kDwmShowWarnings;
    ASSERT_EQ(SetMenu(0, 0, 0, 0, "&File"), 0);
    ASSERT_EQ(SetMenu(1, 1, 101, 0, "&Open"), 0);
    CWMMenu &menu = MenuOf(m_dwm->links().MenuBarOf(*m_dwm->windows().Find(kForm)));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    // Opens the menu by a real click on the bar's entry, as the user would. It is closed again at
    // once, without choosing an item, so any warning comes from the opening alone.
    auto openFile = [&] {
        QMenuBar *bar = menu.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
        QApplication::processEvents();
        auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        EXPECT_TRUE(shown) << "the File menu opens";
        if (shown)
            shown->close();
    };
    const std::string menuWarning = "Window 1 has no handler in the host program for the event wEVENT_Context of "
                                    "class wCLASS_MENU.";
    openFile();
    ASSERT_EQ(m_host.reports.size(), 1u);
    // Only the beginning is compared; the report may go on after the sentence.
    EXPECT_EQ(m_host.reports[0].substr(0, menuWarning.size()), menuWarning);
    EXPECT_TRUE(m_host.notAgainOffered[0]);

    // The command nobody takes says the same, and the user silences it.
    m_host.reportAnswer = ReportAnswer::NotAgain;
    // Emptied so that the line searched for below can only come from this command. There 101
    // appears as 0x65.
    m_host.trace.clear();
    ShownAction(menu, 101)->trigger();
    ASSERT_EQ(m_host.reports.size(), 2u);
    EXPECT_EQ(m_host.reports[1], m_host.reports[0]);
    EXPECT_NE(m_host.trace.find("CWMDialog::WM_COMMAND (wParam=0x00000065, lParam=0x00000000): Code=0 (0x0000), "
                                "wCmdID=101 (0x0065), hwndCtl=0x00000000"),
              std::string::npos)
        << m_host.trace;
    // The user's answer is set back to Ok, so the silence that follows has to come from the stored
    // flag and not from the answer still being given.
    m_host.reportAnswer = ReportAnswer::Ok;
    openFile();
    ShownAction(menu, 101)->trigger();
    EXPECT_EQ(m_host.reports.size(), 2u) << "silenced";
    EXPECT_NE(m_host.trace.find(menuWarning), std::string::npos) << "still traced";

    // Alt+F4 has no menu item: the form's own warning, shown.
    QTest::keyClick(dialog, Qt::Key_F4, Qt::AltModifier);
    // The menu's warning is silenced by now, but this one belongs to the form, another object with
    // its own flag, so a third report appears.
    ASSERT_EQ(m_host.reports.size(), 3u);
    EXPECT_NE(m_host.reports[2].find("class wCLASS_FORM."), std::string::npos) << m_host.reports[2];

    Listen(kForm, wEVENT_Context);
    openFile();
    ShownAction(menu, 101)->trigger();
    EXPECT_EQ(m_host.reports.size(), 3u);
    // Of the two actions only the choice reaches the host as an event. Opening the menu raises a
    // warning if nobody listens, but it is not an event itself.
    EXPECT_EQ(Events().size(), 1u);
}

TEST_F(MenuForm, TheImageListsPicturesShowOnTheMenuItems)
{
    const std::filesystem::path host = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "menupics";
    std::filesystem::create_directories(host);
    int status = 0;
    // Two plain pictures of different colours are made with ImageMagick, so that one pixel is
    // enough to tell which is shown. Without the tool the test is skipped and does not fail.
    orvextest::run("cd '" + host.string() + "' && convert -size 16x16 xc:red BMP3:red.bmp && convert -size 16x16 "
                   "xc:blue BMP3:blue.bmp 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    FolderTransfer transfer(host);
    m_host.transfer = &transfer;
    // An image list takes a window number like any control, but it has no size and is never shown.
    const int32_t images = New(0, 0, 0, 0, wCLASS_IMAGE_LIST, kForm);
    ASSERT_GT(images, 0);
    EXPECT_FALSE(WidgetOf<QWidget>(images)->isVisible());

    ASSERT_EQ(SetMenu(0, 0, 0, 0, "&Tools"), 0);
    // The item names its pictures by their place in the image list, 0 unchecked and 1 checked. It
    // may do so before there is a list; the icon stays empty until the form gets one.
    ASSERT_EQ(SetItem(171, kForm, 1, 1, 0, 1, 401, 0, "&Paint"), 0);
    CWMMenu &menu = MenuOf(m_dwm->links().MenuBarOf(*m_dwm->windows().Find(kForm)));
    EXPECT_TRUE(ShownAction(menu, 401)->icon().isNull()) << "no image list yet";

    // cwSetList fills the image list with host files; cwImageList gives it to the form.
    ASSERT_EQ(SetList(images, 0, {"/pics/red.bmp", "/pics/blue.bmp"}), 0);
    EXPECT_EQ(Run(Command(87, Words({kForm, images}))).header.rc, 0);
    const QImage red = ShownAction(menu, 401)->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(red.isNull());
    // Read from the middle of the 16 by 16 picture, away from its edges.
    EXPECT_EQ(red.pixel(8, 8), qRgb(255, 0, 0));
    // Checked, the item shows its checked image.
    ASSERT_EQ(SetItem(171, kForm, 1, 1, 0, 1, 401, kMenuChecked, "&Paint"), 0);
    EXPECT_EQ(ShownAction(menu, 401)->icon().pixmap(16, 16).toImage().pixel(8, 8), qRgb(0, 0, 255));

    // Another kind in place of the image list detaches it, reported; closing it does too.
    m_host.reports.clear();
    // The command still answers 0, although window 2 is a button: the mistake shows up as a
    // report, and the form is left without an image list.
    EXPECT_EQ(Run(Command(87, Words({kForm, kButton}))).header.rc, 0);
    EXPECT_FALSE(m_host.reports.empty());
    EXPECT_TRUE(ShownAction(menu, 401)->icon().isNull());
    // Attaching the same list again restores the icon without sending the item anew, so the item
    // has kept its picture numbers.
    EXPECT_EQ(Run(Command(87, Words({kForm, images}))).header.rc, 0);
    EXPECT_FALSE(ShownAction(menu, 401)->icon().isNull());
    // Closing the list while the form is using it has to clear the icons as well, so that no item
    // goes on showing a picture from a list that is gone.
    EXPECT_EQ(Run(Command(3, Words({images}))).header.rc, 0);
    EXPECT_TRUE(ShownAction(menu, 401)->icon().isNull());
}

} // namespace
} // namespace remotegui::test
