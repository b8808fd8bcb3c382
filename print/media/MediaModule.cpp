// The media module over Qt Multimedia and PulseAudio (liborvexws_media.so); see MediaBackend.h.
#include "print/media/MediaBackend.h"

#include "print/media/PulseMixer.h"
#include "print/media/QtMciChannel.h"
#include "print/media/QtSounds.h"

namespace media {
namespace {

// Holds no state of its own; each call goes straight to the Qt or PulseAudio implementation.
class QtMediaBackend final : public MediaBackend {
public:
    std::unique_ptr<MediaChannel> makeChannel(CdDrives &drives) override { return std::make_unique<QtMciChannel>(drives); }
    std::unique_ptr<MixerBackend> makeMixer() override { return std::make_unique<PulseMixer>(); }
    bool playSound(const std::string &name) override { return QtPlaySound(name); }
    void playFile(const std::filesystem::path &file) override { QtPlayFile(file); }
};

} // namespace
} // namespace media

// C linkage keeps the symbol name unmangled and default visibility exports it, so it can be found
// by name in the library.
extern "C" __attribute__((visibility("default"))) media::MediaBackend *orvexws_media_backend()
{
    // Created on the first call and shared by later ones; callers must not delete it.
    static media::QtMediaBackend backend;
    return &backend;
}
