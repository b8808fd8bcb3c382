// Marking text with the mouse as X terminals do while the host has not taken the mouse: a drag
// marks a run (with Alt a rectangle), a double click a word, a triple click a row, the release
// sets the X selection, a middle click types it to the host; with the host's reporting on the
// mouse is the host's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "UiTestSupport.h"
#include "terminal/ScreenSelection.h"
#include "terminal/TerminalColors.h"
#include "terminal/ui/PainterDevice.h"
#include "terminal/ui/COrvexwsView.h"

using namespace terminal;
using namespace terminal::ui;

namespace {

class ViewMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::ensureApplication();
        view = std::make_unique<COrvexwsView>(host);
        write(0, "Welcome to the demo host.");
        write(1, "Type help for the commands");
    }
    void TearDown() override { ScreenSelection::process().end(); }

    void write(uint16_t row, std::string_view text)
    {
        view->buffer().WriteChars(0, row, 0x1F00,
                                  std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
    }
    // The middle of a cell, in the view's pixels.
    QPointF cell(int col, int row) const
    {
        const QSize c = view->cellSize();
        return QPointF(col * c.width() + c.width() / 2.0, row * c.height() + c.height() / 2.0);
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, mods);
        QApplication::sendEvent(view.get(), &event);
    }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, mods);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
    }
    // Presses and releases as a user's quick clicks arrive: Qt makes the second a double click.
    void clicks(QPointF at, int count)
    {
        for (int i = 0; i < count; ++i) {
            mouse(i == 1 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        }
    }
    std::string marked() const
    {
        const ScreenSelection &sel = ScreenSelection::process();
        return sel.markedBy(view.get()) ? primaryText(sel.text(view->shownBuffer(), false)) : std::string("<none>");
    }
    static bool hasPrimary() { return QGuiApplication::clipboard()->supportsSelection(); }
    static std::string primary() { return QGuiApplication::clipboard()->text(QClipboard::Selection).toStdString(); }

    uitest::RecordingHost host;
    std::unique_ptr<COrvexwsView> view;
};

TEST_F(ViewMouse, ADragMarksARunAndTheReleaseSetsTheXSelection)
{
    drag(cell(11, 0), cell(3, 1)); // upwards over the row's end
    EXPECT_EQ(marked(), "the demo host.\nType");
    EXPECT_FALSE(ScreenSelection::process().selectMode()) << "marking holds no output back";
    EXPECT_TRUE(host.sent.empty()) << "the drag is not the host's";
    if (hasPrimary()) {
        EXPECT_EQ(primary(), "the demo host.\nType");
    }
    // The marked cells are painted inverted, the others as they were.
    const QImage picture = view->screenPicture();
    const QPoint inside = cell(12, 0).toPoint(), outside = cell(5, 0).toPoint();
    EXPECT_NE(picture.pixel(QPoint(inside.x(), inside.y() - view->cellSize().height() / 2 + 1)),
              picture.pixel(QPoint(outside.x(), outside.y() - view->cellSize().height() / 2 + 1)));
    // A click alone takes the marking away and leaves the X selection.
    clicks(cell(2, 2), 1);
    EXPECT_EQ(marked(), "<none>");
    if (hasPrimary()) {
        EXPECT_EQ(primary(), "the demo host.\nType");
    }
}

TEST_F(ViewMouse, AMarkTakesTheHighlightColoursAndShowsWhatTheHostWritesIntoIt)
{
    const QColor highlight(10, 200, 30), highlightedText(250, 240, 5);
    QPalette colours = view->palette();
    colours.setColor(QPalette::Active, QPalette::Highlight, highlight);
    colours.setColor(QPalette::Active, QPalette::HighlightedText, highlightedText);
    view->setPalette(colours);
    // The top line of a cell's pixels is its background.
    auto background = [&](int col, int row) {
        const QPoint p = cell(col, row).toPoint();
        return QColor(view->screenPicture().pixel(p.x(), p.y() - view->cellSize().height() / 2));
    };
    auto glyph = [&](int col, int row) {
        const QSize c = view->cellSize();
        return view->screenPicture().copy(col * c.width(), row * c.height(), c.width(), c.height());
    };
    drag(cell(0, 0), cell(6, 0));
    EXPECT_EQ(background(3, 0), highlight);
    EXPECT_NE(background(8, 0), highlight) << "outside the mark";
    const QImage before = glyph(1, 0);

    // The host writes over marked cells: the new characters show, still marked.
    const uint8_t text[] = {'X', 'Y', 'Z'};
    view->WriteText(text, true);
    EXPECT_NE(glyph(1, 0), before);
    EXPECT_EQ(marked(), "XYZcome");
    EXPECT_EQ(background(1, 0), highlight);

    // Selection mode keeps its own rule: both colour nibbles inverted.
    view->SelectAll();
    EXPECT_NE(background(3, 0), highlight);
    const CellColors inverted = GetCellColors(0x1F ^ 0xFF, view->attrMap(), host.genFlags(), BlinkState{});
    EXPECT_EQ(background(3, 0), toQColor(inverted.back));
}

