// Forms without a host on real widgets (offscreen): the designer's form script run through the
// executor's local creators (no connection at all), the form frame of the terminal view's
// windows with its Terminate and MciEnd events and the main window it minimises, and the
// clipboard's rule that a host form has the focus. Pictures go to <build>/grabs/.
#include "DwmFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "designer/CQhResFile.h"
#include "remotegui/DwmLocalCreators.h"
#include "remotegui/FrameInsets.h"
#include "remotegui/HostWindows.h"
#include "remotegui/ItemList.h"
#include "remotegui/ui/CWMDialog.h"
#include "remotegui/ui/CWMFrmWnd.h"
#include "remotegui/ui/CWMViews.h"
#include "remotegui/ui/QtHostWindows.h"
#include "terminal/ui/FontNames.h"
#include "terminal/ui/ViewWindows.h"
#include "tests/common/NoHostFileCache.h"

namespace remotegui::test {
namespace {

using namespace terminal;

// Builds forms, menus and frames as real Qt widgets with no host connected, and checks them
// through Qt as well as through the executor's window table. The fixture joins an executor without
// a link to the Qt window maker, and a recording host keeps the bytes that raised events send.
// Script tests load the designer's form file, run it through the local creators and look the form
// up as window 1. The frame tests make their window objects by hand and register events with
// Listen before raising them. Grab saves a picture of the result for viewing.
void Grab(QWidget &widget, const std::string &name)
{
    std::filesystem::create_directories(ORVEXWS_GRAB_DIR);
    widget.grab().save(QString::fromStdString(std::string(ORVEXWS_GRAB_DIR) + "/" + name + ".png"));
}

class LocalForms : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        // QApplication keeps references to argc and argv, so they must live as long as it does,
        // hence static.
        static char name[] = "test_local_forms";
        static char *argv[] = {name, nullptr};
        // Only one application object may exist in a process, so one that is already there is
        // used.
        if (!qApp)
            new QApplication(argc, argv);
    }
    LocalForms()
    {
        m_viewWidget.resize(640, 400);
        m_viewWidget.show();
        m_host.windows = &m_widgets;
        m_dwm = std::make_unique<CDwm>(m_host, m_media, nullptr, false);
    }
    template <class W>
    QList<W *> Widgets(QWidget &form)
    {
        return form.findChildren<W *>();
    }
    // cwProcedure for one event of an object, as the host registers it.
    static void Listen(CWMObj &obj, uint16_t event)
    {
        dwmhost::Bytes p = dwmhost::Command(48, dwmhost::Words({0x42, obj.windowNumber(), event, 0xFFFF, 1}));
        dwmhost::PutU32(p, uint32_t(obj.windowNumber()));
        dwmhost::PutU16(p, 1);
        // The event is part of this value, so the registrations of two events on one object
        // differ.
        dwmhost::PutU32(p, 0x100 + uint32_t(event));
        // The rest of the parameter block is filled with zeros up to its 79 bytes.
        p.resize(79, 0);
        ASSERT_EQ(obj.SetCallBack(p), 1);
    }

    // The designer's golden form script.
    static bool LoadFormsScript(designer::CQhResFile &file)
    {
        std::ifstream in(ORVEXWS_FORMS_SCRIPT);
        std::stringstream script;
        script << in.rdbuf();
        file.LoadFromBytes(script.str());
        // Reading through rdbuf leaves the state of the stream alone, so this tells whether the
        // file could be opened. LoadFromBytes has run by then in either case.
        return bool(in);
    }

    QWidget m_viewWidget;
    CWMObj m_viewObject{0, wCLASS_GENERIC, nullptr, 0};
    // The window maker is given the addresses of the two members above it. The executor comes last
    // and so is destroyed first, while the widgets and the host are still there.
    ui::QtHostWindows m_widgets{&m_viewObject, &m_viewWidget, nullptr};
    NoMediaCommands m_media;
    RecordingHost m_host;
    std::unique_ptr<CDwm> m_dwm;
};

