// The main frame's receivers for the remote GUI's socket and executor and for the serial line
// and modem. The remote GUI's executor reads its socket only here; a delete message names an
// executor by address and is honoured only while that executor is still one of ours. The
// serial line does not exist in this build: its notices are traced and quieted.
#include "app/ui/CMainFrame.h"

#include "app/CDebug.h"
#include "app/COrvexwsAppCore.h"

#include "session/CQWSWSock.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/ProgramRemoteGui.h"
#include "session/cycle/RemoteGuiSink.h"

#include <string>

namespace app::ui {

namespace {

constexpr uint32_t kOptExtraInfo = 64;

bool extraTraces(const COrvexwsAppCore &app) { return app.IsOptionOn(kOptExtraInfo) != 0; }

} // namespace

remotegui::RemoteGuiConnection &CMainFrame::remoteGui()
{
    if (!m_remoteGui)
        m_remoteGui = std::make_unique<ProgramRemoteGui>(*this, m_terminalView != nullptr);
    return m_remoteGui->connection();
}

platform::LResult CMainFrame::OnDWM(const platform::Message &m)
{
    // The application's busy state 0x2000 keeps the socket's notices off after the batch.
    constexpr uint32_t kActivityHoldDwm = 0x2000;
    const bool busy = !IsConnected() || (theApp() && theApp()->IsActivity(kActivityHoldDwm));
    remoteGui().OnSocketNotice(int(m.wParam), long(m.lParam & 0xFFFF), busy);
    return 0;
}

platform::LResult CMainFrame::OnDelDWM(const platform::Message &m)
{
    remoteGui().OnDelete(reinterpret_cast<const void *>(m.wParam));
    return 0;
}

platform::LResult CMainFrame::OnCommNotify(const platform::Message &m)
{
    OnCommRecChar(unsigned(m.wParam));
    return 0;
}

void CMainFrame::OnCommRecChar(unsigned count)
{
    // No serial line fills the receive buffer in this build.
    if (extraTraces(m_app))
        CDebug::TrzPrintf(theDebug, "\nOnCommRecChar(%u bytes): no serial line in this version", count);
}

platform::LResult CMainFrame::OnModemConnectionLost(const platform::Message &m)
{
    const std::string cause(m.data.begin(), m.data.end());
    CDebug::TrzPrintf(theDebug, "\nOnModemConnectionLost(%s): no modem link in this version", cause.c_str());
    return 0;
}

} // namespace app::ui
