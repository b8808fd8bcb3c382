/*
 * Connects the remote GUI code to the program: window commands go to the terminal view, recordings
 * to the host over the session's transfer link, reports and options to the application object. The
 * constructor wires these together and hands the object itself to m_connection. Methods that need
 * the view, the session or theApp() look it up at the moment of the call and fall back to a fixed
 * answer when it is absent. Disconnecting, deleting a CDwm and socket notices are posted to the
 * frame, so they are handled after the caller has returned.
 */
#include "app/ui/ProgramRemoteGui.h"

#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/CJXSideBannerWnd.h"
#include "app/ui/CycleSession.h"
#include "app/ui/FrameIds.h"
#include "app/ui/ProgramMedia.h"
#include "remotegui/ui/CWMFrmWnd.h"
#include "remotegui/ui/ColumnsQuestion.h"
#include "terminal/ui/COrvexwsView.h"
#include "platform/messagequeue.h"
#include "session/CQWSWSock.h"
#include "support/LibraryBoxes.h"

namespace app::ui {

ProgramRemoteGui::ProgramRemoteGui(CMainFrame &frame, bool hasTerminalView, MediaSource media)
    : m_frame(frame), m_hasTerminalView(hasTerminalView), m_station(frame),
      m_hostFiles([&frame]() -> std::optional<transfer::FtxLink> {
          // The cast gives null both without a session and for a session of another kind; either
          // way there is no link to transfer over. The session is asked for again at each call
          // because it can change while this object lives.
          const auto *session = dynamic_cast<const CycleSession *>(frame.session());
          return session ? session->FtxLinkValues() : std::nullopt;
      }),
      m_media(std::move(media)), m_columnChoice(&frame), m_windows(frame.terminalView(), frame.terminalView(), &frame),
      m_connection(*this, [this] { return MakeMedia(); }, frame.id())
{
    m_windows.SetColumnChoice(&m_columnChoice);
    m_windows.SetBannerMaker([](QWidget &form, int edge, int style) -> std::unique_ptr<remotegui::ui::FormBanner> {
        // The band is held by a raw pointer until Attach succeeds, so the failure path has to
        // delete it; the caller then gets no banner. On success the ProgramFormBanner receives the
        // pointer.
        auto *band = new CJXSideBannerWnd();
        if (!band->Attach(&form, edge)) {
            delete band;
            return nullptr;
        }
        // Style 0 leaves the fill style the band was created with.
        if (style)
            band->SetFillStyle(style);
        return std::make_unique<ProgramFormBanner>(band);
    });
}

QColor ProgramFormBanner::colour(int which) const
{
    if (!m_band)
        return {};
    // Any value other than kFirst and kSecond selects the edge colour, here and in setColour.
    return which == kFirst ? m_band->m_fillColor1 : which == kSecond ? m_band->m_fillColor2 : m_band->m_edgeColor;
}

void ProgramFormBanner::setColour(int which, const QColor &colour)
{
    if (!m_band)
        return;
    (which == kFirst ? m_band->m_fillColor1 : which == kSecond ? m_band->m_fillColor2 : m_band->m_edgeColor) = colour;
    // The colour was written straight into the band's field, so the repaint has to be requested
    // here.
    m_band->update();
}

void ProgramFormBanner::setTitle(const QString &title)
{
    if (m_band)
        m_band->SetTitle(title.toStdString());
}

void ProgramFormBanner::setCaption(const QString &caption)
{
    if (m_band)
        m_band->SetCaption(caption.toStdString());
}

void ProgramFormBanner::setIcon(const QPixmap &icon, int placement)
{
    if (m_band)
        m_band->SetIcon(icon, placement);
}

// Without an application the columns count as shown, whereas RemoteGuiOptions answers 0 for the
// same field.
uint32_t ProgramColumnChoice::Options() const { return theApp() ? theApp()->m_dwMMOptions : kShowColumns; }

void ProgramColumnChoice::SetOptions(uint32_t options)
{
    if (theApp())
        theApp()->m_dwMMOptions = options;
}

std::optional<ProgramColumnChoice::Answer> ProgramColumnChoice::Ask(int columns, bool yesDefault)
{
    return remotegui::ui::AskShowColumns(columns, yesDefault, m_parent);
}

bool ProgramRemoteGui::IsOptionOn(uint32_t bits) const { return theApp() && theApp()->IsOptionOn(bits) != 0; }

// The host's windows live on the terminal view, which the main frame keeps while it exists.
bool ProgramRemoteGui::HasTerminalView() const { return m_hasTerminalView; }

// Option 512: the terminal view's registry of host windows runs the window commands.
int32_t ProgramRemoteGui::RunViewCommand(uint16_t code, std::span<uint8_t> packet)
{
    terminal::ui::COrvexwsView *view = m_frame.terminalView();
    // -1 tells the caller that there was no view to run the command.
    return view ? view->RunWindowCommand(code, packet) : -1;
}

void ProgramRemoteGui::ViewMediaEnded(int32_t window)
{
    terminal::ui::COrvexwsView *view = m_frame.terminalView();
    // The window may already be gone when its media ends, hence the quiet lookup and no action
    // when nothing is found.
    if (terminal::CWMObj *obj = view ? view->windows().FindChild(window, terminal::WindowRegistry::FindMode::Quiet) : nullptr)
        remotegui::ui::NotifyMediaEnd(*obj);
}

void ProgramRemoteGui::EmulationSend(std::span<const uint8_t> bytes)
{
    if (theApp())
        theApp()->EmulationSend(bytes.data(), bytes.size());
}

uint32_t ProgramRemoteGui::RemoteGuiOptions() const { return theApp() ? theApp()->m_dwMMOptions : 0; }

std::unique_ptr<remotegui::MediaCommands> ProgramRemoteGui::MakeMedia()
{
    // A recording the host asked for goes to its host file over the session, as it is.
    return m_media().MakeRemoteGuiMedia([this](const std::string &local, const std::string &host) {
        std::string why;
        // The callback uses m_hostFiles through this, so the media object must not run it after
        // this object is gone. A failed transfer is only traced; the caller learns of it from the
        // false result.
        const bool sent = m_hostFiles.Transfer({local, host, remotegui::TransferDirection::PcToHost, 0, 0, 0}, why);
        if (!sent)
            Trace("\nThe recording " + local + " did not reach the host: " + why);
        return sent;
    });
}

remotegui::ReportAnswer ProgramRemoteGui::ShowReport(remotegui::DwmReport, const std::string &text, bool offerNotAgain)
{
    // The extended box with the exclamation mark; OK is the default, the answer of a box
    // nobody can see.
    if (!theApp())
        return remotegui::ReportAnswer::Ok;
    static const std::string kNotAgain = "Do not show this report again";
    int notAgain = 0;
    // Both check box arguments are null unless the choice is offered, so notAgain then stays 0 and
    // NotAgain cannot be returned.
    const int answer = theApp()->m_activity.ExtMsgBox(text, {}, msgbox::kOkCancel | msgbox::kIconExclamation, {},
                                                      offerNotAgain ? &notAgain : nullptr,
                                                      offerNotAgain ? &kNotAgain : nullptr);
    // Cancel is tested first and therefore wins even when the box was ticked as well.
    if (answer == msgbox::kIdCancel)
        return remotegui::ReportAnswer::Cancel;
    return notAgain ? remotegui::ReportAnswer::NotAgain : remotegui::ReportAnswer::Ok;
}

void ProgramRemoteGui::Disconnect()
{
    platform::postMessage(m_frame.id(), wm::WM_COMMAND, cmd::kDisconnect, 0);
}

bool ProgramRemoteGui::TraceOn() const { return theDebug.IsAnyTraceOn(); }

void ProgramRemoteGui::Trace(std::string_view line)
{
    // A string_view need not end in a zero, so the length is passed along; going through "%.*s"
    // also keeps percent signs in the line from acting as a format.
    CDebug::TrzPrintf(theDebug, "%.*s", int(line.size()), line.data());
}

void ProgramRemoteGui::PostDelete(remotegui::CDwm &dwm)
{
    // The message carries the bare address, so the object must stay alive until the frame has
    // handled it.
    platform::postMessage(m_frame.id(), wm::WM_DELDWM, platform::WParam(&dwm), 0);
}

void ProgramRemoteGui::PostSocketNotice(int socket)
{
    platform::postMessage(m_frame.id(), connection::WM_DWMSOCKET, platform::WParam(socket), session::FD_READ);
}

} // namespace app::ui
