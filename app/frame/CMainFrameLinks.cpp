// The main frame's receivers for the remote GUI's socket and executor and for the serial line
// and modem. The remote GUI's executor reads its socket only here; a delete message names an
// executor by address and is honoured only while that executor is still one of ours. A modem
// call's line that ends is the loss of the call, which the session may dial again.
#include "app/frame/CMainFrame.h"
#include "app/peripherals/ProgramMedia.h"

#include "shell/CDebug.h"
#include "shell/COrvexwsAppCore.h"
#include "app/diagnostics/SerialLoopTest.h"
#include "shell/QWSMessageBox.h"
#include "app/frame/COrvexwsApp.h"
#include "app/base/FrameSession.h"

#include "session/CQWSWSock.h"
#include "app/frame/COrvexwsApp.h"
#include "app/peripherals/ProgramRemoteGui.h"
#include "connection/RemoteGuiSink.h"
#include "terminal/ui/COrvexwsView.h"

#include <QEvent>
#include "terminal/ui/COrvexwsView.h"

#include <algorithm>
#include <span>
#include <string>

namespace app::ui {

namespace {

constexpr uint32_t kOptExtraInfo = 64;

bool extraTraces(const COrvexwsAppCore &app) { return app.IsOptionOn(kOptExtraInfo) != 0; }

} // namespace

ProgramMedia &CMainFrame::media()
{
    if (COrvexwsApp *program = theApp())
        return program->media();
    if (!m_ownMedia)
        m_ownMedia = std::make_unique<ProgramMedia>(
            m_app, [this]() -> QWidget * { return terminalView(); },
            [this]() -> session::profile::CProfile * { return session() ? session()->Profile() : nullptr; });
    return *m_ownMedia;
}

remotegui::RemoteGuiConnection &CMainFrame::remoteGui()
{
    if (!m_remoteGui)
        m_remoteGui = std::make_unique<ProgramRemoteGui>(
            RemoteGuiLinks{*this, id(), m_app, [this] { return session(); }, [this] { return terminalView(); },
                           [] {
                               COrvexwsApp *program = theApp();
                               return program ? program->emulator() : nullptr;
                           },
                           [](std::span<const uint8_t> bytes) {
                               if (COrvexwsApp *program = theApp())
                                   program->EmulationSend(bytes.data(), bytes.size());
                           }},
            [this]() -> ProgramMedia & { return media(); });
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
    if (extraTraces(m_app))
        CDebug::TrzPrintf(theDebug, "\nOnCommRecChar(%u bytes)", count);
    // The loop-back test takes what comes back; a session's line feeds the emulation.
    if (m_serialTest && m_serialTest->serialRunning()) {
        if (m_session)
            m_session->ReceiveSerial(count, [this](std::span<const uint8_t> bytes) { m_serialTest->OnReceive(bytes); });
        return;
    }
    if (m_serialTest && m_serialTest->emulationRunning() &&
        m_serialTest->emulationElapsed() > SerialLoopTest::kPeriodMs) {
        CDebug::TrzPrintf(theDebug, "\nSerialTest=FALSE, EmulaTest=TRUE- %llu msec elapsed",
                          static_cast<unsigned long long>(m_serialTest->emulationElapsed()));
        m_serialTest->PeriodElapsed();
    }
    if (m_session && m_session->HasSerialLine()) {
        if (COrvexwsApp *app = theApp())
            app->ResetKeepAlive();
        // A host program's ZMODEM start begins a receive; everything else is the terminal's.
        m_session->ReceiveSerial(count, [this](std::span<const uint8_t> bytes) {
            if (!TakeZmodemStart(bytes))
                m_session->Emulate(bytes);
        });
    }
}

platform::LResult CMainFrame::OnSerialLineError(const platform::Message &m)
{
    // The reader thread has ended the line; the report is shown here, on the main thread.
    const std::string report(m.data.begin(), m.data.end());
    CDebug::TrzPrintf(theDebug, "\nOnSerialLineError(%s)", report.c_str());
    if (!m_session || !m_session->HasSerialLine())
        return 0;
    if (m_session->ModemLineEnded(report))
        return 0;
    QWSMessageBox("The serial line was lost: " + report + ".", msgbox::kOk | msgbox::kIconExclamation);
    FinishSession(0);
    return 0;
}

platform::LResult CMainFrame::OnModemConnectionLost(const platform::Message &m)
{
    const std::string cause(m.data.begin(), m.data.end());
    CDebug::TrzPrintf(theDebug, "\nOnModemConnectionLost(%s)", cause.c_str());
    if (m_session)
        m_session->ModemConnectionLost(cause);
    return 0;
}

void CMainFrame::OnClockTimer()
{
    refreshClock();
    if (!m_session || !m_session->HasSerialLine())
        return;
    if (m_bWdogArmed)
        WatchdogTick();
    else
        m_bWdogArmed = m_bConnected;
}

// The watchdog's lines are the serial line's: on the debug channel, under the serial trace
// option ("ExtraInfo"), not among every trace line of the program.
void CMainFrame::SerialTrace(const char *line) const
{
    if (m_app.IsOptionOn(opt::kExtraInfo))
        CDebug::DbgPrintf(theDebug, "%s", line);
}

void CMainFrame::WatchdogTick()
{
    SerialTrace("\nWDOG_timer.(IN)");
    if (IsWdogSlept())
        SerialTrace("\nwdog is slept");
    else if (m_session && m_session->HasSerialLine() && m_bConnected && m_session->Profile() && m_terminalView)
        m_terminalView->rwmp().KeepAlive();
    SerialTrace("\nWDOG_timer.(OUT)");
}

void CMainFrame::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() != m_bWasActive) {
        m_bWasActive = isActiveWindow();
        WdogSleep(!m_bWasActive, false);
    }
    if (event->type() == QEvent::WindowStateChange)
        FollowWindowState();
    QMainWindow::changeEvent(event);
}

} // namespace app::ui
