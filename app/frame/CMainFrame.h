// The program's one top-level window: menu bar, tool bar and status bar around the terminal
// view, the current session, and the receiver of every asynchronous notice of the program
// (session state, socket events, other instances' requests, its own timers). Every close runs
// from a posted WM_SAFEEXIT, so it never nests inside another handler.
#pragma once

#include "app/settings/CItemAllowed.h"
#include "app/frame/CaptureFile.h"
#include "app/base/FrameIds.h"
#include "app/frame/SendDlgChoices.h"
#include "connection/ui/CEncrCfg.h"

#include "platform/messagetarget.h"
#include "terminal/LogFont.h"
#include "transfer/ui/CZMSelDlg.h"

#include <QMainWindow>
#include <QTimer>

#include <span>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace session {
struct ServicePacket;
namespace profile {
class CProfile;
}
}

class QLabel;
class QToolBar;

namespace terminal {
class CWSWnd;
namespace ui {
class COrvexwsView;
}
}

namespace app {
class COrvexwsAppCore;
}

namespace transfer {
class CZmodem;
class ZmodemListHost;
struct ZmodemListItem;
struct ZmodemSettings;
}
namespace serial {
class CSerial;
}

namespace remotegui {
class RemoteGuiConnection;
}

namespace app::ui {

class FrameBackground;
class FrameDesigner;
class DesignerHostLink;
class FrameSession;
class SerialLoopTest;
class DiagnosticTools;
struct MenuLine;
class ProgramMedia;
class ProgramRemoteGui;

class CMainFrame : public QMainWindow, public platform::MessageTarget {
public:
    // The view goes in the middle (a plain background while there is none).
    CMainFrame(COrvexwsAppCore &app, QWidget *view = nullptr);
    ~CMainFrame() override;

    void SetSession(std::unique_ptr<FrameSession> session);
    FrameSession *session() const { return m_session.get(); }
    // Takes the DWM connection of the session's START_DWM and runs its executor.
    remotegui::RemoteGuiConnection &remoteGui();

    bool IsConnected() const { return m_bConnected; }
    void UpdateTitle();
    // The bars, the menu and the view frame as the settings now say (a profile file's own).
    void ShowBarsAsStored() { applyBarSet(); }
    // The status bar's connection pane and the caption, as the session stands.
    void ShowConnectionState();
    void SetHostTitle(std::string_view title);
    std::string GetSessionText();
    void UpdateSessionMenu();
    void ReloadMenu();
    int IsItemAllowed(int id, std::string_view name = {}) const { return m_allowed.IsItemAllowed(id, name); }
    void StartNewInstances(unsigned count);
    // New Session Window may start one more instance on this session: connected over the
    // network, and fewer sessions on the host than the "MaxSessions" setting allows.
    bool NewInstanceAllowed();
    // The panes that follow the view (the cursor position), as an idle pass refreshes them,
    // and Copy and Paste as the selection and the clipboard stand.
    void UpdatePanes();
    void BuildWindowList(QMenu &menu);

