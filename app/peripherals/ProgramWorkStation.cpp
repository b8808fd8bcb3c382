/*
 * Answers the remote GUI's station commands with the values and services of the running program.
 * The view, engine and session are looked up through m_links at the time of a call, since they may
 * come and go, and a call that finds none gives a failure or empty value instead. Host files and
 * help pages go through the cache of the executor that m_live returns. The help window uses
 * m_helpCache, whose callbacks ask m_live again for each link. m_links is a reference, so the
 * links must outlive this object.
 */
#include "app/peripherals/ProgramWorkStation.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "shell/CDebug.h"
#include "shell/ProgramUtils.h"
#include "shell/QWSMessageBox.h"
#include "shell/ui/CHelpBrowserDlg.h"
#include "shell/ui/WebAddressQuestion.h"
#include "shell/COrvexwsAppCore.h"
#include "app/widgets/ClipboardText.h"
#include "app/base/FrameSession.h"
#include "platform/pathchecks.h"
#include "remotegui/RemoteGuiConnection.h"
#include "remotegui/ui/QtHostWindows.h"
#include "session/profile/CProfile.h"
#include "support/KbdLayout.h"
#include "support/LibraryBoxes.h"
#include "terminal/EmuClass.h"
#include "terminal/ui/COrvexwsView.h"

