// Which of Qt Multimedia's backends sound and films play through. A backend whose plugin or
// whose own libraries are missing does not fail gracefully: GStreamer without its base
// elements crashes while the first player is made. So a backend is taken only when it can
// play here, and one the user names that cannot is refused with the reason, for one that can.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media {

struct MediaBackendChoice {
    std::string backend; // what QT_MEDIA_BACKEND is set to; "none" when nothing can play
    std::string refusal; // why the backend asked for is not the one taken; empty when it is
};

// The GStreamer elements a player is built of that GStreamer lacks here; none when GStreamer
// itself does not start. Asked in a child process, so that GStreamer's start cannot harm the
// program.
std::optional<std::vector<std::string>> MissingGStreamerElements();

// requested: QT_MEDIA_BACKEND as the user set it (empty: not set); pluginDir: Qt's multimedia
// plugins; missingElements: MissingGStreamerElements, asked only when GStreamer is considered.
// Preferred, when nothing is asked for: ffmpeg, then GStreamer.
MediaBackendChoice ChooseMediaBackend(std::string_view requested, const std::filesystem::path &pluginDir,
                                      const std::function<std::optional<std::vector<std::string>>()> &missingElements);

// Sets QT_MEDIA_BACKEND to the choice before Qt Multimedia starts; the refusal goes to the
// error output. Returns the choice.
MediaBackendChoice UseWorkingMediaBackend();

} // namespace media
