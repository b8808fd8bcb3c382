// The main frame's services for the terminal view's host commands; see ViewFrameServices.h.
#include "app/wiring/ViewFrameServices.h"

#include "app/frame/COrvexwsApp.h"
#include "app/widgets/CWaitWnd.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/ScriptPlayback.h"
#include "app/base/FrameIds.h"
#include "app/base/FrameSession.h"
#include "app/printing/PrinterSelection.h"
#include "app/settings/RegistrySettingsFile.h"
#include "platform/codepage.h"
#include "platform/messagequeue.h"
#include "session/HostCharset.h"
#include "connection/CycleMessages.h"
#include "connection/HostFeatures.h"
#include "hostfiles/CDwmCache.h"
#include "session/profile/CProfile.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "terminal/ui/HostRequestDialogs.h"

#include <QMessageBox>
#include <cstdio>

namespace app::ui {

using terminal::ui::WindowShow;

// Turns the terminal view's host commands into calls on the main frame and the application. The
// class keeps two references and no state of its own, so both objects must outlive it, and answers
// are read afresh at each call. What concerns the host session goes through the frame's session to
// its profile; either may be null, and such a query then answers false, empty or none. Files and
// settings follow a path of their own: the view asks the user first through the ask methods, then
// calls the export or import, which reports its result through the frame's shared settings file
// code.
uint32_t ViewFrameServices::activity() const { return m_app.IsActivity(0xFFFFFFFF); }

void ViewFrameServices::setActivity(uint32_t bits, bool on, std::string_view status, int *cancelFlag)
{
    // A string_view need not end in a zero, so the text is copied before c_str() is taken. An
    // empty status goes on as a null pointer, not as an empty string.
    const std::string text(status);
    m_app.m_activity.SetActivity(bits, on, text.empty() ? nullptr : text.c_str(), cancelFlag);
}

// The state word has 16 bits: the cast drops higher ones, so 0x10001 would set or clear bit 0
// alone.
void ViewFrameServices::setWndState(uint32_t bits, bool on) { m_app.SetWndState(uint16_t(bits), on); }

void ViewFrameServices::setTopmost(bool on)
{
    // Qt hides a visible window when one of its window flags changes, so without the show() below
    // the frame would vanish from the screen.
    m_frame.setWindowFlag(Qt::WindowStaysOnTopHint, on);
    m_frame.show();
}

void ViewFrameServices::showWindow(WindowShow how)
{
    switch (how) {
    case WindowShow::Minimise: m_frame.showMinimized(); break;
    case WindowShow::Restore:
    case WindowShow::Maximise:
        // Full screen is left through the frame's own ExitFullScreen before Qt changes the window
        // state, so the frame can undo what it did on entering.
        if (m_frame.IsFullScreen())
            m_frame.ExitFullScreen();
        how == WindowShow::Restore ? m_frame.showNormal() : m_frame.showMaximized();
        break;
    case WindowShow::FullScreen:
        // A second request for full screen while it is already on does nothing.
        if (!m_frame.IsFullScreen())
            m_frame.OnFullScreen();
        break;
    }
}

bool ViewFrameServices::isMinimised() const { return m_frame.isMinimized(); }

void ViewFrameServices::bringToFront()
{
    // A minimised frame is restored first, then put on top of the other windows, then given the
    // focus: activateWindow alone need not change the stacking order.
    if (m_frame.isMinimized())
        m_frame.showNormal();
    m_frame.raise();
    m_frame.activateWindow();
}

bool ViewFrameServices::isActive() const { return m_frame.isActiveWindow(); }

void ViewFrameServices::enableOtherInstances(bool on)
{
    if (on)
        m_frame.EnableOtherInstances();
    else
        m_frame.DisableOtherInstances();
}

void ViewFrameServices::enableWindow() { m_frame.setEnabled(true); }

void ViewFrameServices::trackContextMenu(int screenX, int screenY) { m_frame.TrackContextMenu({screenX, screenY}); }

bool ViewFrameServices::menuBarHidden() const { return *m_frame.GetBarFlagPtrs().menuHidden; }

// Posted to the frame's queue as the menu's disconnect command, so the host command that asked for
// it can finish before the session is taken down.
void ViewFrameServices::postDisconnect() { platform::postMessage(m_frame.id(), wm::WM_COMMAND, cmd::kDisconnect, 0); }

// Uses a message of its own with the value 1, not the menu command, which lets the frame tell the
// host's disconnect from the user's.
void ViewFrameServices::postHostDisconnect() { platform::postMessage(m_frame.id(), wm::WM_DISCONNECTSESSION, 1); }

void ViewFrameServices::setHostTitle(std::string_view title) { m_frame.SetHostTitle(title); }

void ViewFrameServices::setHostAccount(std::string_view account, std::string_view program, uint16_t number)
{
    // The profile keeps what the host reported: the transfer items follow the host's login.
    if (session::profile::CProfile *profile = m_frame.session() ? m_frame.session()->Profile() : nullptr) {
        profile->m_strHostAccount = std::string(account);
        profile->m_strHostProgram = std::string(program);
        profile->m_wHostAccountNumber = number;
        profile->WriteTempProfile(false);
    }
    // Done with or without a profile: the script recording, the title and the session menu take
    // note of the login even when there was nowhere to store it.
    m_app.scripts().RecordAccount({number, std::string(account), std::string(program)});
    m_frame.UpdateTitle();
    m_frame.UpdateSessionMenu();
}

std::string ViewFrameServices::serverName() const
{
    return m_frame.session() ? m_frame.session()->HostName() : std::string();
}

bool ViewFrameServices::unattended() const { return m_app.IsAutoExit(); }

bool ViewFrameServices::askToRun(const terminal::ExecRequest &request)
{
    return terminal::ui::AskHostRun(&m_frame, request);
}

bool ViewFrameServices::askSettingsExchange(bool import, const std::filesystem::path &file, bool overwrite)
{
    return terminal::ui::AskSettingsExchange(&m_frame, import, file, overwrite);
}

terminal::ui::HostFolders ViewFrameServices::folders() const
{
    const std::filesystem::path data = platform::paths::userDataDir();
    // The cache is the folder the host-file cache fetches into, wherever the user put it.
    terminal::ui::HostFolders f{data / "Transfer", data / "Exchange", data / "Capture",
                                remotegui::CacheConfig::Read().folder};
    // Runs at every call, before the paths are handed out, so a folder deleted since the last call
    // is asked for again.
    for (const auto &dir : {f.transfer, f.exchange, f.capture, f.cache})
        platform::paths::ensurePrivateDir(dir);
    return f;
}

std::optional<terminal::ui::ScreenFile> ViewFrameServices::screenFile() const
{
    const CaptureFile &capture = m_frame.captureFile();
    // An empty file name is the sign that no capture file is chosen; the other capture fields are
    // then not looked at.
    if (capture.m_strCaptureFile.empty())
        return std::nullopt;
    return terminal::ui::ScreenFile{capture.m_strCaptureFile, capture.m_bCaptureBitmap,
                                    capture.m_nCaptureMode == capture::kAppend};
}

// Both values go in with a single arg() call, which replaces the markers in one pass: a file named
// "a%2.txt" keeps its "%2". Two chained calls would put the reason into the file name.
void ViewFrameServices::showMessage(unsigned id, std::string_view argument)
{
    const std::string_view text = platform::resources::text(id);
    // The program's messages name the file (%1) and why (%2).
    const QString message = QString::fromUtf8(text.data(), int(text.size()))
                                .arg(QString::fromUtf8(argument.data(), int(argument.size())),
                                     QObject::tr("the file cannot be opened"));
    QMessageBox::warning(&m_frame, QString(), message);
}

void ViewFrameServices::showStatus(std::string_view text)
{
    // Empty text brings back the idle message instead of blanking the pane.
    if (text.empty())
        return SetStatusTextId(kIdleMessage);
    // The pane's text is a format: a '%' of the text stays one.
    std::string format;
    // Doubles each percent sign, so "50% done" is passed as "50%% done" and is shown as it came.
    for (const char c : text)
        format += c == '%' ? std::string("%%") : std::string(1, c);
    SetStatusText(format);
}

bool ViewFrameServices::isItemAllowed(unsigned item) const { return m_frame.IsItemAllowed(int(item)) != 0; }

bool ViewFrameServices::transferPermitted(int direction) const
{
    const FrameSession *session = m_frame.session();
    // Direction 1 means receiving; every other value is judged as sending. Without a session
    // neither is permitted.
    return session && (direction == 1 ? session->MayReceiveFiles() : session->MaySendFiles());
}

// The views carry no closing zero, so "%.*s" prints them by length; plain "%s" could read past
// their end.
void ViewFrameServices::warnUnsupported(std::string_view caption, std::string_view description, uint16_t version)
{
    // Shown nowhere yet but the log: a host sending unknown functions must not stop the session.
    std::fprintf(stderr, "orvexws: %.*s: %.*s (version %u, at most 100)\n", int(caption.size()), caption.data(),
                 int(description.size()), description.data(), unsigned(version));
}

bool ViewFrameServices::featureSupported(unsigned featureId, std::string_view description)
{
    FrameSession *session = m_frame.session();
    session::profile::CProfile *profile = session ? session->Profile() : nullptr;
    // The null test comes first because the feature table takes the profile by reference. With no
    // profile the answer is false and the table is not asked, so no warning comes from it.
    return profile && connection::HostFeatures::IsFeatureSupported(
                          *profile, {int(featureId), true, nullptr, std::string(description), true,
                                     connection::msg::kServerLacksFeatures});
}

std::string ViewFrameServices::textFromHost(std::string_view text) const
{
    // The order matters: the host's bytes are first mapped to the ANSI code page, and only that
    // result can be read as ANSI and turned into UTF-8.
    return platform::codepage::ansiToUtf8(session::hostToAnsi(text));
}

namespace {
// Gives null when the session or its profile is absent, so the printer methods below need one test
// for both cases.
session::profile::CProfile *sessionProfile(const CMainFrame &frame)
{
    return frame.session() ? frame.session()->Profile() : nullptr;
}
} // namespace

std::string ViewFrameServices::printerNameAnswer() const
{
    const session::profile::CProfile *profile = sessionProfile(m_frame);
    // Printer number 0 gives an empty answer even if the application has a printer name at hand.
    if (!profile || profile->m_wPrtNum == 0)
        return {};
    return std::string(profile->m_bWinOnly ? "*" : "").append(m_app.printers().GetPrinterName());
}

bool ViewFrameServices::setSlavePrinter(const terminal::ui::SlavePrinter &s)
{
    session::profile::CProfile *profile = sessionProfile(m_frame);
    const auto &v = s.values;
    // The six values go in by position, with the Windows-only flag last at v[5]; slavePrinter()
    // fills the same slots, so the two orders must stay alike.
    return profile && profile->SetPrinterSettings(v[0], v[1], v[2], v[3], v[4], v[5], s.name) != 0;
}

std::optional<terminal::ui::SlavePrinter> ViewFrameServices::slavePrinter() const
{
    const session::profile::CProfile *profile = sessionProfile(m_frame);
    if (!profile)
        return std::nullopt;
    terminal::ui::SlavePrinter s;
    auto &v = s.values;
    // The profile writes this flag through an int pointer, while the slots of values are 16 bits
    // wide; it is received here and then narrowed into v[5].
    int winOnly = 0;
    profile->GetPrinterSettings(&v[0], &v[1], &v[2], &v[3], &v[4], &winOnly, &s.name);
    v[5] = uint16_t(winOnly);
    return s;
}

bool ViewFrameServices::exportSettings(const std::filesystem::path &file, uint16_t what)
{
    // The user has said yes to this file already (the view asks), so no second question.
    std::string name = file.string();
    // On failure the result is not reported from here; the caller learns of it by the false.
    if (!ExportRegFile(name, what, true, m_app.m_settings.appName()))
        return false;
    // The second argument tells the report the direction: 0 for an export, 1 for an import.
    ReportRegFileResult(name, 0, what);
    return true;
}

std::optional<uint16_t> ViewFrameServices::importSettings(const std::filesystem::path &file, uint16_t what)
{
    std::string name = file.string();
    // Filled by the import with the parts it found. The caller must tell none, a failed import,
    // from a value of 0, which is a successful import that set no part.
    uint16_t found = 0;
    if (!ImportRegFile(name, what, &found, m_app.m_settings.appName(),
                       [this](uint16_t parts) { m_frame.ReloadImportedSettings(parts); }))
        return std::nullopt;
    ReportRegFileResult(name, 1, what);
    return found;
}

} // namespace app::ui
