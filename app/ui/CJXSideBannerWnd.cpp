// The side banner; see CJXSideBannerWnd.h.
#include "app/ui/CJXSideBannerWnd.h"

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
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int CJXSideBannerWnd::effectiveSide() const
{
    for (int side : {banner::kLeft, banner::kRight, banner::kTop, banner::kBottom})
        if (m_side & side)
            return side;
    return 0;
}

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
    for (QObject *child : window->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget == this || widget->isWindow())
            continue;
        if (which == banner::kLeft)
            widget->move(widget->x() + m_extent, widget->y());
        else if (which == banner::kTop)
            widget->move(widget->x(), widget->y() + m_extent);
    }
    const QRect client = window->rect();
    QRect band = client;
    switch (which) {
    case banner::kLeft: band.setRight(client.left() + m_extent - 1); break;
    case banner::kRight: band.setLeft(client.right() - m_extent + 1); break;
    case banner::kTop: band.setBottom(client.top() + m_extent - 1); break;
    default: band.setTop(client.bottom() - m_extent + 1); break;
    }
    setParent(window);
    setGeometry(band);
    show();
    return true;
}

void CJXSideBannerWnd::SetTitle(const std::string &text) { m_title = text; update(); }
void CJXSideBannerWnd::SetCaption(const std::string &text) { m_caption = text; update(); }
void CJXSideBannerWnd::SetFillStyle(int style) { m_fillStyle = style; update(); }
void CJXSideBannerWnd::SetTitleFont(const QFont &font) { m_titleFont = font; update(); }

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
    painter.end();
    QPainter(this).drawPixmap(0, 0, canvas);
}

void CJXSideBannerWnd::drawBackground(QPainter &painter, const QRect &rect)
{
    const int side = effectiveSide();
    if ((m_fillStyle & banner::kPlain) || ((m_fillStyle & banner::kGradient) && m_fillColor1 == m_fillColor2)) {
        painter.fillRect(rect, m_fillColor1);
    } else if (m_fillStyle & banner::kGradient) {
        QLinearGradient gradient;
        if (side == banner::kLeft || side == banner::kRight) {
            gradient = QLinearGradient(rect.topLeft(), rect.bottomLeft());
            gradient.setColorAt(0, side == banner::kLeft ? m_fillColor2 : m_fillColor1);
            gradient.setColorAt(1, side == banner::kLeft ? m_fillColor1 : m_fillColor2);
        } else {
            gradient = QLinearGradient(rect.topLeft(), rect.topRight());
            gradient.setColorAt(0, m_fillColor1);
            gradient.setColorAt(1, m_fillColor2);
        }
        painter.fillRect(rect, gradient);
    } else {
        return;
    }
    drawEdgeLine(painter, rect);
}

void CJXSideBannerWnd::drawEdgeLine(QPainter &painter, const QRect &rect)
{
    painter.setPen(QPen(m_edgeColor, 0));
    switch (effectiveSide()) {
    case banner::kLeft: painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom()); break;
    case banner::kRight: painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom()); break;
    case banner::kTop: painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom()); break;
    default: painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top()); break;
    }
}

void CJXSideBannerWnd::drawTitleAndCaption(QPainter &painter, QRect rect)
{
    const int side = effectiveSide();
    const bool horizontal = side == banner::kTop || side == banner::kBottom;
    if (!m_icon.isNull() && horizontal) {
        // Placement 2 puts the icon at the far end; 4 centres it across the band.
        int x = rect.left(), y = rect.top();
        if (m_iconPlacement & 1) {
            rect.setLeft(rect.left() + banner::kOuterMargin);
            x = rect.left();
            rect.setLeft(rect.left() + m_icon.width());
        } else if (m_iconPlacement & 2) {
            rect.setRight(rect.right() + 1 - banner::kOuterMargin - m_icon.width());
            x = rect.right();
        }
        if (m_iconPlacement & 8)
            y = rect.top() + 1;
        else if (m_iconPlacement & 4)
            y = (rect.top() + rect.bottom() + 1) / 2 - m_icon.height() / 2;
        else if (m_iconPlacement & 0x10)
            y = rect.bottom() + 1 - m_icon.height() - 1;
        painter.drawPixmap(x, y, m_icon);
    }
    // Left and right banners draw the same layout turned by a quarter.
    painter.save();
    QRect along = rect;
    if (side == banner::kLeft) {
        painter.translate(rect.left(), rect.bottom() + 1);
        painter.rotate(-90);
        along = QRect(0, 0, rect.height(), rect.width());
    } else if (side == banner::kRight) {
        painter.translate(rect.right() + 1, rect.top());
        painter.rotate(90);
        along = QRect(0, 0, rect.height(), rect.width());
    }
    const QFontMetrics titleMetrics(m_titleFont), captionMetrics(m_captionFont);
    const int titleHeight = titleMetrics.height();
    const int x0 = along.left() + banner::kOuterMargin, y0 = along.top() + banner::kEndMargin;
    painter.setFont(m_titleFont);
    painter.setPen(m_titleColor);
    painter.drawText(x0, y0 + titleMetrics.ascent(), QString::fromLatin1(m_title.data(), qsizetype(m_title.size())));

    painter.setFont(m_captionFont);
    painter.setPen(m_captionColor);
    const int captionX = x0 + banner::kTextGap;
    const int captionY = y0 + banner::kCaptionOffset + titleHeight;
    auto width = [&captionMetrics](unsigned char c) {
        return captionMetrics.horizontalAdvance(QChar(char16_t(c)));
    };
    for (const CaptionGlyph &glyph : LayoutBannerCaption(m_caption, width, captionX, along.right() + 1))
        painter.drawText(glyph.along, captionY + glyph.line * captionMetrics.height() + captionMetrics.ascent(),
                         QString(QChar(char16_t(static_cast<unsigned char>(glyph.c)))));
    painter.restore();
}

} // namespace app::ui