    // Services other subsystems call (CMainFrameServices.cpp).
    // The serial line's reader stays off the port while the counter is above 0: a transfer or
    // a hang-up reads the port itself.
    void CommWatchSleep(bool increment, bool reset);
    void WdogSleep(bool increment, bool reset);
    bool IsWdogSlept() const { return m_commWatchSleep != 0 || m_wdogSleep != 0; }
    // Timer 1: the clock, and on a serial line the watchdog, armed one tick after a
    // connection is seen; its tick keeps the host's packet carrier alive.
    void OnClockTimer();
    void WatchdogTick();
    void SerialTrace(const char *line) const;
    void SetPasting(bool on);
    bool IsPasting();
    int PasteLineHook() { return 0; }
    // The frame keeps no icon of its own.
    void SetFrameIcon(unsigned iconId) { (void)iconId; }
    QRect GetFramePlacement() const;
    // The frame's outer rectangle (its decoration included, where the window manager placed
    // it): the window manager puts the decoration's corner there, and the client takes what
    // the decoration leaves once the window manager has said how large it is.
    void PlaceOuter(const QRect &outer);
    // The frame grows, inside its screen's work area, until the whole view is in sight; false
    // when the work area (or a maximised or full-screen frame) cannot hold it, and the view
    // then shows the part around the cursor.
    bool GrowToHoldView();
    QRect OuterRect(const QRect &client) const;
    void EnableOtherInstances();
    void DisableOtherInstances();
    void KbdLayoutTick();
    void CheckKbdLayout();
    void EnableSessionMenu(bool connected, bool transferPossible);
    // The context menu: the window's own items, the menus but the window list, and that list.
    void TrackContextMenu(QPoint at);
    // The profile's accelerator: the menu opens as the Alt key opens it.
    void OpenMenuByKey();
    // Dropped files, the transfer dialog and the capture file (CMainFrameTransfer.cpp).
    bool UpdateDragAccept();
    // The file-transfer dialog; false when it could not run or the user cancelled it.
    bool RunSendDlg();
    void OnDropFiles(const std::vector<std::string> &files);
    void SetTransferDialog(std::unique_ptr<TransferDialog> dialog) { m_transferDialog = std::move(dialog); }
    SendDlgChoices &sendChoices() { return m_sendChoices; }
    std::optional<TransferIdentity> transferIdentity() const;
    void OnCapture();
    // The view prints the screen as a hard copy.
    void OnPrintScreen();
    bool ChooseCaptureFile();
    const CaptureFile &captureFile() const { return m_capture; }
    // The capture file's save dialog (a file dialog unless replaced).
    AskCaptureName askCaptureName;
    // A batch receive on the session's line (CMainFrameZmodem.cpp) with the engine's protocol
    // (ZMODEM, or YMODEM batch), run once the current event has returned; nothing while one
    // runs.
    void ZmodemReceive(int protocol);
    // File Transfer on a serial line whose host serves no folders: the user sends files to the
    // host or receives them from it, with the protocol and options of the selection dialog,
    // when ZMODEM is the transfer protocol; else the user is told why nothing can go. True when
    // a transfer ran and ended well.
    bool TransferOverLine();
    // The user's transfer over the line: true when the PC receives, and the selection; none
    // when cancelled. The direction question and the selection dialog unless replaced.
    std::function<std::optional<std::pair<bool, transfer::ZmodemSelection>>(const transfer::ZmodemSelection &initial)>
        chooseOverLine;
    // A transfer list over ZMODEM on the serial line, each file after its own host command;
    // the engine's result, -1 when no line is there or a transfer runs.
    int RunZmodemList(const std::vector<transfer::ZmodemListItem> &items, uint16_t options, transfer::ZmodemListHost &list);

    // The shell's small dialogs (CMainFrameDialogs.cpp): the About box, the profile saved under
    // a new name, and help.
    void OnAppAbout();
    void OnProfileSaveAs();
    // The settings dialogs (CMainFrameSettings.cpp): the profile's display, connection
    // preferences and special keys, the preferences sheet on a page of its whole layout, the registry file.
    void OnDisplay();
    void OnProfilePreferences();
    // The profile's special keys: the Alt, F1 and Print Screen switches and the accelerator.
    void OnSpecialKeys();
    void OnPreferences(int page);
    // What the preferences' encryption page needs of the session: whether its file requests
    // travel encrypted, and the copy of a new key file to the host.
    connection::ui::EncrCfgSession EncryptionPageSession();
    void RunRegistryDialog(int direction);
    // After a settings import: the menu, the settings and the printers read again by the parts.
    void ReloadImportedSettings(uint16_t parts);
    void OnHelp(int id);
    // The profile commands (CMainFrameProfile.cpp).
    void OnProfileNew();
    void OnProfileOpen();
    void OnProfileClose();
    // Into the profile's own file; a profile without one is saved under a new name.
    void OnProfileSave();
    // The program's settings and the profile back to their defaults (after the question, when asked).
    void OnResetDefaults(bool ask);
    void OnColors();
    void OnFontStep(bool larger);
    // The profile file for command 401 (a file dialog unless replaced); none when cancelled.
    std::function<std::optional<std::string>()> askProfileToOpen;
    // Starts another process of the program (LaunchArgv unless replaced); its id or -1.
    std::function<int(const std::vector<std::string> &argv)> launchProgram;
    // The diagnostics menu (CMainFrameDiagnostics.cpp), part of the menu in the diagnostic
    // mode: false for an id that is not one of its commands.
    unsigned GetMenuId() const;
    bool OnDebugCommand(int id);
    // A demo recording fed to the session's emulation (or to the remote GUI's executor) as if
    // the host sent it, with the report.
    bool PlayDemoFile(const std::string &file, bool remoteGuiStream = false);
    // The tools of the diagnostics menu and what they keep.
    DiagnosticTools &diagnostics();
    // Seconds since the session connected (0 while not connected).
    int64_t ConnectedSeconds() const;

