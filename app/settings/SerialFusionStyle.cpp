// Fusion without the raster engine's thread pool; see SerialFusionStyle.h.
#include "app/settings/SerialFusionStyle.h"

#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <array>
#include <cmath>
#include <span>

namespace app::ui {

namespace {

// Fusion's shades of a bar's edges, over any palette.
const QColor kLightEdge(255, 255, 255, 90);
const QColor kDarkEdge(0, 0, 0, 60);

// One line of the panel along the bar: rows (columns on a vertical bar) counted from the
// bar's first (top or left) or last (bottom or right) edge.
struct EdgeLine {
    bool fromLast;
    int offset;
    bool light;
};

constexpr EdgeLine kFirstLight{false, 0, true}, kSecondLight{false, 1, true}, kFirstDark{false, 0, false};
constexpr EdgeLine kLastLight{true, 0, true}, kLastDark{true, 0, false}, kBeforeLastDark{true, 1, false};

// The lines Fusion draws for each side of the window and each place of the bar in its row of
// bars (beginning, middle, end, only one); the deepest reaches two rows in from an edge.
using Lines = std::span<const EdgeLine>;
constexpr std::array kLightAndDark{kFirstLight, kLastDark};
constexpr std::array kLightAndLastPair{kFirstLight, kBeforeLastDark, kLastLight};
constexpr std::array kFirstPairAndDark{kFirstDark, kSecondLight, kLastDark};
constexpr std::array kFirstPair{kFirstDark, kSecondLight};
constexpr std::array kLightOnly{kFirstLight};
constexpr std::array kDarkOnly{kLastDark};
constexpr int kLinesApart = 4; // the shortest side on which no two lines meet

Lines panelLines(Qt::ToolBarArea area, QStyleOptionToolBar::ToolBarPosition place)
{
    using P = QStyleOptionToolBar;
    const bool beginning = place == P::Beginning, middle = place == P::Middle, end = place == P::End;
    switch (area) {
    case Qt::TopToolBarArea:
        return beginning || middle ? Lines(kLightAndDark) : Lines(kLightAndLastPair);
    case Qt::BottomToolBarArea:
        return middle ? Lines(kLightAndDark) : end ? Lines(kFirstPairAndDark) : Lines(kLightAndLastPair);
    case Qt::LeftToolBarArea:
        return middle ? Lines(kLightAndDark) : end ? Lines(kLightAndLastPair) : Lines(kDarkOnly);
    case Qt::RightToolBarArea:
        return beginning ? Lines(kLightOnly) : middle ? Lines(kLightAndDark) : end ? Lines(kFirstPairAndDark)
                                                                                   : Lines(kFirstPair);
    default:
        return {};
    }
}

// Rows the raster engine draws in one call on the calling thread: Qt hands a picture stretched
// over more rows than about a hundred to its thread pool.
constexpr int kRowsPerBand = 64;

bool isFusion(const QString &name) { return name.compare("fusion", Qt::CaseInsensitive) == 0; }

// A fill lands on the same pixels as a line, and bands of rows meet without a gap or overlap,
// only on an unscaled painter at whole pixels without antialiasing.
bool atWholePixels(const QPainter &painter)
{
    const QTransform t = painter.deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy()) &&
           painter.device()->devicePixelRatio() == 1 && !painter.testRenderHint(QPainter::Antialiasing);
}

bool drawToolBarPanel(const QStyleOptionToolBar &bar, QPainter &painter, const QWidget *widget)
{
    // Fusion gives its bevel only to a main window's bars.
    if (!widget || !qobject_cast<const QMainWindow *>(widget->parentWidget()) || !atWholePixels(painter))
        return false;
    const Lines lines = panelLines(bar.toolBarArea, bar.positionOfLine);
    const bool horizontal = bar.state & QStyle::State_Horizontal;
    const QRect &r = bar.rect;
    if (lines.empty() || (horizontal ? r.height() : r.width()) < kLinesApart)
        return false;
    const QColor window = bar.palette.window().color();
    QLinearGradient shade = horizontal ? QLinearGradient(r.topLeft(), r.bottomLeft())
                                       : QLinearGradient(r.left(), r.center().y(), r.right(), r.center().y());
    shade.setColorAt(0, window.lighter(104));
    shade.setColorAt(1, window);
    painter.fillRect(r, shade);
    for (const EdgeLine &line : lines) {
        const QColor &colour = line.light ? kLightEdge : kDarkEdge;
        if (horizontal)
            painter.fillRect(r.left(), line.fromLast ? r.bottom() - line.offset : r.top() + line.offset, r.width(), 1,
                             colour);
        else
            painter.fillRect(line.fromLast ? r.right() - line.offset : r.left() + line.offset, r.top(), 1, r.height(),
                             colour);
    }
    return true;
}

} // namespace

SerialFusionStyle::SerialFusionStyle(QStyle *fusion) : QProxyStyle(fusion) {}

void SerialFusionStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    if (element == CE_ToolBar)
        if (const auto *bar = qstyleoption_cast<const QStyleOptionToolBar *>(option))
            if (drawToolBarPanel(*bar, *painter, widget))
                return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SerialFusionStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                      const QWidget *widget) const
{
    // Fusion stretches a picture of its own over a group box's frame and inside; drawn in bands
    // of rows, each band is the same pixels drawn on this thread.
    if (element != PE_FrameGroupBox || option->rect.height() <= kRowsPerBand || !atWholePixels(*painter)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The outer bands reach as far again past the frame, in case Fusion draws beyond it.
    const QRect &r = option->rect;
    for (int top = r.top(); top <= r.bottom(); top += kRowsPerBand) {
        const int from = top == r.top() ? top - r.height() : top;
        const int to = top + kRowsPerBand > r.bottom() ? r.bottom() + r.height() : top + kRowsPerBand - 1;
        painter->save();
        painter->setClipRect(QRect(QPoint(r.left() - r.width(), from), QPoint(r.right() + r.width(), to)),
                             Qt::IntersectClip);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        painter->restore();
    }
}

QString StyleName(const QStyle &style)
{
    if (const auto *wrapper = dynamic_cast<const SerialFusionStyle *>(&style))
        return wrapper->baseStyle()->name();
    return style.name();
}

QStyle *CreateLookStyle(const QString &name)
{
    QStyle *style = QStyleFactory::create(name);
    if (style && isFusion(style->name()))
        return new SerialFusionStyle(style);
    return style;
}

bool IsLookStyle(const QStyle &style, const QString &name)
{
    if (StyleName(style).compare(name, Qt::CaseInsensitive) != 0)
        return false;
    return dynamic_cast<const SerialFusionStyle *>(&style) || !isFusion(style.name());
}

} // namespace app::ui
