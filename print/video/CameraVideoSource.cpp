// The machine's cameras; see CameraVideoSource.h.
#include "print/video/CameraVideoSource.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

namespace video {

// Keeps the latest picture of one camera. Connect wires camera, session and sink together, the
// sink's callback stores each frame in m_frame, and CurrentFrame hands out a copy. m_lock guards
// m_frame alone, since callback and reader may be on different threads; Connect and Disconnect
// handle the other members without it.
CameraVideoSource::CameraVideoSource() = default;

CameraVideoSource::~CameraVideoSource() { Disconnect(); }

std::vector<std::string> CameraVideoSource::DeviceNames()
{
    std::vector<std::string> names;
    // The list stops at the limit Connect applies, so with 12 cameras the names are those of
    // devices 0 to 9.
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        if (names.size() < kMaxDevices)
            names.push_back(device.description().toStdString());
    return names;
}

bool CameraVideoSource::Connect(unsigned driver)
{
    Disconnect();
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (driver >= kMaxDevices || driver >= unsigned(devices.size()))
        return false;
    m_camera = std::make_unique<QCamera>(devices[int(driver)]);
    m_sink = std::make_unique<QVideoSink>();
    m_session = std::make_unique<QMediaCaptureSession>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(), [this](const QVideoFrame &frame) {
        // Converted before the lock is taken, so a reader does not wait for the conversion.
        QImage image = frame.toImage();
        std::lock_guard lock(m_lock);
        m_frame = std::move(image);
    });
    m_camera->start();
    // Catches an error already known after start(). Success does not mean a picture is there:
    // CurrentFrame stays null until the first frame arrives.
    if (m_camera->error() != QCamera::NoError) {
        Disconnect();
        return false;
    }
    return true;
}

void CameraVideoSource::Disconnect()
{
    if (m_camera)
        m_camera->stop();
    // The session goes first because it refers to the sink and the camera. The frame is cleared
    // last, once the sink that fills it is gone.
    m_session.reset();
    m_sink.reset();
    m_camera.reset();
    std::lock_guard lock(m_lock);
    m_frame = {};
}

QImage CameraVideoSource::CurrentFrame()
{
    std::lock_guard lock(m_lock);
    return m_frame;
}

std::vector<std::string> CameraVideoSource::Formats() const
{
    std::vector<std::string> formats;
    if (!m_camera)
        return formats;
    for (const QCameraFormat &format : m_camera->cameraDevice().videoFormats()) {
        const QSize size = format.resolution();
        // The cast drops the fraction of the rate: 29.97 shows as 29/s.
        formats.push_back(std::to_string(size.width()) + "x" + std::to_string(size.height()) + " " +
                          QVideoFrameFormat::pixelFormatToString(format.pixelFormat()).toStdString() + " " +
                          std::to_string(int(format.maxFrameRate())) + "/s");
    }
    return formats;
}

} // namespace video
