// The application object: start-up, the program's own message loop with its idle work and
// busy filtering, and the exit. It owns the emulation engine, the main frame and this
// instance's channel to the others; everything without windows lives in COrvexwsAppCore.
#pragma once

#include "shell/COrvexwsAppCore.h"
#include "shell/StartUpLinks.h"
#include "app/printing/PrinterList.h"
#include "app/printing/PrinterSelection.h"
#include "app/frame/AppEncryption.h"
#include "app/frame/BackingStoreWarmUp.h"
#include "app/frame/KeepAlive.h"
#include "app/printing/ProgramPrinterTest.h"

#include "platform/message.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQWSInetObj;
class CWork4WTS;
class QWidget;

namespace platform {
class InstanceChannel;
}
namespace terminal {
class EmuClass;
class EmuHost;
}
namespace session::profile {
class SessionListBlock;
}

namespace app::ui {

class AppDialogHost;
class AppProfileShell;
class BlockedClose;
class DialogFocus;
class CMainFrame;
class FrameSession;
class ScriptPlayback;
class ProgramMedia;

class COrvexwsApp : public COrvexwsAppCore, public AppEncryption {
public:
    static constexpr uint16_t kLinkNetwork = 0x2;
    // Builds the view for the frame and the session for the view (the terminal and session
    // subsystems plug in here); none gives the frame a plain background and no session.
    using ViewFactory = std::function<QWidget *(COrvexwsApp &app)>;
    using SessionFactory = std::function<std::unique_ptr<FrameSession>(COrvexwsApp &app, CMainFrame &frame)>;

    COrvexwsApp();
    ~COrvexwsApp() override;

    // False: the program ends (ExitInstance gives the code).
    bool InitInstance(const std::vector<std::string> &args);
    // The message loop; returns ExitInstance's code.
    int Run();
    // "OldEmulationMode" keeps the engine synchronous for good (a step of Run).
    void ApplyEmulationMode();
    int ExitInstance();

    // The filter of the message queue: close and quit requests mark an exit under way and are
    // held back while a cancellable activity runs.
    bool FilterMessage(const platform::Message &m);

    // What the other subsystems ask of the application object.
    bool AreSocketsReady() const { return (m_wLinkTypes & kLinkNetwork) != 0 && m_bSocketsReady; }
    void SetActivity(uint32_t bits, bool on) { m_activity.SetActivity(bits, on); }
    uint32_t IsActivity(uint32_t mask) { return m_activity.IsActivity(mask); }
    bool IsWndState(uint16_t mask) const { return m_activity.IsWndState(mask); }
    void SetWndState(uint16_t mask, bool on) { m_activity.SetWndState(mask, on); }
    // The emulation stream to the host, whatever carries it: the link's encryption object
    // when there is one and the line is not serial, else the paced send.
    long EmulationSend(const uint8_t *bytes, size_t length, uint16_t pacing = 0);
    void GetClientSerial(ClientSerial &out) const { m_model.GetClientSerial(out); }

    // Host traffic now; a session quiet for the "KeepAlive" time sends the host a report.
    void ResetKeepAlive();
    void CheckKeepAlive();
    // While the host has not reported its account and program, the view asks it (Break+F9).
    void RequestHostReportWhileUnknown();
    // The web update's query: in the background at start (first instance only), or
    // interactive for the About box's update button. True when a query was started.
    bool DoWebQuery(bool background);
    // The web-update object, made by the first query; none before.
    CQWSInetObj *webUpdate() const { return m_pQWSInet.get(); }
    // The version the program reports as installed (3.20.01).
    static constexpr uint16_t m_wVersion = 32001;

    // The printer selection and the frame's placement (COrvexwsAppPlacement.cpp).
    PrinterSelection &printers() { return *m_printers; }
    PrinterList &printerList() { return *m_printerList; }
    // The machine's printers (CUPS unless a test gives its own).
    void SetPrinterList(std::unique_ptr<PrinterList> list);
    void LoadPrinterSettingsFromProfileFile();
    // The settings follow the frame's session profile: its file while it has one, and its own
    // sections, which it reads now from the current profile file.
    void BindProfileSettings();
    void SaveFramePlacement(const std::string &file);
    void SaveFramePlacementEverywhere();
    void RestoreWindowPlacement();

