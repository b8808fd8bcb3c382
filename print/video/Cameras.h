// The machine's cameras as the program reaches them. Qt Multimedia brings PulseAudio's client
// and its codecs, so the cameras (CameraVideoSource) live in a module (liborvexws_camera.so,
// beside the program's libraries) opened when a camera is first asked for.
#pragma once

#include "print/video/VideoSource.h"

#include <memory>
#include <string>
#include <vector>

namespace video {

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    virtual std::unique_ptr<VideoSource> makeCamera() = 0;
    virtual std::vector<std::string> deviceNames() = 0;
};

// The module's file and its one entry, which gives the run's one backend.
inline constexpr const char *kCameraModule = "liborvexws_camera.so";
inline constexpr const char *kCameraEntry = "orvexws_camera_backend";

// A camera source; without the module one that connects to nothing and names the reason as
// its only format.
std::unique_ptr<VideoSource> MakeCamera();
// The names of the machine's cameras, at most ten; none without the module.
std::vector<std::string> CameraNames();

} // namespace video
