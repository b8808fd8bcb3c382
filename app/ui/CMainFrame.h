// The program's one top-level window: menu bar, tool bar and status bar around the terminal
// view, the current session, and the receiver of every asynchronous notice of the program
// (session state, socket events, other instances' requests, its own timers). Every close runs
// from a posted WM_SAFEEXIT, so it never nests inside another handler.
#pragma once

#include "app/ui/CItemAllowed.h"
#include "app/ui/FrameIds.h"

#include "platform/messagetarget.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QToolBar;

namespace app {
class COrvexwsAppCore;
}

namespace app::ui {

class FrameSession;

class CMainFrame : public QMainWindow, public platform::MessageTarget {
public:
    // The view goes in the middle (a plain background while there is none).
    CMainFrame(COrvexwsAppCore &app, QWidget *view = nullptr);
    ~CMainFrame() override;

    void SetSession(std::unique_ptr<FrameSession> session);
    FrameSession *session() const { return m_session.get(); }

    bool IsConnected() const { return m_bConnected; }
    void UpdateTitle();
    void SetHostTitle(std::string_view title);
    std::string GetSessionText();
    void UpdateSessionMenu();
    void ReloadMenu();
    int IsItemAllowed(int id, std::string_view name = {}) const { return m_allowed.IsItemAllowed(id, name); }
    const AllowedItems &allowedItems() const { return m_allowed; }
    void StartNewInstances(unsigned count);
    void ShowCursorPosition(unsigned column, unsigned row);
    void BuildWindowList(QMenu &menu);

    // Services other subsystems call (CMainFrameServices.cpp).
    void CommWatchSleep(bool increment, bool reset);
    bool IsCommWatchSlept() const { return m_commWatchSleep != 0; }
    void WdogSleep(bool increment, bool reset);
    bool IsWdogSlept() const { return m_commWatchSleep != 0 || m_wdogSleep != 0; }
    void SetPasting(bool on);
    bool IsPasting();
    int PasteLineHook() { return 0; }
    // The frame keeps no icon of its own.
    void SetFrameIcon(unsigned iconId) { (void)iconId; }
    QRect GetFramePlacement() const;
    void EnableOtherInstances();
    void DisableOtherInstances();
    void KbdLayoutTick();
    void CheckKbdLayout();
    void EnableSessionMenu(bool connected, bool transferPossible);
    void TrackContextMenu(QPoint at);
    void RunSendDlg();
    void ZmodemReceive();
    void EnterFullScreen();
    void OnFullScreen();
    void OnFullScreenResize() {}
    void FitToView() {}
    void MaximizeWoutFrame() { showMaximized(); }
    void RepaintBackground() { update(); }

    // Test and diagnostics access to what the panes show.
    std::string paneText(int paneId) const;
    QToolBar *toolBar() const { return m_toolBar; }
    std::vector<int> toolBarButtons() const;
    bool mustAbort() const { return m_mustabort; }

    // Runs when the close has gone through (the application ends its loop).
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    platform::LResult OnCommand(const platform::Message &m);
    platform::LResult OnTimer(const platform::Message &m);
    platform::LResult OnChangeState(const platform::Message &m);
    platform::LResult OnProfileChange(const platform::Message &m);
    platform::LResult OnCloseRequest(const platform::Message &m);
    platform::LResult OnOpenProfile(const platform::Message &m);
    platform::LResult OnSafeExit(const platform::Message &m);
    platform::LResult OnSetMessageString(const platform::Message &m);
    platform::LResult OnReceiveChar(const platform::Message &m);
    platform::LResult OnDisconnectSession(const platform::Message &m);
    static const platform::MessageHandler kHandlers[];

    void createMenuBar();
    void createToolBar();
    void createStatusBar();
    void setToolBarButtons(const int *ids, size_t count);
    void setPane(int paneId, const std::string &text);
    void refreshClock();
    void updateCommandStates();
    void checkSaveChoice(int id);
    QAction *action(int id) const;

    bool IsExitAllowed(bool prompt);
    bool DoClose();
    bool CanEndSession();
    bool AskEndSession(bool withText2006);
    void FinishSession(unsigned code);
    void OnDisconnect();
    void closeFrame();

    COrvexwsAppCore &m_app;
    std::unique_ptr<FrameSession> m_session;
    bool m_bConnected = false;
    bool m_bStopped = false;
    bool m_mustabort = false;
    bool m_mustdisconnect = false;
    bool m_bClosed = false;
    std::string m_strHostTitle;
    AllowedItems m_allowed;
    std::map<int, QAction *> m_actions;
    QToolBar *m_toolBar = nullptr;
    std::map<int, QLabel *> m_panes;
    std::map<int, int> m_paneWidths;
    QMenu *m_windowMenu = nullptr;
    uint16_t m_commWatchSleep = 0, m_wdogSleep = 0;
    bool m_bPasting = false;
    bool m_kbdCheckBusy = false;
    int m_nKbdTick = 100;
    std::string m_kbdLayout;
};

} // namespace app::ui
