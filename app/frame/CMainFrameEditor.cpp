// The external editor's text commands to the main frame: they arrive as WM_COPYDATA through
// the instance channel, which takes them only from this user's processes.
#include "app/frame/CMainFrame.h"

#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"
#include "app/frame/EditorCommands.h"
#include "app/base/FrameSession.h"

#include "terminal/ui/COrvexwsView.h"

#include "session/SessionRequests.h"
#include "session/SessionShell.h"

namespace app::ui {

namespace {

// The session's "try again later" text, for a listing or a host command that failed.
constexpr unsigned kHostRequestFailed = 50999;
// What the host's run request carries for the two editor commands.
constexpr uint16_t kExecuteMode = 0, kRunMode = 3;

} // namespace

platform::LResult CMainFrame::OnCopyData(const platform::Message &m)
{
    const EditorRequest request = ParseEditorRequest(m.data);
    const std::optional<session::PacketProfile> values =
        m_session && m_bConnected ? m_session->PacketValues() : std::nullopt;
    CDebug::TrzPrintf(theDebug, "\nOnCopyData(kind %d, '%s')", int(request.kind), request.argument.c_str());
    switch (request.kind) {
    case EditorRequest::Kind::None:
        break;
    case EditorRequest::Kind::GetRemoteDir: {
        HostListing listing;
        listing.requestFailed = !values;
        if (values)
            listing = GetHostDirEntries(*values, request.argument);
        // A request the user cancelled needs no word.
        if (listing.requestFailed && !session::packetcanceled)
            QWSMessageBox(kHostRequestFailed, msgbox::kOk);
        if (!WriteDirListing(ExchangeFilePath(), listing.entries)) {
            QWSMessageBox("OnCopyData: Failed creating the file IPC.DAT!", msgbox::kOk);
            return 0;
        }
        break;
    }
    case EditorRequest::Kind::GetFile:
    case EditorRequest::Kind::GetFilX: {
        const std::optional<transfer::FtxLink> link = m_session && m_bConnected ? m_session->FtxLinkValues() : std::nullopt;
        std::string why = "no session is connected";
        bool done = false;
        // The work station asks for the file itself, but the profile's rule on receiving holds.
        if (link && !m_session->MayReceiveFiles())
            why = "receiving files is not permitted";
        else if (link) {
            // The host's screen waits while its line carries the file.
            if (m_terminalView)
                m_terminalView->HoldEmulation(1);
            done = FetchIntoExchangeFile(*link, request.argument, ExchangeTranslation(request.kind), why);
            if (m_terminalView)
                m_terminalView->HoldEmulation(-1);
        }
        if (!done) {
            CDebug::TrzPrintf(theDebug, "\nOnCopyData: %s not fetched: %s", request.argument.c_str(), why.c_str());
            QWSMessageBox(kHostRequestFailed, msgbox::kOk);
        }
        break;
    }
    case EditorRequest::Kind::Execute:
    case EditorRequest::Kind::Run: {
        const uint16_t mode = request.kind == EditorRequest::Kind::Run ? kRunMode : kExecuteMode;
        // What the host answers is its own; only a request that failed, and that the user did
        // not cancel, is told.
        bool answered = false;
        if (values) {
            session::CPacketExecORVEXApp run(&*values, request.argument, mode, {}, {});
            answered = run.Do();
            CDebug::TrzPrintf(theDebug, "\nOnCopyData: the host answered %d", answered ? int(run.result()) : -1);
        }
        if (!answered && !session::packetcanceled)
            QWSMessageBox(kHostRequestFailed, msgbox::kOk);
        break;
    }
    }
    return 1;
}

} // namespace app::ui
