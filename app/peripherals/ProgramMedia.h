// The program's media engine: one for the run, made when something first plays, records or
// asks the mixer; the media windows of the remote GUI's executors are made on it. What the
// media windows ask of the program (settings, boxes, traces, the pumped wait) is the
// application's; a recording for the host runs only after the user said yes, and a red mark
// stays in the main window's corner while it runs.
#pragma once

#include "print/media/MediaEngine.h"
#include "print/media/MediaShell.h"
#include "remotegui/MediaCommands.h"

#include <QPointer>
#include <QSize>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QLabel;
class QWidget;

namespace session::profile {
class CProfile;
}

namespace app {
class COrvexwsAppCore;
}

namespace app::ui {

class ProgramMediaShell final : public media::MediaShell {
public:
    // corner: the window the recording mark sits in, null while there is none.
    using SessionProfile = std::function<session::profile::CProfile *()>;
    // profile: the current session's connection profile, null without a session.
    ProgramMediaShell(COrvexwsAppCore &app, std::function<QWidget *()> corner, SessionProfile profile);
    ~ProgramMediaShell() override;

    bool mediaDebug() const override;
    bool extraInfo() const override;
    bool playWithMci() const override;
    bool askBadInterval() const override;
    void setAskBadInterval(bool on) override;
    bool confirmCorrectedRange(const std::string &text, bool &dontAskAgain) override;
    void showError(const std::string &text) override;
    void trace(const std::string &text) override;
    bool mayRecordForHost(const std::string &hostFile) override;
    void recordingIndicator(bool on) override;
    bool mayPlayMp3(const std::string &file) override;
    bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout) override;

private:
    COrvexwsAppCore &m_app;
    std::function<QWidget *()> m_corner;
    SessionProfile m_profile;
    QPointer<QLabel> m_indicator;
    // The error texts whose box waits for the main loop or is open; shared with those boxes.
    std::shared_ptr<std::set<std::string>> m_waitingBoxes = std::make_shared<std::set<std::string>>();
};

class ProgramMedia {
public:
    ProgramMedia(COrvexwsAppCore &app, std::function<QWidget *()> corner, ProgramMediaShell::SessionProfile profile);

    media::MediaEngine &engine() { return m_engine; }
    // A media window for one remote-GUI executor; its recordings go to the host through send.
    using SendToHost = std::function<bool(const std::string &localFile, const std::string &hostFile)>;
    std::unique_ptr<remotegui::MediaCommands> MakeRemoteGuiMedia(SendToHost send);

    // A film in one of the program's own windows (a picture window's) on the media window the
    // terminal view keeps for the run: its item, or none with the media layer's reason.
    std::optional<uint32_t> PlayFilm(QWidget &window, const std::filesystem::path &file, uint32_t mode,
                                     std::string &error);
    // The film's own picture size; empty while unknown or for a sound.
    QSize FilmSize(uint32_t item);
    void StopFilm(uint32_t item);

private:
    ProgramMediaShell m_shell;
    media::MediaEngine m_engine;
    std::unique_ptr<media::CMCIWnd> m_viewMedia;
    // The windows films are put in, by the screen handle the media window is given for them;
    // kept while the film is being put there.
    std::map<uint32_t, QPointer<QWidget>> m_filmWindows;
    uint32_t m_nextFilmHandle = kFirstFilmHandle;
    // Above the remote GUI's window numbers, which name the host's windows.
    static constexpr uint32_t kFirstFilmHandle = 0x80000000;
};

} // namespace app::ui
