// The camera module over Qt Multimedia (liborvexws_camera.so); see Cameras.h.
#include "print/video/CameraVideoSource.h"
#include "print/video/Cameras.h"

namespace video {
namespace {

class QtCameraBackend final : public CameraBackend {
public:
    std::unique_ptr<VideoSource> makeCamera() override { return std::make_unique<CameraVideoSource>(); }
    std::vector<std::string> deviceNames() override { return CameraVideoSource::DeviceNames(); }
};

} // namespace
} // namespace video

extern "C" __attribute__((visibility("default"))) video::CameraBackend *orvexws_camera_backend()
{
    static video::QtCameraBackend backend;
    return &backend;
}