namespace app::ui {

namespace {

// Null both without a session and with a session that has no profile; the callers test for that
// one case.
const session::profile::CProfile *SessionProfile(const RemoteGuiLinks &links)
{
    FrameSession *session = links.session();
    return session ? session->Profile() : nullptr;
}

} // namespace

// A process has no module handle here; its id stands in, unique among the running instances.
uint32_t ProgramWorkStation::InstanceHandle() const { return uint32_t(::getpid()); }

// Answers 0 while no profile is there to give the address.
uint32_t ProgramWorkStation::OwnAddress() const
{
    const auto *profile = SessionProfile(m_links);
    return profile ? profile->m_IPOwn : 0;
}

uint16_t ProgramWorkStation::CompatVersion() const
{
    return m_links.app.m_version.GetQWSCompatVersion();
}

uint16_t ProgramWorkStation::StationVersion() const
{
    const auto *profile = SessionProfile(m_links);
    // A stored version of 0 counts as not set, so the program's own version is answered then, just
    // as without a profile.
    if (profile && profile->m_wServerVersion)
        return profile->m_wServerVersion;
    return m_links.app.m_version.GetQWSVersion(m_links.app);
}

uint32_t ProgramWorkStation::RemoteGuiOptions2() const { return m_links.app.m_dwMMOptions2; }

bool ProgramWorkStation::IsSpanishKeyboard() const
{
    std::string layout;
    GetKbd(&layout);
    // The app:: prefix is needed: inside this class the plain name finds the member without
    // parameters, which hides the free function.
    return app::IsSpanishKeyboard(layout);
}

// Gives the size of the terminal screen in columns and rows, not a position. It is given only
// while the view has the focus and the frame is not minimized; otherwise there is no value.
std::optional<remotegui::ScreenCells> ProgramWorkStation::PointerCells() const
{
    terminal::ui::COrvexwsView *view = m_links.view();
    if (!view || !view->hasFocus() || m_links.frame.isMinimized())
        return std::nullopt;
    const auto size = view->GetScreenSize();
    return remotegui::ScreenCells{size.cols, size.rows};
}

remotegui::PointerState ProgramWorkStation::Pointer() const
{
    // The position is in desktop coordinates, not relative to the view or the frame. The buttons
    // are as Qt last saw them in its events.
    const QPoint at = QCursor::pos();
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    return {at.x(), at.y(), buttons.testFlag(Qt::LeftButton), buttons.testFlag(Qt::RightButton)};
}

bool ProgramWorkStation::MovePointerToCell(int column, int row)
{
    terminal::ui::COrvexwsView *view = m_links.view();
    if (!view)
        return false;
    // Wayland gives no program the pointer; the host's request is traced once and answered
    // as done.
    if (QGuiApplication::platformName().startsWith("wayland")) {
        if (!m_pointerTraced)
            CDebug::TrzPrintf(theDebug, "\ncwMouseAT: the pointer cannot be moved on this display");
        m_pointerTraced = true;
        return false;
    }
    view->SetMousePos(column, row);
    return true;
}

bool ProgramWorkStation::RunEmulationCommand(int command, terminal::EmuData &block)
{
    terminal::ui::COrvexwsView *view = m_links.view();
    if (!view)
        return false;
    // Outside the engine's blocks no block's end shows the caret again.
    view->ExecCommand(command, block);
    view->EndOutput();
    return true;
}

// Returns -1 when there is no view. A transfer result is 16 bits wide and is widened to 32, so
// even 65535 stays distinct from -1. Without wait the answer is 0 before anything has run, and the
// later result is dropped.
int32_t ProgramWorkStation::RunFtx(const terminal::EmuData &block, int direction, bool wait)
{
    terminal::ui::COrvexwsView *view = m_links.view();
    if (!view)
        return -1;
    // The engine holds nothing for a command of the remote GUI, so the transfer runs without
    // the engine's hold release of the stream's transfer commands.
    if (!wait) {
        // The host hears that the transfer starts; it runs once the command is answered.
        QTimer::singleShot(0, &m_links.frame, [viewNow = m_links.view, block, direction] {
            if (terminal::ui::COrvexwsView *now = viewNow()) {
                uint16_t result = 0;
                now->DoFtx(block, direction, false, &result, false);
            }
        });
        return 0;
    }
    uint16_t result = 0;
    view->DoFtx(block, direction, false, &result, false);
    return result;
}

// Uses the same answers as RunFtx: -1 without a view, otherwise the 16-bit result, which stays 0
// unless the view sets it.
int32_t ProgramWorkStation::ExecuteWinApp(const terminal::EmuData &block, const std::string &verb,
                                          const std::string &parameters, const std::string &folder)
{
    terminal::ui::COrvexwsView *view = m_links.view();
    if (!view)
        return -1;
    uint16_t result = 0;
    view->ExecuteWinApp(block, &result, verb.c_str(), parameters.c_str(), folder.c_str());
    return result;
}

// Needs both the engine and the view it writes to. With either missing the bytes are not processed
// and false is returned.
bool ProgramWorkStation::Emulate(std::span<const uint8_t> bytes)
{
    terminal::ui::COrvexwsView *view = m_links.view();
    terminal::EmuClass *engine = m_links.engine();
    if (!view || !engine)
        return false;
    engine->Emulate(bytes, view);
    return true;
}

// Three outcomes: no value means there was no view to call, while true and false are the
// function's own answer.
std::optional<bool> ProgramWorkStation::ExtFunction(int function, std::vector<uint8_t> payload, std::string &reply)
{
    terminal::ui::COrvexwsView *view = m_links.view();
    if (!view)
        return std::nullopt;
    return view->CallExtFunction(function, std::move(payload), reply);
}

std::optional<std::string> ProgramWorkStation::PrinterNameAnswer()
{
    terminal::ui::COrvexwsView *view = m_links.view();
    std::string text;
    if (!view || !view->BuildPrtNameAnswer(&text))
        return std::nullopt;
    return text;
}

// While the user works in a host form the host may read what they copied; elsewhere (the
// terminal, another program) only when the setting says so.
bool ProgramWorkStation::MayReadClipboard() const
{
    // The setting is looked up at each call in which no host form is active, and counts as no when
    // it is absent.
    return remotegui::ui::IsHostFormActive() ||
           m_links.app.m_settings.ReadFrameInfoYesNo(kClipboardReadSetting, false);
}

std::optional<std::string> ProgramWorkStation::ClipboardText(unsigned format)
{
    std::string text;
    // There is no value only when the call returns 0 and the text is empty. An empty text with
    // another return value still goes back as an empty string.
    if (GetClipboardText(&text, format) == 0 && text.empty())
        return std::nullopt;
    return text;
}

// The help cache's callbacks capture this, so the object must stay where it was built and must
// outlive the help window that uses them.
ProgramWorkStation::ProgramWorkStation(const RemoteGuiLinks &links, std::function<remotegui::CDwm *()> live)
    : m_links(links), m_live(std::move(live))
{
    // The session is looked up at each link: the window may outlive the one that sent the page.
    m_helpCache.localName = [this](const std::string &hostFile) {
        remotegui::CDwm *dwm = m_live();
        return dwm ? dwm->cache().GetCacheFileName(hostFile).value_or(std::filesystem::path())
                   : std::filesystem::path();
    };
    // A link comes without a host-file record: the host file is asked for as it is.
    m_helpCache.fetch = [this](const std::string &hostFile) { return CachedFile(hostFile, {}).has_value(); };
}

ProgramWorkStation::~ProgramWorkStation()
{
    // The window is a child of the main frame and would otherwise live on with a pointer to
    // m_helpCache. If the user has closed it already, the QPointer is null and nothing happens.
    delete m_help.data();
}

size_t ProgramWorkStation::SetClipboardText(const std::string &text, unsigned format)
{
    return app::ui::SetClipboardText(text, format);
}

// The live executor's cache, which fetches over the frame's session.
std::optional<std::string> ProgramWorkStation::CachedFile(const std::string &hostFile,
                                                          const std::array<uint8_t, 18> &record)
{
    remotegui::CDwm *dwm = m_live();
    if (!dwm) {
        CDebug::TrzPrintf(theDebug, "\nHost file %s: no remote-GUI session", hostFile.c_str());
        return std::nullopt;
    }
    // A missing executor and a failed fetch both give no value; the trace lines tell the two
    // apart.
    const auto local = dwm->cache().GetCachedFile(hostFile, record);
    if (!local) {
        CDebug::TrzPrintf(theDebug, "\nHost file %s: %s", hostFile.c_str(), dwm->cache().lastError().c_str());
        return std::nullopt;
    }
    return local->string();
}

// The live executor's cache folder comes first, then the folder of the view's frame. An empty path
// means there is none, and the callers test for it before they build or compare paths.
std::filesystem::path ProgramWorkStation::cacheFolder() const
{
    if (remotegui::CDwm *dwm = m_live())
        return dwm->cache().GetCachePath();
    terminal::ui::COrvexwsView *view = m_links.view();
    return view && view->frame() ? view->frame()->folders().cache : std::filesystem::path();
}

bool ProgramWorkStation::IsInCache(const std::string &localFile) const
{
    const auto folder = cacheFolder();
    // Without a cache folder no file counts as inside, so DiscardCacheFile deletes nothing then.
    return !folder.empty() && platform::IsInsideFolder(localFile, folder);
}

std::optional<std::string> ProgramWorkStation::NewCacheFile(const std::string &extension)
{
    const auto folder = cacheFolder();
    if (folder.empty())
        return std::nullopt;
    std::string name = (folder / ("rec-XXXXXX" + extension)).string();
    // mkstemps replaces the six X's and creates the file, which keeps two callers from getting the
    // same name. The X's must stand right before the suffix, whose length is passed: ".bmp" gives
    // 4 and a name like "rec-a1B2c3.bmp". The descriptor is not needed, but the empty file stays
    // for the caller to fill or discard.
    const int fd = ::mkstemps(name.data(), int(extension.size()));
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return name;
}

// Paths outside the cache folder are ignored without a report, so a wrong name cannot remove a
// file elsewhere.
void ProgramWorkStation::DiscardCacheFile(const std::string &localFile)
{
    if (IsInCache(localFile))
        ::unlink(localFile.c_str());
}

CHelpBrowserDlg *ProgramWorkStation::OpenHelpWindow(const std::string &localFile, const std::string &hostFile)
{
    // One help window, as the help viewer keeps one; the host's commands go on while it shows.
    if (m_help)
        m_help->close();
    const HelpFileCache *cache = nullptr;
    // A page without a host name opens without a cache. For a host page the shared cache record
    // gets its folder anew at each opening, as the live executor may have changed since the last
    // one.
    if (!hostFile.empty()) {
        remotegui::CDwm *dwm = m_live();
        m_helpCache.folder = dwm ? dwm->cache().GetCachePath() : std::filesystem::path();
        cache = &m_helpCache;
    }
    auto *dialog = new CHelpBrowserDlg(localFile, m_links.app.m_settings, &m_links.frame, cache, hostFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself when closed, so it is held by a QPointer that turns null by
    // itself. This keeps the tests in the destructor and at the next opening valid.
    m_help = dialog;
    dialog->show();
    return dialog;
}

void ProgramWorkStation::ShowHelpPage(const std::string &localFile, const std::string &hostFile)
{
    OpenHelpWindow(localFile, hostFile);
}

void ProgramWorkStation::ShowMissingHelpPage(const std::string &hostFile)
{
    // The window opens with an empty local name and then shows the message as its text. The host
    // name is still passed, so the window gets the help cache.
    if (CHelpBrowserDlg *help = OpenHelpWindow({}, hostFile))
        help->showText("The help page " + hostFile + " could not be fetched from the host.");
}

bool ProgramWorkStation::OpenWebAddress(const std::string &address) { return AskToOpenWebAddress(address); }

} // namespace app::ui
