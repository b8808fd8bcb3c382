/*
 * Runs the main frame's file transfers in three ways: the two-pane dialog, files dropped on the
 * window, and lists the host started. Each entry first asks m_linkOf for the link and gives up
 * without one, then puts its prompts on the stack for the dialog or runner to borrow. The dialog
 * works on a record, so RecordOf and ValuesOf carry the choices in and out again. Dialog and
 * runner both get the address of m_rate, which therefore lasts from one transfer to the next.
 */
#include "app/wiring/ProgramTransferDialog.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/base/FrameSession.h"
#include "app/peripherals/ProgramNetwork.h"
#include "session/profile/CProfile.h"
#include "shell/QWSMessageBox.h"
#include "terminal/ui/COrvexwsView.h"

#include "transfer/ui/TransferPrompts.h"

#include <algorithm>

namespace app::ui {

// Near inverse of ValuesOf. showHidden comes from the program's settings and not from the choices,
// so ValuesOf has nothing to hand back for it.
transfer::SendDlgRecord RecordOf(const SendDlgValues &values)
{
    transfer::SendDlgRecord r;
    // A direction outside 0 to 2 goes to the nearer end: 5 becomes 2, -1 becomes 0.
    r.translation = std::clamp(values.direction, 0, 2);
    r.targetOption = uint16_t(values.secondMode);
    // An empty folder opens the program's current folder.
    r.localFolder = values.pcFolder;
    r.hostFolder = values.hostFolder;
    // Empty masks do not survive the round trip: ValuesOf hands back "*.*" for them.
    r.localMask = values.pcFiles.empty() ? "*.*" : values.pcFiles;
    r.hostMask = values.hostFiles.empty() ? "*.*" : values.hostFiles;
    // The flag is turned round: passed[0] of 0 means capitals, and 1 means none. ValuesOf gives
    // back just 0 or 1, so a 7 would return as 1.
    r.localCapitals = values.passed[0] == 0;
    r.hostCapitals = values.passed[1] == 0;
    r.winWorkgroup = values.winDomain;
    r.winServer = values.winServer;
    r.showHidden = theApp() && theApp()->m_model.m_ftx.showHidden;
    return r;
}

SendDlgValues ValuesOf(const transfer::SendDlgRecord &record, const SendDlgValues &base)
{
    // Starting from base keeps the fields the record does not carry.
    SendDlgValues v = base;
    v.direction = record.translation;
    v.secondMode = record.targetOption;
    v.pcFolder = record.localFolder;
    v.hostFolder = record.hostFolder;
    v.pcFiles = record.localMask;
    v.hostFiles = record.hostMask;
    v.passed[0] = record.localCapitals ? 0 : 1;
    v.passed[1] = record.hostCapitals ? 0 : 1;
    v.winDomain = record.winWorkgroup;
    v.winServer = record.winServer;
    return v;
}

namespace {

// The lock keys may have changed while the dialog held the keyboard: on a serial link the
// host hears the keyboard lights again when it closes.
void resendSerialLights(const CMainFrame &frame)
{
    // The session and its profile may each be null; then no lights are sent.
    if (FrameSession *session = frame.session())
        if (session::profile::CProfile *profile = session->Profile())
            profile->UpdateSerialLights();
}

} // namespace

// The dialog keeps functions from runnerHost that refer to link and prompts, so both must outlive
// it. The callers declare them before the dialog, which is therefore destroyed first.
std::unique_ptr<transfer::CSendDlg> ProgramTransferDialog::open(const SendDlgValues &values,
                                                                 const transfer::FtxLink &link, bool maySend,
                                                                 bool mayReceive, transfer::TransferPrompts &prompts)
{
    auto dialog = std::make_unique<transfer::CSendDlg>(
        RecordOf(values), transfer::TransferSession{link, [this] { return m_frame.IsConnected(); }, &m_rate}, prompts,
        transfer::NameRules::forHost(link.oldHost, link.longNames, theApp() && theApp()->IsGenOptionOn(gen::kAllowOrvex41FileExt)),
        maySend, mayReceive, m_zmodem.runnerHost(link, prompts), &m_frame);
    dialog->networkError = [](const std::string &text) {
        if (COrvexwsApp *program = theApp())
            ShowNetworkError(program->m_activity, text);
    };
    return dialog;
}

void ProgramTransferDialog::keep(const transfer::CSendDlg &dialog)
{
    // The base is empty here, so fields outside the record reach KeepClosing with their default
    // values.
    m_frame.sendChoices().KeepClosing(ValuesOf(dialog.record(), {}));
}

std::optional<SendDlgValues> ProgramTransferDialog::Run(const SendDlgValues &values, bool)
{
    const auto link = m_linkOf();
    if (!link) {
        QWSMessageBox("File transfer needs a connected session.", msgbox::kOk);
        return std::nullopt;
    }
    const FrameSession *session = m_frame.session();
    // With no session to ask, both directions are allowed; the link was already found above.
    const bool maySend = !session || session->MaySendFiles(), mayReceive = !session || session->MayReceiveFiles();
    transfer::QtTransferPrompts prompts(&m_frame);
    const auto dialog = open(values, *link, maySend, mayReceive, prompts);
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    // Kept before the result is looked at, so a dismissed dialog also leaves its choices behind.
    keep(*dialog);
    resendSerialLights(m_frame);
    if (!confirmed)
        return std::nullopt;
    return ValuesOf(dialog->record(), values);
}

// Works through the same dialog object but never calls exec or keep: the choices go back to the
// caller, and only when the files were sent.
std::optional<SendDlgValues> ProgramTransferDialog::SendDroppedFiles(const SendDlgValues &values,
                                                                     const std::vector<std::string> &files)
{
    const auto link = m_linkOf();
    // Dropped files go to the host: only with the session's permission to send.
    if (!link || files.empty() || (m_frame.session() && !m_frame.session()->MaySendFiles()))
        return std::nullopt;
    transfer::QtTransferPrompts prompts(&m_frame);
    const auto dialog = open(values, *link, true, true, prompts);
    const bool sent = dialog->SendDroppedFiles(files);
    resendSerialLights(m_frame);
    if (!sent)
        return std::nullopt;
    return ValuesOf(dialog->record(), values);
}

uint16_t ProgramTransferDialog::RunHostList(transfer::TransferList &list, const HostListRun &run)
{
    const auto link = m_linkOf();
    if (!link)
        return terminal::ui::kTransferNotRun;
    transfer::QtTransferPrompts prompts(&m_frame);
    // Taken as a local so that the report hook can be added before the runner gets it.
    transfer::SuperFtxHost host = m_zmodem.runnerHost(*link, prompts);
    // A host that started the transfer from its stream on a serial line hears where it is after.
    host.requestHostReport = [this] {
        if (terminal::ui::COrvexwsView *view = m_frame.terminalView())
            view->RequestHostReport();
    };
    // Must be asked before the runner is built, because host is moved into it there. An empty
    // function counts as no ZMODEM.
    const bool zmodem = host.useZmodem && host.useZmodem();
    transfer::CSuperFtx runner(list, run.mode, run.options, run.display, list.totalSize(), run.report,
                               transfer::TransferSession{*link, [this] { return m_frame.IsConnected(); }, &m_rate},
                               prompts, std::move(host), zmodem, &m_frame);
    // The runner may have no dialog. If it has one, its title text goes to the main window, and
    // UpdateTitle puts the usual title back after the transfer.
    if (transfer::CTransferDlg *dialog = runner.dialog())
        dialog->showTitleElsewhere = [this](const QString &title) { m_frame.setWindowTitle(title); };
    const uint16_t result = runner.DoTransfer();
    m_frame.UpdateTitle();
    return result;
}

} // namespace app::ui
