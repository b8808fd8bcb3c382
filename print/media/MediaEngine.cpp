/*
 * Builds the media services on the media module's backend, or on substitutes that fail each
 * request when no backend opens. Callers therefore get a channel and a mixer in both cases and
 * need no null checks. The channel substitute keeps the reason for its error text; the mixer
 * substitute reports zero devices.
 */
#include "print/media/MediaEngine.h"

namespace media {
namespace {

// Without the media module every command fails with "cannot load driver" and the reason.
class UnloadedChannel final : public MediaChannel {
public:
    explicit UnloadedChannel(std::string reason) : m_reason(std::move(reason)) {}
    // The sink hears nothing from this channel; the failure is in the reply alone.
    MciReply send(const MciCommand &, MciNotifySink *) override { return {kMciErrCannotLoadDriver, {}}; }
    void detach(MciNotifySink *) override {}
    std::string errorText(uint32_t error) const override
    {
        return error == kMciErrCannotLoadDriver ? mciErrorText(error) + " (" + m_reason + ")" : mciErrorText(error);
    }
    void setVideoScreens(VideoScreens) override {}

private:
    std::string m_reason;
};

// ... and the mixer has no devices.
class UnloadedMixer final : public MixerBackend {
public:
    uint32_t deviceCount() override { return 0; }
    std::optional<std::vector<MixerLine>> lines(uint32_t) override { return std::nullopt; }
    std::optional<std::vector<uint32_t>> volume(uint32_t, uint32_t) override { return std::nullopt; }
    bool setVolume(uint32_t, uint32_t, const std::vector<uint32_t> &) override { return false; }
    std::optional<bool> mute(uint32_t, uint32_t) override { return std::nullopt; }
    bool setMute(uint32_t, uint32_t, bool) override { return false; }
    std::optional<RecordChoice> recordChoice(uint32_t) override { return std::nullopt; }
    bool selectRecordSource(uint32_t, uint32_t) override { return false; }
};

std::unique_ptr<MediaChannel> makeChannel(CdDrives &drives)
{
    std::string error;
    MediaBackend *backend = OpenMediaBackend(error);
    return backend ? backend->makeChannel(drives) : std::make_unique<UnloadedChannel>(error);
}

std::unique_ptr<MixerBackend> makeMixer()
{
    std::string error;
    MediaBackend *backend = OpenMediaBackend(error);
    return backend ? backend->makeMixer() : std::make_unique<UnloadedMixer>();
}

} // namespace

// Initialisation follows the order of the member declarations: the drives must exist before the
// channel that refers to them, and the backend mixer before m_mixer. Destruction runs in reverse,
// so each user goes before what it uses.
MediaEngine::MediaEngine(MediaShell &shell)
    : m_shell(shell), m_drives(systemCdDrives()), m_channel(makeChannel(*m_drives)), m_backendMixer(makeMixer()),
      m_mixer(*m_backendMixer, shell)
{
}

} // namespace media
