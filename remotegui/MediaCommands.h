// What the media commands ask of the executor's media window (sound, video, mixers, the CD
// drive, system sounds). The program gives the media window of its media engine; where that
// is not built the stand-in says so and every media command answers "not available".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace remotegui {

struct RecordSources {
    uint32_t offered = 0; // line-code bits of the sources the recording selector offers
    bool oneAtATime = false;
};

// Told the number of the host's window a clip was played for each time MCI reports on the
// clip: played through, superseded, stopped or failed.
using MediaEnded = std::function<void(int32_t window)>;

class MediaCommands {
public:
    virtual ~MediaCommands() = default;

    // Where the reports on clips played for a window of the host's go; none: nowhere.
    virtual void SetMediaEnded(MediaEnded ended) = 0;

    // False while the executor has no media window: the media commands then answer -2.
    virtual bool HasMediaWindow() const = 0;

    // The packet is the command's; the media window reads its fields and writes the item
    // number at 16. requester: the host's window told of the clip's end (0 none); videoWindow
    // 0: no window of the host's shows the video.
    virtual bool PlayRange(const std::string &file, std::span<uint8_t> packet) = 0;
    virtual bool PlayMedia(const std::string &name, std::span<uint8_t> packet, int32_t requester,
                           uint32_t videoWindow) = 0;
    virtual bool CloseMedia(std::span<uint8_t> packet) = 0;
    // Records into localFile, a file of the cache; hostFile is where it goes when saved;
    // requester: the host's window told when the take has gone to the host (0 none).
    virtual bool RecordMedia(const std::string &localFile, const std::string &hostFile, std::span<uint8_t> packet,
                             int32_t requester) = 0;
    virtual bool PauseMedia(uint32_t item) = 0;
    virtual bool ResumeMedia(uint32_t item) = 0;
    // Length, position and state of an item.
    virtual std::optional<std::array<uint32_t, 3>> TrackInfo(uint32_t item) = 0;

    virtual bool SetCDDoor(char drive, bool open) = 0;
    // The drive list record: a 16-bit count and one letter per drive.
    virtual std::vector<uint8_t> CDDrives() = 0;
    // The table of contents as the host receives it (length word high byte first, then the
    // tracks); none without a disc.
    virtual std::optional<std::vector<uint8_t>> CDTableOfContents(char drive) = 0;

    // The cwsReadMixer and cwsWriteMixer packet: device at 16, left level at 18, right at 20.
    virtual bool GetLineVolume(std::span<uint8_t> packet) = 0;
    virtual bool SetLineVolume(std::span<uint8_t> packet) = 0;
    // One line-code set per mixer device; none on failure.
    virtual std::optional<std::vector<uint32_t>> MixerDevices() = 0;
    virtual std::optional<uint32_t> MixerLines(uint32_t device) = 0;
    virtual std::optional<RecordSources> RecordSource(uint32_t device) = 0;
    virtual std::optional<uint32_t> LineControls(uint32_t device, uint32_t line) = 0;
    // The control's two channels (the first twice for a control of one channel).
    virtual std::optional<std::array<uint32_t, 2>> MixerControl(uint32_t device, uint32_t line, uint32_t control) = 0;
    virtual bool SetMixerControl(uint32_t device, uint32_t line, uint32_t control, std::array<uint32_t, 2> values) = 0;

    // A system sound by its alias, started without waiting; false when it cannot play.
    virtual bool PlaySystemSound(std::string_view alias) = 0;
};

// Where the media engine is not built: no media window, and no system sounds.
class NoMediaCommands final : public MediaCommands {
public:
    void SetMediaEnded(MediaEnded) override {}
    bool HasMediaWindow() const override { return false; }
    bool PlayRange(const std::string &, std::span<uint8_t>) override { return false; }
    bool PlayMedia(const std::string &, std::span<uint8_t>, int32_t, uint32_t) override { return false; }
    bool CloseMedia(std::span<uint8_t>) override { return false; }
    bool RecordMedia(const std::string &, const std::string &, std::span<uint8_t>, int32_t) override
    {
        return false;
    }
    bool PauseMedia(uint32_t) override { return false; }
    bool ResumeMedia(uint32_t) override { return false; }
    std::optional<std::array<uint32_t, 3>> TrackInfo(uint32_t) override { return std::nullopt; }
    bool SetCDDoor(char, bool) override { return false; }
    std::vector<uint8_t> CDDrives() override { return {}; }
    std::optional<std::vector<uint8_t>> CDTableOfContents(char) override { return std::nullopt; }
    bool GetLineVolume(std::span<uint8_t>) override { return false; }
    bool SetLineVolume(std::span<uint8_t>) override { return false; }
    std::optional<std::vector<uint32_t>> MixerDevices() override { return std::nullopt; }
    std::optional<uint32_t> MixerLines(uint32_t) override { return std::nullopt; }
    std::optional<RecordSources> RecordSource(uint32_t) override { return std::nullopt; }
    std::optional<uint32_t> LineControls(uint32_t, uint32_t) override { return std::nullopt; }
    std::optional<std::array<uint32_t, 2>> MixerControl(uint32_t, uint32_t, uint32_t) override { return std::nullopt; }
    bool SetMixerControl(uint32_t, uint32_t, uint32_t, std::array<uint32_t, 2>) override { return false; }
    bool PlaySystemSound(std::string_view) override { return false; }
};

} // namespace remotegui