TEST_F(ViewMouse, WithAltADragMarksARectangle)
{
    drag(cell(5, 0), cell(1, 1), Qt::AltModifier);
    EXPECT_EQ(marked(), "elcom\nype h");
}

TEST_F(ViewMouse, ADoubleClickMarksAWordATripleClickTheRow)
{
    clicks(cell(17, 0), 2);
    EXPECT_EQ(marked(), "demo");
    if (hasPrimary()) {
        EXPECT_EQ(primary(), "demo");
    }
    clicks(cell(9, 1), 3);
    EXPECT_EQ(marked(), "Type help for the commands");
    clicks(cell(9, 1), 4); // a fourth click starts over
    EXPECT_EQ(marked(), "<none>");
}

TEST_F(ViewMouse, AMiddleClickTypesTheXSelectionToTheHost)
{
    if (!hasPrimary())
        GTEST_SKIP() << "this platform has no X selection";
    QGuiApplication::clipboard()->setText("ls", QClipboard::Selection);
    mouse(QEvent::MouseButtonPress, cell(0, 3), Qt::MiddleButton, Qt::MiddleButton);
    mouse(QEvent::MouseButtonRelease, cell(0, 3), Qt::MiddleButton, Qt::NoButton);
    for (int i = 0; i < 50 && host.pasting; ++i)
        QApplication::processEvents();
    // "l" and "s" as scan codes, typed as a paste types them (the make codes).
    EXPECT_EQ(host.sent, (std::vector<uint8_t>{0x26, 0x1F}));
}

TEST_F(ViewMouse, WithTheHostsReportingOnTheMouseIsTheHosts)
{
    view->MouseOn();
    ASSERT_TRUE(view->mouse().on());
    drag(cell(0, 0), cell(6, 0));
    clicks(cell(17, 0), 2);
    EXPECT_EQ(marked(), "<none>");
}

// In selection mode the right button opens the selection's menu, and the left one does when a
// selection exists; Select All from it selects the whole screen, Clear leaves selection mode.
TEST_F(ViewMouse, SelectionModesMenuOpensOnTheRightButtonOrOnASelection)
{
    struct Case {
        Qt::MouseButton button;
        bool selectionExists;
        bool menuOpens;
    } cases[] = {
        {Qt::RightButton, false, true},
        {Qt::RightButton, true, true},
        {Qt::LeftButton, true, true},
        {Qt::LeftButton, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.button << " selection " << c.selectionExists);
        view->StartSelection();
        if (c.selectionExists)
            view->SelectAll();
        QStringList items;
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *a : menu->actions())
                    if (!a->isSeparator())
                        items << a->text();
                menu->close();
            }
        });
        mouse(QEvent::MouseButtonPress, cell(2, 0), c.button, c.button);
        mouse(QEvent::MouseButtonRelease, cell(2, 0), c.button, Qt::NoButton);
        QApplication::processEvents();
        EXPECT_EQ(items, c.menuOpens ? QStringList({"&Copy", "Select &All", "&Mark Text", "C&lear"}) : QStringList());
        ScreenSelection::process().end();
    }
    // Select All, then Clear, chosen from the menu.
    view->StartSelection();
    for (const QString &choice : {QString("Select &All"), QString("C&lear")}) {
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
                for (QAction *a : menu->actions())
                    if (a->text() == choice) {
                        a->trigger();
                        menu->close();
                    }
        });
        mouse(QEvent::MouseButtonPress, cell(2, 0), Qt::RightButton, Qt::RightButton);
        QApplication::processEvents();
        if (choice == "Select &All") {
            ASSERT_TRUE(ScreenSelection::process().exists());
            EXPECT_EQ(ScreenSelection::process().rect()->right, view->buffer().cols() - 1);
        }
    }
    EXPECT_FALSE(ScreenSelection::process().selectMode());
}

} // namespace
