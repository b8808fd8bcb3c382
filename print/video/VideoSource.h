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

} // namespace video