    // Layout, background, bars and full screen (CMainFrameLayout.cpp).
    void RecalcLayout();
    void RepaintBackground(bool force);
    // The bar set in force: the full-screen one while full screen is on.
    struct BarFlags {
        bool *menuHidden, *toolBar, *statusBar, *viewFrame;
    };
    BarFlags GetBarFlagPtrs();
    void SetBarVisible(int id, bool value);
    void ShowMenuBar(bool show);
    // The one-button bar that opens the menus while the menu bar is hidden ("FullScrOFFButton").
    void ShowFloatingMenuBar(bool show);
    void EnterFullScreen(bool menuBarShown, bool toolBarShown, bool statusBarShown);
    // With the bars of the full-screen set.
    void EnterFullScreen();
    void ExitFullScreen();
    bool IsFullScreen() const;
    void OnFullScreen();
    // Full screen that the window manager turned on or off (its full-screen key, a pager)
    // is the frame's full screen too, so that the next toggle of either leaves it again.
    void FollowWindowState();
    // A close is asking its questions (the designer's work, the connected session).
    bool IsCloseAsking() const { return m_bCloseAsking; }
    void OnFullScreenResize() {}
    terminal::ui::COrvexwsView *terminalView() const { return m_terminalView; }
    void FitToView();
    FrameBackground *background() const { return m_background; }

    // The close wait while the host ends the session (timer 2): the session arms it when it
    // has asked the host to stop, with the seconds to wait.
    bool StartCloseWait(std::chrono::milliseconds firstStep, uint8_t seconds);
    void StopCloseWait();

    QToolBar *toolBar() const { return m_toolBar; }

    // Runs when the close has gone through (the application ends its loop).
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    // The watchdog sleeps while the frame is not the active window.
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Window-state bit of a host dialog that owns the input of every instance.
    static constexpr uint16_t kOthersDisabled = 4;

    platform::LResult OnGuardedCommand(const platform::Message &m);
    platform::LResult OnCommand(const platform::Message &m);
    platform::LResult OnCopyData(const platform::Message &m);
    platform::LResult OnTimer(const platform::Message &m);
    platform::LResult OnChangeState(const platform::Message &m);
    platform::LResult OnProfileChange(const platform::Message &m);
    platform::LResult OnOpenProfile(const platform::Message &m);
    platform::LResult OnSetMessageString(const platform::Message &m);
    platform::LResult OnReceiveChar(const platform::Message &m);
    platform::LResult OnTCPSvrSocket(const platform::Message &m);
    platform::LResult OnDisconnectSession(const platform::Message &m);
    // The remote GUI and the serial line (CMainFrameLinks.cpp).
    platform::LResult OnDWM(const platform::Message &m);
    platform::LResult OnDelDWM(const platform::Message &m);
    platform::LResult OnCommNotify(const platform::Message &m);
    void OnCommRecChar(unsigned count);
    platform::LResult OnModemConnectionLost(const platform::Message &m);
    platform::LResult OnSerialLineError(const platform::Message &m);
    static const platform::MessageHandler kHandlers[];

