// The main frame's ZMODEM on the session's line. A receive is started by a host program's first
// ZMODEM header in the session's stream (as "sz" sends it), on a network session's stream and on
// a serial line alike, or by the view's batch commands (ZMODEM, or a YMODEM batch, whose sender
// says nothing until the receiver asks); each received file is offered to the user before it is
// created, and files the host starts land in the program's transfer folder only. File Transfer
// on a serial line whose host has no server to ask is the user's own transfer: the selection
// dialog gives the direction's protocol, options, PC folder and files or host names, the host's
// transfer program is asked for by the configured command line, and the files go over the line.
// The options chosen stay the application's, for the next transfer of either kind, and the
// line level one engine learnt goes to the next.
#include "app/frame/CMainFrame.h"

#include "shell/COrvexwsAppCore.h"
#include "app/frame/FrameStrings.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "app/frame/COrvexwsApp.h"
#include "app/base/FrameSession.h"
#include "app/peripherals/SessionZmodem.h"

#include "platform/paths.h"
#include "platform/resources.h"
#include "serial/CSerial.h"
#include "session/CQWSWSock.h"
#include "terminal/ui/COrvexwsView.h"
#include "transfer/CZmodem.h"
#include "transfer/HostCommand.h"
#include "transfer/KeyWatchedLine.h"
#include "transfer/LineDrain.h"
#include "transfer/PrefixedLine.h"
#include "transfer/ZmodemStart.h"
#include "transfer/ui/CZMinterface.h"
#include "transfer/ui/CZMSelDlg.h"
#include "transfer/ui/QtZmodemHost.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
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

std::optional<std::pair<bool, transfer::ZmodemSelection>> askOverLine(QWidget *parent,
                                                                      const transfer::ZmodemSelection &initial)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("File Transfer"),
                    QStringLiteral("Send files to the host, or receive files from it?"), QMessageBox::Cancel, parent);
    QPushButton *send = box.addButton(QStringLiteral("&Send..."), QMessageBox::AcceptRole);
    QPushButton *receive = box.addButton(QStringLiteral("&Receive..."), QMessageBox::AcceptRole);
    box.setDefaultButton(send);
    box.exec();
    if (box.clickedButton() != send && box.clickedButton() != receive)
        return std::nullopt;
    const bool receiving = box.clickedButton() == receive;
    transfer::CZMSelDlg dialog(receiving, initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::pair{receiving, dialog.selection()};
}

std::vector<std::string> splitAtBlanks(const std::string &text)
{
    std::vector<std::string> names;
    std::istringstream in(text);
    for (std::string name; in >> name;)
        names.push_back(name);
    return names;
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
        CommWatchSleep(true, false);
}

void CMainFrame::runZmodemReceive(std::vector<uint8_t> pending, int protocol)
{
    // What the host starts lands in the program's transfer folder, whatever folder the user
    // chose for transfers of their own; the options are the application's.
    transfer::ZmodemSettings settings = zmodemEngineSettings(protocol);
    settings.pcFolder = transferFolder().string();
    runOnSessionLine(QStringLiteral("Receiving files"), std::move(pending),
                     [](transfer::CZmodem &engine) { engine.receive(); }, settings);
}

transfer::ZmodemSelection CMainFrame::zmodemChoice() const
{
    transfer::ZmodemSelection choice = m_zmodemChoice;
    const auto &ftx = m_app.m_model.m_ftx;
    choice.protocol = ftx.zmProtocol;
    choice.replace = ftx.targetOpt == 1;
    choice.conversion = std::min<int>(ftx.translation, 2);
    choice.pcFolder = ftx.dosWd;
    choice.hostFolder = ftx.orvexWd;
    return choice;
}

