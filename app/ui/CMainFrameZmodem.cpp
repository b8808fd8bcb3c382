// The main frame's ZMODEM receive on the session's line: started by a host program's first
// ZMODEM header in the session's stream (as "sz" sends it) or by the view's batch commands.
// Each received file is offered to the user before it is created; files land in the program's
// transfer folder only.
#include "app/ui/CMainFrame.h"

#include "shell/COrvexwsAppCore.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/FrameSession.h"
#include "app/ui/SessionZmodem.h"

#include "platform/paths.h"
#include "session/CQWSWSock.h"
#include "transfer/CZmodem.h"
#include "transfer/ui/CZMinterface.h"
#include "transfer/ui/QtZmodemHost.h"

#include <QTimer>

#include <filesystem>

namespace app::ui {

bool CMainFrame::TakeZmodemStart(std::span<const uint8_t> bytes)
{
    if (m_bZmodemRunning || !m_app.IsGenOptionOn(gen::kZmBatch))
        return false;
    const std::optional<size_t> at = FindZmodemStart(bytes);
    if (!at)
        return false;
    m_session->Emulate(bytes.first(*at));
    // The receive runs once this socket event has returned; until then the line is its own.
    m_bZmodemRunning = true;
    std::vector<uint8_t> pending(bytes.begin() + long(*at), bytes.end());
    QTimer::singleShot(0, this, [this, pending = std::move(pending)]() mutable { runZmodemReceive(std::move(pending)); });
    return true;
}

void CMainFrame::ZmodemReceive()
{
    if (m_bZmodemRunning)
        return;
    m_bZmodemRunning = true;
    runZmodemReceive({});
}

void CMainFrame::runZmodemReceive(std::vector<uint8_t> pending)
{
    if (!m_session || !m_bConnected) {
        m_bZmodemRunning = false;
        return;
    }
    const std::filesystem::path folder = platform::paths::userDataDir() / "Transfer";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    SessionZmodemLine line(
        *m_session,
        [](std::span<const uint8_t> data) {
            COrvexwsApp *program = theApp();
            return program && program->EmulationSend(data.data(), data.size()) >= 0;
        },
        std::move(pending));
    transfer::ZmodemSettings settings;
    settings.protocol = transfer::kZmodem;
    settings.pcFolder = folder.string();
    transfer::QtZmodemHost host(this);
    transfer::CZmodem *running = nullptr;
    transfer::CZMinterface progress(QStringLiteral("Receiving files"), [&running] {
        if (running)
            running->Abort(0);
    }, this);
    progress.show();
    {
        transfer::CZmodem engine(line, host, progress, settings);
        running = &engine;
        engine.receive();
        running = nullptr;
    }
    progress.close();
    m_bZmodemRunning = false;
    // The emulation socket's notices again, for what the host sends after the transfer.
    if (m_session && m_session->EmulationSocket() >= 0)
        session::wsock().WSAAsyncSelect(m_session->EmulationSocket(), id(), wm::WM_RECEIVECHAR,
                                        session::FD_READ | session::FD_CLOSE);
}

} // namespace app::ui
