/*
 * Serves the remote GUI's needs from the program: its windows, media, questions, traces and
 * transfers run on the session, view and application named in the links. The session is looked up
 * whenever a transfer link is wanted and the view whenever a window command arrives, so either may
 * be absent at that moment. Whether there is a terminal view at all is settled once, at
 * construction. Disconnecting, deleting a GUI object and socket notices are posted to the frame's
 * message queue, so they are handled after the posting call and not inside it.
 */
#include "app/peripherals/ProgramRemoteGui.h"

#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"
#include "app/base/FrameSession.h"
#include "shell/COrvexwsAppCore.h"
#include "app/widgets/CJXSideBannerWnd.h"
#include "app/base/FrameIds.h"
#include "app/peripherals/ProgramMedia.h"
#include "remotegui/ui/CWMFrmWnd.h"
#include "remotegui/ui/ColumnsQuestion.h"
#include "terminal/ui/COrvexwsView.h"
#include "platform/messagequeue.h"
#include "session/CQWSWSock.h"
#include "support/LibraryBoxes.h"

namespace app::ui {

// The later initialisers read m_links, not the parameter it was moved from, so m_links must be
// declared ahead of those members. The lambda given to m_station may name m_connection before that
// is built, as long as it is not called until then.
ProgramRemoteGui::ProgramRemoteGui(RemoteGuiLinks links, MediaSource media)
    : m_links(std::move(links)), m_hasTerminalView(m_links.view() != nullptr),
      m_station(m_links, [this] { return m_connection.live(); }),
      m_hostFiles([session = m_links.session]() -> std::optional<transfer::FtxLink> {
          // Without a session the link is none, the same answer a session without link values
          // gives.
          const FrameSession *current = session();
          return current ? current->FtxLinkValues() : std::nullopt;
      }),
      m_media(std::move(media)), m_columnChoice(&m_links.frame, m_links.app),
      m_windows(m_links.view(), m_links.view(), &m_links.frame),
      m_connection(*this, [this] { return MakeMedia(); }, m_links.frameId)
{
    m_windows.SetColumnChoice(&m_columnChoice);
    m_windows.SetBannerMaker([](QWidget &form, int edge, int style) -> std::unique_ptr<remotegui::ui::FormBanner> {
        auto *band = new CJXSideBannerWnd();
        // A band that cannot be attached is deleted here, and the form gets no banner.
        if (!band->Attach(&form, edge)) {
            delete band;
            return nullptr;
        }
        // Style 0 keeps the fill style the band was made with.
        if (style)
            band->SetFillStyle(style);
        return std::make_unique<ProgramFormBanner>(band);
    });
}

QColor ProgramFormBanner::colour(int which) const
{
    if (!m_band)
        return {};
    // Any value other than kFirst and kSecond means the edge colour, here and in setColour.
    return which == kFirst ? m_band->m_fillColor1 : which == kSecond ? m_band->m_fillColor2 : m_band->m_edgeColor;
}

void ProgramFormBanner::setColour(int which, const QColor &colour)
{
    if (!m_band)
        return;
    (which == kFirst ? m_band->m_fillColor1 : which == kSecond ? m_band->m_fillColor2 : m_band->m_edgeColor) = colour;
    // The colours are written straight into the band's fields, so the repaint has to be asked for.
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

uint32_t ProgramColumnChoice::Options() const { return m_app.m_dwMMOptions; }

void ProgramColumnChoice::SetOptions(uint32_t options)
{
    // This is the same word RemoteGuiOptions returns, so a change shows at its next call.
    m_app.m_dwMMOptions = options;
}

std::optional<ProgramColumnChoice::Answer> ProgramColumnChoice::Ask(int columns, bool yesDefault)
{
    return remotegui::ui::AskShowColumns(columns, yesDefault, m_parent);
}

bool ProgramRemoteGui::IsOptionOn(uint32_t bits) const { return m_links.app.IsOptionOn(bits) != 0; }

// The host's windows live on the terminal view, which the main frame keeps while it exists.
bool ProgramRemoteGui::HasTerminalView() const { return m_hasTerminalView; }

// Option 512: the terminal view's registry of host windows runs the window commands.
int32_t ProgramRemoteGui::RunViewCommand(uint16_t code, std::span<uint8_t> packet)
{
    terminal::ui::COrvexwsView *view = m_links.view();
    // Without a view the command is answered with -1.
    return view ? view->RunWindowCommand(code, packet) : -1;
}

void ProgramRemoteGui::ViewMediaEnded(int32_t window)
{
    terminal::ui::COrvexwsView *view = m_links.view();
    // If the view or the window is gone by the time the media ends, the lookup gives null and
    // nobody is notified.
    if (terminal::CWMObj *obj = view ? view->windows().FindChild(window, terminal::WindowRegistry::FindMode::Quiet) : nullptr)
        remotegui::ui::NotifyMediaEnd(*obj);
}

void ProgramRemoteGui::EmulationSend(std::span<const uint8_t> bytes)
{
    m_links.send(bytes);
}

uint32_t ProgramRemoteGui::RemoteGuiOptions() const { return m_links.app.m_dwMMOptions; }

// The callback keeps a pointer to this object, so the media made here must not send a recording
// after it is gone.
std::unique_ptr<remotegui::MediaCommands> ProgramRemoteGui::MakeMedia()
{
    // A recording the host asked for goes to its host file over the session, as it is.
    return m_media().MakeRemoteGuiMedia([this](const std::string &local, const std::string &host) {
        std::string why;
        const bool sent = m_hostFiles.Transfer({local, host, remotegui::TransferDirection::PcToHost, 0, 0, 0}, why);
        // The caller learns only that the sending failed; the reason goes to the trace.
        if (!sent)
            Trace("\nThe recording " + local + " did not reach the host: " + why);
        return sent;
    });
}

remotegui::ReportAnswer ProgramRemoteGui::ShowReport(remotegui::DwmReport, const std::string &text, bool offerNotAgain)
{
    // The extended box with the exclamation mark; OK is the default, the answer of a box
    // nobody can see.
    static const std::string kNotAgain = "Do not show this report again";
    int notAgain = 0;
    // The check box is passed only when it is offered. Otherwise notAgain stays 0 and the answer
    // can only be Ok or Cancel.
    const int answer = m_links.app.m_activity.ExtMsgBox(text, {}, msgbox::kOkCancel | msgbox::kIconExclamation, {},
                                                       offerNotAgain ? &notAgain : nullptr,
                                                       offerNotAgain ? &kNotAgain : nullptr);
    // Cancel is tested first, so it wins even when the check box was ticked.
    if (answer == msgbox::kIdCancel)
        return remotegui::ReportAnswer::Cancel;
    return notAgain ? remotegui::ReportAnswer::NotAgain : remotegui::ReportAnswer::Ok;
}

bool ProgramRemoteGui::AskYesNo(const std::string &text, bool yesDefault)
{
    // With yesDefault false the second button, No, is the default. Any answer but Yes counts as
    // no.
    return QWSMessageBox(text, msgbox::kYesNo | msgbox::kIconQuestion | (yesDefault ? 0 : msgbox::kDefButton2)) ==
           msgbox::kIdYes;
}

void ProgramRemoteGui::Disconnect()
{
    platform::postMessage(m_links.frameId, wm::WM_COMMAND, cmd::kDisconnect, 0);
}

bool ProgramRemoteGui::TraceOn() const { return theDebug.IsAnyTraceOn(); }

void ProgramRemoteGui::Trace(std::string_view line)
{
    CDebug::TrzPrintf(theDebug, "%.*s", int(line.size()), line.data());
}

void ProgramRemoteGui::PostDelete(remotegui::CDwm &dwm)
{
    // The message carries the bare address, so the object must stay alive until the frame has
    // handled it.
    platform::postMessage(m_links.frameId, wm::WM_DELDWM, platform::WParam(&dwm), 0);
}

void ProgramRemoteGui::PostSocketNotice(int socket)
{
    // The socket travels as the first parameter and the read event as the second.
    platform::postMessage(m_links.frameId, connection::WM_DWMSOCKET, platform::WParam(socket), session::FD_READ);
}

} // namespace app::ui
