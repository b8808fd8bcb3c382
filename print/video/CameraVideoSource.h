// The cameras of the machine as video sources (Qt Multimedia): device n is the n-th video
// input, up to ten. The latest frame the camera delivered is the current frame.
#pragma once

#include "print/video/VideoSource.h"

#include <QImage>

#include <memory>
#include <mutex>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

namespace video {

class CameraVideoSource final : public VideoSource {
public:
    static constexpr unsigned kMaxDevices = 10;

    CameraVideoSource();
    ~CameraVideoSource() override;

    bool Connect(unsigned driver) override;
    void Disconnect() override;
    QImage CurrentFrame() override;
    std::vector<std::string> Formats() const override;

    // The names of the machine's cameras, at most ten.
    static std::vector<std::string> DeviceNames();

private:
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
    // The sink may deliver frames from the camera's thread.
    mutable std::mutex m_lock;
    QImage m_frame;
};

} // namespace video