void CMainFrame::keepZmodemChoice(const transfer::ZmodemSelection &choice)
{
    m_zmodemChoice = choice;
    auto &ftx = m_app.m_model.m_ftx;
    ftx.zmProtocol = choice.protocol;
    // Skipping is what asking first comes to here: a rule to ask stays for the other transfers.
    ftx.targetOpt = choice.replace ? 1 : ftx.targetOpt == 1 ? 2 : ftx.targetOpt;
    ftx.translation = uint8_t(std::clamp(choice.conversion, 0, 2));
    ftx.dosWd = choice.pcFolder;
    ftx.orvexWd = choice.hostFolder;
    m_app.m_model.SaveFtxNow();
}

transfer::ZmodemSettings CMainFrame::zmodemEngineSettings(int protocol) const
{
    const transfer::ZmodemSelection choice = zmodemChoice();
    transfer::ZmodemSettings settings;
    settings.protocol = protocol;
    settings.replace = choice.replace;
    settings.conversion = choice.conversion;
    settings.pcFolder = choice.pcFolder.empty() ? transferFolder().string() : choice.pcFolder;
    settings.lineLevel = m_zmodemLineLevel;
    return settings;
}

bool CMainFrame::runOnSessionLine(const QString &title, std::vector<uint8_t> pending,
                                  const std::function<void(transfer::CZmodem &)> &run,
                                  const transfer::ZmodemSettings &settings)
{
    serial::CSerial *port = m_session ? m_session->SerialPort() : nullptr;
    // A close asked for meanwhile waits for the transfer's end.
    CActivity &act = m_app.m_activity;
    const bool wasBusy = act.IsActivity(activity::kBusy, false) != 0;
    act.SetActivity(activity::kBusy, true);
    bool succeeded = false;
    if (m_session && m_bConnected) {
        std::optional<SessionZmodemLine> stream;
        if (!port)
            stream.emplace(sessionStreamLine(*m_session));
        transfer::PrefixedLine prefixed(port ? static_cast<transfer::SerialLine &>(*port) : *stream, std::move(pending));
        transfer::KeyWatchedLine line(prefixed);
        transfer::QtZmodemHost host(this);
        auto running = std::make_shared<transfer::CZmodem *>(nullptr);
        auto *progress = new transfer::CZMinterface(title, [running] {
            if (*running)
                (*running)->Abort(0);
        }, this);
        QObject::connect(progress, &QDialog::finished, progress, &QObject::deleteLater);
        progress->show();
        {
            transfer::CZmodem engine(line, host, *progress, settings);
            *running = &engine;
            run(engine);
            *running = nullptr;
            m_zmodemLineLevel = engine.settings().lineLevel;
        }
        if (!progress->succeeded()) {
            // The sender may still be sending what it had under way: none of it reaches the
            // terminal, which reads the line next.
            constexpr int kQuietMs = 500, kLongestMs = 10000;
            transfer::DrainLine(line, kQuietMs, kLongestMs, [this] {
                QCoreApplication::processEvents();
                return m_session && m_bConnected;
            });
        }
        // Whatever of the protocol the host took for keys, it holds none of them down.
        constexpr int kReleaseTimeoutMs = 1000;
        line.releaseHeldKeys(kReleaseTimeoutMs);
        succeeded = progress->succeeded();
        // A failure stays on the screen with its reason until the user closes it.
        if (progress->succeeded() || progress->cancelled())
            progress->done(QDialog::Accepted);
    }
    m_bZmodemRunning = false;
    if (!wasBusy)
        act.SetActivity(activity::kBusy, false);
    // The line's reader, or the emulation socket's notices, again for what the host sends next.
    if (port)
        CommWatchSleep(false, false);
    else if (m_session && m_session->EmulationSocket() >= 0)
        session::wsock().WSAAsyncSelect(m_session->EmulationSocket(), id(), wm::WM_RECEIVECHAR,
                                        session::FD_READ | session::FD_CLOSE);
    return succeeded;
}

