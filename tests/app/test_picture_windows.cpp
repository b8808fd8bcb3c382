// The host's picture windows in the terminal view: a picture opens at its place kept inside the
// view, the same number takes a new picture in its own window, and windows close by number or
// all at once.
#include "app/peripherals/PicturePeripherals.h"
#include "terminal/ui/ForwardingPeripherals.h"

#include "platform/paths.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace app::ui {
namespace {

// Writes a one-colour BMP for the windows to load from disk. A failed save is reported here, but
// the path is still returned, so the caller's open fails as well. The tests use different names,
// so they do not overwrite each other's files.
std::filesystem::path Picture(const std::string &name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const std::filesystem::path path = platform::paths::runtimeDir() / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "BMP"));
    return path;
}

class PictureWindows : public ::testing::Test {
protected:
    // The view has to be shown, since a child widget counts as visible only while its parent is.
    PictureWindows()
    {
        m_view.resize(400, 300);
        m_view.show();
    }

    bool Open(uint16_t number, int x, int y, const std::filesystem::path &file)
    {
        terminal::ui::PictureRequest request;
        request.number = number;
        request.x = x;
        request.y = y;
        request.flags = 0x1000; // its own size
        request.file = file;
        return m_pictures.OpenPicture(request);
    }
    // Geometry is relative to the parent, so for a picture window it is in the view's coordinates.
    // An unknown number gives a null rectangle.
    QRect Place(uint32_t number) const
    {
        print::ui::CImgWnd *window = m_pictures.FindImgWnd(number);
        return window ? window->geometry() : QRect();
    }

    QWidget m_view;
    // The view and the end of the chain come before the pictures object, which uses both; members
    // are destroyed in reverse order, so they outlive it.
    terminal::ui::ChainEnd m_rest;
    PicturePeripherals m_pictures{{[this] { return &m_view; }, [] { return QSize(8, 16); },
                                   [](uint32_t, QPoint, int, int) {}, {}, {}, {}},
                                  m_rest};
};

TEST_F(PictureWindows, APictureFollowsTheViewsNewCellSize)
{
    ASSERT_TRUE(Open(1, 16, 32, Picture("pictures-follow.bmp", {40, 20}, Qt::green)));
    print::ui::CImgWnd *window = m_pictures.FindImgWnd(1);
    ASSERT_TRUE(window);
    // The margins are taken off because only the picture area scales with the cell; a frame round
    // it keeps its thickness.
    const QRect before = window->geometry().marginsRemoved(window->contentsMargins());

    // Width and height of the cell both double (8 to 16, 16 to 32), so place and size double too:
    // an area 40 wide at x 16 becomes 80 wide at x 32.
    m_pictures.CellSizeChanged({16, 32}); // from the 8 x 16 cell it opened on
    const QRect after = window->geometry().marginsRemoved(window->contentsMargins());
    EXPECT_EQ(after, QRect(before.x() * 2, before.y() * 2, before.width() * 2, before.height() * 2));

    // Reporting the same size again must not scale again; otherwise the picture would be four
    // times its first width.
    m_pictures.CellSizeChanged({16, 32});
    EXPECT_EQ(window->geometry().marginsRemoved(window->contentsMargins()), after) << "the same cell again";
}

TEST_F(PictureWindows, OpenInsideTheViewUpdateInPlaceAndClose)
{
    const auto red = Picture("pictures-red.bmp", {40, 20}, Qt::red);
    const auto blue = Picture("pictures-blue.bmp", {30, 30}, Qt::blue);

    ASSERT_TRUE(Open(1, 16, 32, red));
    // Kept to show by its address that the second picture reuses this window and does not open
    // another.
    print::ui::CImgWnd *first = m_pictures.FindImgWnd(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentWidget(), &m_view);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(Place(1).contains(QRect(16, 32, 40, 20))) << "the picture at its place";

    ASSERT_TRUE(Open(1, 16, 32, blue));
    EXPECT_EQ(m_pictures.FindImgWnd(1), first) << "the same window takes the new picture";
    // Grabs only the area inside the margins and samples its middle, so no frame pixel can decide
    // the result.
    const QImage shown = first->grab(first->contentsRect()).toImage();
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::blue));

    // A place past the view's edges, or before them, is brought inside the view.
    for (const QPoint at : {QPoint(5000, 5000), QPoint(-300, -20)}) {
        // Both places use number 2, so the second round moves a window that is already open. Only
        // its centre has to lie in the view.
        ASSERT_TRUE(Open(2, at.x(), at.y(), red)) << at.x();
        EXPECT_TRUE(m_view.rect().contains(Place(2).center())) << at.x();
    }

    EXPECT_TRUE(m_pictures.ClosePicture(1));
    EXPECT_FALSE(m_pictures.FindImgWnd(1));
    EXPECT_FALSE(m_pictures.ClosePicture(1)) << "closed once";
    // Number 2 is still open from the loop above, so closing all has two windows to find.
    ASSERT_TRUE(Open(3, 0, 0, blue));
    EXPECT_TRUE(m_pictures.ClosePicture(PicturePeripherals::kAllPictures));
    EXPECT_FALSE(m_pictures.FindImgWnd(2));
    EXPECT_FALSE(m_pictures.FindImgWnd(3));
}

// A host session given up takes its pictures with it, and the rest of the chain hears of it.
TEST_F(PictureWindows, AGivenUpSessionClosesEveryPictureAndTellsTheRestOfTheChain)
{
    // Stands behind the pictures in the chain and counts the call without passing it on; what it
    // does not override goes to the forwarding base.
    struct Rest final : terminal::ui::ForwardingPeripherals {
        explicit Rest(terminal::ui::HostPeripherals &end) : ForwardingPeripherals(end) {}
        void CloseSessionWindows() override { ++closed; }
        int closed = 0;
    } rest(m_rest);
    // A chain of the test's own, because the fixture's pictures object is tied to the plain end
    // and could not show that the call is passed on.
    PicturePeripherals pictures{{[this] { return &m_view; }, [] { return QSize(8, 16); },
                                 [](uint32_t, QPoint, int, int) {}, {}, {}, {}},
                                rest};
    terminal::ui::PictureRequest request;
    request.flags = 0x1000;
    request.file = Picture("pictures-session.bmp", {20, 10}, Qt::yellow);
    for (const uint16_t number : {1, 2}) {
        request.number = number;
        ASSERT_TRUE(pictures.OpenPicture(request));
    }
    pictures.CloseSessionWindows();
    EXPECT_FALSE(pictures.FindImgWnd(1));
    EXPECT_FALSE(pictures.FindImgWnd(2));
    // Once for the session, not once for each of the two windows.
    EXPECT_EQ(rest.closed, 1);
}

} // namespace
} // namespace app::ui
