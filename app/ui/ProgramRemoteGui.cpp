#include "app/ui/ProgramRemoteGui.h"

#include "app/CDebug.h"
#include "app/QWSMessageBox.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/FrameIds.h"
#include "terminal/ui/COrvexwsView.h"
#include "platform/messagequeue.h"
#include "session/CQWSWSock.h"
#include "support/LibraryBoxes.h"

namespace app::ui {

ProgramRemoteGui::ProgramRemoteGui(CMainFrame &frame, bool hasTerminalView)
    : m_frame(frame), m_hasTerminalView(hasTerminalView), m_station(frame),
      m_windows(frame.terminalView(), frame.terminalView(), &frame), m_connection(*this, m_media, frame.id())
{
}

bool ProgramRemoteGui::IsOptionOn(uint32_t bits) const { return theApp() && theApp()->IsOptionOn(bits) != 0; }

// The host's windows live on the terminal view, which the main frame keeps while it exists.
bool ProgramRemoteGui::HasTerminalView() const { return m_hasTerminalView; }

int32_t ProgramRemoteGui::RunViewCommand(uint16_t code, std::span<uint8_t>)
{
    // The view's back end of the window commands is not wired to the remote GUI yet.
    CDebug::TrzPrintf(theDebug, "\nDWM command %u: the terminal view does not run window commands", unsigned(code));
    return -1;
}

void ProgramRemoteGui::EmulationSend(std::span<const uint8_t> bytes)
{
    if (theApp())
        theApp()->EmulationSend(bytes.data(), bytes.size());
}

remotegui::ReportAnswer ProgramRemoteGui::ShowReport(remotegui::DwmReport kind, const std::string &text)
{
    // Errors carry the stop icon (0x10), warnings the exclamation mark; OK is the default, the
    // answer of a box nobody can see.
    constexpr unsigned kIconStop = 0x10;
    const int answer =
        QWSMessageBox(text, msgbox::kOkCancel | (kind == remotegui::DwmReport::Error ? kIconStop : msgbox::kIconExclamation));
    return answer == msgbox::kIdCancel ? remotegui::ReportAnswer::Cancel : remotegui::ReportAnswer::Ok;
}

void ProgramRemoteGui::Disconnect()
{
    platform::postMessage(m_frame.id(), wm::WM_COMMAND, cmd::kDisconnect, 0);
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