    // Socket events (CMainFrameSockets.cpp).
    void AsyncEmulation(int socket, long event);
    // Host data that begins a ZMODEM send: what comes before goes to the terminal, the rest to
    // the receive, which starts once the event has returned. False for other data.
    bool TakeZmodemStart(std::span<const uint8_t> bytes);
    // From the receive's start on, nothing else reads the line (the receive lets it go).
    void holdLineForReceive();
    void runZmodemReceive(std::vector<uint8_t> pending, int protocol);
    // Runs the engine on the session's line (the serial port, held, or the network stream)
    // with a progress window; `pending` is what was read of the line already.
    // After the host's receive command: what the host sends goes to the terminal until its
    // receive program's invitation, which is returned with what followed (nothing when none came).
    std::vector<uint8_t> awaitReceiver(serial::CSerial &port);
    // True when the transfer ended well.
    bool runOnSessionLine(const QString &title, std::vector<uint8_t> pending,
                          const std::function<void(transfer::CZmodem &)> &run, const transfer::ZmodemSettings &settings);
    // The application's transfer settings for an engine of this protocol.
    transfer::ZmodemSettings zmodemEngineSettings(int protocol) const;
    // The serial line's transfer choices: the application's settings, and the names of the
    // last transfer; kept choices are saved at once.
    transfer::ZmodemSelection zmodemChoice() const;
    void keepZmodemChoice(const transfer::ZmodemSelection &choice);
    void AsyncService(int socket, long event);
    void AsyncServiceDatagram(int socket);
    // A STOP ends the session (false: reads stop); anything else is marked in the terminal.
    bool TakeServicePacket(const session::ServicePacket &packet);
    // Drops the frame's queued messages of this number (only those with like's parameters).
    void removeQueued(platform::MessageId message, std::optional<platform::Message> like = std::nullopt);
    // Timer 2 (CMainFrameSockets.cpp).
    void OnDisconnectWaitTimer();
    void DisconnectWaitStep();
    void drainEmulationSocket();

    void OnBarCheck(int id);
    // With the settings saved by themselves, a change is written soon after it is made, so a
    // run that is killed keeps it; changes in a row are written once.
    void NoteSettingsChanged();
    void OnToggleBarOption(int id);
    void applyBarSet();
    void StripViewStyles();
    void RestoreViewStyles();

    void createMenuBar();
    void showMenuOfMode();
    // The keys of the menus' items and the terminal keys the profile leaves to the frame.
    void applyCommandKeys();
    // While the item is greyed its keys do nothing, and reach no other window either.
    void keepKeysWhileGreyed(QAction *item);
    void createWindowKeys();
    bool OnEditCommand(int id);
    int launch(const std::vector<std::string> &argv);
    void OpenProfileHere(session::profile::CProfile &profile, const std::string &path);
    void addMenuLines(std::span<const MenuLine> lines);
    void KeysBackAfterMenu();
    void StartSerialTest();
    void RunImageSaveTest();
    void OpenDiagnosticFile(int command);
    void RunAdvancedFeatures();
    void OpenDemo(bool remoteGuiStream);
    void createToolBar();
    void createStatusBar();
    void setToolBarButtons(const int *ids, size_t count);
    void setPane(int paneId, const std::string &text);
    // Shows the panes beside the message that fit the bar, in their order (CMainFrameLayout.cpp).
    void layoutPanes();
    void refreshClock();
    void updateCommandStates();
    // Copy needs a selection, Paste text on the clipboard and no selection mode; neither while
    // pasting or without a connected terminal.
    bool EditItemPossible(int id);
    void UpdateEditItems();
    void checkSaveChoice(int id);
    QAction *action(int id) const;

    // The context menu's parts: minimise, maximise, restore, full screen and close (greyed as
    // the window stands), and a copy of the window list's items kept by list.
    void AppendSystemItems(QMenu &popup);
    void AppendWindowList(QMenu &popup, QMenu &list);

    void OnEditPasteCmd();
    void OnDesigner();

    // Among the other instances (CMainFrameInstances.cpp).
    platform::LResult OnEnableWindow(const platform::Message &m);
    platform::LResult OnTitleContains(const platform::Message &m);
    platform::LResult OnQueryPlacement(const platform::Message &m);
    // This instance's entry of the shared block brought up to date (texts given as none stay).
    void UpdateInstanceEntry(std::optional<std::string> profile, std::optional<std::string> server,
                             std::optional<std::string> address, uint16_t port, std::optional<std::string> keyboard);
    void OnWindowList(int command);
    void switchToInstance(uint32_t window);

    // The close paths (CMainFrameClose.cpp).
    platform::LResult OnCloseRequest(const platform::Message &m);
    platform::LResult OnSafeExit(const platform::Message &m);
    bool IsExitAllowed(bool prompt);
    bool DoClose();
    bool CanEndSession();
    bool AskEndSession(bool withText2006);
    // At the close, a changed profile is saved as the save-on-exit choice says (asking, with
    // Cancel keeping the program); false keeps the profile and the program.
    bool AskSaveProfile();
    void FinishSession(unsigned code);
    // The link dropped under the session: says so and answers whether to take it up again, as
    // the Reconnection setting ("Reconnect": automatic, ask, never) has it.
    bool ReconnectAfterLinkDrop();
    void OnDisconnect();
    // After the host ended the session: connects to the host again until connected, the
    // attempt was cancelled or the user gives up.
    void ReconnectLoop(const std::string &host, const std::string &account);
    void closeFrame();

