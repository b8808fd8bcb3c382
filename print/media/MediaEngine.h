// The program's media services in one place: the MCI channel on Qt Multimedia, the CD drives,
// and the PulseAudio mixer, the first and the last from the media module. The remote GUI's executor, the terminal view and the sound dialog
// each make their media window here; the host's media commands reach CMCIWnd and MediaMixer.
#pragma once

#include "print/media/CMCIWnd.h"
#include "print/media/CdAudio.h"
#include "print/media/MediaBackend.h"
#include "print/media/MediaMixer.h"

#include <memory>

namespace media {

class MediaEngine {
public:
    // `shell` is the program's: settings, boxes, traces, the recording consent, waits.
    explicit MediaEngine(MediaShell &shell);

    std::unique_ptr<CMCIWnd> createWindow() { return std::make_unique<CMCIWnd>(*m_channel, m_shell, &m_mixer); }
    MciChannel &channel() { return *m_channel; }
    // The program's windows a film may show its picture in, by the host's handle.
    void setVideoScreens(VideoScreens screens) { m_channel->setVideoScreens(std::move(screens)); }
    MediaMixer &mixer() { return m_mixer; }
    CdDrives &drives() { return *m_drives; }
    MediaShell &shell() { return m_shell; }

private:
    MediaShell &m_shell;
    std::unique_ptr<CdDrives> m_drives;
    std::unique_ptr<MediaChannel> m_channel;
    std::unique_ptr<MixerBackend> m_backendMixer;
    MediaMixer m_mixer;
};

} // namespace media
