// The generated frames; see TestVideoSource.h.
#include "TestVideoSource.h"

#include <QPainter>

namespace video {

namespace {

constexpr QRgb kBars[] = {0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00, 0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};
// 32 columns of 5 pixels fill the width of 160 exactly, one for each bit of the frame number.
constexpr int kNumberRows = 8, kBitWidth = 5, kBits = 32;

} // namespace

bool TestVideoSource::Connect(unsigned driver)
{
    // One generated device, as driver 0.
    m_bConnected = driver == 0;
    return m_bConnected;
}

QImage TestVideoSource::CurrentFrame()
{
    if (!m_bConnected)
        return {};
    // The number counts on across a disconnect and is not used up by calls made while unconnected.
    const uint32_t number = m_nFrame++;
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    const int bar = kWidth / 8;
    for (int x = 0; x < kWidth; ++x) {
        // The bars are 20 pixels wide and move left by 4 a frame, so after 5 frames each colour
        // has moved one whole bar.
        const QRgb colour = kBars[((x + int(number) * 4) / bar) % 8];
        for (int y = kNumberRows; y < kHeight; ++y)
            frame.setPixel(x, y, colour);
    }
    for (int bit = 0; bit < kBits; ++bit)
        for (int x = bit * kBitWidth; x < (bit + 1) * kBitWidth; ++x)
            for (int y = 0; y < kNumberRows; ++y)
                frame.setPixel(x, y, (number >> bit) & 1 ? 0xFFFFFFFF : 0xFF000000);
    return frame;
}

uint32_t TestVideoSource::FrameNumberOf(const QImage &frame)
{
    uint32_t number = 0;
    // Each bit is read at the middle of its cell, for bit 3 at x 17 and y 4, and against a middle
    // grey, so blurred edges from lossy compression do not upset it.
    for (int bit = 0; bit < kBits; ++bit)
        if (qGray(frame.pixel(bit * kBitWidth + kBitWidth / 2, kNumberRows / 2)) > 128)
            number |= 1u << bit;
    return number;
}

} // namespace video
