// The main frame's dropped files, its file-transfer dialog with the remembered choices, and
// the screen capture file (command 205).
#include "app/frame/CMainFrame.h"

#include "shell/COrvexwsAppCore.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "app/widgets/CWaitWnd.h"
#include "app/frame/CSaveCaptureDlg.h"
#include "app/frame/CaptureScreen.h"
#include "app/frame/CaptureStrings.h"
#include "app/frame/COrvexwsApp.h"
#include "app/printing/PrinterList.h"
#include "app/printing/PrinterSelection.h"
#include "app/frame/FrameDrop.h"
#include "app/base/FrameSession.h"

#include "platform/resources.h"
#include "terminal/CWSWnd.h"
#include "terminal/ui/COrvexwsView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStandardPaths>

namespace app::ui {

namespace {

// The terminal screen among the frame's widgets (the view, whatever surrounds it).
std::pair<QWidget *, terminal::CWSWnd *> findScreen(QWidget *root)
{
    // The frame may have no central widget yet; the caller copes with two null pointers.
    if (!root)
        return {nullptr, nullptr};
    // The root is tested by itself because findChildren returns descendants only. Both members of
    // the pair then point to the same object, once as a widget to grab and once as a screen to
    // read.
    if (auto *screen = dynamic_cast<terminal::CWSWnd *>(root))
        return {root, screen};
    for (QWidget *child : root->findChildren<QWidget *>())
        if (auto *screen = dynamic_cast<terminal::CWSWnd *>(child))
            return {child, screen};
    // With no screen found the root is still returned: a bitmap capture can picture it, while a
    // text capture gets an empty string.
    return {root, nullptr};
}

} // namespace

// Names the host that the remembered transfer choices belong to. It is empty without a session,
// and callers ask for it anew before and after a dialog because the session can change in between.
std::optional<TransferIdentity> CMainFrame::transferIdentity() const
{
    if (!m_session)
        return std::nullopt;
    return TransferIdentity{m_session->ComPort(), m_session->HostName(), m_session->HostAddress(), m_session->Port(),
                            m_session->HostLogin()};
}

// Works out whether files may be dropped now and leaves the answer in the widget's acceptDrops
// flag, which both drag handlers read. It has to be called again whenever one of these facts
// changes. Asking IsPasting also clears a paste flag left over from a lost connection.
bool CMainFrame::UpdateDragAccept()
{
    DropFacts facts;
    facts.pasting = IsPasting();
    facts.connected = m_bConnected;
    facts.haveProfile = m_session != nullptr;
    if (m_session) {
        facts.hostLogin = m_session->HostLogin();
        facts.mayTransfer = m_session->MayTransferFiles();
    }
    const bool accept = m_transferDialog && AcceptsDroppedFiles(facts);
    setAcceptDrops(accept);
    return accept;
}

bool CMainFrame::RunSendDlg()
{
    // The dialog lives on the host's listings: a serial host that serves none (its server
    // answered START only) gets the transfer over the line.
    if (m_session && m_session->HasSerialLine()) {
        // Three answers are possible: no value ends the command with false, false sends the files
        // over the line, and true falls through to the ordinary dialog.
        const std::optional<bool> listed = m_session->HostServesListings();
        if (!listed || !*listed) {
            const bool transferred = listed && TransferOverLine();
            setFocus();
            return transferred;
        }
    }
    if (!m_transferDialog)
        return false;
    const bool fixedPaths = m_app.IsGenOptionOn(gen::kFixedXferPaths);
    // The built values carry a hostChanged mark, which goes to the dialog and later to Store, so
    // both work from the same finding.
    const SendDlgChoices::Built built = m_sendChoices.Build(transferIdentity(), fixedPaths);
    const auto confirmed = m_transferDialog->Run(built.values, built.hostChanged);
    // A cancelled dialog stores nothing, so the earlier choices remain for the next time.
    if (confirmed)
        m_sendChoices.Store(*confirmed, transferIdentity(), built.hostChanged, false, fixedPaths);
    setFocus();
    return confirmed.has_value();
}

// The same build and store steps as RunSendDlg, but with the files already known. Choices are
// stored only when SendDroppedFiles returns some.
void CMainFrame::OnDropFiles(const std::vector<std::string> &files)
{
    if (!m_transferDialog)
        return;
    const bool fixedPaths = m_app.IsGenOptionOn(gen::kFixedXferPaths);
    const SendDlgChoices::Built built = m_sendChoices.Build(transferIdentity(), fixedPaths);
    if (auto sent = m_transferDialog->SendDroppedFiles(built.values, files))
        m_sendChoices.Store(*sent, transferIdentity(), built.hostChanged, false, fixedPaths);
    // The drop usually comes from another program's window, which is still the active one;
    // keyboard focus reaches the frame only once its window is active.
    activateWindow();
    setFocus();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers no drop for a drag that was not accepted on entry, so a drag without usable
    // files is turned away here.
    if (acceptDrops() && event->mimeData() && !DroppedFiles(*event->mimeData()).empty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    // Checked again, since acceptDrops may have been switched off after the drag entered.
    if (!acceptDrops() || !event->mimeData())
        return;
    const std::vector<std::string> files = DroppedFiles(*event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    OnDropFiles(files);
}

bool CMainFrame::ChooseCaptureFile()
{
    // A function set in askCaptureName replaces the name dialog; otherwise the dialog opens over
    // the frame.
    const AskCaptureName ask =
        askCaptureName ? askCaptureName : [this](const CaptureDialogRequest &r) { return AskCaptureNameDialog(this, r); };
    // Without a screen folder of the settings a picture goes where the desktop keeps pictures.
    const std::string folder = !m_app.m_settings.m_strScrPath.empty()
                                   ? m_app.m_settings.m_strScrPath
                                   : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
    // The qualified name is needed: inside this method the plain name finds the member itself, not
    // the free function.
    const bool chosen = app::ui::ChooseCaptureFile(
        m_capture, folder, ask, [this](const std::string &path, int mode) { return AskCaptureModeDialog(this, path, mode); });
    setFocus();
    return chosen;
}

void CMainFrame::OnCapture()
{
    // A confirmed choice without a file name ends the command as well, before the wait window
    // appears.
    if (!ChooseCaptureFile() || m_capture.m_strCaptureFile.empty())
        return;
    BeginWaitWnd(ids::kCaptureSaving);
    const auto [widget, screen] = findScreen(centralWidget());
    std::optional<std::string> error;
    // grab renders the widget itself, so windows lying over the frame do not show in the picture.
    // Without a widget an empty image is passed on.
    if (m_capture.m_bCaptureBitmap)
        error = WriteCaptureBitmap(m_capture.m_strCaptureFile, widget ? widget->grab().toImage() : QImage());
    else
        error = WriteCaptureText(m_capture, screen ? ScreenText(*screen) : std::string());
    // The status bar says "Ready" again, not what was being waited for.
    EndWaitWndIdle();
    // Shown only after the wait window has gone, with the file name and the reason filled into the
    // text.
    if (error)
        QWSMessageBox(fillText(platform::resources::text(ids::kCaptureCannotWrite), {m_capture.m_strCaptureFile, *error}),
                      msgbox::kOk);
}

// Without an application object the printer check is skipped and the view prints all the same.
void CMainFrame::OnPrintScreen()
{
    if (!m_terminalView)
        return;
    // Without a printer the hard copy would go nowhere; the user is told so.
    if (COrvexwsApp *program = theApp(); program && !program->printerList().defaultPrinter()) {
        QWSMessageBox(ids::kNoPrinter, msgbox::kOk);
        return;
    }
    m_terminalView->PrintScreen(true, nullptr, nullptr, nullptr);
}

} // namespace app::ui
