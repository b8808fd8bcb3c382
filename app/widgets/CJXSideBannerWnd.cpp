// The side banner; see CJXSideBannerWnd.h.
#include "app/widgets/CJXSideBannerWnd.h"

#include <QLinearGradient>
#include <QPainter>

#include <cstdlib>

namespace app::ui {

std::vector<CaptionGlyph> LayoutBannerCaption(std::string_view caption, const std::function<int(unsigned char)> &width,
                                              int start, int limit)
{
    std::vector<CaptionGlyph> out;
    int along = start, line = 0;
    for (size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == '\r')
            continue;
        if (c == '\n') {
            along = start;
            ++line;
            continue;
        }
        out.push_back({c, along, line});
        along += width(static_cast<unsigned char>(c));
        const bool last = i + 1 == caption.size();
        // A CR or LF that comes next is not measured. Otherwise a full line would wrap here and
        // again at the LF, leaving an empty line between.
        if (!last && caption[i + 1] != '\r' && caption[i + 1] != '\n' &&
            along + width(static_cast<unsigned char>(caption[i + 1])) > limit) {
            along = start;
            ++line;
        }
    }
    return out;
}

CJXSideBannerWnd::CJXSideBannerWnd()
{
    m_titleFont.setFamily("Tahoma");
    m_titleFont.setBold(true);
    m_titleFont.setPointSizeF(11);
    m_captionFont.setFamily("Tahoma");
    m_captionFont.setPointSizeF(8.5);
    // Qt then does not clear the band before paintEvent, which copies a canvas of the band's full
    // size over it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The side is a set of bits, and the order of this list settles a mixture, not the bits' values: 6
// (top and right) gives right.
int CJXSideBannerWnd::effectiveSide() const
{
    for (int side : {banner::kLeft, banner::kRight, banner::kTop, banner::kBottom})
        if (m_side & side)
            return side;
    // With no side bit set, the default branches of the placing and drawing code treat the band as
    // a bottom one.
    return 0;
}

// The window and side are stored first because effectiveSide and shiftChildren read them.
// Afterwards the window is the banner's parent and deletes it with its other children. Each call
// grows the window and shifts its children anew.
bool CJXSideBannerWnd::Attach(QWidget *window, int side, int controlId)
{
    if (!window)
        return false;
    m_attached = window;
    m_side = side;
    setObjectName(QString("SideBanner%1").arg(controlId));
    const int which = effectiveSide();
    const bool across = which == banner::kLeft || which == banner::kRight;
    window->resize(window->width() + (across ? m_extent : 0), window->height() + (across ? 0 : m_extent));
    shiftChildren(m_extent);
    setParent(window);
    UpdatePosition();
    // setParent hides a widget, so it has to be shown again.
    show();
    return true;
}

void CJXSideBannerWnd::shiftChildren(int by)
{
    const int which = effectiveSide();
    for (QObject *child : m_attached->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // Child dialogs are windows of their own with positions on the screen, so they stay where
        // they are; so does the banner.
        if (!widget || widget == this || widget->isWindow())
            continue;
        // Right and bottom banners move nothing: the room gained by the resize already lies past
        // the content.
        if (which == banner::kLeft)
            widget->move(widget->x() + by, widget->y());
        else if (which == banner::kTop)
            widget->move(widget->x(), widget->y() + by);
    }
}

// Does nothing before Attach. The band is computed from the window's present size, so this has to
// be called again after that size changes.
void CJXSideBannerWnd::UpdatePosition()
{
    if (!m_attached)
        return;
    const QRect client = m_attached->rect();
    QRect band = client;
    switch (effectiveSide()) {
    // QRect's right and bottom are the last pixels inside, hence the ones: an extent of 50 from
    // left 0 ends at 49, and in a client 300 wide a right band covers 250 to 299.
    case banner::kLeft: band.setRight(client.left() + m_extent - 1); break;
    case banner::kRight: band.setLeft(client.right() - m_extent + 1); break;
    case banner::kTop: band.setBottom(client.top() + m_extent - 1); break;
    default: band.setTop(client.bottom() - m_extent + 1); break;
    }
    setGeometry(band);
}

// update() only queues a paint, so several setters called in a row are shown together.
void CJXSideBannerWnd::SetTitle(const std::string &text) { m_title = text; update(); }
void CJXSideBannerWnd::SetCaption(const std::string &text) { m_caption = text; update(); }
void CJXSideBannerWnd::SetFillStyle(int style) { m_fillStyle = style; update(); }
void CJXSideBannerWnd::SetTitleFont(const QFont &font) { m_titleFont = font; update(); }
void CJXSideBannerWnd::SetCaptionFont(const QFont &font) { m_captionFont = font; update(); }

// A null pixmap takes the icon away, and the text then has the whole band.
bool CJXSideBannerWnd::SetIcon(const QPixmap &icon, int placement)
{
    m_icon = icon;
    m_iconPlacement = placement;
    update();
    return true;
}

void CJXSideBannerWnd::paintEvent(QPaintEvent *)
{
    QPixmap canvas(size());
    QPainter painter(&canvas);
    drawBackground(painter, rect());
    drawTitleAndCaption(painter, rect());
    // The painter must let go of the canvas before the canvas is itself drawn from.
    painter.end();
    QPainter(this).drawPixmap(0, 0, canvas);
}

// The first matching style bit wins, so plain together with gradient fills plain. A gradient
// between two equal colours is filled flat as well.
void CJXSideBannerWnd::drawBackground(QPainter &painter, const QRect &rect)
{
    const int side = effectiveSide();
    if ((m_fillStyle & banner::kPlain) || ((m_fillStyle & banner::kGradient) && m_fillColor1 == m_fillColor2)) {
        painter.fillRect(rect, m_fillColor1);
    } else if (m_fillStyle & banner::kGradient) {
        QLinearGradient gradient;
        if (side == banner::kLeft || side == banner::kRight) {
            gradient = QLinearGradient(rect.topLeft(), rect.bottomLeft());
            // Text on a left band runs upwards, so the colours are swapped there: on all sides the
            // first colour lies where the text starts.
            gradient.setColorAt(0, side == banner::kLeft ? m_fillColor2 : m_fillColor1);
            gradient.setColorAt(1, side == banner::kLeft ? m_fillColor1 : m_fillColor2);
        } else {
            gradient = QLinearGradient(rect.topLeft(), rect.topRight());
            gradient.setColorAt(0, m_fillColor1);
            gradient.setColorAt(1, m_fillColor2);
        }
        painter.fillRect(rect, gradient);
    } else if (m_fillStyle & banner::kPattern) {
        // No band is ever given a pattern's tile: a pattern fill draws only the edge line.
    } else {
        return;
    }
    drawEdgeLine(painter, rect);
}

void CJXSideBannerWnd::drawEdgeLine(QPainter &painter, const QRect &rect)
{
    // A pen of width 0 is cosmetic: one pixel wide whatever the painter's scale.
    painter.setPen(QPen(m_edgeColor, 0));
    switch (effectiveSide()) {
    case banner::kLeft: painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom()); break;
    case banner::kRight: painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom()); break;
    case banner::kTop: painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom()); break;
    default: painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top()); break;
    }
}

