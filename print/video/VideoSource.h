// Where a video window's pictures come from: a camera (Qt Multimedia) in the program, a
// generator of frames in the tests. The capture window asks for the current frame when it
// stores one; the preview shows frames as they come.
#pragma once

#include <QImage>

#include <string>
#include <vector>

namespace video {

class VideoSource {
public:
    virtual ~VideoSource() = default;
    // Connects to device `driver` (0-9); false when there is none.
    virtual bool Connect(unsigned driver) = 0;
    virtual void Disconnect() = 0;
    // The picture the device shows now; null when not connected.
    virtual QImage CurrentFrame() = 0;
    // The device's own formats ("640x480 MJPEG 30/s"), shown in place of the driver's dialog.
    virtual std::vector<std::string> Formats() const = 0;
};

// A source of frames for tests and for machines without a camera: colour bars that move by one
// step per frame, with the frame's number in its top rows (one bit a column, white for 1), so a
// stored frame tells which frame it was.
class TestVideoSource final : public VideoSource {
public:
    static constexpr int kWidth = 160, kHeight = 120;

    bool Connect(unsigned driver) override;
    void Disconnect() override { m_bConnected = false; }
    QImage CurrentFrame() override;
    std::vector<std::string> Formats() const override { return {"160x120 RGB 30/s"}; }

    uint32_t FramesMade() const { return m_nFrame; }
    // The frame number a picture of this source carries.
    static uint32_t FrameNumberOf(const QImage &frame);

private:
    bool m_bConnected = false;
    uint32_t m_nFrame = 0;
};

} // namespace video