    CMainFrame *mainFrame() const { return m_frame.get(); }
    // The version reported to the host; with ask, under the "Version" option, the user sets it
    // and its compatibility version first (COrvexwsAppVersion.cpp).
    uint16_t GetQWSVersion(bool ask);
    // This client's terminal-services id, reserved on first use and released at the end.
    uint16_t GetWtsClientId();
    void ReleaseWtsClientId();
    // The session script player and recorder (the trace dialog, "/SCRIPT=", the send path).
    ScriptPlayback &scripts() { return *m_scripts; }
    // The run's media engine, made on first use; it outlives the frame and its executors.
    ProgramMedia &media();
    terminal::EmuClass *emulator() const { return m_emulator.get(); }
    // The list of sessions this user's instances hand to the new ones they start; none when
    // it could not be had.
    session::profile::SessionListBlock *sessionList() const { return m_sessionList.get(); }

    ViewFactory viewFactory;
    SessionFactory sessionFactory;
    // The modem call, serial test and script the command line asks for, handed to the frame's
    // session.
    std::unique_ptr<LinkFeatures> linkFeatures;
    // The command line's start program while it has not been played; empty when none.
    std::string StartProgram() const;
    // Plays the start program once (after the start-up connection).
    void PlayStartProgram();
    // The full screen the settings ask for, entered once as the run starts.
    void RestorePendingLayout();
    // Asked to end by the system or a terminal (SIGTERM, SIGINT): nobody may be there to
    // answer, and the system waits only so long. Open questions close unanswered, later ones
    // take their default answer, and the main frame closes as on another instance's close
    // request, ending its session without asking.
    void OnTerminationRequest();
    bool TerminationRequested() const { return m_bTerminationRequested; }
    bool m_bInitOK = true;
    bool m_bSocketsReady = false;
    bool m_mustabort = false;
    bool m_bClosingSession = false;
    // Called on each idle pass while the emulation socket is to be re-armed.
    std::function<void()> rearmEmulationSocket;
    // The run's printing, once the first view made it (none before): the capture's check, and
    // a binary print file sent to the chosen printer.
    std::function<bool()> checkPrintCapture;
    std::function<bool(const std::string &)> printBinFile;
    // Asked before the program closes: false keeps the print work that is pending, and the
    // program open.
    std::function<bool()> cancelPendingPrintJobs;
    PrinterTestRun runPrinterTest;

private:
    bool registerResources();
    void WarnNoInstanceTable(const std::string &why);
    bool createEmulator();
    bool OnIdle(int count);
    void ShowLogo();
    void fail(int code);
    // The shell's dialogs see the application, and the unsupported-function warning shows its
    // report.
    void InstallDialogs();
    void openSessionList();
    // A session another instance queued for a new one: this instance takes it and connects.
    void takeQueuedSession();

    std::unique_ptr<terminal::EmuHost> m_emuHost;
    std::unique_ptr<AppProfileShell> m_profileShell;
    std::unique_ptr<CWork4WTS> m_pWTS;
    uint16_t m_wWtsClientId = 0;
    std::unique_ptr<session::profile::SessionListBlock> m_sessionList;
    std::unique_ptr<terminal::EmuClass> m_emulator;
    std::unique_ptr<ProgramMedia> m_media;
    std::unique_ptr<CMainFrame> m_frame;
    // Ends before the frame it reports to.
    std::unique_ptr<ScriptPlayback> m_scripts;
    // Goes before the frame.
    std::unique_ptr<DialogFocus> m_dialogFocus;
    std::unique_ptr<BlockedClose> m_blockedClose;
    std::unique_ptr<PrinterList> m_printerList;
    std::unique_ptr<PrinterSelection> m_printers;
    KeepAlive m_keepAlive;
    BackingStoreWarmUp m_frameStoreWarmUp;
    std::unique_ptr<platform::InstanceChannel> m_channel;
    std::unique_ptr<CQWSInetObj> m_pQWSInet;
    std::unique_ptr<AppDialogHost> m_dialogHost;
    // The exit code of a start-up that failed.
    int m_failureCode = 0;
    bool m_bRunning = false;
    bool m_bTerminationRequested = false;
    bool m_bScriptPlayed = false;
    bool m_bFullScreenPending = false;
};

// The one application object of the process, while it exists.
COrvexwsApp *theApp();

} // namespace app::ui
