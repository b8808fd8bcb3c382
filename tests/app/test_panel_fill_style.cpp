// The program's style over Fusion draws every pixel of a main window's tool bar as Fusion does,
// and the looks put it on only over Fusion.
#include "app/settings/AppLook.h"
#include "app/settings/PanelFillStyle.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using app::ui::AppLook;
using app::ui::PanelFillStyle;

// The palettes the looks give, and a dark one whose edges show otherwise.
std::vector<QPalette> lookPalettes()
{
    // Each look is applied to the whole application and its palette read back, so the palettes
    // follow the looks' real colours instead of a copy kept in the test.
    std::vector<QPalette> palettes;
    for (int look : {AppLook::kStandard, AppLook::kFlat, AppLook::kBlue}) {
        app::ui::ApplyAppLook(look);
        palettes.push_back(QApplication::palette());
    }
    // Only the window colour changes; the other roles stay those of the standard look, the first
    // in the list.
    QPalette dark = palettes.front();
    dark.setColor(QPalette::Window, QColor(0x35, 0x2a, 0x40));
    palettes.push_back(dark);
    // The loop ends on the blue look, so the standard one is put back: the tests that call this
    // build widgets afterwards, and these would otherwise start from the blue palette.
    app::ui::ApplyAppLook(AppLook::kStandard);
    return palettes;
}

// Draws the tool bar panel alone, without a real bar's size or buttons. The image reaches past the
// panel by the origin on the near sides and by two pixels on the far ones, so paint that strays
// outside the rectangle counts as a difference too. A 29 x 5 panel at origin (2, 1) gets a 33 x 8
// image.
QImage drawn(const QStyle &style, const QStyleOptionToolBar &option, const QWidget &bar, QPoint origin)
{
    QImage image(option.rect.size() + QSize(origin.x(), origin.y()) + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. The fill makes two images comparable and lets a pixel
    // that only one of the styles leaves unpainted show up.
    image.fill(QColor(0x20, 0x80, 0x40));
    QPainter painter(&image);
    painter.translate(origin);
    style.drawControl(QStyle::CE_ToolBar, &option, &painter, &bar);
    return image;
}

TEST(PanelFillStyle, DrawsEveryToolBarPanelAsFusion)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    // Wraps a Fusion object of its own, so the style under test and the reference share no
    // instance.
    const PanelFillStyle ours(QStyleFactory::create("Fusion"));
    QMainWindow window;
    QToolBar *bar = window.addToolBar("Tool Bar");
    QToolBar loose; // outside a main window Fusion gives no bevel
    using P = QStyleOptionToolBar;
    // Four palettes, three groups, four areas, four places, thirty sizes and two owners make 11520
    // comparisons; the check at the end fails if an emptied list lets the loops pass without
    // comparing anything.
    int compared = 0;
    for (const QPalette &palette : lookPalettes())
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (Qt::ToolBarArea area :
                 {Qt::TopToolBarArea, Qt::BottomToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea})
                for (P::ToolBarPosition place : {P::Beginning, P::Middle, P::End, P::OnlyOne})
                    for (int along : {1, 4, 29, 1280, 1281})
                        for (int across : {1, 2, 3, 4, 5, 29})
                            for (const QWidget *owner : {static_cast<const QWidget *>(bar), static_cast<const QWidget *>(&loose)}) {
                                // The length runs along the bar: 1280 by 29 is a rectangle 1280
                                // wide at the top or bottom, but 29 wide and 1280 high at the left
                                // or right.
                                const bool horizontal = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
                                P option;
                                // Fills palette, rectangle and state from the widget, so it has to
                                // come before the assignments below, which replace them with the
                                // case's own values.
                                option.initFrom(owner);
                                option.palette = palette;
                                option.palette.setCurrentColorGroup(group);
                                option.rect = horizontal ? QRect(0, 0, along, across) : QRect(0, 0, across, along);
                                option.toolBarArea = area;
                                option.positionOfLine = place;
                                option.state.setFlag(QStyle::State_Horizontal, horizontal);
                                // Moves the panel off the image's corner by an amount that varies
                                // with the size, so a style that paints at fixed device positions
                                // is found out. 1280 x 29 starts at (2, 1), 1281 x 4 at (0, 0).
                                const QPoint origin(along % 3, across % 2);
                                // An assertion, not an expectation: the first difference ends the
                                // test with its case named, instead of thousands of reports.
                                ASSERT_EQ(drawn(ours, option, *owner, origin), drawn(*fusion, option, *owner, origin))
                                    << "area " << area << " place " << place << " " << along << "x" << across
                                    << " group " << group << " window " << qPrintable(palette.window().color().name());
                                ++compared;
                            }
    EXPECT_GT(compared, 0);
}

// The bar itself, with its buttons, handle and separator, in a window as wide as the screen
// and narrower.
TEST(PanelFillStyle, PaintsTheMainWindowsToolBarAsFusion)
{
    for (const QPalette &palette : lookPalettes())
        for (int width : {200, 641, 1280}) {
            // Index 0 is plain Fusion and index 1 the wrapped one, by the order of the loop below.
            std::vector<QImage> images;
            for (bool wrapped : {false, true}) {
                QStyle *fusion = QStyleFactory::create("Fusion");
                // Declared before the window, so it is destroyed after it: setStyle() takes no
                // ownership, and the widgets use the style until they are gone.
                const std::unique_ptr<QStyle> style(wrapped ? new PanelFillStyle(fusion) : fusion);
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
                // Runs once the actions and the central widget are in place, because a widget
                // created later would keep the application's style.
                for (QWidget *child : window.findChildren<QWidget *>())
                    child->setStyle(style.get());
                window.resize(width, 120);
                // The window is not shown, so polishing and layout are forced by hand; the image
                // below takes its size from the bar, which has to be laid out by then.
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

TEST(PanelFillStyle, TheLooksPutItOnlyOverFusion)
{
    const struct {
        int look;
        const char *style;
        bool wrapped;
    } cases[] = {{AppLook::kFlat, "fusion", true}, {AppLook::kBlue, "fusion", true}, {AppLook::kClassic, "windows", false}};
    for (const auto &c : cases) {
        app::ui::ApplyAppLook(c.look);
        // Kept as a reference so that its address can be compared after the look is applied a
        // second time.
        const QStyle &style = *QApplication::style();
        EXPECT_EQ(app::ui::StyleName(style).toLower(), c.style) << c.look;
        EXPECT_EQ(dynamic_cast<const PanelFillStyle *>(&style) != nullptr, c.wrapped) << c.look;
        // A look chosen again keeps the style object.
        app::ui::ApplyAppLook(c.look);
        EXPECT_EQ(QApplication::style(), &style) << c.look;
    }
    // The look belongs to the application and would otherwise carry over into tests that run later
    // in the same process.
    app::ui::ApplyAppLook(AppLook::kStandard);
}

} // namespace
