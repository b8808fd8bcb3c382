// Small-caption drawing; see SmallCaptionPaint.h. Rectangles here are Qt's (right and bottom
// are the last pixels).
#include "terminal/ui/SmallCaptionPaint.h"

#include "terminal/ui/SmallCaption.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace terminal::ui::smallcaption {

namespace {

// Paints a window caption whose thickness is given in CaptionLook, either across the top or, with
// kVertical set, as an upright strip. DrawSmallCaption cuts the rectangle along its long axis into
// menu box, bar and buttons, paints the bar and title itself, and hands the remaining squares to
// DrawSmallSysMenuBox and DrawSmallButton. These two can also be called alone to repaint one
// square inverted or pressed. Each square is one pixel shorter than the thickness, and its painter
// draws the separator into that spare pixel, outside the rectangle it was given.
const QColor kFace(0xC0, 0xC0, 0xC0), kShadow(0x80, 0x80, 0x80);

bool isVertical(const CaptionLook &look) { return (look.style & kVertical) != 0; }

// Rows of a triangle centred on c - 1, row k being 2k - 1 pixels wide; from its tip down
// (pointing up) or from its base down to its tip (pointing down).
void triangle(QPainter &painter, int c, int tipRow, int rows, bool up)
{
    // Row k starts at c - k, so c = 10 and k = 3 fill pixels 7 to 11 around centre 9. With no rows
    // nothing is drawn.
    for (int k = 1; k <= rows; ++k) {
        const int width = 2 * k - 1;
        const int row = up ? tipRow + k - 1 : tipRow - k + 1;
        painter.fillRect(QRect(c - 1 - (k - 1), row, width, 1), Qt::black);
    }
}

// A rectangle with a two-pixel black band along its top.
void flatWindow(QPainter &painter, const QRect &r)
{
    painter.setPen(Qt::black);
    painter.setBrush(kFace);
    // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's width and
    // height, hence the -1.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 2), Qt::black);
}

void glyph(QPainter &painter, const QRect &g, bool maximizeButton, const CaptionLook &look)
{
    // The minimise glyph ignores look.maximized; just the other button has two forms.
    const bool restore = maximizeButton && look.maximized;
    if (look.flatGlyphs) {
        const int w3 = g.width() * 2 / 3, h3 = g.height() * 2 / 3;
        if (!maximizeButton) {
            painter.fillRect(QRect(g.left(), g.bottom() - 1, w3, 2), Qt::black);
        } else if (!restore) {
            flatWindow(painter, g);
        } else {
            // The rear window goes to the top right and must be drawn first, as the front one
            // covers their overlap. In a 9 by 9 area w3 and h3 are 6, so the rear takes columns 3
            // to 8 and the front columns 0 to 5.
            flatWindow(painter, QRect(g.right() + 1 - w3, g.top(), w3, h3));
            flatWindow(painter, QRect(g.left(), g.bottom() + 1 - h3, w3, h3));
        }
        return;
    }
    // One past the centre column, as triangle() expects: a width of 9 gives left + 5, centred on
    // left + 4.
    const int c = g.left() + (g.width() + 1) / 2;
    // q is a quarter of the height rounded up. A height of 9 gives h = 4 and q = 3, so the upward
    // triangle fills rows 3 to 6 and the downward one rows 2 to 5.
    const int h = g.height() / 2, q = (g.height() + 3) / 4;
    if (!maximizeButton) {
        triangle(painter, c, g.bottom() - q, h, false);
    } else if (!restore) {
        triangle(painter, c, g.top() + q, h, true);
    } else {
        const int tip = g.top() + (g.height() + 7) / 8 - 2;
        triangle(painter, c, tip, h, true);
        // The second tip lies 2h below the first, which leaves one free row between the bases.
        // With a height of 9 the triangles fill rows 0 to 3 and 5 to 8.
        triangle(painter, c, tip + h + 1 + h - 1, h, false);
    }
}

} // namespace

CaptionColours SystemCaptionColours()
{
    const QPalette p = QApplication::palette();
    // The values fill CaptionColours by position. All are QColor, so a swapped pair would still
    // compile.
    return {p.color(QPalette::WindowText), p.color(QPalette::Active, QPalette::Highlight),
            p.color(QPalette::Inactive, QPalette::Dark), p.color(QPalette::Active, QPalette::HighlightedText),
            p.color(QPalette::Inactive, QPalette::Light)};
}

