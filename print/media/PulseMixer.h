// The mixer of a PulseAudio server: each sink is a mixer device; its own volume is the MASTER
// line, its monitor the WAVE line, the first plain source the MICROPHONE line; the recording
// source is the server's default source.
#pragma once

#include "print/media/MixerBackend.h"

#include <memory>

namespace media {

class PulseMixer final : public MixerBackend {
public:
    PulseMixer();
    ~PulseMixer() override;
    PulseMixer(const PulseMixer &) = delete;
    PulseMixer &operator=(const PulseMixer &) = delete;

    uint32_t deviceCount() override;
    std::optional<std::vector<MixerLine>> lines(uint32_t device) override;
    std::optional<std::vector<uint32_t>> volume(uint32_t device, uint32_t lineCode) override;
    bool setVolume(uint32_t device, uint32_t lineCode, const std::vector<uint32_t> &channels) override;
    std::optional<bool> mute(uint32_t device, uint32_t lineCode) override;
    bool setMute(uint32_t device, uint32_t lineCode, bool on) override;
    std::optional<RecordChoice> recordChoice(uint32_t device) override;
    bool selectRecordSource(uint32_t device, uint32_t lineCode) override;

private:
    struct Connection;
    std::unique_ptr<Connection> m_pa;
};

} // namespace media
