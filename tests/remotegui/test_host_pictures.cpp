// Host pictures on real widgets (offscreen), through the DWM test host's commands: a picture
// box, a form's background and a button's face from host files in the cache, and the drawing
// commands on a picture box read back pixel by pixel and against ImageMagick. Each picture is
// saved under <build>/grabs/.
#include "HostFormsFixture.h"

#include <QApplication>
#include <QPushButton>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "remotegui/ui/CWMDialog.h"
#include "remotegui/ui/PictureBoxControl.h"
#include "tests/common/differingpixels.h"
#include "tests/common/testprocess.h"

namespace remotegui::test {
namespace {

using dwmhost::Bytes;
using dwmhost::Command;
using dwmhost::Longs;
using dwmhost::Words;
using namespace terminal;

constexpr int kForm = 1;

TEST_F(HostForms, WithoutAFileTransferAHostPictureIsNotAvailable)
{
    ASSERT_EQ(Run(Command(2, Words({kForm, 10, 3, 30, 10, wCLASS_FORM, 0, -1, 0}))).header.rc, 0);
    const int32_t box = New(2, 1, 12, 4, wCLASS_PICTURE, kForm);
    ASSERT_GT(box, 0);
    EXPECT_EQ(Run(Command(53, Words({box, 0, 0, 0, 0, 0})), {"/pics/logo.bmp"}).header.rc, -1);
    ASSERT_FALSE(m_host.reports.empty());
    EXPECT_NE(m_host.reports.back().find("not available"), std::string::npos) << m_host.reports.back();
}

TEST_F(HostForms, APictureBoxShowsTheHostsPictureFromTheCache)
{
    ASSERT_EQ(Run(Command(2, Words({kForm, 10, 3, 30, 10, wCLASS_FORM, 0, -1, 0}))).header.rc, 0);
    const int32_t box = New(2, 1, 12, 4, wCLASS_PICTURE, kForm);
    ASSERT_GT(box, 0);
    auto *widget = WidgetOf<ui::PictureBoxControl>(box);
    ASSERT_TRUE(widget);
    QApplication::processEvents();
    const QSize size = widget->size();
    ASSERT_FALSE(size.isEmpty());

    const std::filesystem::path host = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "host";
    std::filesystem::create_directories(host);
    int status = 0;
    orvextest::run("cd '" + host.string() + "' && convert -size " + std::to_string(size.height()) + "x" +
                       std::to_string(size.width()) + " gradient:red-blue -rotate 90 -fill 'rgb(192,192,192)' "
                       "-draw 'rectangle 0,0 9,3' -type Palette -compress none BMP3:logo.bmp 2>&1",
                   &status);
    if (status != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    FolderTransfer transfer(host);
    m_host.transfer = &transfer;
    EXPECT_EQ(Run(Command(53, Words({box, 0, 0, 0, 0, 0})), {"/pics/logo.bmp"}).header.rc, 0);
    // A bitmap as a form's icon changes nothing; as its background it fills the form.
    ui::CWMDialog *form = WidgetOf<ui::CWMDialog>(kForm);
    EXPECT_EQ(Run(Command(53, Words({kForm, 0, 0, 0, 0, 1})), {"/pics/logo.bmp"}).header.rc, 0);
    EXPECT_FALSE(form->autoFillBackground());
    EXPECT_EQ(Run(Command(53, Words({kForm, 0, 0, 0, 0, 0})), {"/pics/logo.bmp"}).header.rc, 0);
    EXPECT_TRUE(form->autoFillBackground());
    EXPECT_FALSE(form->palette().brush(QPalette::Window).texture().isNull());
    SaveGrab(*form, "remotegui_form_background");
    SaveGrab(*widget, "picture_box");
    EXPECT_EQ(orvextest::DifferingPixels(widget->grab().toImage(), host / "logo.bmp"), 0);

    // On a push button a palette picture with a background colour shows its light grey in the
    // button's face; a picture box on the button is hidden and gives the button its picture.
    orvextest::run("cd '" + host.string() + "' && convert -size 8x32 gradient:red-blue -rotate 90 -fill "
                   "'rgb(192,192,192)' -draw 'rectangle 0,0 9,3' -background 'rgb(0,0,255)' -type Palette "
                   "-define png:bit-depth=8 PNG:bg.png 2>&1");
    const int32_t button = New(16, 1, 8, 2, wCLASS_BUTTON, kForm, "&Go");
    auto *push = WidgetOf<QPushButton>(button);
    ASSERT_TRUE(push);
    m_host.reports.clear();
    EXPECT_EQ(Run(Command(53, Words({button, 0, 0, 0, 0, 0})), {"/pics/bg.png"}).header.rc, 0)
        << (m_host.reports.empty() ? std::string() : m_host.reports[0]);
    const QImage face = push->icon().pixmap(push->iconSize()).toImage();
    ASSERT_EQ(face.size(), QSize(32, 8));
    EXPECT_EQ(face.pixel(0, 0), push->palette().color(QPalette::Button).rgb());
    EXPECT_EQ(face.pixel(0, 7), qRgb(0, 0, 255));
    SaveGrab(*push, "remotegui_button_picture");
    EXPECT_EQ(Run(Command(53, Words({button, 0, 0, 0, 0, 1})), {"/pics/bg.png"}).header.rc, 0)
        << "the cursor kind answers 0";
    push->setIcon(QIcon());
    const int32_t onButton = New(0, 0, 4, 1, wCLASS_PICTURE, button);
    ASSERT_GT(onButton, 0);
    EXPECT_FALSE(WidgetOf<QWidget>(onButton)->isVisible());
    EXPECT_EQ(Run(Command(53, Words({onButton, 0, 0, 0, 0, 0})), {"/pics/logo.bmp"}).header.rc, 0);
    EXPECT_FALSE(push->icon().isNull());
}

// The drawing commands on a picture box: each command's parameters as the host lays them out,
// the result read back pixel by pixel and against ImageMagick's drawing of the same figures.
TEST_F(HostForms, DrawingCommandsPaintThePictureBox)
{
    ASSERT_EQ(Run(Command(2, Words({kForm, 10, 3, 30, 10, wCLASS_FORM, 0, -1, 0}))).header.rc, 0);
    const int32_t box = New(2, 1, 12, 4, wCLASS_PICTURE, kForm);
    ASSERT_GT(box, 0);
    auto *widget = WidgetOf<ui::PictureBoxControl>(box);
    ASSERT_TRUE(widget);
    QApplication::processEvents();
    const QImage &shown = widget->surface().committed();
    const int w = shown.width(), h = shown.height();
    ASSERT_GE(w, 48);
    ASSERT_GE(h, 24);
    auto at = [&](int x, int y) { return QColor(widget->surface().committed().pixel(x, y)).name().toStdString(); };
    auto colorRef = [](int r, int g, int b) { return r | g << 8 | b << 16; };
    auto shape = [&](int type, int x1, int y1, int x2, int y2, int fill, int pen, int fillStyle, int mode) {
        Bytes p = Words({box, x1, y1, x2, y2, 1});
        dwmhost::PutU32(p, uint32_t(fill));
        dwmhost::PutU32(p, uint32_t(pen));
        for (int v : {0xFFFF, fillStyle, type, mode})
            dwmhost::PutU16(p, uint16_t(v));
        return Run(Command(69, p)).header.rc;
    };

    // A red rectangle with a black outline, a blue line and a green point, copied onto white.
    EXPECT_EQ(shape(2, 4, 4, 20, 14, colorRef(255, 0, 0), 0, 0, 2), 0);
    Bytes line = Words({box, 0, 20, 30, 20, 1});
    dwmhost::PutU32(line, uint32_t(colorRef(0, 0, 255)));
    dwmhost::PutU16(line, 0xFFFF);
    dwmhost::PutU16(line, 2);
    EXPECT_EQ(Run(Command(68, line)).header.rc, 0);
    Bytes point = Words({box, 40, 5});
    dwmhost::PutU32(point, uint32_t(colorRef(0, 255, 0)));
    dwmhost::PutU16(point, 2);
    EXPECT_EQ(Run(Command(67, point)).header.rc, 0);
    QApplication::processEvents();
    EXPECT_EQ(at(4, 4), "#000000");
    EXPECT_EQ(at(19, 13), "#000000");
    EXPECT_EQ(at(10, 8), "#ff0000");
    EXPECT_EQ(at(20, 14), "#ffffff") << "the outline ends inside the rectangle";
    EXPECT_EQ(at(0, 20), "#0000ff");
    EXPECT_EQ(at(29, 20), "#0000ff");
    EXPECT_EQ(at(30, 20), "#ffffff") << "a line leaves out its last point";
    EXPECT_EQ(at(40, 5), "#00ff00");

    const std::filesystem::path dir = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "drawing";
    std::filesystem::create_directories(dir);
    SaveGrab(*widget, "picture_box_drawing");
    int status = 0;
    orvextest::run("cd '" + dir.string() + "' && convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                       " xc:white +antialias -fill red -stroke black -strokewidth 1 -draw 'rectangle 4,4 19,13'"
                       " -stroke blue -draw 'line 0,20 29,20' -stroke none -fill lime -draw 'point 40,5'"
                       " expected.png 2>&1",
                   &status);
    if (status == 0) {
        EXPECT_EQ(orvextest::DifferingPixels(widget->grab().toImage(), dir / "expected.png"), 0)
            << "ImageMagick draws the same figures";
    }

    // Exclusive-or over the red fill: red ^ white = cyan; inversion and the mirrors follow.
    EXPECT_EQ(shape(2, 8, 6, 12, 10, 0, colorRef(255, 255, 255), 0, 4), 0);
    EXPECT_EQ(at(8, 6), "#00ffff");
    EXPECT_EQ(Run(Command(73, Words({box}))).header.rc, 0);
    EXPECT_EQ(at(40, 5), "#ff00ff");
    EXPECT_EQ(at(10, 8), "#00ffff");
    EXPECT_EQ(Run(Command(71, Words({box}))).header.rc, 0);
    EXPECT_EQ(at(w - 1 - 40, 5), "#ff00ff") << "cwMirror: left to right";
    EXPECT_EQ(Run(Command(70, Words({box}))).header.rc, 0);
    EXPECT_EQ(at(w - 1 - 40, h - 1 - 5), "#ff00ff") << "cwFlip: top to bottom";
    EXPECT_EQ(Run(Command(72, Words({box, 180}))).header.rc, 0);
    EXPECT_EQ(at(40, 5), "#ff00ff") << "cwRotate by 180 degrees turns it back";

    // Other windows: 0 for drawing, -1 and a report for zoom; a missing window -1.
    m_host.reports.clear();
    EXPECT_EQ(Run(Command(72, Words({kForm, 90}))).header.rc, 0);
    EXPECT_EQ(Run(Command(73, Words({kForm}))).header.rc, 0);
    EXPECT_TRUE(m_host.reports.empty());
    EXPECT_EQ(Run(Command(88, Words({kForm, 200, 0, 4}))).header.rc, -1);
    ASSERT_EQ(m_host.reports.size(), 1u);
    EXPECT_NE(m_host.reports[0].find("CWMPictBox"), std::string::npos) << m_host.reports[0];
    EXPECT_EQ(Run(Command(67, Words({40, 1, 1, 0, 0, 2}))).header.rc, -1);
    // Zoom without a loaded image redraws only.
    EXPECT_EQ(Run(Command(88, Words({box, 200, 0, 4}))).header.rc, 0xFFFF);
}

// cwArc: the ellipse of a box, from the ray through the start point counterclockwise to the
// ray through the end point (the whole ellipse when the rays are one); each case on a box of
// its own, read at points of the ellipse in the directions given.
TEST_F(HostForms, ArcsRunCounterclockwiseFromTheStartRayToTheEndRay)
{
    ASSERT_EQ(Run(Command(2, Words({kForm, 10, 3, 40, 20, wCLASS_FORM, 0, -1, 0}))).header.rc, 0);
    struct Case {
        const char *what;
        int x1, y1, x2, y2;          // the ellipse's box
        int x3, y3, x4, y4;          // start and end points of the rays
        uint16_t pattern;
        std::vector<double> on, off; // directions in degrees, counterclockwise from 3 o'clock
    };
    const Case cases[] = {
        {"quarter of a circle", 8, 8, 88, 88, 96, 48, 48, 0, 0xFFFF, {20, 45, 70}, {135, 225, 315}},
        {"the other three quarters", 8, 8, 88, 88, 48, 0, 96, 48, 0xFFFF, {135, 225, 315}, {20, 45, 70}},
        {"one ray: the whole circle", 8, 8, 88, 88, 96, 48, 96, 48, 0xFFFF, {45, 135, 225, 315}, {}},
        {"across 3 o'clock", 8, 8, 88, 88, 48, 96, 48, 0, 0xFFFF, {300, 0, 60}, {120, 180, 240}},
        {"an ellipse from its 45-degree ray", 8, 28, 88, 68, 88, 8, 48, 0, 0xFFFF, {60, 80}, {10, 30, 170}},
        {"pattern 0 draws nothing", 8, 8, 88, 88, 96, 48, 96, 48, 0, {}, {45, 135, 225, 315}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t box = New(1, 1, 12, 6, wCLASS_PICTURE, kForm);
        ASSERT_GT(box, 0);
        auto *widget = WidgetOf<ui::PictureBoxControl>(box);
        ASSERT_TRUE(widget);
        QApplication::processEvents();
        Bytes p = Words({box, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, 1});
        dwmhost::PutU32(p, 0x0000FF); // red
        dwmhost::PutU16(p, c.pattern);
        dwmhost::PutU16(p, 2);
        ASSERT_EQ(Run(Command(76, p)).header.rc, 0);
        const QImage &shown = widget->surface().committed();
        // Where the ray in a direction meets the ellipse; red within a pixel of it.
        const double cx = (c.x1 + c.x2) / 2.0, cy = (c.y1 + c.y2) / 2.0;
        const double a = (c.x2 - c.x1 - 1) / 2.0, b = (c.y2 - c.y1 - 1) / 2.0;
        auto redNear = [&](double degrees) {
            const double t = degrees * M_PI / 180, co = std::cos(t), si = std::sin(t);
            const double r = 1 / std::sqrt(co * co / (a * a) + si * si / (b * b));
            const int x = int(std::lround(cx + r * co)), y = int(std::lround(cy - r * si));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (shown.valid(x + dx, y + dy) && QColor(shown.pixel(x + dx, y + dy)) == Qt::red)
                        return true;
            return false;
        };
        for (double d : c.on)
            EXPECT_TRUE(redNear(d)) << "no arc at " << d << " degrees";
        for (double d : c.off)
            EXPECT_FALSE(redNear(d)) << "an arc at " << d << " degrees";
    }
    // Other windows: 0; a missing window -1.
    EXPECT_EQ(Run(Command(76, Words({kForm, 8, 8, 88, 88, 96, 48, 48, 0, 1}))).header.rc, 0);
    EXPECT_EQ(Run(Command(76, Words({60, 8, 8, 88, 88, 96, 48, 48, 0, 1}))).header.rc, -1);
}

} // namespace
} // namespace remotegui::test
