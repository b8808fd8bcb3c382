// The program's style over Fusion draws every pixel of a main window's tool bar and of a group
// box as Fusion does, and the looks put it on only over Fusion.
#include "app/settings/AppLook.h"
#include "app/settings/SerialFusionStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using app::ui::AppLook;
using app::ui::SerialFusionStyle;

// The palettes the looks give, and a dark one whose edges show otherwise.
std::vector<QPalette> lookPalettes()
{
    std::vector<QPalette> palettes;
    // Applying a look changes the whole application, so its palette has to be read before the next
    // look is applied.
    for (int look : {AppLook::kStandard, AppLook::kFlat, AppLook::kBlue}) {
        app::ui::ApplyAppLook(look);
        palettes.push_back(QApplication::palette());
    }
    // The dark palette is a copy of the first look's with only the Window role replaced; the other
    // roles keep the values they have there. The function so returns four palettes.
    QPalette dark = palettes.front();
    dark.setColor(QPalette::Window, QColor(0x35, 0x2a, 0x40));
    palettes.push_back(dark);
    // The application is left in the standard look whichever one came last; the palettes already
    // collected are copies and keep their colours.
    app::ui::ApplyAppLook(AppLook::kStandard);
    return palettes;
}

// Stock Fusion and ours, each drawing on a green ground at an offset.
class BothStyles {
public:
    using Draw = std::function<void(const QStyle &, QPainter &)>;

    // The two pictures, stock Fusion's first.
    std::vector<QImage> draw(QSize size, QPoint origin, const Draw &drawing) const
    {
        std::vector<QImage> images;
        for (const QStyle *style : {static_cast<const QStyle *>(m_fusion.get()), static_cast<const QStyle *>(&m_ours)}) {
            // The picture is larger than the drawing on all sides when the offset is not zero: a
            // 29x29 drawing at (2, 1) gets a 33x32 image. Paint that strays outside the rectangle
            // then shows up as a difference too.
            QImage image(size + QSize(origin.x() + 2, origin.y() + 2), QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, so without the fill two equal drawings could
            // compare unequal wherever a style paints nothing.
            image.fill(QColor(0x20, 0x80, 0x40));
            QPainter painter(&image);
            painter.translate(origin);
            drawing(*style, painter);
            // The painter must be done with the image before it is copied into the list.
            painter.end();
            images.push_back(image);
        }
        return images;
    }

private:
    // Each side has a Fusion object of its own, so nothing one keeps between drawings reaches the
    // other.
    const std::unique_ptr<QStyle> m_fusion{QStyleFactory::create("Fusion")};
    const SerialFusionStyle m_ours{QStyleFactory::create("Fusion")};
};

// Goes through 11520 combinations (4 palettes, 3 groups, 4 areas, 4 places, 5 lengths, 6
// thicknesses, 2 owners), drawing the panel from a hand-filled option without laying out or
// showing a bar. The assertion ends the test at the first difference, and its message names the
// combination.
TEST(SerialFusionStyle, DrawsEveryToolBarPanelAsFusion)
{
    const BothStyles styles;
    QMainWindow window;
    const QToolBar *bar = window.addToolBar("Tool Bar");
    const QToolBar loose; // outside a main window Fusion gives no bevel
    using P = QStyleOptionToolBar;
    for (const QPalette &palette : lookPalettes())
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (Qt::ToolBarArea area :
                 {Qt::TopToolBarArea, Qt::BottomToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea})
                for (P::ToolBarPosition place : {P::Beginning, P::Middle, P::End, P::OnlyOne})
                    for (int along : {1, 4, 29, 1280, 1281})
                        for (int across : {1, 2, 3, 4, 5, 29})
                            for (const QToolBar *owner : {bar, &loose}) {
                                const bool horizontal = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
                                P option;
                                // This takes state, rectangle and palette from the widget, so it
                                // has to come before the lines that replace them with the case's
                                // own.
                                option.initFrom(owner);
                                option.palette = palette;
                                option.palette.setCurrentColorGroup(group);
                                // The length runs along the bar's edge of the window: 1280 by 29
                                // is 1280 wide at the top or bottom, but 1280 high at the left or
                                // right.
                                option.rect = horizontal ? QRect(0, 0, along, across) : QRect(0, 0, across, along);
                                option.toolBarArea = area;
                                option.positionOfLine = place;
                                option.state.setFlag(QStyle::State_Horizontal, horizontal);
                                // The offset varies with the size: a length of 29 gives x = 2 and
                                // 1281 gives x = 0. A style that works in device coordinates
                                // instead of the painter's would so be noticed.
                                const auto images = styles.draw(option.rect.size(), QPoint(along % 3, across % 2),
                                                                [&](const QStyle &style, QPainter &painter) {
                                                                    style.drawControl(QStyle::CE_ToolBar, &option,
                                                                                      &painter, owner);
                                                                });
                                ASSERT_EQ(images[1], images[0])
                                    << "area " << area << " place " << place << " " << along << "x" << across
                                    << " group " << group << " window " << qPrintable(palette.window().color().name())
                                    << (owner == bar ? "" : " outside a main window");
                            }
}

// The bar itself, with its buttons, handle and separator, in a window as wide as the screen
// and narrower.
TEST(SerialFusionStyle, PaintsTheMainWindowsToolBarAsFusion)
{
    for (const QPalette &palette : lookPalettes())
        for (int width : {200, 641, 1280}) {
            std::vector<QImage> images;
            // Stock Fusion goes first, so it is the expected picture at index 0.
            for (bool ours : {false, true}) {
                QStyle *fusion = QStyleFactory::create("Fusion");
                // Setting a style on a widget does not hand over ownership. The pointer is
                // declared before the window so that the style outlives every widget using it.
                const std::unique_ptr<QStyle> style(ours ? new SerialFusionStyle(fusion) : fusion);
                QMainWindow window;
                window.setPalette(palette);
                QToolBar *bar = window.addToolBar("Tool Bar");
                bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
                bar->addAction("Connect");
                bar->addSeparator();
                bar->addAction("Print");
                window.setCentralWidget(new QWidget);
                // A widget's style does not pass to its children.
                window.setStyle(style.get());
                // This has to follow the adding of the actions and the central widget, since it
                // reaches only the children that exist by now.
                for (QWidget *child : window.findChildren<QWidget *>())
                    child->setStyle(style.get());
                window.resize(width, 120);
                // The window is never shown, so polishing and layout are forced here; otherwise
                // the bar would not yet have its final size when the image is made from it.
                window.ensurePolished();
                window.layout()->activate();
                QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::black);
                bar->render(&image);
                images.push_back(image);
            }
            EXPECT_EQ(images[1], images[0]) << width << " wide, window " << qPrintable(palette.window().color().name());
        }
}

