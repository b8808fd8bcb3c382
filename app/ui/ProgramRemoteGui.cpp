#include "app/ui/ProgramRemoteGui.h"

#include "app/CDebug.h"
#include "app/QWSMessageBox.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/CycleSession.h"
#include "app/ui/FrameIds.h"
#include "terminal/ui/COrvexwsView.h"
#include "platform/messagequeue.h"
#include "session/CQWSWSock.h"
#include "support/LibraryBoxes.h"

namespace app::ui {

ProgramRemoteGui::ProgramRemoteGui(CMainFrame &frame, bool hasTerminalView)
    : m_frame(frame), m_hasTerminalView(hasTerminalView), m_station(frame),
      m_hostFiles([&frame]() -> std::optional<transfer::FtxLink> {
          const auto *session = dynamic_cast<const CycleSession *>(frame.session());
          return session ? session->FtxLinkValues() : std::nullopt;
      }),
      m_windows(frame.terminalView(), frame.terminalView(), &frame), m_connection(*this, m_media, frame.id())
{
}

bool ProgramRemoteGui::IsOptionOn(uint32_t bits) const { return theApp() && theApp()->IsOptionOn(bits) != 0; }

// The host's windows live on the terminal view, which the main frame keeps while it exists.
bool ProgramRemoteGui::HasTerminalView() const { return m_hasTerminalView; }

// Option 512: the terminal view's registry of host windows runs the window commands.
int32_t ProgramRemoteGui::RunViewCommand(uint16_t code, std::span<uint8_t> packet)
{
    terminal::ui::COrvexwsView *view = m_frame.terminalView();
    return view ? view->RunWindowCommand(code, packet) : -1;
}

void ProgramRemoteGui::EmulationSend(std::span<const uint8_t> bytes)
{
    if (theApp())
        theApp()->EmulationSend(bytes.data(), bytes.size());
}

bool ProgramRemoteGui::ShowReport(remotegui::DwmReport kind, const std::string &text)
{
    // Errors carry the stop icon (0x10), warnings the exclamation mark.
    constexpr unsigned kIconStop = 0x10;
    QWSMessageBox(text, msgbox::kOk | (kind == remotegui::DwmReport::Error ? kIconStop : msgbox::kIconExclamation));
    return true;
}

bool ProgramRemoteGui::TraceOn() const { return theDebug.IsAnyTraceOn(); }

void ProgramRemoteGui::Trace(std::string_view line)
{
    CDebug::TrzPrintf(theDebug, "%.*s", int(line.size()), line.data());
}

void ProgramRemoteGui::PostDelete(remotegui::CDwm &dwm)
{
    platform::postMessage(m_frame.id(), wm::WM_DELDWM, platform::WParam(&dwm), 0);
}

void ProgramRemoteGui::PostSocketNotice(int socket)
{
    platform::postMessage(m_frame.id(), session::cycle::WM_DWMSOCKET, platform::WParam(socket), session::FD_READ);
}

} // namespace app::ui
