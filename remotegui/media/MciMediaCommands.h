// The remote GUI's media commands on the media engine: the executor's media window, the
// engine's mixer and CD drives, and the system sounds.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "print/media/CMCIWnd.h"
#include "print/media/CdAudio.h"
#include "print/media/MediaMixer.h"
#include "print/media/MediaShell.h"
#include "remotegui/MediaCommands.h"

namespace remotegui {

class MciMediaCommands final : public MediaCommands {
public:
    // What a recording for the host needs of the host-file cache once it is saved: the file
    // sent to the host; false when it cannot be.
    using SendToHost = std::function<bool(const std::string &localFile, const std::string &hostFile)>;
    using PlaySound = std::function<bool(const std::string &name)>;

    // mixer and drives may be null: their commands then fail.
    MciMediaCommands(std::unique_ptr<media::CMCIWnd> window, media::MediaMixer *mixer, media::CdDrives *drives,
                     PlaySound playSound, SendToHost sendToHost);
    ~MciMediaCommands() override;

    void SetMediaEnded(MediaEnded ended) override { m_ended = std::move(ended); }
    bool HasMediaWindow() const override { return true; }
    bool PlayRange(const std::string &file, std::span<uint8_t> packet) override;
    bool PlayMedia(const std::string &name, std::span<uint8_t> packet, int32_t requester,
                   uint32_t videoWindow) override;
    bool CloseMedia(std::span<uint8_t> packet) override;
    bool RecordMedia(const std::string &localFile, const std::string &hostFile, std::span<uint8_t> packet,
                     int32_t requester) override;
    bool PauseMedia(uint32_t item) override { return m_window->PauseMedia(item); }
    bool ResumeMedia(uint32_t item) override { return m_window->ResumeMedia(item); }
    std::optional<std::array<uint32_t, 3>> TrackInfo(uint32_t item) override;
    bool SetCDDoor(char drive, bool open) override;
    std::vector<uint8_t> CDDrives() override;
    std::optional<std::vector<uint8_t>> CDTableOfContents(char drive) override;
    bool GetLineVolume(std::span<uint8_t> packet) override;
    bool SetLineVolume(std::span<uint8_t> packet) override;
    std::optional<std::vector<uint32_t>> MixerDevices() override;
    std::optional<uint32_t> MixerLines(uint32_t device) override;
    std::optional<RecordSources> RecordSource(uint32_t device) override;
    std::optional<uint32_t> LineControls(uint32_t device, uint32_t line) override;
    std::optional<std::array<uint32_t, 2>> MixerControl(uint32_t device, uint32_t line, uint32_t control) override;
    bool SetMixerControl(uint32_t device, uint32_t line, uint32_t control, std::array<uint32_t, 2> values) override;
    bool PlaySystemSound(std::string_view alias) override { return m_playSound(std::string(alias)); }

    media::CMCIWnd &window() { return *m_window; }

private:
    // The media window asks it where the recording goes; the name is the one made for the
    // recording being started.
    struct RecordingCache final : media::HostFileCache {
        std::string next;
        SendToHost send;
        std::string cacheFileName(const std::string &) override { return next; }
        bool transferToHost(const std::string &local, const std::string &host) override { return send(local, host); }
    };

    // The notice window of the items played for one host window: tells its number. Made once
    // per number and kept while the media window lives, so that no notice finds it gone.
    struct Requester final : media::MciNotifySink {
        Requester(int32_t number, const MediaEnded &ended) : window(number), told(ended) {}
        void mciNotify(uint32_t, uint32_t) override
        {
            if (told)
                told(window);
        }
        int32_t window;
        const MediaEnded &told;
    };

    // Starts a play or a take whose end the requester's window hears of (none for 0); a
    // requester seen first by a start that fails leaves nothing behind.
    bool StartFor(int32_t requester, const std::function<bool(media::MciNotifySink *)> &start);

    // Before the media window: its last notices, when it closes, still find them.
    MediaEnded m_ended;
    std::map<int32_t, std::unique_ptr<Requester>> m_requesters;
    std::unique_ptr<media::CMCIWnd> m_window;
    media::MediaMixer *m_mixer;
    media::CdDrives *m_drives;
    PlaySound m_playSound;
    RecordingCache m_recordings;
};

} // namespace remotegui