TEST_F(LocalForms, TheDesignersScriptBuildsAFormThroughTheLocalCreators)
{
    designer::CQhResFile file("forms.rc");
    ASSERT_TRUE(LoadFormsScript(file));
    const int slot = file.LoadDialogs("MAIN");
    ASSERT_GE(slot, 0);
    designer::CQhRes *res = file.GetRes(slot);
    ASSERT_TRUE(res);

    DwmLocalCreators gui(*m_dwm);
    designer::NoHostFileCache cache;
    res->RunForm(gui, cache);
    EXPECT_EQ(gui.GetCoordinateMode(), (designer::CoordinateMode{8, 16})) << "the cell size comes back";

    // The form is the first window of a fresh executor and so has number 1.
    CWMObj *formObj = m_dwm->windows().Find(1);
    ASSERT_TRUE(formObj);
    EXPECT_EQ(formObj->typeCode(), wCLASS_FORM);
    // The window object wraps a control, and for a form that control is the dialog; two casts lead
    // to it.
    auto *form = dynamic_cast<ui::CWMDialog *>(dynamic_cast<ui::ControlWindow *>(formObj->GetWnd())->control());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Customer \"record\"");
    QApplication::processEvents();

    auto has = [](const auto &widgets, const QString &text) {
        return std::any_of(widgets.begin(), widgets.end(), [&](auto *w) { return w->text() == text; });
    };
    EXPECT_TRUE(has(Widgets<QPushButton>(*form), "OK"));
    EXPECT_TRUE(has(Widgets<QPushButton>(*form), "Cancel"));
    EXPECT_TRUE(has(Widgets<QRadioButton>(*form), "Private"));
    EXPECT_TRUE(has(Widgets<QCheckBox>(*form), "Active"));
    EXPECT_TRUE(has(Widgets<QLabel>(*form), "Name:"));
    // Every control of the script is a child of the form.
    int controls = 0;
    // Numbers are handed out without gaps, so the walk ends at the first one that is not found.
    for (int32_t number = 2; m_dwm->windows().Find(number); ++number, ++controls)
        EXPECT_EQ(m_dwm->windows().Find(number)->GetParentNumber(), 1) << number;
    // The loop above would also pass with no controls at all; this makes sure that it saw them.
    EXPECT_GE(controls, 15);

    // The menu bar the script names: an item's image is its selected image too, so a host
    // that reads the item back gets both.
    const int menuSlot = file.LoadMenus("MainMenu");
    ASSERT_GE(menuSlot, 0);
    file.GetRes(menuSlot)->AttachMenu(gui, 1, false);
    // The menu is an object of its own that belongs to the form, and its items are read from that
    // object's window.
    CWMObj *menuObj = m_dwm->MenuObjectOf(*formObj, false, false);
    const auto *menuWindow = menuObj ? dynamic_cast<const HostWindow *>(menuObj->GetWnd()) : nullptr;
    const ItemList *items = menuWindow ? menuWindow->itemList() : nullptr;
    ASSERT_TRUE(items);
    const HostItem *save = nullptr;
    for (size_t i = 0; i < items->size(); ++i)
        if (const HostItem *item = items->at(i); item && item->text == "&Save")
            save = item;
    ASSERT_TRUE(save);
    // The script's image 3 is stored as 4, since 0 stands for no image.
    EXPECT_EQ(save->image, 3 + 1);
    EXPECT_EQ(save->selectedImage, save->image);
    Grab(*form, "remotegui_local_form");
}