bool CMainFrame::TransferOverLine()
{
    if (m_bZmodemRunning || !m_session || !m_session->SerialPort())
        return false;
    const auto &ftx = m_app.m_model.m_ftx;
    if (strcasecmp(ftx.ftxCmd.c_str(), "ZMODEM") != 0) {
        QWSMessageBox(fillText(platform::resources::text(ids::kLineWithoutFileService),
                               {std::string(platform::resources::text(ids::kTurnOnZmodem))}),
                      msgbox::kOk | msgbox::kIconExclamation);
        return false;
    }
    // The switch lives among the debugging features, which the user rarely sees: asked here.
    if (m_app.IsExtOptionOn(ext::kZmodemDisabled)) {
        if (QWSMessageBox(platform::resources::text(ids::kAskZmodemOn),
                          msgbox::kYesNo | msgbox::kIconQuestion | msgbox::kDefButton2) != msgbox::kIdYes)
            return false;
        m_app.SetExtOption(ext::kZmodemDisabled, false);
        m_app.m_model.SaveExtOptionNow(ext::kZmodemDisabled);
    }
    transfer::ZmodemSelection initial = zmodemChoice();
    if (initial.pcFolder.empty())
        initial.pcFolder = transferFolder().string();
    const auto choice = chooseOverLine ? chooseOverLine(initial) : askOverLine(this, initial);
    // The dialog let events through: the line may have gone meanwhile.
    if (!choice || !m_session || !m_session->SerialPort() || !m_bConnected || m_bZmodemRunning)
        return false;
    const bool receiving = choice->first;
    const transfer::ZmodemSelection &selection = choice->second;
    std::string command;
    if (receiving) {
        std::string refused;
        const auto quoted = transfer::quoteHostNames(splitAtBlanks(selection.hostNames), selection.hostFolder, &refused);
        if (!quoted) {
            QWSMessageBox(transfer::CommandLineNameRefusedText(refused), msgbox::kOk | msgbox::kIconExclamation);
            return false;
        }
        command = transfer::receiveCommand(ftx.protocolCmd, *quoted, selection.replace, selection.conversion);
    } else {
        if (selection.files.empty())
            return false;
        command = transfer::sendCommand(ftx.protocolCmd, "", selection.replace, selection.conversion);
    }
    keepZmodemChoice(selection);
    // The host's transfer program is asked for as a user would type it; the protocol's own
    // start follows on the line.
    m_bZmodemRunning = true;
    CommWatchSleep(true, false);
    if (m_terminalView)
        m_terminalView->typeAnswer(command);
    const transfer::ZmodemSettings settings = zmodemEngineSettings(selection.protocol);
    if (receiving) {
        // A single XMODEM file is named on the PC as its host name's last part.
        std::string xmodemName;
        if (selection.protocol < transfer::kYmodemBatch) {
            const std::vector<std::string> names = splitAtBlanks(selection.hostNames);
            const std::string last = names.empty() ? std::string() : names.front();
            xmodemName = last.substr(last.find_last_of("/") + 1);
            xmodemName = xmodemName.substr(0, xmodemName.find(':'));
        }
        return runOnSessionLine(QStringLiteral("Receiving files"), {},
                                [&xmodemName](transfer::CZmodem &engine) { engine.receive(xmodemName); }, settings);
    }
    // A ZMODEM receiver says so first; XMODEM and YMODEM receivers ask for the first block.
    std::vector<uint8_t> invitation;
    if (selection.protocol == transfer::kZmodem)
        invitation = awaitReceiver(*m_session->SerialPort());
    return runOnSessionLine(QStringLiteral("Sending files"), std::move(invitation),
                            [&selection](transfer::CZmodem &engine) { engine.send(selection.files); }, settings);
}

int CMainFrame::RunZmodemList(const std::vector<transfer::ZmodemListItem> &items, uint16_t options,
                              transfer::ZmodemListHost &list)
{
    if (m_bZmodemRunning || !m_session || !m_session->SerialPort() || !m_bConnected)
        return -1;
    m_bZmodemRunning = true;
    CommWatchSleep(true, false);
    int result = -1;
    const std::string command = m_app.m_model.m_ftx.ftxCmd;
    runOnSessionLine(QStringLiteral("File transfer"), {},
                     [&](transfer::CZmodem &engine) { result = engine.RunList(items, options, command, list); },
                     zmodemEngineSettings(transfer::kZmodem));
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
