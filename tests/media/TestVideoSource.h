// A video source without a device, for the capture tests.
#pragma once

#include "print/video/VideoSource.h"

namespace video {

// The tests' camera: colour bars that move by one step per frame, with the frame's number in
// its top rows (one bit a column, white for 1), so a stored frame tells which frame it was.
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
