// The string-level MCI command channel: commands keep the texts the media window has always
// sent ("play curr_waveaudio_0 notify from 1"), but a file name never travels inside the
// text: it is a separate value, so a quote or a blank in a name cannot change the command.
#pragma once

#include <cstdint>
#include <string>

namespace media {

struct MciCommand {
    std::string text;    // the command without its file name
    std::string element; // the file of "open" and "save"; empty for the others

    // The text as a person reads it in a trace, with the element quoted after the verb and
    // alias words ("open \"a.wav\" type waveaudio alias x", "save x \"a.wav\" wait").
    std::string describe() const;
};

struct MciReply {
    uint32_t error = 0; // 0 on success, else an MCI error number
    std::string text;   // the return text, at most 79 characters
};

// Told when a command sent with "notify" completes: flag 1 successful, 2 superseded,
// 4 aborted, 8 failure, with the MCI device number of the item.
class MciNotifySink {
public:
    virtual ~MciNotifySink() = default;
    virtual void mciNotify(uint32_t flag, uint32_t mciDeviceId) = 0;
};

class MciChannel {
public:
    virtual ~MciChannel() = default;
    // A notification arrives later through `sink`, never inside this call.
    virtual MciReply send(const MciCommand &command, MciNotifySink *sink) = 0;
    // Forgets `sink`: no notification reaches it after this returns.
    virtual void detach(MciNotifySink *sink) = 0;
    virtual std::string errorText(uint32_t error) const = 0;
};

// MCI error numbers that our side produces.
inline constexpr uint32_t kMciErrUnrecognizedKeyword = 259;
inline constexpr uint32_t kMciErrHardware = 262;
inline constexpr uint32_t kMciErrInvalidDeviceName = 263;
inline constexpr uint32_t kMciErrOutOfMemory = 264;
inline constexpr uint32_t kMciErrCannotLoadDriver = 266;
inline constexpr uint32_t kMciErrUnrecognizedCommand = 261;
inline constexpr uint32_t kMciErrMissingParameter = 273;
inline constexpr uint32_t kMciErrFileNotFound = 275;
inline constexpr uint32_t kMciErrDeviceNotReady = 276;
inline constexpr uint32_t kMciErrDuplicateAlias = 289;
inline constexpr uint32_t kMciErrOutOfRange = 282;
inline constexpr uint32_t kMciErrFileWrite = 287;
inline constexpr uint32_t kMciErrBadTimeFormat = 293;
inline constexpr uint32_t kMciErrInvalidFile = 296; // no sound or picture the device can play
inline constexpr uint32_t kMciErrNoDevice = 336; // no audio device to play on
inline constexpr uint32_t kMciErrDeviceLocked = 337;
inline constexpr uint32_t kMciErrWaveOutputsInUse = 320;

std::string mciErrorText(uint32_t error);

} // namespace media
