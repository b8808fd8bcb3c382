// The main frame's commands that open the shell's small dialogs: the About box, the profile
// saved under a new name, and help.
#include "app/frame/CMainFrame.h"

#include "shell/COrvexwsAppCore.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "app/frame/CAboutDlg.h"
#include "shell/ui/CSaveAsDialog.h"
#include "shell/ui/ContextHelp.h"
#include "shell/ui/DialogStrings.h"
#include "app/base/FrameSession.h"
#include "app/frame/StatusTexts.h"

#include "platform/paths.h"
#include "platform/resources.h"

#include <QWhatsThis>
#include <filesystem>

namespace app::ui {

void CMainFrame::OnAppAbout() { app::ui::OnAppAbout(this); }

void CMainFrame::OnProfileSaveAs()
{
    if (!m_session)
        return; // greyed without a session
    RegisterDialogStrings();
    CSaveAsDialog dialog(
        "qpf", std::string(platform::resources::text(ids::kProfileFilter)),
        [this](const std::string &profile) { return m_app.m_instances.FindInstanceByProfile(profile); }, m_app.m_nwin,
        this);
    const std::string_view title = platform::resources::text(ids::kProfileSaveAsTitle);
    dialog.setWindowTitle(QString::fromUtf8(title.data(), qsizetype(title.size())));
    // The settings' profile folder, else the folder of the profile open now, else the user's
    // own folder of the program's files.
    std::filesystem::path folder = m_app.m_settings.m_strQpfPath;
    if (folder.empty() && !m_session->ProfileFile().empty())
        folder = std::filesystem::path(m_session->ProfileFile()).parent_path();
    if (folder.empty())
        folder = platform::paths::userDataDir();
    dialog.setDirectory(QString::fromStdString(folder.string()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string path = dialog.GetPathName();
    if (!m_session->SaveProfileAs(path)) {
        QWSMessageBox(fillText(platform::resources::text(ids::kProfileNotSaved), {path}), msgbox::kOk);
        return;
    }
    m_app.m_instances.UpdateInstance(path, std::nullopt, std::nullopt, 0, std::nullopt, m_app.m_nwin, 0, 0, 0,
                                     m_bConnected ? 1 : 0);
    setPane(pane::kProfile, ProfilePaneText(path));
    UpdateTitle();
}

void CMainFrame::OnHelp(int id)
{
    // What's This? is the context help mode: the next click names what it was on.
    if (id == cmd::kContextHelp)
        QWhatsThis::enterWhatsThisMode();
    else
        WinHelp(HelpCommand::Index, 0);
}

int64_t CMainFrame::ConnectedSeconds() const
{
    if (!m_bConnected)
        return 0;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_connectedSince)
        .count();
}

} // namespace app::ui
