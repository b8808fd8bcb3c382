// The main frame's small services for the other subsystems: sleep counters of the serial
// watch, the paste flag, the input lock of a host dialog, the keyboard-layout check and the
// context menu.
#include "app/frame/CMainFrame.h"

#include "shell/COrvexwsAppCore.h"
#include "shell/ProgramUtils.h"
#include "app/frame/FrameResources.h"
#include "app/base/FrameSession.h"
#include "app/frame/FrameStrings.h"
#include "platform/resources.h"

#include "support/KbdLayout.h"

#include <QMenu>
#include <QMenuBar>

namespace app::ui {

namespace {

constexpr int kKbdCheckEvery = 100;

namespace res = platform::resources;

} // namespace

void CMainFrame::CommWatchSleep(bool increment, bool reset)
{
    const bool wasHeld = m_commWatchSleep != 0;
    StepCounter16(m_commWatchSleep, increment, reset);
    // The serial reader follows the counter: it stays off the port while a transfer reads it.
    if (const bool held = m_commWatchSleep != 0; m_session && held != wasHeld)
        m_session->HoldSerialReader(held);
}
void CMainFrame::WdogSleep(bool increment, bool reset) { StepCounter16(m_wdogSleep, increment, reset); }

void CMainFrame::SetPasting(bool on)
{
    if (on == m_bPasting)
        return;
    m_bPasting = on;
    updateCommandStates();
}

bool CMainFrame::IsPasting()
{
    if (!m_bConnected)
        m_bPasting = false;
    return m_bPasting;
}

void CMainFrame::DisableOtherInstances()
{
    // Only the program's own windows can be held: other processes keep their input on Linux.
    if (m_app.m_activity.IsWndState(kOthersDisabled))
        return;
    m_app.m_activity.SetWndState(kOthersDisabled, true);
    m_app.m_instances.EnableInstanceWindows(m_app.m_nwin, false);
    updateCommandStates();
}

void CMainFrame::EnableOtherInstances()
{
    if (!m_app.m_activity.IsWndState(kOthersDisabled))
        return;
    m_app.m_activity.SetWndState(kOthersDisabled, false);
    m_app.m_instances.EnableInstanceWindows(m_app.m_nwin, true);
    updateCommandStates();
}

void CMainFrame::KbdLayoutTick()
{
    if (--m_nKbdTick > 0)
        return;
    m_nKbdTick = kKbdCheckEvery;
    CheckKbdLayout();
}

void CMainFrame::CheckKbdLayout()
{
    if (m_kbdCheckBusy)
        return;
    m_kbdCheckBusy = true;
    std::string layout;
    GetKbd(&layout);
    if (layout != m_kbdLayout && layout.find("SP") != std::string::npos)
        UpdateInstanceEntry(std::nullopt, std::nullopt, std::nullopt, 0, layout);
    m_kbdLayout = layout;
    m_kbdCheckBusy = false;
}

void CMainFrame::EnableSessionMenu(bool connected, bool transferPossible)
{
    if (QAction *item = action(cmd::kNewInstance))
        item->setEnabled(connected);
    if (QAction *item = action(cmd::kSendFile))
        item->setEnabled(transferPossible);
    if (QAction *item = action(cmd::kConnect))
        item->setEnabled(!m_bConnected);
    if (QAction *item = action(cmd::kDisconnect))
        item->setEnabled(m_bConnected);
}

void CMainFrame::TrackContextMenu(QPoint at)
{
    QMenu popup(this);
    AppendSystemItems(popup);
    // Every top-level menu but the window list, under its own text.
    popup.addSeparator();
    const QList<QAction *> top = menuBar()->actions();
    for (int i = 0; i < top.size(); ++i)
        if (i != kWindowMenuPosition && top[i]->menu())
            popup.addMenu(top[i]->menu());
    QMenu windows;
    AppendWindowList(popup, windows);
    updateCommandStates();
    popup.exec(at);
}

void CMainFrame::AppendSystemItems(QMenu &popup)
{
    // The window manager's menu of the frame, as far as the frame can act on it itself.
    constexpr int kScMinimize = 61472, kScMaximize = 61488, kScClose = 61536, kScRestore = 61728;
    const bool othersDisabled = m_app.m_activity.IsWndState(kOthersDisabled);
    const bool maximised = isMaximized(), minimised = isMinimized(), fullScreen = IsFullScreen();
    const auto add = [&](unsigned text, int command, bool greyed, auto run) {
        const std::string_view label = res::text(text);
        QAction *item = popup.addAction(QString::fromUtf8(label.data(), qsizetype(label.size())));
        item->setEnabled(!greyed && IsItemAllowed(command) != 0);
        connect(item, &QAction::triggered, this, run);
    };
    add(ids::kSysRestore, kScRestore, !maximised && !minimised && !fullScreen, [this] {
        if (IsFullScreen())
            ExitFullScreen();
        showNormal();
    });
    add(ids::kSysMinimize, kScMinimize, othersDisabled, [this] { showMinimized(); });
    add(ids::kSysMaximize, kScMaximize, maximised || fullScreen, [this] { showMaximized(); });
    if (QAction *fullScreenItem = action(cmd::kFullScreen))
        popup.addAction(fullScreenItem);
    add(ids::kSysClose, kScClose, othersDisabled, [this] { close(); });
}

void CMainFrame::AppendWindowList(QMenu &popup, QMenu &list)
{
    if (!m_windowMenu || !m_app.m_settings.IsMenuItemOn(m_windowMenu->title().toStdString()))
        return;
    BuildWindowList(list);
    if (list.isEmpty())
        return;
    popup.addSeparator();
    for (QAction *item : list.actions())
        popup.addAction(item);
}

} // namespace app::ui