void DrawSmallSysMenuBox(QPainter &painter, const QRect &box, const CaptionLook &look, bool inverted)
{
    const int s = look.thickness;
    painter.fillRect(box, kFace);
    // The separator after the box: below it on a vertical caption, right of it on a horizontal one.
    if (isVertical(look))
        painter.fillRect(QRect(box.left(), box.bottom() + 1, box.width(), 1), look.colours.frame);
    else
        painter.fillRect(QRect(box.right() + 1, box.top(), 1, box.height()), look.colours.frame);
    if (s > 4) {
        // The bar is centred in a box of s - 1 pixels. With s = 12 it covers columns 3 to 9, and
        // the raised copy columns 2 to 8, two pixels from either side.
        const QRect bar(box.left() + 3, box.top() + (s - 1) / 2, box.right() - box.left() - 3, 3);
        painter.fillRect(bar, kShadow);
        // Shifted up and left by one, so the grey bar shows as a shadow below and to the right.
        const QRect raised = bar.translated(-1, -1);
        painter.fillRect(raised, Qt::black);
        painter.fillRect(raised.adjusted(1, 1, -1, -1), Qt::white);
    }
    if (inverted) {
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // XOR with white flips every colour bit, turning 0xC0 into 0x3F. It has to come last to
        // catch the glyph too, and the separator stays as it is because it lies outside the box.
        painter.fillRect(box, Qt::white);
        painter.restore();
    }
}

void DrawSmallButton(QPainter &painter, const QRect &buttonIn, const CaptionLook &look, bool maximizeButton,
                     bool pressed)
{
    const int s = look.thickness, b = s < 20 ? 1 : 2;
    QRect button = buttonIn;
    // The separator just before the button; the caption's own separator takes its last line.
    if (isVertical(look)) {
        painter.fillRect(QRect(button.left(), button.top() - 1, button.width(), 1), look.colours.frame);
        button.setRight(button.right() - 1);
    } else {
        painter.fillRect(QRect(button.left() - 1, button.top(), 1, button.height()), look.colours.frame);
        button.setBottom(button.bottom() - 1);
    }
    painter.fillRect(button, kFace);
    QRect g;
    if (pressed) {
        painter.fillRect(QRect(button.left(), button.top(), b, button.height()), kShadow);
        painter.fillRect(QRect(button.left(), button.top(), button.width(), b), kShadow);
        // The glyph area moves towards the bottom right. With s = 12 it is 9 by 9 in both states,
        // but starts at offset 2 when pressed and 1 when raised.
        g = button.adjusted(2 * b, 2 * b, 0, 0);
    } else {
        painter.fillRect(QRect(button.left(), button.top(), 1, button.height()), Qt::white);
        painter.fillRect(QRect(button.left(), button.top(), button.width(), 1), Qt::white);
        // Drawn after the white edges, so the shadow owns the two corners they share.
        painter.fillRect(QRect(button.right(), button.top(), 1, button.height()), kShadow);
        painter.fillRect(QRect(button.left(), button.bottom(), button.width(), 1), kShadow);
        if (s > 20) {
            // The inner shadow lines start one pixel in, which keeps the white top and left edges
            // whole.
            painter.fillRect(QRect(button.right() - 1, button.top() + 1, 1, button.height() - 1), kShadow);
            painter.fillRect(QRect(button.left() + 1, button.bottom() - 1, button.width() - 1, 1), kShadow);
        }
        g = button.adjusted(1, 1, -b, -b);
    }
    // This equals s - 1. The squares DrawSmallCaption cuts leave g narrower than that (9 against
    // 11 for s = 12), so the shrinking applies to larger rectangles from other callers: a g 21
    // wide shrinks by 6 on each side to 9.
    const int half = (2 * s - 2) / 2; // half of the system's caption height
    if (half <= g.width()) {
        const int shrink = (g.width() - half) / 2 + 1;
        g = g.adjusted(shrink, shrink, -shrink, -shrink);
    }
    // A very thin caption leaves no room: s = 3 gives a raised g of width 0.
    if (g.width() > 0 && g.height() > 0)
        glyph(painter, g, maximizeButton, look);
}