// The rectangle is a copy because drawBannerIcon cuts the icon's room from it. The icon is drawn
// before the painter is turned, so it stays upright on side bands.
void CJXSideBannerWnd::drawTitleAndCaption(QPainter &painter, QRect rect)
{
    const int side = effectiveSide();
    if (!m_icon.isNull())
        drawBannerIcon(painter, rect);
    // Left and right banners draw the same layout turned by a quarter.
    painter.save();
    QRect along = rect;
    if (side == banner::kLeft) {
        // After this turn x runs up the band and y runs to the right. In a band 50 wide and 300
        // high, the point (10, 5) lands at (5, 290), and the layout area is 300 by 50.
        painter.translate(rect.left(), rect.bottom() + 1);
        painter.rotate(-90);
        along = QRect(0, 0, rect.height(), rect.width());
    } else if (side == banner::kRight) {
        // Here the origin is the top right corner: x runs down and y to the left, so the text
        // starts at the top.
        painter.translate(rect.right() + 1, rect.top());
        painter.rotate(90);
        along = QRect(0, 0, rect.height(), rect.width());
    }
    const QFontMetrics titleMetrics(m_titleFont), captionMetrics(m_captionFont);
    const int titleHeight = titleMetrics.height();
    // Along a top or bottom band the texts keep the outer margin from its start and the end
    // margin from its edge; a side band turns the pairs round: the end margin from the band's
    // end, where its text starts, and the outer margin and the gap across it.
    const bool sideways = side == banner::kLeft || side == banner::kRight;
    const int x0 = along.left() + (sideways ? banner::kEndMargin : banner::kOuterMargin);
    const int y0 = along.top() + (sideways ? banner::kOuterMargin : banner::kEndMargin);
    painter.setFont(m_titleFont);
    painter.setPen(m_titleColor);
    // drawText takes the baseline, so the ascent is added to the line's top.
    painter.drawText(x0, y0 + titleMetrics.ascent(), QString::fromLatin1(m_title.data(), qsizetype(m_title.size())));

    painter.setFont(m_captionFont);
    painter.setPen(m_captionColor);
    // With a title 18 pixels high and no icon, the caption starts at (9, 31) on a top band and at
    // (13, 27) in the turned layout of a side band.
    const int captionX = x0 + (sideways ? banner::kCaptionOffset : banner::kTextGap);
    const int captionY = y0 + (sideways ? banner::kTextGap : banner::kCaptionOffset) + titleHeight;
    // Measures the same one-byte character that is drawn below, so the positions match the glyphs.
    auto width = [&captionMetrics](unsigned char c) {
        return captionMetrics.horizontalAdvance(QChar(char16_t(c)));
    };
    for (const CaptionGlyph &glyph : LayoutBannerCaption(m_caption, width, captionX, along.right() + 1))
        painter.drawText(glyph.along, captionY + glyph.line * captionMetrics.height() + captionMetrics.ascent(),
                         QString(QChar(char16_t(static_cast<unsigned char>(glyph.c)))));
    painter.restore();
}

