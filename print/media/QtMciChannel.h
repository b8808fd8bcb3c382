// The MCI channel of the program: the command texts run on Qt Multimedia (media files and
// video through QMediaPlayer, recording through QAudioSource into a wave file we edit
// ourselves) and on the CD drives. Main thread only.
#pragma once

#include "print/media/CdAudio.h"
#include "print/media/MediaBackend.h"

#include <QObject>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace media {

class QtMciChannel final : public MediaChannel {
public:
    explicit QtMciChannel(CdDrives &drives);
    ~QtMciChannel() override;

    MciReply send(const MciCommand &command, MciNotifySink *sink) override;
    void detach(MciNotifySink *sink) override;
    std::string errorText(uint32_t error) const override { return mciErrorText(error); }
    // The windows a film may show in; without them "window ... handle" finds none.
    void setVideoScreens(VideoScreens screens) override { m_screens = std::move(screens); }

    class Device;

private:
    friend class Device;
    MciReply open(const std::vector<std::string> &words, const std::string &element);
    // Delivered later from the event loop, and only while the sink is attached.
    void postNotify(MciNotifySink *sink, uint32_t flag, uint32_t deviceId);

    CdDrives &m_drives;
    QObject m_context;
    std::map<std::string, std::unique_ptr<Device>> m_devices; // by alias
    std::set<MciNotifySink *> m_sinks;
    VideoScreens m_screens;
    uint32_t m_nextId = 1;
};

} // namespace media