void DrawSmallCaption(QPainter &painter, const QRect &caption, const CaptionLook &look)
{
    const int s = look.thickness;
    const bool vertical = isVertical(look);
    const bool sysMenu = look.style & kSysMenu, minBox = look.style & kMinimizeBox, maxBox = look.style & kMaximizeBox;
    const int buttons = (minBox ? 1 : 0) + (maxBox ? 1 : 0);
    // The bar: the caption less the menu box at its start and a thickness for each button.
    QRect bar = caption;
    if (vertical) {
        bar.setTop(bar.top() + (sysMenu ? s : 0));
        // With s = 12, rows 0 to 99, a menu box and two buttons, the bar keeps rows 12 to 75.
        bar.setBottom(bar.bottom() - buttons * s);
        painter.fillRect(QRect(caption.right(), caption.top(), 1, caption.height()), look.colours.frame);
        bar.setRight(bar.right() - 1);
    } else {
        bar.setLeft(bar.left() + (sysMenu ? s : 0));
        bar.setRight(bar.right() - buttons * s);
        painter.fillRect(QRect(caption.left(), caption.bottom(), caption.width(), 1), look.colours.frame);
        bar.setBottom(bar.bottom() - 1);
    }
    painter.fillRect(bar, look.active ? look.colours.activeCaption : look.colours.inactiveCaption);

    QFont font(vertical ? "Arial" : "Terminal");
    // Qt does not accept a pixel size of zero or less, so thin captions are held at 1.
    font.setPixelSize(std::max(1, s - 5));
    font.setBold(s >= 20);
    painter.save();
    // Keeps a long title off the menu box and buttons. The restore below drops the clip, which
    // would otherwise cut those squares away.
    painter.setClipRect(bar);
    painter.setFont(font);
    painter.setPen(look.active ? look.colours.captionText : look.colours.inactiveCaptionText);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(look.title), textHeight = metrics.height();
    if (vertical) {
        // Reading upwards, centred in the bar.
        const int x = bar.left() + (bar.width() - textHeight) / 2 - 1;
        // A title longer than the bar starts at its bottom edge, so its beginning stays visible
        // and its end is clipped. In rows 12 to 75 a title 40 long starts at 63; one 100 long
        // would start at 93 and is held at 75.
        const int y = std::min(bar.bottom(), bar.bottom() - (bar.height() - textWidth) / 2);
        // The move must precede the turn, since x and y are in unturned coordinates. Afterwards
        // text advances upwards and the ascent counts to the right.
        painter.translate(x, y);
        painter.rotate(-90);
        painter.drawText(0, metrics.ascent(), look.title);
    } else {
        const int x = std::max(bar.left(), bar.left() + (bar.width() - textWidth) / 2);
        const int y = bar.top() + (bar.height() - textHeight) / 2;
        painter.drawText(x, y + metrics.ascent(), look.title);
    }
    painter.restore();

    // A window with an empty title shows the bar only.
    if (look.title.isEmpty())
        return;
    // A nonzero fromEnd selects a button and fromStart is then ignored. With s = 12 and a last row
    // of 99, button 1 takes rows 89 to 99 and button 2 rows 77 to 87, leaving 88 and 76 for the
    // separators.
    auto part = [&](int fromStart, int fromEnd) {
        // s - 1 pixels long: the box at the start, button n counted from the far end.
        if (vertical)
            return fromEnd ? QRect(caption.left(), caption.bottom() + 1 - fromEnd * s + 1, s, s - 1)
                           : QRect(caption.left(), caption.top() + fromStart, s - 1, s - 1);
        return fromEnd ? QRect(caption.right() + 1 - fromEnd * s + 1, caption.top(), s - 1, s)
                       : QRect(caption.left() + fromStart, caption.top(), s - 1, s - 1);
    };
    if (sysMenu)
        DrawSmallSysMenuBox(painter, part(0, 0), look, false);
    if (maxBox)
        DrawSmallButton(painter, part(0, 1), look, true, false);
    // The minimise button moves into the last place when there is no maximise button, matching the
    // room taken from the bar.
    if (minBox)
        DrawSmallButton(painter, part(0, maxBox ? 2 : 1), look, false, false);
}

} // namespace terminal::ui::smallcaption