// The frame of a group box, as tall as the attempt's box holds and taller, with and without
// its title, inside a clip of the paint's own and at an offset.
TEST(SerialFusionStyle, PaintsGroupBoxesAsFusion)
{
    const BothStyles styles;
    for (const QPalette &palette : lookPalettes())
        for (const char *title : {"", "Printer"})
            for (int height : {20, 64, 65, 100, 117, 129, 200, 513})
                for (int width : {40, 417}) {
                    QGroupBox box(title);
                    box.setPalette(palette);
                    box.resize(width, height);
                    QStyleOptionGroupBox option;
                    // The option takes its rectangle and palette from the box, which must
                    // therefore be resized and coloured first.
                    option.initFrom(&box);
                    option.text = box.title();
                    option.subControls = QStyle::SC_GroupBoxFrame;
                    if (!option.text.isEmpty())
                        option.subControls |= QStyle::SC_GroupBoxLabel;
                    option.lineWidth = 1;
                    const auto images =
                        styles.draw(box.size(), QPoint(3, 5), [&](const QStyle &style, QPainter &painter) {
                            // Set after the translation, the clip is in the box's coordinates. For
                            // a 40x20 box it leaves columns 1 to 35 and everything from row 2
                            // down, so a style that replaced the caller's clip would paint outside
                            // it.
                            painter.setClipRect(QRect(1, 2, width - 5, height + 1));
                            style.drawComplexControl(QStyle::CC_GroupBox, &option, &painter, &box);
                        });
                    ASSERT_EQ(images[1], images[0]) << width << "x" << height << " \"" << title << "\" window "
                                                    << qPrintable(palette.window().color().name());
                }
}

TEST(SerialFusionStyle, TheLooksPutItOnlyOverFusion)
{
    const struct {
        int look;
        const char *style;
        bool ours;
    } cases[] = {
        {AppLook::kFlat, "fusion", true},
        {AppLook::kBlue, "fusion", true},
        {AppLook::kClassic, "windows", false},
    };
    // The order matters: the classic look comes after two looks over Fusion, so the wrapper must
    // also come off again.
    for (const auto &c : cases) {
        app::ui::ApplyAppLook(c.look);
        const QStyle &style = *QApplication::style();
        EXPECT_EQ(app::ui::StyleName(style).toLower(), c.style) << c.look;
        EXPECT_EQ(dynamic_cast<const SerialFusionStyle *>(&style) != nullptr, c.ours) << c.look;
        // A look chosen again keeps the style object.
        app::ui::ApplyAppLook(c.look);
        // Compares addresses: an equal style newly created would not do.
        EXPECT_EQ(QApplication::style(), &style) << c.look;
    }
    // Style and palette belong to the whole process, so later tests would otherwise start in the
    // classic look.
    app::ui::ApplyAppLook(AppLook::kStandard);
}

} // namespace
