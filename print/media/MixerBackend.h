// The sound system under the mixer operations: devices, the lines that exist on them and
// their controls, and the recording source. PulseMixer speaks to PulseAudio; tests may fake it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace media {

// Windows-style mixer error numbers the mixer reports.
inline constexpr uint32_t kMmsysErrBadDeviceId = 2;
inline constexpr uint32_t kMmsysErrNotSupported = 8;
inline constexpr uint32_t kMmsysErrInvalParam = 11;
inline constexpr uint32_t kMixErrInvalLine = 1024;
inline constexpr uint32_t kMixErrInvalControl = 1025;

struct MixerLine {
    uint32_t lineCode = 0; // 0x100 "MASTER", 0x200 "WAVE", 0x800 "MICROPHONE" ...
    uint16_t channels = 1;
    bool hasVolume = false;
    bool hasMute = false;
};

struct RecordChoice {
    uint32_t available = 0; // line codes that can be recorded
    uint32_t selected = 0;
    bool single = true;     // only one source at a time
};

class MixerBackend {
public:
    virtual ~MixerBackend() = default;
    virtual uint32_t deviceCount() = 0;
    // The lines that exist on the device; none for a device that does not.
    virtual std::optional<std::vector<MixerLine>> lines(uint32_t device) = 0;
    // Volume per channel, 0 to 65535.
    virtual std::optional<std::vector<uint32_t>> volume(uint32_t device, uint32_t lineCode) = 0;
    virtual bool setVolume(uint32_t device, uint32_t lineCode, const std::vector<uint32_t> &channels) = 0;
    virtual std::optional<bool> mute(uint32_t device, uint32_t lineCode) = 0;
    virtual bool setMute(uint32_t device, uint32_t lineCode, bool on) = 0;
    virtual std::optional<RecordChoice> recordChoice(uint32_t device) = 0;
    virtual bool selectRecordSource(uint32_t device, uint32_t lineCode) = 0;
};

} // namespace media
