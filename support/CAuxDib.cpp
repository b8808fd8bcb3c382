// A BMP file image in memory; see CAuxDib.h.
#include "support/CAuxDib.h"

#include "platform/bytes.h"

#include <QPainter>

#include <cstdlib>
#include <cstring>

void CAuxDib::Free::operator()(uint8_t *p) const
{
    std::free(p);
}

bool CAuxDib::Attach(uint8_t *image, uint32_t size)
{
    std::unique_ptr<uint8_t, Free> owned(image);
    if (!image || size < 54)
        return false;
    const uint32_t bitsOffset = platform::loadLe32(image + 10);
    const uint32_t infoSize = platform::loadLe32(image + 14);
    const int32_t width = int32_t(platform::loadLe32(image + 18));
    const int32_t rawHeight = int32_t(platform::loadLe32(image + 22));
    const uint16_t bitCount = platform::loadLe16(image + 28);
    const uint32_t colours = platform::loadLe32(image + 46);
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || (bitCount != 8 && bitCount != 24))
        return false;
    const bool bottomUp = rawHeight > 0;
    const uint64_t height = uint64_t(bottomUp ? rawHeight : -int64_t(rawHeight));
    const uint64_t stride = (uint64_t(width) * bitCount / 8 + 3) & ~uint64_t(3);
    if (bitsOffset > size || stride * height > size - bitsOffset || uint64_t(width) * height > (1u << 28))
        return false;
    const uint64_t paletteCount = bitCount == 8 ? (colours ? colours : 256) : 0;
    if (paletteCount > 256 || 14 + uint64_t(infoSize) + paletteCount * 4 > bitsOffset)
        return false;

    QImage picture(width, int(height), QImage::Format_RGB32);
    const uint8_t *palette = image + 14 + infoSize;
    for (uint64_t y = 0; y < height; ++y) {
        const uint8_t *row = image + bitsOffset + stride * (bottomUp ? height - 1 - y : y);
        auto *out = reinterpret_cast<QRgb *>(picture.scanLine(int(y)));
        for (int32_t x = 0; x < width; ++x) {
            if (bitCount == 24) {
                const uint8_t *p = row + 3 * x;
                out[x] = qRgb(p[2], p[1], p[0]);
            } else {
                const uint8_t index = row[x];
                const uint8_t *c = palette + 4 * (index < paletteCount ? index : 0);
                out[x] = qRgb(c[2], c[1], c[0]);
            }
        }
    }
    m_picture = std::move(picture);
    m_pFile = std::move(owned);
    m_dwSize = size;
    m_nBitCount = bitCount;
    return true;
}

bool CAuxDib::Draw(QPainter &painter, int x, int y) const
{
    if (m_picture.isNull())
        return false;
    painter.drawImage(x, y, m_picture);
    return true;
}

bool CAuxDib::StretchDraw(QPainter &painter, int x, int y, int width, int height) const
{
    if (m_picture.isNull())
        return false;
    painter.drawImage(QRect(x, y, width, height), m_picture);
    return true;
}
