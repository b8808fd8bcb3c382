// The cameras through the camera module; see Cameras.h.
#include "print/video/Cameras.h"

#include "platform/modules.h"

namespace video {
namespace {

CameraBackend *openBackend(std::string &error)
{
    return platform::ModuleObject<CameraBackend>(kCameraModule, kCameraEntry, "the cameras cannot be reached: ", error);
}

// Spares callers a null check: connecting fails as for an absent device, and the reason appears
// where formats are listed.
class UnloadedCamera final : public VideoSource {
public:
    explicit UnloadedCamera(std::string reason) : m_reason(std::move(reason)) {}
    bool Connect(unsigned) override { return false; }
    void Disconnect() override {}
    QImage CurrentFrame() override { return {}; }
    std::vector<std::string> Formats() const override { return {m_reason}; }

private:
    std::string m_reason;
};

} // namespace

std::unique_ptr<VideoSource> MakeCamera()
{
    std::string error;
    CameraBackend *backend = openBackend(error);
    return backend ? backend->makeCamera() : std::make_unique<UnloadedCamera>(error);
}

std::vector<std::string> CameraNames()
{
    std::string error;
    CameraBackend *backend = openBackend(error);
    return backend ? backend->deviceNames() : std::vector<std::string>{};
}

} // namespace video
