// A BMP file image held in memory (as the JPEG decoding makes it) that draws itself.
#pragma once

#include "support/QscInetExport.h"

#include <QImage>

#include <cstdint>
#include <memory>

class QPainter;

class QSC_INET_API CAuxDib {
public:
    // Takes the image (allocated with malloc) and frees it with free. False, and nothing
    // kept, for an image whose headers do not fit its size or that is not 8 or 24 bits.
    bool Attach(uint8_t *image, uint32_t size);
    // At its own size at (x, y); false without an image.
    bool Draw(QPainter &painter, int x, int y) const;
    bool StretchDraw(QPainter &painter, int x, int y, int width, int height) const;

    int m_nBitCount = 0;
    // The picture as a Qt image (top row first).
    const QImage &Picture() const { return m_picture; }

private:
    struct Free {
        void operator()(uint8_t *p) const;
    };
    std::unique_ptr<uint8_t, Free> m_pFile;
    uint32_t m_dwSize = 0;
    QImage m_picture;
};
