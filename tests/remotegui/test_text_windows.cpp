// Host text windows (type 0) of the executor on a real terminal view, offscreen: a child
// terminal of the view's width in columns and the host's height in rows, inside the view or
// inside a form, that the window commands for terminals serve (cells copied in, cursor,
// fill, frame, size); its picture goes to <build>/grabs/text_window_on_form.png.
#include <gtest/gtest.h>

#include <QApplication>

#include "DwmFixture.h"
#include "HostFormsFixture.h"
#include "tests/terminal_ui/UiTestSupport.h"
#include "terminal/CWSWnd.h"
#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/CSonWnd.h"

namespace remotegui::test {
namespace {

std::string rowText(CWSWnd &w, int row, int count)
{
    std::string s;
    for (int c = 0; c < count; ++c)
        s.push_back(char(w.buffer().GetCellOr(kBlankCell, uint16_t(c), uint16_t(row))));
    return s;
}

class TextWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::ensureApplication(); }

    TextWindows()
    {
        m_view.resize(80 * m_view.cellSize().width(), 25 * m_view.cellSize().height());
        m_view.show();
        m_host.windows = &m_widgets;
        auto link = std::make_unique<MemoryLink>();
        m_link = link.get();
        m_dwm = std::make_unique<CDwm>(m_host, m_media, std::move(link), false);
    }

    int32_t Rc(const Bytes &command)
    {
        m_link->in.insert(m_link->in.end(), command.begin(), command.end());
        bool error = false;
        m_dwm->AssembleCmd(size_t(m_dwm->GetAvailableBytes(error)), nullptr);
        const std::optional<dwmhost::Packet> answer = m_link->out.Next();
        EXPECT_TRUE(answer);
        m_lastBody = answer ? answer->body : Bytes{};
        return answer ? answer->header.rc : -99;
    }
    int32_t New(int left, int top, int width, int height, int type, int father)
    {
        return Rc(Command(131, Longs({left, top, width, height, type, father})));
    }
    CWSWnd *TerminalOf(int32_t number)
    {
        CWMObj *obj = m_dwm->windows().Find(number);
        return obj ? obj->GetWSWnd() : nullptr;
    }
    QWidget *WidgetOf(int32_t number)
    {
        CWMObj *obj = m_dwm->windows().Find(number);
        auto *window = obj ? dynamic_cast<ui::ControlWindow *>(obj->GetWnd()) : nullptr;
        return window && window->control() ? window->control()->widget() : nullptr;
    }

    uitest::RecordingHost m_viewHost;
    terminal::ui::COrvexwsView m_view{m_viewHost};
    ui::QtHostWindows m_widgets{&m_view, &m_view, nullptr};
    NoMediaCommands m_media;
    RecordingHost m_host;
    MemoryLink *m_link = nullptr;
    std::unique_ptr<CDwm> m_dwm;
    Bytes m_lastBody;
};

TEST_F(TextWindows, ATextWindowOnTheViewIsATerminalTheWindowCommandsServe)
{
    const int32_t number = New(2, 3, 30, 4, wCLASS_GENERIC, -1);
    ASSERT_GT(number, 0) << "type 0 makes no window";
    CWSWnd *text = TerminalOf(number);
    ASSERT_NE(text, nullptr);
    // The view's column count, the host's rows.
    EXPECT_EQ(text->GetScreenSize().cols, m_view.GetScreenSize().cols);
    EXPECT_EQ(text->GetScreenSize().rows, 4);
    ASSERT_NE(WidgetOf(number), nullptr);
    EXPECT_EQ(WidgetOf(number)->parentWidget(), &m_view);

    // Cells of the view copied in (cwCopy), the cursor read back (cwLocate).
    const std::string hello = "Hello, text window";
    m_view.PutText({reinterpret_cast<const uint8_t *>(hello.data()), hello.size()});
    m_view.FlushOutput(true);
    ASSERT_EQ(rowText(m_view, 0, int(hello.size())), hello);
    EXPECT_EQ(Rc(Command(8, Words({0, 0, 0, int(hello.size()), 1, number, 2, 1, 0}))), 0);
    EXPECT_EQ(rowText(*text, 1, int(hello.size()) + 2), "  " + hello);
    EXPECT_EQ(Rc(Command(9, Words({number, 0, 0}))), 0);
    ASSERT_GE(m_lastBody.size(), 6u);
    EXPECT_EQ(m_lastBody[2] | m_lastBody[3] << 8, 1) << "column + 1";
    EXPECT_EQ(m_lastBody[4] | m_lastBody[5] << 8, 1) << "row + 1";
    // cwSelect of the view puts the text window out of sight; its own cwSelect shows it again.
    EXPECT_EQ(Rc(Command(7, Words({0, 1}))), 0);
    EXPECT_FALSE(WidgetOf(number)->isVisible());
    EXPECT_EQ(Rc(Command(7, Words({number, 1}))), 0);
    EXPECT_TRUE(WidgetOf(number)->isVisible());
    // A title in the host's set shows as the PC's letters: host 0xC9 is the PC's e acute.
    const QString viewTitle = m_view.window()->windowTitle();
    EXPECT_EQ(Rc(Join({Command(91, Words({number}), 1), dwmhost::StringsPacket({"Caf\xC9"})})), 0);
    const auto *son = WidgetOf(number)->findChild<terminal::ui::CSonWnd *>();
    ASSERT_TRUE(son);
    EXPECT_EQ(son->windowTitle(), QString::fromUtf8("Caf\u00E9"));
    EXPECT_EQ(m_view.window()->windowTitle(), viewTitle) << "the window it sits in keeps its title";
    // cwSpace fills it, cwStatus finds it, cwClose takes it away.
    EXPECT_EQ(Rc(Command(19, Words({number, '.'}))), 0);
    EXPECT_EQ(rowText(*text, 3, 4), "....");
    EXPECT_EQ(Rc(Command(18, Words({number}))), 1);
    EXPECT_EQ(Rc(Command(3, Words({number}))), 0);
    EXPECT_EQ(Rc(Command(18, Words({number}))), 0);
}

