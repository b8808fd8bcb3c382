// The mixer operations of the media window: devices, lines and controls named by the host's
// line and control codes, the master volume packet, and the recording source.
#pragma once

#include "print/media/MixerBackend.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace media {

class MediaShell;

// Control codes.
inline constexpr uint32_t kControlVolume = 1;
inline constexpr uint32_t kControlBalance = 2; // the volume per channel, on lines of two or more
inline constexpr uint32_t kControlBass = 4;
inline constexpr uint32_t kControlTreble = 8;
inline constexpr uint32_t kControlMute = 16;
inline constexpr uint32_t kControlStereoEnhance = 32;

struct LineName {
    uint32_t code;
    std::string_view name;
};
// The 11 line codes in table order, with the names the sound dialog shows.
std::span<const LineName> lineNames();

// The sound dialog's balance slider (0 to 10) and the two channel values it stands for at a
// volume level: the centre gives the level on both, each end silences the other side.
struct Channels {
    uint32_t left, right;
};
Channels balanceToChannels(uint32_t position, uint32_t level);
uint32_t channelsToBalance(uint32_t left, uint32_t right, uint32_t level);

struct ControlRequest {
    uint32_t device = 0, lineCode = 0, controlCode = 0;
    uint32_t count = 0;           // out: the number of values the control has
    std::vector<uint32_t> values; // its size is the capacity
};

class MediaMixer {
public:
    MediaMixer(MixerBackend &backend, MediaShell &shell);

    uint32_t GetMixerDevices(std::vector<uint32_t> &lineSets, uint32_t capacity);
    bool GetMixerLines(uint32_t device, uint32_t &lineSet);
    bool GetLineControls(uint32_t device, uint32_t lineCode, uint32_t &controlSet);
    bool GetMixerControl(ControlRequest &request);
    bool SetMixerControl(ControlRequest &request);
    // The cwsReadMixer/cwsWriteMixer packet: device at 16, left level at 18, right at 20.
    bool GetLineVolume(std::span<uint8_t> packet);
    bool SetLineVolume(std::span<uint8_t> packet);
    bool GetRecordSource(uint32_t device, RecordChoice &choice);
    bool SetRecordSource(uint32_t device, uint32_t selected);

    bool ReportMixerError(uint32_t code, const std::string &call);
    const std::string &lastError() const { return m_lastErrorText; }

private:
    std::optional<MixerLine> findLine(uint32_t device, uint32_t lineCode);

    MixerBackend &m_backend;
    MediaShell &m_shell;
    bool m_errorBoxes = true; // off while a scan probes
    std::string m_lastErrorText;
};

} // namespace media
