// The main frame among the program's other instances: the Window menu's list and the switch to
// another instance, new instances started on this session's profile, this instance's entry in
// the shared block, and what other instances ask of its window (enable, title, placement).
#include "app/frame/CMainFrame.h"

#include "app/base/FrameSession.h"
#include "app/frame/COrvexwsApp.h"
#include "app/frame/FrameResources.h"
#include "app/frame/FrameStrings.h"
#include "app/frame/StatusTexts.h"
#include "platform/resources.h"
#include "session/profile/CProfile.h"
#include "session/profile/ProfileShell.h"
#include "shell/COrvexwsAppCore.h"
#include "shell/ProgramLaunch.h"
#include "shell/ProgramUtils.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "support/FirstInstance.h"

#include <QMenu>

#include <algorithm>

namespace app::ui {

using platform::LResult;
using platform::Message;
namespace res = platform::resources;

void CMainFrame::BuildWindowList(QMenu &menu)
{
    menu.clear();
    m_app.m_instances.LoadInstanceBlock();
    const bool othersDisabled = m_app.m_activity.IsWndState(kOthersDisabled);
    unsigned n = 0;
    for (const CInstance &instance : m_app.m_instances.copy().instances) {
        if (++n > unsigned(cmd::kWindowLast - cmd::kWindowFirst))
            break;
        std::string name = instance.m_bConnected && !instance.m_strServer.empty()
                               ? instance.m_strServer
                               : ProfilePaneText(instance.m_strProfile);
        if (name.empty())
            name = std::string(res::text(ids::kSessionPrefix)) + std::to_string(instance.m_hWnd);
        if (name.size() > 80)
            name.resize(80);
        QAction *item = menu.addAction(QString::fromStdString(WindowListText(n, name)));
        const bool own = instance.m_hWnd == m_app.m_nwin;
        item->setCheckable(true);
        item->setChecked(own);
        item->setEnabled(own || !othersDisabled);
        const uint32_t window = instance.m_hWnd;
        connect(item, &QAction::triggered, this, [this, window] { switchToInstance(window); });
    }
}

void CMainFrame::switchToInstance(uint32_t window)
{
    // Another instance comes to the front by its own hand: it is asked to show its profile,
    // which raises its window.
    if (window != m_app.m_nwin && m_app.m_commandLine.m_post)
        m_app.m_commandLine.m_post(window, wm::WM_OPENPROFILE, 0, 0);
}

void CMainFrame::OnWindowList(int command)
{
    m_app.m_instances.LoadInstanceBlock();
    const std::vector<CInstance> instances = m_app.m_instances.copy().instances;
    const size_t n = size_t(command - cmd::kWindowFirst);
    if (n < instances.size())
        switchToInstance(instances[n].m_hWnd);
}

bool CMainFrame::NewInstanceAllowed()
{
    if (!m_session || !m_bConnected || m_session->HasSerialLine() || m_app.m_activity.IsWndState(kOthersDisabled))
        return false;
    // Another instance's start on this profile would take the session queued for this one.
    if (m_session->OtherInstancesProfileUses() != 0)
        return false;
    return m_app.m_instances.CountServerSessions(m_session->HostAddress(), 0) < int(m_app.m_model.m_byMaxSessions);
}

void CMainFrame::StartNewInstances(unsigned count)
{
    m_app.m_model.SaveSettings(false, false);
    // The new instances take this session's profile from the shared list as they start.
    session::profile::CProfile *profile = m_session ? m_session->Profile() : nullptr;
    // Whether they log in with the account the host reported here is the user's setting.
    uint32_t &profileFlags = session::profile::shell().app.genFlags;
    profileFlags = m_app.IsGenOptionOn(gen::kSessionsAutoAccount)
                       ? profileFlags | session::profile::gen::kSessionsAutoAccount
                       : profileFlags & ~session::profile::gen::kSessionsAutoAccount;
    using Refusal = session::profile::CProfile::QueueRefusal;
    Refusal why = Refusal::NoList;
    if (!profile || !profile->QueueForNewInstances(uint16_t(std::min(count, 0xFFFFu)), &why)) {
        const unsigned reason = why == Refusal::ListFull   ? ids::kSessionListFull
                                : why == Refusal::ListBusy ? ids::kSessionListBusy
                                                           : ids::kSessionListMissing;
        QWSMessageBox(fillText(res::text(ids::kNoNewWindow), {std::string(res::text(reason))}),
                      msgbox::kOk | msgbox::kIconExclamation);
        return;
    }
    // The new instance cascades from this window where it stands now.
    if (COrvexwsApp *program = theApp())
        program->SaveFramePlacementEverywhere();
    std::vector<std::string> arguments;
    std::string profileFile = m_session->ProfileFile();
    if (!profileFile.empty())
        arguments.push_back("/O=" + profileFile);
    arguments.insert(arguments.end(), m_app.m_commandLine.m_pOptions.begin(), m_app.m_commandLine.m_pOptions.end());
    const auto launchHere = [this](const std::vector<std::string> &argv) { return launch(argv); };
    for (unsigned i = 0; i < count; ++i)
        if (StartNewInstance(arguments, m_app.m_settings, launchHere) < 0) {
            QWSMessageBox(fillText(res::text(ids::kNewWindowNotRun), {ProgramFile()}),
                          msgbox::kOk | msgbox::kIconExclamation);
            return;
        }
}

void CMainFrame::UpdateInstanceEntry(std::optional<std::string> profile, std::optional<std::string> server,
                                     std::optional<std::string> address, uint16_t port,
                                     std::optional<std::string> keyboard)
{
    const uint16_t hostProcess = m_session && m_bConnected ? m_session->HostProcess() : 0;
    m_app.m_instances.UpdateInstance(profile, server, address, port, keyboard, m_app.m_nwin,
                                     uint16_t(m_app.HostInstanceNumber()), hostProcess, 0, m_bConnected ? 1 : 0);
}

LResult CMainFrame::OnEnableWindow(const Message &m)
{
    setEnabled(m.wParam != 0);
    return 0;
}

LResult CMainFrame::OnTitleContains(const Message &m)
{
    return TitleContains(windowTitle().toStdString(), std::string(m.data.begin(), m.data.end())) ? 1 : 0;
}

LResult CMainFrame::OnQueryPlacement(const Message &)
{
    const QRect r = GetFramePlacement();
    InstancePlacement p;
    p.left = r.left(), p.top = r.top(), p.right = r.right() + 1, p.bottom = r.bottom() + 1;
    return CInstanceBlock::PackPlacement(p);
}

} // namespace app::ui
