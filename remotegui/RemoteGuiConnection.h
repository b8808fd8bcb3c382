// The live remote-GUI session: takes the DWM connection the session hands over after START_DWM,
// makes its executor, feeds it on the main frame's socket notices and deletes retired executors
// when their last batch has ended.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "remotegui/CDwm.h"
#include "connection/RemoteGuiSink.h"

namespace remotegui {

class DwmSocketLink;

class RemoteGuiConnection final : public connection::RemoteGuiSink {
public:
    // Each executor gets a media window of its own, closed with it.
    using MediaMaker = std::function<std::unique_ptr<MediaCommands>()>;

    RemoteGuiConnection(DwmHost &host, MediaMaker makeMedia, platform::TargetId mainWindow);
    ~RemoteGuiConnection() override;

    bool available() const override { return true; }
    bool TakeConnection(int socket, std::unique_ptr<session::crypt::CSimpleEncript> link) override;
    bool IsEncrypting() const override;
    void AsyncSelect(int socket, platform::TargetId window, platform::MessageId message, long events) override;
    void ConnectionClosed() override;

    // WM_DWMSOCKET: a notice of the DWM socket (the event in the low word of lParam). busy
    // keeps the notices off (the application's busy state).
    void OnSocketNotice(int socket, long event, bool busy);
    // The session is connected now: a stream left unarmed by a notice that came while it was
    // connecting (the host may send right after the hand-over) is read again.
    void ResumeReading();
    // WM_DELDWM: deletes the executor the message names when it still is one of ours.
    void OnDelete(const void *dwm);

    CDwm *live() const { return m_live.dwm.get(); }
    // The executor a recorded stream is played into: the live one, else a new one whose
    // answers go nowhere.
    CDwm &ReplayExecutor();

private:
    // The executor goes before the media window it plays through, also when one is replaced.
    struct Executor {
        std::unique_ptr<MediaCommands> media;
        std::unique_ptr<CDwm> dwm;

        Executor() = default;
        Executor(Executor &&) = default;
        Executor &operator=(Executor &&other) noexcept
        {
            dwm = std::move(other.dwm);
            media = std::move(other.media);
            return *this;
        }
    };

    void Retire();

    DwmHost &m_host;
    MediaMaker m_makeMedia;
    platform::TargetId m_mainWindow;
    Executor m_live;
    DwmSocketLink *m_liveLink = nullptr;
    // Replaced executors wait here until their WM_DELDWM arrives.
    std::vector<Executor> m_retired;
};

} // namespace remotegui
