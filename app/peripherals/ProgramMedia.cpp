// The program's media engine and its shell; see ProgramMedia.h.
#include "app/peripherals/ProgramMedia.h"

#include "app/widgets/CornerMark.h"
#include "connection/CycleMessages.h"
#include "connection/HostFeatures.h"
#include "platform/messagepump.h"
#include "print/media/PlaySound.h"
#include "print/media/ui/VideoPane.h"
#include "remotegui/media/MciMediaCommands.h"
#include "remotegui/ui/HostControl.h"
#include "shell/CDebug.h"
#include "shell/COptionWords.h"
#include "shell/COrvexwsAppCore.h"
#include "shell/QWSMessageBox.h"
#include "shell/ui/HostQuestion.h"
#include "support/LibraryBoxes.h"

#include <QElapsedTimer>
#include <QSize>
#include <QLabel>

#include <algorithm>
#include <climits>

namespace app::ui {

namespace {

constexpr uint32_t kMultiMediaDbg = 0x100;
constexpr uint32_t kPlayWithMci = 0x800; // extended option "Play_With_MCI"
constexpr std::string_view kBadIntervalWarningKey = "MCI_Warning";
constexpr std::string_view kBadIntervalPromptKey = "MCI_Bad_Interval_Prompt";

} // namespace

ProgramMediaShell::ProgramMediaShell(COrvexwsAppCore &app, std::function<QWidget *()> corner,
                                     SessionProfile profile)
    : m_app(app), m_corner(std::move(corner)), m_profile(std::move(profile))
{
}

ProgramMediaShell::~ProgramMediaShell() { delete m_indicator; }

bool ProgramMediaShell::mediaDebug() const
{
    return m_app.IsOptionOn(kMultiMediaDbg) && m_app.IsOptionOn(opt::kExtraInfo);
}

bool ProgramMediaShell::extraInfo() const { return m_app.IsOptionOn(opt::kExtraInfo); }

bool ProgramMediaShell::playWithMci() const { return m_app.IsExtOptionOn(kPlayWithMci); }

bool ProgramMediaShell::askBadInterval() const { return m_app.IsExtOptionOn(ext::kMciBadIntervalWarning); }

void ProgramMediaShell::setAskBadInterval(bool on)
{
    m_app.SetExtOption(ext::kMciBadIntervalWarning, on);
    m_app.m_settings.WriteFrameInfoYesNo(kBadIntervalWarningKey, on);
}

bool ProgramMediaShell::confirmCorrectedRange(const std::string &text, bool &dontAskAgain)
{
    int dontAsk = 0;
    const int answer =
        m_app.m_activity.ExtMsgBoxYesNo(text, kBadIntervalPromptKey, true, {}, &dontAsk, nullptr);
    dontAskAgain = dontAsk != 0;
    return answer == msgbox::kIdYes;
}

// The box waits until the command that met the error has returned, and with it the answer to
// its host: a host gives up on an answer after 30 s, while the box waits for the user. It opens
// from the main loop, never inside a wait that pumps (a session's start waiting for the host's
// answer, a command waiting for a transfer): that wait would stay held until the click, and
// the host's stream with it. The same report waiting or shown already is not stacked again.
void ProgramMediaShell::showError(const std::string &text)
{
    if (!m_waitingBoxes->insert(text).second)
        return;
    platform::postToMainLoop([text, waiting = m_waitingBoxes] {
        QWSMessageBox(text, msgbox::kOk | msgbox::kIconExclamation);
        waiting->erase(text);
    });
}

void ProgramMediaShell::trace(const std::string &text)
{
    if (m_app.IsOptionOn(kMultiMediaDbg))
        CDebug::DbgPrintf(theDebug, "MCI: %s\n", text.c_str());
}

bool ProgramMediaShell::mayRecordForHost(const std::string &hostFile)
{
    // Asked every time: the host cannot make a yes last.
    return AskHostQuestion(nullptr, {QObject::tr("Microphone"),
                                     QObject::tr("The host program asks to record sound from this computer's "
                                                 "microphone into \"%1\".")
                                         .arg(QString::fromStdString(hostFile)),
                                     {}, {}, {}});
}

void ProgramMediaShell::recordingIndicator(bool on)
{
    if (!on) {
        delete m_indicator;
        return;
    }
    QWidget *corner = m_corner ? m_corner() : nullptr;
    if (!corner || m_indicator)
        return;
    m_indicator = ShowCornerMark(*corner, QString::fromUtf8("\u25CF Recording sound"));
}

// Without a session there is no server that has the feature.
bool ProgramMediaShell::mayPlayMp3(const std::string &file)
{
    session::profile::CProfile *profile = m_profile ? m_profile() : nullptr;
    return profile && connection::HostFeatures::IsFeatureSupported(
                          *profile, {connection::feature::kMp3Support, true, nullptr, file, true, connection::msg::kServerLacksFeatures});
}

bool ProgramMediaShell::waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeout.count())
            return false;
        platform::peekAndPump();
    }
    return true;
}

ProgramMedia::ProgramMedia(COrvexwsAppCore &app, std::function<QWidget *()> corner,
                           ProgramMediaShell::SessionProfile profile)
    : m_shell(app, std::move(corner), std::move(profile)), m_engine(m_shell)
{
    // A host names the window a film shows in by the remote GUI's window number; the program's
    // own windows have handles of their own.
    m_engine.setVideoScreens([this](uint32_t handle) -> std::unique_ptr<media::VideoScreen> {
        if (const auto own = m_filmWindows.find(handle); own != m_filmWindows.end())
            return own->second ? media::ui::videoScreenIn(*own->second, true) : nullptr; // the picture window shows the end
        terminal::DwmServices *dwm = terminal::CWMObj::remoteGui();
        QWidget *window = dwm ? remotegui::ui::WidgetOf(dwm->LookupWindow(int32_t(handle))) : nullptr;
        return window ? media::ui::videoScreenIn(*window) : nullptr;
    });
}

std::optional<uint32_t> ProgramMedia::PlayFilm(QWidget &window, const std::filesystem::path &file, uint32_t mode,
                                               std::string &error)
{
    if (!m_viewMedia)
        m_viewMedia = m_engine.createWindow();
    const uint32_t handle = m_nextFilmHandle++;
    if (m_nextFilmHandle == 0)
        m_nextFilmHandle = kFirstFilmHandle;
    m_filmWindows[handle] = &window;
    uint32_t item = 0;
    const bool playing = m_viewMedia->PlayInWindow(file.string(), mode, &item, handle);
    m_filmWindows.erase(handle);
    if (!playing) {
        error = m_viewMedia->lastError();
        return std::nullopt;
    }
    return item;
}

QSize ProgramMedia::FilmSize(uint32_t item)
{
    uint32_t width = 0, height = 0;
    if (!m_viewMedia || !m_viewMedia->GetVideoSize(item, width, height))
        return {};
    return QSize(int(std::min<uint32_t>(width, INT_MAX)), int(std::min<uint32_t>(height, INT_MAX)));
}

void ProgramMedia::StopFilm(uint32_t item)
{
    if (m_viewMedia)
        m_viewMedia->CloseMedia(item);
}

std::unique_ptr<remotegui::MediaCommands> ProgramMedia::MakeRemoteGuiMedia(SendToHost send)
{
    return std::make_unique<remotegui::MciMediaCommands>(m_engine.createWindow(), &m_engine.mixer(),
                                                         &m_engine.drives(), &media::PlaySound, std::move(send));
}

} // namespace app::ui