    COrvexwsAppCore &m_app;
    std::unique_ptr<FrameSession> m_session;
    // The run's media engine is the program's; a frame made without the program has its own,
    // which outlives the remote GUI's media windows on it.
    ProgramMedia &media();
    std::unique_ptr<ProgramMedia> m_ownMedia;
    std::unique_ptr<ProgramRemoteGui> m_remoteGui;
    bool m_bConnected = false;
    std::chrono::steady_clock::time_point m_connectedSince{};
    bool m_bStopped = false;
    // The close wait has begun.
    bool m_bStopping = false;
    uint8_t m_closeWaitCount = 0;
    // The receive buffer of both sockets.
    std::vector<uint8_t> m_rxBuffer;
    // The message that was waiting when a nested socket event was last put off.
    std::optional<platform::Message> m_deferredBehind;
    FrameBackground *m_background = nullptr;
    QWidget *m_view = nullptr;
    // The placement and window state saved on entering full screen.
    QRect m_normalPlacement;
    Qt::WindowStates m_normalState;
    // The window state last seen, and whether a session of this window has ended.
    Qt::WindowStates m_shownState;
    bool m_bSessionEnded = false;
    bool m_bFullScreenOn = false;
    // The terminal view, when the frame has one, and its font before full screen fitted it.
    terminal::ui::COrvexwsView *m_terminalView = nullptr;
    std::optional<terminal::LogFont> m_fontBeforeFullScreen;
    // The font the last font step gave, and the width to height of the font that run of steps
    // began from: each step's width is taken from that shape, so no step's rounding carries on.
    terminal::LogFont m_steppedFont;
    double m_stepWidthPerHeight = 0;
    QToolBar *m_floatingMenu = nullptr;
    // A close another instance or the system asked for: it asks nothing, and no command runs.
    bool m_bForcedClose = false;
    bool m_bCloseAfterSessionEnd = false;
    bool m_bCloseAsking = false; // a close's own questions are open
    bool m_bClosed = false;
    std::string m_strHostTitle;
    AllowedItems m_allowed;
    std::map<int, QAction *> m_actions;
    QToolBar *m_toolBar = nullptr;
    std::map<int, QLabel *> m_panes;
    bool m_panesShown = true; // false while a message has the whole bar
    QTimer m_clockTurn;       // single shot at the next minute
    std::map<int, int> m_paneWidths;
    QMenu *m_windowMenu = nullptr;
    QAction *m_diagnosticsMenu = nullptr; // made at the first reload in the diagnostic mode, in the bar while it lasts
    uint16_t m_commWatchSleep = 0, m_wdogSleep = 0;
    bool m_bWdogArmed = false;
    // The outer rectangle asked for, until the decoration's size is known.
    std::optional<QRect> m_outerTarget;
    void fitOuterTarget();
    bool m_bWasActive = false; // the last activation change seen
    bool m_bPasting = false;
    bool m_bClipboardHasText = false;
    bool m_kbdCheckBusy = false;
    int m_nKbdTick = 100;
    std::string m_kbdLayout;
    SendDlgChoices m_sendChoices;
    // The program's session gives it; a frame built without one has no transfer road.
    std::unique_ptr<TransferDialog> m_transferDialog;
    CaptureFile m_capture;
    std::unique_ptr<SerialLoopTest> m_serialTest;
    // The session's line belongs to a ZMODEM receive.
    bool m_bZmodemRunning = false;
    // The last selection over the line; its names stay for the next one, its options are the
    // application's settings (zmodemChoice).
    transfer::ZmodemSelection m_zmodemChoice;
    // What the last engine learnt of the line, for the next one.
    int m_zmodemLineLevel = 0;
    std::unique_ptr<DiagnosticTools> m_diagnostics;
    // The designer's host goes after the designer, whose window may still end a test run.
    std::unique_ptr<DesignerHostLink> m_designerHost;
    std::unique_ptr<FrameDesigner> m_designer;
};

} // namespace app::ui
