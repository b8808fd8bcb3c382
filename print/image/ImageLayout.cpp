// The image window's layout rules; see ImageLayout.h.
#include "print/image/ImageLayout.h"

#include "platform/MulDiv.h"

namespace print {

using platform::MulDiv;

ImgOptions ImgOptions::Decode(uint32_t word)
{
    ImgOptions o;
    o.typeHint = uint8_t(word & kTypeMask);
    o.mediaFlags = (word & kVideoNoWait ? 4u : 0u) | (word & kVideoLoop ? 1u : 0u) | (word & kVideoFull ? 0x100u : 0u);
    o.fitWidth = word & kFitWidth;
    o.fitHeight = word & kFitHeight;
    o.centreH = !o.fitWidth && (word & kCentreH);
    o.centreV = !o.fitHeight && (word & kCentreV);
    o.natural = word & kNaturalSize;
    return o;
}

ImgPlacement PlaceImage(const ImgOptions &options, int x, int y, int width, int height, QSize picture)
{
    ImgPlacement p{QRect(x, y, width, height), QSize(width, height)};
    if (!options.natural && (width != 0 || (height != 0 && options.fitHeight)))
        return p;
    p.size = picture;
    if (!options.AnyFit())
        p.rect = QRect(QPoint(x, y), picture);
    return p;
}

ImgLayout LayOutImage(const ImgOptions &options, QSize picture, QRect area, QRect current, bool resize,
                      bool keepPosition)
{
    ImgLayout out{current, {}};
    QRect &r = out.image;
    if (keepPosition)
        area = current;
    const bool centreH = options.centreH, centreV = options.centreV;
    if (resize) {
        QSize content = picture;
        if (options.fitWidth && options.fitHeight)
            content = area.size();
        else if (options.fitWidth)
            content = QSize(area.width(), MulDiv(area.width(), picture.height(), picture.width()));
        else if (options.fitHeight)
            content = QSize(MulDiv(area.height(), picture.width(), picture.height()), area.height());
        r = QRect(QPoint(0, 0), content);
        if (options.natural)
            out.windowClient = content;
    }
    // A centred picture is centred inside the area wherever the area lies (a printed picture's
    // rectangle is not at the page's corner).
    if (!centreH)
        r.moveLeft(area.left());
    else if (resize && area.width() != r.width())
        r.moveLeft(area.left() + (area.width() - r.width()) / 2);
    if (!centreV)
        r.moveTop(area.top());
    else if (resize && area.height() != r.height())
        r.moveTop(area.top() + (area.height() - r.height()) / 2);
    if (!options.natural && !options.AnyFit())
        r.setSize(picture);
    return out;
}

QRect RescaleRect(QRect rect, QSize from, QSize to)
{
    if (from.width() == 0 || from.height() == 0 || to.width() == 0 || to.height() == 0 || from == to)
        return rect;
    const int left = MulDiv(rect.left(), to.width(), from.width());
    const int top = MulDiv(rect.top(), to.height(), from.height());
    const int right = MulDiv(rect.left() + rect.width(), to.width(), from.width());
    const int bottom = MulDiv(rect.top() + rect.height(), to.height(), from.height());
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

} // namespace print