void CJXSideBannerWnd::drawBannerIcon(QPainter &painter, QRect &rect)
{
    // Bits 1 and 2 choose the end of the band (and take the icon's room from the text), bits
    // 8, 4 and 0x10 the place across it; the edges are the rectangle's, one past its last pixel.
    const int w = m_icon.width(), h = m_icon.height();
    int left = rect.left(), top = rect.top(), right = rect.right() + 1, bottom = rect.bottom() + 1;
    int x = 0, y = 0;
    switch (effectiveSide()) {
    case banner::kLeft:
        // Bit 1 is the end where the text starts, here the bottom, and it wins over bit 2. With
        // placement 5, an icon of 32 by 32 in a 50 by 300 band goes to (9, 265), and the text
        // keeps the 265 rows above it.
        if (m_iconPlacement & 1) {
            bottom -= banner::kEndMargin + h;
            y = bottom;
        } else if (m_iconPlacement & 2) {
            top += banner::kEndMargin;
            y = top;
            x = left;
        }
        if (m_iconPlacement & 8)
            x = left;
        else if (m_iconPlacement & 4)
            x = (left + right) / 2 - w / 2;
        else if (m_iconPlacement & 0x10)
            x = right - w - 1;
        break;
    case banner::kRight:
        if (m_iconPlacement & 1) {
            top += banner::kEndMargin;
            y = top;
            // Moved on only after y is taken, so that the text starts below the icon.
            top += h;
        } else if (m_iconPlacement & 2) {
            bottom -= banner::kEndMargin + h;
            y = bottom;
            x = left;
        }
        if (m_iconPlacement & 8)
            x = right - w;
        else if (m_iconPlacement & 4)
            x = (left + right) / 2 - w / 2;
        else if (m_iconPlacement & 0x10)
            x = left + 1;
        break;
    default:
        if (m_iconPlacement & 1) {
            left += banner::kOuterMargin;
            x = left;
            left += w;
            y = top;
        } else if (m_iconPlacement & 2) {
            // With placement 6, a 32-pixel icon in a band of 400 by 50 goes to x = 400 - 37 = 363
            // and y = 25 - 16 = 9; the text may run up to 363.
            right -= banner::kOuterMargin + w;
            x = right;
            y = top;
        }
        if (m_iconPlacement & 8)
            y = top + 1;
        else if (m_iconPlacement & 4)
            y = (top + bottom) / 2 - h / 2;
        else if (m_iconPlacement & 0x10)
            y = bottom - h - 1;
        break;
    }
    painter.drawPixmap(x, y, m_icon);
    // Back from edges one past the end to QRect's inclusive corners.
    rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace app::ui