TEST_F(TextWindows, ATextWindowInAFormKeepsTheFormAndTakesTheHostsSize)
{
    const int32_t form = New(4, 2, 50, 14, wCLASS_FORM, -1);
    ASSERT_GT(form, 0);
    QWidget *formWidget = WidgetOf(form);
    ASSERT_NE(formWidget, nullptr);
    const QSize formSize = formWidget->size();
    const int32_t number = New(2, 2, 40, 6, wCLASS_GENERIC, form);
    ASSERT_GT(number, 0);
    EXPECT_EQ(WidgetOf(number)->parentWidget(), formWidget);

    // cwSize: one row more in the buffer than the host's height (as text windows have it), the
    // window moved and sized in the form, and the form as it was.
    EXPECT_EQ(Rc(Command(4, Words({number, 2, 3, 40, 8}))), 0);
    QApplication::processEvents();
    EXPECT_EQ(TerminalOf(number)->GetScreenSize().rows, 9);
    EXPECT_EQ(formWidget->size(), formSize);
    EXPECT_GT(WidgetOf(number)->height(), 6 * m_view.cellSize().height());
    // Frame code 1: a plain border; 0: none.
    EXPECT_EQ(Rc(Command(10, Words({number, 701}))), 0);
    auto *frame = qobject_cast<QFrame *>(WidgetOf(number));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameShape(), QFrame::Box);
    EXPECT_EQ(Rc(Command(10, Words({number, 700}))), 0);
    EXPECT_EQ(frame->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(Rc(Command(10, Words({number, 702}))), 0);

    const std::string line = "Order 4711: 3 items";
    m_view.PutText({reinterpret_cast<const uint8_t *>(line.data()), line.size()});
    m_view.FlushOutput(true);
    EXPECT_EQ(Rc(Command(8, Words({0, 0, 0, int(line.size()), 1, number, 1, 1, 0}))), 0);
    formWidget->show();
    QApplication::processEvents();
    SaveGrab(*formWidget, "text_window_on_form");
}

// A text window on the view or on a form draws its cells in the executor's default font
// ("Courier New" fitted to the 8 by 16 cell), not in the view's.
TEST_F(TextWindows, ATextWindowDrawsInTheExecutorsDefaultFont)
{
    const std::optional<terminal::LogFont> &font = m_dwm->defaultFont();
    ASSERT_TRUE(font);
    ASSERT_FALSE(m_view.renderer().GetLogFont() == *font) << "the view shows a font of its own";
    const int32_t form = New(4, 2, 50, 14, wCLASS_FORM, -1);
    ASSERT_GT(form, 0);
    for (const int father : {-1, int(form)}) {
        auto *text = dynamic_cast<terminal::ui::CSonWnd *>(TerminalOf(New(2, 2, 30, 4, wCLASS_GENERIC, father)));
        ASSERT_NE(text, nullptr) << father;
        const terminal::LogFont &shown = text->renderer().GetLogFont();
        EXPECT_EQ(shown.face, "Courier New") << father;
        EXPECT_EQ(shown.charSet, terminal::OEM_CHARSET) << father;
        EXPECT_EQ(shown.height, font->height) << father;
        EXPECT_EQ(shown.width, font->width) << father;
    }
}

TEST_F(TextWindows, ASizeOnAFreeNumberMakesATextWindowThere)
{
    EXPECT_EQ(Rc(Command(4, Words({7, 1, 1, 20, 3}))), 0);
    ASSERT_NE(TerminalOf(7), nullptr);
    EXPECT_EQ(m_dwm->windows().Find(7)->typeCode(), wCLASS_GENERIC);
}

} // namespace
} // namespace remotegui::test