TEST_F(LocalForms, AFormFontGivenByNameIsTheFontOfTheFormAndItsControls)
{
    designer::CQhResFile file("forms.rc");
    ASSERT_TRUE(LoadFormsScript(file));
    // The script's FONT lines: a face and a character height in pixels.
    struct Case {
        const char *dialog, *face;
        int pixels;
        QString control;
    };
    for (const Case &c : {Case{"MAIN", "Arial", 16, "OK"}, Case{"CELLS", "Courier New", 14, "Go"}}) {
        SCOPED_TRACE(c.dialog);
        designer::CQhRes *res = file.GetRes(file.LoadDialogs(c.dialog));
        ASSERT_TRUE(res);
        DwmLocalCreators gui(*m_dwm);
        designer::NoHostFileCache cache;
        res->RunForm(gui, cache);
        CWMObj *formObj = m_dwm->windows().Find(1);
        ASSERT_TRUE(formObj);
        QWidget *form = dynamic_cast<ui::ControlWindow *>(formObj->GetWnd())->control()->widget();
        // The face may be missing on this machine. The expected name goes through the same lookup,
        // so the test does not depend on the fonts installed.
        const QString family = terminal::ui::installedFamily(c.face);
        EXPECT_EQ(form->font().family(), family);
        const QList<QPushButton *> buttons = Widgets<QPushButton>(*form);
        const auto button = std::find_if(buttons.begin(), buttons.end(), [&](auto *b) { return b->text() == c.control; });
        ASSERT_NE(button, buttons.end());
        EXPECT_EQ((*button)->font().family(), family);
        EXPECT_EQ((*button)->font().pixelSize(), c.pixels);
        // Window 1 must be free again before the next dialog runs, because each pass finds its
        // form by that number.
        m_dwm->CloseAllWindows(false);
    }
}

TEST_F(LocalForms, AFormAtMinusOneOpensCentredOnTheScreen)
{
    DwmLocalCreators gui(*m_dwm);
    gui.SetCoordinateMode({1, 1}); // pixels, as the designer's test run makes its forms
    const int number = gui.LocalCreateForm(-1, -1, -1, 300, 200, "Centred");
    ASSERT_GT(number, 0);
    QWidget *form = dynamic_cast<ui::ControlWindow *>(m_dwm->windows().Find(number)->GetWnd())->control()->widget();
    ASSERT_TRUE(form && form->screen());
    const QRect area = form->screen()->availableGeometry();
    // The whole window, its fixed frame around the client included, has the screen's middle.
    constexpr int side = FrameMetrics::kDialogFrame + FrameMetrics::kBorder;
    // The widget's size is the client area alone. The sides count twice in both directions, the
    // caption once and only in the height.
    const QSize whole(form->width() + 2 * side, form->height() + FrameMetrics::kCaption + 2 * side);
    // For a top-level window pos() is the corner of the frame, not of the client, so the whole
    // size is what gets centred.
    EXPECT_EQ(form->pos(), QPoint(area.left() + (area.width() - whole.width()) / 2,
                                  area.top() + (area.height() - whole.height()) / 2));
    // Rules out that -1 was taken as a place, one pixel up and left of the view's corner.
    EXPECT_NE(form->pos(), m_viewWidget.mapToGlobal(QPoint(-1, -1)));
}

TEST_F(LocalForms, AFrameMinimisesTheMainWindowWhileItIsOpen)
{
    QWidget main;
    main.resize(300, 200);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    {
        // Constructing the frame is enough to minimise the main window; the frame is not shown.
        auto *frame = new ui::CWMFrmWnd(&main);
        EXPECT_TRUE(main.isMinimized());
        delete frame;
    }
    EXPECT_FALSE(main.isMinimized()) << "restored when the frame goes";

    // A main window the user minimised stays so.
    main.showMinimized();
    // The frame finds the window minimised already, so its end must not restore it. A restore that
    // ignored the earlier state would fail here.
    delete new ui::CWMFrmWnd(&main);
    EXPECT_TRUE(main.isMinimized());
}

