// The main frame's ZMODEM on the session's line. A receive is started by a host program's first
// ZMODEM header in the session's stream (as "sz" sends it), on a network session's stream and on
// a serial line alike, or by the view's batch commands (ZMODEM, or a YMODEM batch, whose sender
// says nothing until the receiver asks); each received file is offered to the
// user before it is created, and files land in the program's transfer folder only. A send is
// what File Transfer offers on a serial line whose host has no server to ask: the user picks the
// files, the host's receive program is asked for by the configured command line, and the
// files go over the line.
#include "app/ui/CMainFrame.h"

#include "shell/COrvexwsAppCore.h"
#include "app/ui/FrameStrings.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/FrameSession.h"
#include "app/ui/SessionZmodem.h"

#include "platform/paths.h"
#include "platform/resources.h"
#include "serial/CSerial.h"
#include "session/CQWSWSock.h"
#include "terminal/ui/COrvexwsView.h"
#include "transfer/CZmodem.h"
#include "transfer/HostCommand.h"
#include "transfer/PrefixedLine.h"
#include "transfer/ZmodemStart.h"
#include "transfer/ui/CZMinterface.h"
#include "transfer/ui/QtZmodemHost.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QTimer>

#include <filesystem>
#include <strings.h>

namespace app::ui {

namespace {

std::filesystem::path transferFolder()
{
    const std::filesystem::path folder = platform::paths::userDataDir() / "Transfer";
    platform::paths::ensurePrivateDir(folder);
    return folder;
}

// The session's stream as a line: what the program's send path writes, what the socket reads.
SessionZmodemLine sessionStreamLine(FrameSession &session)
{
    return SessionZmodemLine(session, [](std::span<const uint8_t> data) {
        COrvexwsApp *program = theApp();
        return program && program->EmulationSend(data.data(), data.size()) >= 0;
    });
}

std::vector<std::string> chooseFiles(QWidget *parent, const std::string &folder)
{
    std::vector<std::string> files;
    for (const QString &file : QFileDialog::getOpenFileNames(parent, QStringLiteral("Send files to the host with ZMODEM"),
                                                             QString::fromStdString(folder)))
        files.push_back(file.toStdString());
    return files;
}

} // namespace

bool CMainFrame::TakeZmodemStart(std::span<const uint8_t> bytes)
{
    if (m_bZmodemRunning || !m_app.IsGenOptionOn(gen::kZmBatch) || !m_session)
        return false;
    const std::optional<size_t> at = transfer::FindZmodemStart(bytes);
    if (!at)
        return false;
    // The receive runs once this event has returned; until then the line is its own: a serial
    // line's reader takes nothing more (it is let go when the receive ends). The sender's batch
    // command before its start ("rz" CR) finds it running.
    holdLineForReceive();
    m_session->Emulate(bytes.first(*at));
    std::vector<uint8_t> pending(bytes.begin() + long(*at), bytes.end());
    QTimer::singleShot(0, this, [this, pending = std::move(pending)]() mutable {
        runZmodemReceive(std::move(pending), transfer::kZmodem);
    });
    return true;
}

void CMainFrame::ZmodemReceive(int protocol)
{
    if (m_bZmodemRunning || !m_session)
        return;
    // The host's batch command: the line is the receive's from here, and the receive runs once
    // the stream that carried the command has been read.
    holdLineForReceive();
    QTimer::singleShot(0, this, [this, protocol] { runZmodemReceive({}, protocol); });
}

void CMainFrame::holdLineForReceive()
{
   
    m_bZmodemRunning = true;
    if (m_session->SerialPort())
        m_session->HoldSerialReader(true);
}

void CMainFrame::runZmodemReceive(std::vector<uint8_t> pending, int protocol)
{
    runOnSessionLine(QStringLiteral("Receiving files"), std::move(pending),
                     [](transfer::CZmodem &engine) { engine.receive(); }, protocol);
}

void CMainFrame::runOnSessionLine(const QString &title, std::vector<uint8_t> pending,
                                  const std::function<void(transfer::CZmodem &)> &run, int protocol)
{
    serial::CSerial *port = m_session ? m_session->SerialPort() : nullptr;
    // A close asked for meanwhile waits for the transfer's end.
    CActivity &act = m_app.m_activity;
    const bool wasBusy = act.IsActivity(activity::kBusy, false) != 0;
    act.SetActivity(activity::kBusy, true);
    if (m_session && m_bConnected) {
        std::optional<SessionZmodemLine> stream;
        if (!port)
            stream.emplace(sessionStreamLine(*m_session));
        transfer::PrefixedLine line(port ? static_cast<transfer::SerialLine &>(*port) : *stream, std::move(pending));
        transfer::ZmodemSettings settings;
        settings.protocol = protocol;
        settings.pcFolder = transferFolder().string();
        transfer::QtZmodemHost host(this);
        transfer::CZmodem *running = nullptr;
        transfer::CZMinterface progress(title, [&running] {
            if (running)
                running->Abort(0);
        }, this);
        progress.show();
        {
            transfer::CZmodem engine(line, host, progress, settings);
            running = &engine;
            run(engine);
            running = nullptr;
        }
        progress.close();
    }
   
    m_bZmodemRunning = false;
    if (!wasBusy)
        act.SetActivity(activity::kBusy, false);
    // The line's reader, or the emulation socket's notices, again for what the host sends next.
    if (port && m_session && m_session->SerialPort() == port)
        m_session->HoldSerialReader(false);
    else if (m_session && m_session->EmulationSocket() >= 0)
        session::wsock().WSAAsyncSelect(m_session->EmulationSocket(), id(), wm::WM_RECEIVECHAR,
                                        session::FD_READ | session::FD_CLOSE);
}

void CMainFrame::SendFilesOverLine()
{
    if (m_bZmodemRunning || !m_session || !m_session->SerialPort())
        return;
    const auto &ftx = m_app.m_model.m_ftx;
    const bool zmodemChosen = strcasecmp(ftx.ftxCmd.c_str(), "ZMODEM") == 0;
    if (!zmodemChosen || m_app.IsExtOptionOn(ext::kZmodemDisabled)) {
        const std::string_view change = platform::resources::text(zmodemChosen ? ids::kTurnOffZmodemDisabled : ids::kTurnOnZmodem);
        QWSMessageBox(fillText(platform::resources::text(ids::kLineWithoutFileService), {std::string(change)}),
                      msgbox::kOk | msgbox::kIconExclamation);
        return;
    }
    const std::vector<std::string> files =
        chooseFilesToSend ? chooseFilesToSend(transferFolder().string()) : chooseFiles(this, transferFolder().string());
    // The dialog let events through: the line may have gone meanwhile.
    if (files.empty() || !m_session || !m_session->SerialPort() || !m_bConnected || m_bZmodemRunning)
        return;
    // The host's receive program is asked for as a user would type it; ZMODEM's own start
    // follows on the line.
    m_bZmodemRunning = true;
    m_session->HoldSerialReader(true);
    if (m_terminalView)
        m_terminalView->typeAnswer(transfer::sendCommand(ftx.protocolCmd, "", false, 0));
    std::vector<uint8_t> invitation = awaitReceiver(*m_session->SerialPort());
    runOnSessionLine(QStringLiteral("Sending files"), std::move(invitation),
                     [&files](transfer::CZmodem &engine) { engine.send(files); }, transfer::kZmodem);
}

int CMainFrame::RunZmodemList(const std::vector<transfer::ZmodemListItem> &items, uint16_t options,
                              transfer::ZmodemListHost &list)
{
    if (m_bZmodemRunning || !m_session || !m_session->SerialPort() || !m_bConnected)
        return -1;
    m_bZmodemRunning = true;
    m_session->HoldSerialReader(true);
    int result = -1;
    const std::string command = m_app.m_model.m_ftx.ftxCmd;
    runOnSessionLine(QStringLiteral("File transfer"), {},
                     [&](transfer::CZmodem &engine) { result = engine.RunList(items, options, command, list); },
                     transfer::kZmodem);
    return result;
}

std::vector<uint8_t> CMainFrame::awaitReceiver(serial::CSerial &port)
{
    // The host echoes the command and prompts before its receive program starts: that is the
    // terminal's, not the sender's (a "C" in it would look like a YMODEM receiver). When no
    // receiver answers, the engine starts one itself ("rz" as a shell takes it).
    constexpr int kReceiverStartWaitMs = 5000;
    auto invitation = transfer::AwaitZmodemHeader(
        port, true, kReceiverStartWaitMs,
        [this] {
            QCoreApplication::processEvents();
            return m_session && m_bConnected;
        },
        [this](std::span<const uint8_t> shown) {
            if (m_session)
                m_session->Emulate(shown);
        });
    return invitation ? std::move(*invitation) : std::vector<uint8_t>{};
}

} // namespace app::ui
