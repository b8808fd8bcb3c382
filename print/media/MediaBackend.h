// What the media engine asks of Qt Multimedia and PulseAudio. They bring PulseAudio's client
// and the codecs behind it (libsndfile, FLAC, Vorbis, Opus, mpg123, LAME), so they live in a
// module (liborvexws_media.so, beside the program's libraries) opened when media are first
// used, not at the program's start.
#pragma once

#include "print/media/CdAudio.h"
#include "print/media/MciChannel.h"
#include "print/media/MixerBackend.h"
#include "print/media/VideoScreen.h"

#include <filesystem>
#include <memory>
#include <string>

namespace media {

// The MCI channel with the windows a film may show in; without them "window ... handle" finds
// none.
class MediaChannel : public MciChannel {
public:
    virtual void setVideoScreens(VideoScreens screens) = 0;
};

class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    virtual std::unique_ptr<MediaChannel> makeChannel(CdDrives &drives) = 0;
    virtual std::unique_ptr<MixerBackend> makeMixer() = 0;
    // A system sound by name, played to its end (see PlaySound.h).
    virtual bool playSound(const std::string &name) = 0;
    // A sound file played without waiting; nothing plays without an audio output.
    virtual void playFile(const std::filesystem::path &file) = 0;
};

// The module's file and its one entry, which gives the run's one backend.
inline constexpr const char *kMediaBackendModule = "liborvexws_media.so";
inline constexpr const char *kMediaBackendEntry = "orvexws_media_backend";

// The backend, the module opened at the first call; null with `error` saying why it cannot be.
MediaBackend *OpenMediaBackend(std::string &error);

} // namespace media