TEST_F(LocalForms, TheCloseBoxRaisesOneTerminateAndAMediaEndRaisesMciEnd)
{
    CWMObj owner{7, wCLASS_FORM, nullptr, 0};
    ui::CWMFrmWnd frame(nullptr);
    frame.SetOwnerObj(&owner);
    auto *view = new ui::CWMFormView;
    view->resize(240, 120);
    frame.CreateClient(view);
    frame.statusBar()->showMessage("Ready");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // The size set before CreateClient must survive the layout of the frame when it is shown.
    EXPECT_EQ(view->size(), QSize(240, 120)) << "the client keeps the host's size";
    EXPECT_GT(frame.height(), 120) << "the frame grows by its bars";

    // Without a registration the object has nothing to raise, so both events are registered before
    // the frame is closed or notified.
    Listen(owner, wEVENT_Terminate);
    Listen(owner, wEVENT_MciEnd);
    // close() returns false when the widget refuses the close event; the click only becomes an
    // event for the host.
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible()) << "the host decides when it closes";
    // Each raised event sends one 0xEF byte, so comparing the whole vector also rules out a second
    // Terminate.
    EXPECT_EQ(m_host.emulation, std::vector<uint8_t>{0xEF});
    frame.MciNotify();
    // The round brackets make two bytes of 0xEF: the one from Terminate and the one from MciEnd.
    EXPECT_EQ(m_host.emulation, std::vector<uint8_t>(2, 0xEF));
    Grab(frame, "remotegui_form_frame");
}

TEST_F(LocalForms, TheProgramsFramesHoldTheirClientInAViewAndTakeAClipsEnd)
{
    // As the terminal view makes them: the frame is the window of the entry's object.
    CWMObj form{4, wCLASS_FORM, nullptr, 0}, window{5, wCLASS_GENERIC, nullptr, 0};
    for (CWMObj *owner : {&form, &window}) {
        auto *client = new QLabel("host terminal window");
        client->resize(200, 80);
        // The flag chooses the view that holds the client: a form view for a form, a plain view
        // for another window.
        ui::CWMFrmWnd *frame = ui::MakeFormFrame(*owner, owner == &form, client, nullptr);
        // The frame becomes the window of its object, which is how NotifyMediaEnd finds it from
        // the object alone.
        owner->SetWnd(std::make_unique<terminal::ui::QtObjWindow>(frame, WindowKind::Frame));
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        QWidget *view = frame->client();
        EXPECT_EQ(client->parentWidget(), view);
        // Comparing the cast with the flag checks both directions: the form has this view and the
        // other window does not.
        EXPECT_EQ(dynamic_cast<ui::CWMFormView *>(view) != nullptr, owner == &form);
        EXPECT_EQ(dynamic_cast<ui::CWMView *>(view) != nullptr, owner == &window);
        EXPECT_EQ(client->size(), QSize(200, 80)) << "the host's size";

        // The recorded bytes add up over both passes, so the event is counted from here.
        const size_t before = m_host.emulation.size();
        Listen(*owner, wEVENT_MciEnd);
        ui::NotifyMediaEnd(*owner);
        EXPECT_EQ(m_host.emulation.size(), before + 1) << "MciEnd on the frame's form";
    }
    // An object without a frame raises it itself.
    CWMObj plain{6, wCLASS_GENERIC, nullptr, 0};
    Listen(plain, wEVENT_MciEnd);
    const size_t before = m_host.emulation.size();
    ui::NotifyMediaEnd(plain);
    EXPECT_EQ(m_host.emulation.size(), before + 1);
}

TEST_F(LocalForms, TheClipboardIsTheHostsOnlyWhileAHostFormIsActive)
{
    CWMObj owner{3, wCLASS_FORM, nullptr, 0};
    ui::CWMDialog form;
    form.SetOwnerObj(&owner);
    form.show();
    form.activateWindow();
    // A window becomes active only once events have been processed, so asking right after
    // activateWindow() could be too early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(ui::IsHostFormActive());

    // The form stays open and visible behind this window, so the answer must come from which
    // window is active and not from whether a form exists.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(ui::IsHostFormActive());
}

} // namespace
} // namespace remotegui::test
