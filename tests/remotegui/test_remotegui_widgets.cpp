// The message boxes, the picture box and the menus on Qt widgets, offscreen: buttons pressed
// by the test, grabs compared with ImageMagick's pictures, menus' actions by command id and
// accelerators typed through QTest.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QCheckBox>

#include <cstdlib>
#include <fstream>

#include "remotegui/widgets/BoxSounds.h"
#include "remotegui/widgets/CWMMenu.h"
#include "remotegui/widgets/CWMPictBox.h"
#include "remotegui/widgets/CwmMsgBox.h"
#include "ShownWidgets.h"
#include "tests/common/differingpixels.h"
#include "tests/common/testprocess.h"

namespace remotegui {
namespace {

namespace fs = std::filesystem;
using test::DefaultButton;
using test::ShownAction;
using test::ShownButtons;

// Presses a button of the next modal box once it shows.
void PressWhenShown(const std::function<QAbstractButton *(QWidget *)> &find)
{
    // The zero timer fires only once an event loop runs, so this call goes before the exec() it is
    // to answer: the lambda then runs inside the box's own loop, where the box is the active modal
    // widget.
    QTimer::singleShot(0, [find] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QAbstractButton *b = find(box);
        ASSERT_NE(b, nullptr);
        b->click();
    });
}

QPushButton *ById(QWidget *box, int id) { return box->findChild<QPushButton *>(QString::number(id)); }

TEST(CwmMsgBoxWidget, ButtonsInMaskOrderAndTheModalAnswer)
{
    MsgBoxContent c;
    c.buttonMask = GetMsgBoxButtons(10, "help.htm");
    c.helpTopic = "help.htm";
    c.title = "Question";
    c.message = "Replace the file?";
    c.icon = MsgBoxIcon::Question;
    // The index counts the shown buttons from 0, so 2 passes 6 and 134 and makes button 7 the
    // default.
    c.defaultIndex = 2;
    std::vector<MsgBoxIcon> sounds;
    CwmMsgBox box(c, nullptr);
    box.playSound = [&](MsgBoxIcon i) { sounds.push_back(i); };
    EXPECT_EQ(ShownButtons(box), (std::vector<int>{6, 134, 7, 135, 2, 9}));
    EXPECT_EQ(DefaultButton(box), 7);
    EXPECT_TRUE(box.button(9)->isEnabled());
    PressWhenShown([](QWidget *b) { return ById(b, 134); });
    EXPECT_EQ(box.exec(), 8) << "button 134 answers 8";
    EXPECT_EQ(sounds, std::vector<MsgBoxIcon>{MsgBoxIcon::Question});
    box.grab().save(QString::fromStdString(std::string(std::getenv("XDG_DATA_HOME")) + "/msgbox.png"));
}

TEST(CwmMsgBoxWidget, OkAloneDefaultsAndTheCheckBox)
{
    MsgBoxContent c;
    c.buttonMask = 0;
    c.defaultIndex = 3;
    CwmMsgBox alone(c, nullptr);
    EXPECT_EQ(ShownButtons(alone), std::vector<int>{1});
    // QDialog turns Esc into reject(), so the direct call does what the key would.
    alone.reject();
    EXPECT_FALSE(alone.result()) << "Esc without Cancel leaves the box open";

    // The content is used again with its defaultIndex of 3, while the two buttons of this mask
    // have the indexes 0 and 1.
    c.buttonMask = GetMsgBoxButtons(1, "@12");
    c.checkShown = true;
    c.checkText = "Do not ask again";
    CwmMsgBox box(c, nullptr);
    EXPECT_EQ(ShownButtons(box), (std::vector<int>{1, 2}));
    EXPECT_EQ(DefaultButton(box), 1) << "a default past the shown buttons is the first";
    PressWhenShown([](QWidget *b) {
        // The tick comes before the click, because the returned button ends the modal loop;
        // checkState() must still know it after exec().
        b->findChild<QCheckBox *>(QString::number(CwmMsgBox::kCheckId))->setChecked(true);
        return ById(b, 2);
    });
    EXPECT_EQ(box.exec(), 2);
    EXPECT_TRUE(box.checkState());

    c.checkText.clear();
    CwmMsgBox noText(c, nullptr);
    EXPECT_EQ(noText.findChild<QCheckBox *>(), nullptr) << "an empty check text shows no check box";
}

TEST(CwmMsgBoxWidget, AModelessBoxHandsTheButtonIdToItsOwner)
{
    MsgBoxContent c;
    c.buttonMask = GetMsgBoxButtons(7, "");
    std::vector<int> pressed;
    auto *box = new CwmMsgBox(c, [&](int id) { pressed.push_back(id); });
    box->show();
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(ById(box, 9), nullptr) << "no help without a topic";
    ById(box, 134)->click();
    EXPECT_EQ(pressed, std::vector<int>{134}) << "the button's id, not its answer";
    EXPECT_FALSE(box->isVisible());
    // The press hides the box but does not free it, as the check above still asks it; the test
    // made it without a parent and so deletes it itself.
    delete box;
}

TEST(CwmMsgBoxWidget, TheStandardBox)
{
    PressWhenShown([](QWidget *b) { return static_cast<QMessageBox *>(b)->button(QMessageBox::No); });
    EXPECT_EQ(ShowStandardBox(0x1134, "Caption", "Yes or no?"), 7);
    PressWhenShown([](QWidget *b) { return static_cast<QMessageBox *>(b)->button(QMessageBox::Retry); });
    EXPECT_EQ(ShowStandardBox(0x2245, "Caption", "Again?"), 4);
    // No press is queued for this style word, unlike the two before it: no box may open here, or
    // the call would wait for an answer that never comes.
    EXPECT_EQ(ShowStandardBox(0x1007, "Caption", "none"), std::nullopt);
}

TEST(CwmMsgBoxWidget, TheStandardBoxsHelpOpensTheTopicAndLeavesTheBoxOpen)
{
    int helps = 0;
    PressWhenShown([](QWidget *b) { return static_cast<QMessageBox *>(b)->button(QMessageBox::Help); });
    const auto answer = ShowStandardBox(0x1134, "Caption", "Yes or no?", nullptr, "orders.htm", [&] {
        // Pressing Help runs this callback while the box is still open. It counts the call and
        // queues the next press, which finds the same box as the active modal widget and clicks
        // Yes, so the call ends with 6. Without the queued press nothing would end the box.
        ++helps;
        PressWhenShown([](QWidget *b) { return static_cast<QMessageBox *>(b)->button(QMessageBox::Yes); });
    });
    EXPECT_EQ(helps, 1);
    EXPECT_EQ(answer, 6) << "the box stayed for Yes";
    PressWhenShown([](QWidget *b) {
        EXPECT_EQ(static_cast<QMessageBox *>(b)->button(QMessageBox::Help), nullptr) << "no topic, no Help";
        return static_cast<QMessageBox *>(b)->button(QMessageBox::No);
    });
    EXPECT_EQ(ShowStandardBox(0x1134, "Caption", "Yes or no?"), 7);
}

TEST(BoxSoundsTest, ThemeSoundsByTheirNames)
{
    const fs::path data = fs::path(std::getenv("XDG_DATA_HOME"));
    EXPECT_EQ(FindThemeSound("dialog-question"), std::nullopt);
    fs::create_directories(data / "sounds/freedesktop/stereo");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the second lookup. The name that was missing a moment ago must now be found, so a
    // miss is not remembered.
    std::ofstream(data / "sounds/freedesktop/stereo/dialog-question.oga") << "x";
    EXPECT_EQ(FindThemeSound("dialog-question"), data / "sounds/freedesktop/stereo/dialog-question.oga");
}

TEST(CWMPictBoxWidget, GrabsShowWhatWasDrawnAndLoaded)
{
    const fs::path dir = fs::path(std::getenv("XDG_DATA_HOME")) / "box";
    fs::create_directories(dir);
    int status = 0;
    // The 8 by 32 gradient turned by 90 degrees is 32 wide and 8 high, the size the box gets
    // below, so grab and file can be compared pixel by pixel without scaling.
    orvextest::run("cd '" + dir.string() + "' && convert -size 8x32 gradient:red-blue -rotate 90 -fill 'rgb(192,192,192)'"
                   " -draw 'rectangle 0,0 9,3' -type Palette -compress none BMP3:pic.bmp 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    CWMPictBox box;
    box.resize(32, 8);
    box.show();
    std::string error;
    ASSERT_TRUE(box.LoadPicture(dir / "pic.bmp", error)) << error;
    EXPECT_EQ(orvextest::DifferingPixels(box.grab().toImage(), dir / "pic.bmp"), 0) << "the grab is the picture";

    // The line lies in the bottom row, 7 of 0 to 7, and ends at x 32, one past the last column.
    // All 32 pixels must therefore be black, whether or not a line includes its end point.
    box.Draw([](PictSurface &s) { s.DrawLine(0, 7, 32, 7, 1, Qt::black, 0xFFFF, 2); });
    const QImage grab = box.grab().toImage();
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(grab.pixel(x, 7), qRgb(0, 0, 0)) << x;
    EXPECT_FALSE(box.LoadPicture(dir / "missing.bmp", error));
    // 0x0D is 1 + 4 + 8: one bit each for the button, Shift and Control.
    EXPECT_EQ(MouseKeyFlags(Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier), 0x0Du);
}

HostItem Item(const char *text, uint32_t id, uint32_t level, uint32_t flags = 0)
{
    HostItem item;
    item.text = text;
    item.id = id;
    item.level = level;
    item.flags = flags;
    return item;
}

ItemList HostMenu()
{
    ItemList list;
    // The host's list is flat and the level makes the tree: an item of level 1 belongs to the last
    // level 0 item before it. File at index 0 holds indexes 1 to 4, View at index 5 holds 6 to 9,
    // which gives the bar its two menus.
    for (const HostItem &i : {Item("&File", 1, 0), Item("&Open", 11, 1, 'o' | kMenuCtrl), Item("Save", 12, 1, 0x10D),
                              Item("-", 0, 1, kItemSeparator), Item("Quit", 13, 1, 0x10C | kMenuDisabled),
                              Item("&View", 2, 0), Item("Small", 21, 1, kMenuRadio),
                              Item("Large", 22, 1, kMenuRadio | kMenuChecked), Item("Huge", 23, 1, kMenuRadio),
                              Item("Grid", 24, 1, kMenuChecked)})
        list.items.emplace_back(i);
    list.at(2)->text2 = "Saves the file";
    return list;
}

TEST(CWMMenuWidget, ABarWithActionsByIdAndAccelerators)
{
    CWMMenu menu(false, 0);
    QMainWindow window;
    std::vector<uint32_t> chosen;
    menu.onCommand = [&](uint32_t id) { chosen.push_back(id); };
    int attached = 0;
    // Both hooks are set before SetList, which builds the bar at once and hands it over through
    // attach. The window owns the bar it is given, so each rebuilt bar has to come through here
    // again.
    menu.attach = [&](CWMMenu &m) {
        ++attached;
        window.setMenuBar(m.menuBar());
    };
    menu.SetList(HostMenu());
    ASSERT_NE(menu.menuBar(), nullptr);
    EXPECT_EQ(window.menuBar(), menu.menuBar());
    EXPECT_EQ(attached, 1);
    ASSERT_EQ(window.menuBar()->actions().size(), 2);
    EXPECT_EQ(window.menuBar()->actions()[0]->text(), "&File");

    ASSERT_NE(ShownAction(menu, 11), nullptr);
    EXPECT_EQ(ShownAction(menu, 11)->text(), "&Open\tCtrl+O");
    EXPECT_EQ(ShownAction(menu, 12)->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_FALSE(ShownAction(menu, 13)->isEnabled());
    EXPECT_TRUE(ShownAction(menu, 13)->shortcut().isEmpty()) << "a disabled item has no accelerator";
    for (uint32_t id : {21u, 22u, 23u})
        EXPECT_EQ(ShownAction(menu, id)->isChecked(), id == 22) << id;
    EXPECT_TRUE(ShownAction(menu, 24)->isChecked());

    window.show();
    window.activateWindow();
    // Shortcuts fire only in the active window, so the keys below would be lost without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_F1);
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(chosen, (std::vector<uint32_t>{11, 12}));
    // A checkable QAction flips its own mark when triggered. The menu has to undo that and still
    // report the command, since 22 stays the chosen item until a new list says otherwise.
    ShownAction(menu, 21)->trigger();
    EXPECT_FALSE(ShownAction(menu, 21)->isChecked()) << "the host moves the mark, not the click";
    EXPECT_EQ(chosen.back(), 21u);

    const auto info = menu.GetItemInfo(12);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->menuText, "Save\tF1");
    EXPECT_EQ(info->text2, "Saves the file");
    // The index is the item's place in the flat list, separators and top items included: File 0,
    // Open 1, Save 2.
    EXPECT_EQ(info->hostIndex, 2u);
    EXPECT_EQ(menu.GetItemInfo(99), std::nullopt);

    ASSERT_EQ(menu.Refill(), 1) << "a rebuild puts a new bar in the window's hands";
    EXPECT_EQ(window.menuBar(), menu.menuBar());
}

TEST(CWMMenuWidget, ContextMenusAndAChangedList)
{
    CWMMenu menu(true, 1);
    EXPECT_EQ(menu.Refill(), 0) << "no list";
    EXPECT_EQ(menu.GetTrackMenu(false), nullptr);
    ItemList list;
    for (const HostItem &i : {Item("Copy", 5, 0, 'c' | kMenuCtrl), Item("More", 6, 0), Item("Paste", 7, 1)})
        list.items.emplace_back(i);
    menu.SetList(list); // built before any object takes it
    QMenu *live = menu.GetTrackMenu(true);
    ASSERT_TRUE(live);
    EXPECT_TRUE(live->actions()[0]->isEnabled());
    EXPECT_EQ(live->actions()[0]->text(), "Copy\tCtrl+C");

    // Two separate menus come from one list: true gives the working one, false a copy with the
    // same texts whose items and submenus are disabled, so it can be shown but sends no command.
    QMenu *copy = menu.GetTrackMenu(false);
    ASSERT_NE(copy, live) << "a host that does not listen gets the disabled copy";
    ASSERT_EQ(copy->actions().size(), 2);
    EXPECT_EQ(copy->actions()[0]->text(), "Copy\tCtrl+C");
    EXPECT_FALSE(copy->actions()[0]->isEnabled());
    EXPECT_FALSE(copy->actions()[1]->menu()->isEnabled());

    ASSERT_TRUE(menu.list());
    // The change is made on a copy and given back whole. Only the text differs, so the item keeps
    // its id 5 and its accelerator, and "Cut" still shows Ctrl+C.
    ItemList changed = *menu.list();
    changed.at(0)->text = "Cut";
    menu.SetList(changed);
    EXPECT_EQ(ShownAction(menu, 5)->text(), "Cut\tCtrl+C");
}

TEST(CWMMenuWidget, ImagesOfTheImageList)
{
    const fs::path dir = fs::path(std::getenv("XDG_DATA_HOME")) / "menuimages";
    fs::create_directories(dir);
    int status = 0;
    orvextest::run("cd '" + dir.string() + "' && convert -size 16x16 xc:red BMP3:red.bmp && convert -size 16x16 "
                   "xc:blue BMP3:blue.bmp 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    ImageListPictures images(QSize(16, 16), [&](const HostItem &i) { return std::optional(dir / *i.text); });
    ItemList files;
    for (const char *f : {"red.bmp", "blue.bmp"}) {
        HostItem i;
        i.text = f;
        files.items.emplace_back(i);
    }
    images.SetList(files);
    CWMMenu menu(true, 0);
    // The pictures are set before the list, so the first build of the items already finds their
    // icons.
    menu.UseImages(&images);
    HostItem pic = Item("Pic", 3, 0, kMenuChecked);
    pic.image = 1;
    // Image numbers count from 1: image 1 is red.bmp and image 2 blue.bmp. The item is checked, so
    // selectedImage wins and the middle pixel is blue.
    pic.selectedImage = 2;
    ItemList list;
    list.items.emplace_back(pic);
    menu.SetList(list);
    const QImage shown = ShownAction(menu, 3)->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(shown.pixel(8, 8), qRgb(0, 0, 255)) << "a checked item shows its checked image";
    // The action is looked up again afterwards, because a refill may replace the actions and leave
    // older pointers dangling.
    images.NotifyUsers();
    EXPECT_NE(ShownAction(menu, 3), nullptr) << "the menu refilled itself";
}

} // namespace
} // namespace remotegui
