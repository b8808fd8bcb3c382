// The frame's session over the session cycle; see CycleSession.h.
#include "app/wiring/CycleSession.h"
#include "app/wiring/CommandDumpView.h"
#include "app/wiring/DisconnectLockWait.h"
#include "app/wiring/FtxHostChecks.h"

#include "connection/PacketValues.h"

#include "shell/CCommandLine.h"
#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"
#include "shell/ui/CGenInput.h"
#include "shell/ui/CTipOfDay.h"
#include "shell/ShellStrings.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/widgets/CWaitWnd.h"
#include "app/frame/FrameStrings.h"
#include "app/wiring/HangUpBox.h"
#include "app/wiring/HostListingProbe.h"
#include "app/wiring/SessionProgressBox.h"
#include "app/wiring/HostTarget.h"
#include "app/frame/ScriptPlayback.h"
#include "app/wiring/QcomSessionHost.h"
#include "app/peripherals/SerialPacketCarrier.h"
#include "app/peripherals/SerialSessionLine.h"
#include "serial/DcbTexts.h"
#include "serial/modem/ModemList.h"
#include "serial/modem/ui/CModemPropertiesDlg.h"
#include "serial/ui/CDialAgenda.h"
#include "serial/ui/ModemDialer.h"
#include "support/AppLogo.h"
#include "support/KbdLayout.h"

#include "platform/messagequeue.h"
#include "platform/resources.h"
#include "session/CPacket.h"
#include "session/CQWSWSock.h"
#include "session/FileRequests.h"
#include "session/WsaErrors.h"
#include "connection/ConnectionText.h"
#include "connection/CycleMessages.h"
#include "remotegui/RemoteGuiConnection.h"
#include "connection/CycleShell.h"
#include "connection/DisconnectCheck.h"
#include "connection/HostIdentity.h"
#include "connection/SessionCycle.h"
#include "session/crypt/CSimpleEncript.h"
#include "connection/SessionSockets.h"
#include "connection/PacketValues.h"
#include "session/profile/CProfile.h"
#include "connection/ui/CServDlg.h"
#include "connection/ui/SessionDialogs.h"
#include "connection/ui/LinkChoiceDlgs.h"
#include "terminal/EmuClass.h"
#include "terminal/ui/COrvexwsView.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include <strings.h>

namespace app::ui {

namespace {

// "COMn" where a profile file goes (its name part, any case): the COM port it names.
std::optional<uint16_t> serialPortArgument(const std::string &argument)
{
    const std::string name = std::filesystem::path(argument).filename().string();
    if (name.size() < 4 || name.size() > 6 || strncasecmp(name.c_str(), "COM", 3) != 0 ||
        !std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const unsigned port = unsigned(std::stoul(name.substr(3)));
    return port >= 1 && port <= 255 ? std::optional<uint16_t>(uint16_t(port)) : std::nullopt;
}

// A start-up argument that did not load as a profile: a text naming a host
// ("user:password@host:port") makes the profile's host and account; anything else is told.
// The text keeps its case, since a password is part of it.
bool TakeHostArgument(session::profile::CProfile &profile, const std::string &argument)
{
    namespace res = platform::resources;
    const std::string name = std::filesystem::path(argument).filename().string();
    const std::string notOpened = fillText(res::text(ids::kProfileNotOpened), {name});
    if (session::profile::IsProfileFileName(name)) {
        QWSMessageBox(notOpened, msgbox::kOk | msgbox::kIconExclamation);
        return false;
    }
    CHostTarget target;
    if (!ParseHostSpec(name, target, true)) {
        QWSMessageBox(notOpened + "\n\n" + fillText(res::text(connection::ui::ids::kServerNotFound), {name}),
                      msgbox::kOk | msgbox::kIconExclamation);
        return false;
    }
    session::profile::CommandLineHost host;
    host.account = target.user;
    host.password = target.password;
    host.hostName = target.host;
    host.address = target.address;
    host.port = target.port;
    host.comPort = target.comPort;
    profile.SetHostAndAccount(host);
    profile.ClearModified();
    return true;
}

// The modem's line configuration: the settings of the device record's configuration block.
bool EditLineConfiguration(serial::phonebook::DeviceRecord &record, QWidget *parent)
{
    serial::modem::ui::CModemPropertiesDlg dialog(record, parent);
    if (dialog.DoModal() != IDOK || dialog.record().config == record.config)
        return false;
    record = dialog.record();
    return true;
}

unsigned boxType(connection::Buttons buttons)
{
    using connection::Buttons;
    switch (buttons) {
    case Buttons::YesNo: return msgbox::kYesNo;
    case Buttons::YesNoDefaultNo: return msgbox::kYesNo | msgbox::kDefButton2;
    case Buttons::RetryCancel: return msgbox::kRetryCancel;
    case Buttons::PortOrCancel: return msgbox::kOkCancel;
    case Buttons::Ok: break;
    }
    return msgbox::kOk;
}

// The application's answers to the session cycle and the session wire.
class ProgramCycleShell : public connection::CycleShell {
public:
    ProgramCycleShell(COrvexwsApp &app, CMainFrame &frame, session::profile::CProfile &profile,
                      terminal::ui::COrvexwsView *view)
        : m_app(app), m_frame(frame), m_profile(profile), m_view(view)
    {}

    // A reset met by a send also closes the emulation connection: the frame's close event
    // takes the lost link up once, with the question the Reconnection setting asks.
    void ReconnectAfterLoss() override {}

    // The disconnecting lock is the application's, shared with its other instances.
    bool LockDisconnecting(bool take) override
    {
        const bool ok = m_lockWait.LockDisconnecting(m_app.m_activity, take);
        if (ok)
            SetActivity(connection::activity::kDisconnectLock, take);
        return ok;
    }

    // The link choices have dialogs of their own; the rest are message boxes.
    int ask(const connection::Question &q) override
    {
        namespace msg = connection::msg;
        if (q.message == msg::kTcpForRemoteGui) {
            connection::ui::CDwmOrUdp dialog(0, QApplication::activeWindow());
            return dialog.DoModal() == IDOK && dialog.m_nChoice != 0 ? session::IDYES : session::IDNO;
        }
        if (q.message == msg::kQWindowsPreferred)
            return m_app.m_activity.PromptQWindowsPreferred(q.text, true) == msgbox::kIdYes ? session::IDYES
                                                                                              : session::IDNO;
        if (q.message == msg::kNoAnswer && q.buttons == connection::Buttons::PortOrCancel) {
            connection::ui::CServerFailed dialog(m_profile.m_server, m_profile.m_ip, m_profile.m_wIPPort,
                                              QApplication::activeWindow());
            return dialog.DoModal() == connection::ui::CServerFailed::kRetry ? dialog.m_wPort : 0;
        }
        // A question the user may silence keeps its "do not ask again" under its key, and a
        // silenced one takes its default answer.
        if (!q.dontAskAgainKey.empty() && q.buttons == connection::Buttons::YesNo)
            return m_app.m_activity.ExtMsgBoxYesNo(q.text, q.dontAskAgainKey, true, {}, nullptr, nullptr) ==
                           msgbox::kIdYes
                       ? session::IDYES
                       : session::IDNO;
        return QWSMessageBox(q.text, boxType(q.buttons));
    }
    // The upgrade warnings share the setting the user turns them off with.
    void warnUpgrade(const connection::UpgradeWarning &w) override
    {
        using Box = connection::UpgradeWarning::Box;
        CTipOfDay tip(w.text, w.box == Box::None ? nullptr : &m_app.m_dwGenOptions,
                      connection::gen::kWarningToUpgradeQWindows, w.box != Box::DoNotShowAgain, w.boxText,
                      w.box != Box::KeepWarning, w.caption, CTipOfDay::kTemplate, QApplication::activeWindow());
        tip.DoModal();
    }
    std::optional<int> askNumber(const std::string &caption, const std::string &prompt, const std::string &label,
                                 int value) override
    {
        CGenInput input(int16_t(value), caption, prompt, label, CGenInput::kNumberTemplate, QApplication::activeWindow());
        return input.DoModal() == IDOK ? std::optional<int>(input.m_nValue) : std::nullopt;
    }
    // What an attempt is doing, and the seconds left of its wait, in the frame's status line
    // until the attempt has its answer.
    void setStatusText(const std::string &text) override { SetStatusText(text); }
    // The search has no progress dialog of its own: its text goes to the status bar.
    void beginServerSearch(const std::string &text) override
    {
        App_Logo({}, {}, kSearchLogoMs, true);
        SetStatusText(text);
        m_searchOwnsWait = !IsWaitActive();
        if (m_searchOwnsWait)
            BeginWaitWnd(0);
    }
    void endServerSearch() override
    {
        if (m_searchOwnsWait)
            EndWaitWnd(0);
        m_searchOwnsWait = false;
    }
    // The attempt's progress box: where the link goes, the seconds left, Cancel.
    void openProgressBox(unsigned templateId, const std::array<std::string, 5> &texts) override
    {
        m_progressBox.Open(templateId, texts, &m_frame);
    }
    void showProgressTexts(const std::array<std::string, 5> &texts) override { m_progressBox.ShowTexts(texts); }
    void closeProgressBox() override { m_progressBox.Close(); }
    bool hasProgressBox() const override { return m_progressBox.IsOpen(); }
    void showCountDown(const std::string &text) override { m_progressBox.ShowCountDown(text); }
    void enableCancel() override { m_progressBox.EnableCancel(); }
    void ShowConnectionStatus(const std::string &address, uint16_t port) override
    {
        connection::ShowConnectionStatus(m_profile, address, port);
    }
    // The terminal starts blank for a session and after one.
    void clearScreen() override
    {
        if (m_view)
            m_view->ResetScreen(0);
    }
    void endHostSession() override
    {
        if (m_view)
            m_view->EndHostSession();
    }
    void restoreIdleStatus() override { platform::sendMessage(m_frame.id(), wm::WM_SETMESSAGESTRING, kIdleMessage); }
    // The host's error answers; their reports can be switched off as ORVEX-unsupported commands.
    void WarnUnsupported(const std::string &text) override
    {
        m_app.m_activity.WarnUnsupported(text, "", 0, 0, gen::kIgnoreOrvexUnsupported, nullptr);
    }
    uint32_t options() const override { return m_app.m_dwOptions; }
    uint32_t genFlags() const override { return m_app.m_dwGenOptions; }
    uint32_t extOptions() const override { return m_app.m_dwExtOptions; }
    // What the cycle turns off for the run (a question answered No) is the program's word.
    void setExtOptions(uint32_t word) override { m_app.m_dwExtOptions = word; }
    uint32_t linkBits() const override { return m_app.m_wLinkTypes; }
    // An unattended run ends when its session does (the frame's own rule), so it never reconnects.
    bool endsWithThisSession() const override { return m_app.TerminationRequested() || m_app.IsAutoExit(); }
    platform::TargetId mainWindow() const override { return m_frame.id(); }
    bool IsConnected() const override { return m_frame.IsConnected(); }
    uint16_t classicPort() const override { return m_app.m_model.m_wClassicPort; }
    uint16_t ndwmPort() const override { return m_app.m_model.m_wNdwmPort; }
    int16_t instanceNumber() const override { return m_app.HostInstanceNumber(); }
    unsigned maxSessions() const override { return m_app.m_model.m_byMaxSessions; }
    std::string reconnectSetting() const override { return m_app.m_model.ReconnectText(); }
    bool dwmSupport() const override { return m_app.m_model.m_bDwmSupport; }
    // A server that finds this work station too old offers the update.
    void DoWebQuery() override { m_app.DoWebQuery(false); }

    // The other instances, as the shared instance table knows them (outside terminal
    // services, so the client id is 0).
    unsigned CountServerSessions(const std::string &address) const override
    {
        return unsigned(m_app.m_instances.CountServerSessions(address, 0));
    }
    bool FindLocalSession(int process, int instance, const std::string &address) const override
    {
        return m_app.m_instances.FindLocalSession(uint16_t(process), uint16_t(instance), address);
    }
    unsigned GetQpfUseCount(const std::string &file) const override { return m_app.m_instances.GetQpfUseCount(file); }
    void SetQpfUseCount(const std::string &file, unsigned count) override
    {
        m_app.m_instances.SetQpfUseCount(file, uint16_t(count));
    }
    void StartNewInstances(unsigned count) override { m_frame.StartNewInstances(count); }
    // The start named the host on the command line, or handed a session over in its
    // temporary file (whose first attempt takes the session back without the session list).
    bool hostOnCommandLine() const override { return hostNamed; }
    bool startedFromTempSessionFile() const override { return m_app.m_commandLine.m_bTempFileArg; }
    void clearStartedFromTempSessionFile() override { m_app.m_commandLine.m_bTempFileArg = false; }
    bool hostNamed = false;
    // The window layout the settings ask for: full screen once, as the run starts.
    void restoreWindowLayout() override { m_app.RestorePendingLayout(); }
    // The command line's start program, played once after the first automatic connection.
    std::string startProgram() const override { return m_app.StartProgram(); }
    void playScript(unsigned mode, const std::string &program) override
    {
        (void)mode, (void)program;
        m_app.PlayStartProgram();
    }

    uint16_t windowState() const override { return m_app.m_activity.GetWndState(); }
    void ResetWndState() override { m_app.m_activity.ResetWndState(); }
    void EnableOtherInstances() override { m_frame.EnableOtherInstances(); }
    void changeState(bool connected) override
    {
        platform::sendMessage(m_frame.id(), wm::WM_CHANGESTATE, connected ? 1 : 0);
    }
    void requestHostReport() override
    {
        if (m_view)
            m_view->RequestHostReport();
    }
    bool startCloseWait(uint32_t stepMs, uint8_t ticks) override
    {
        return m_frame.StartCloseWait(std::chrono::milliseconds(stepMs), ticks);
    }
    void stopCloseWait() override { m_frame.StopCloseWait(); }
    void ResetKeepAlive() override { m_app.ResetKeepAlive(); }
    void recordSend(const uint8_t *bytes, size_t length, uint16_t pacing) override
    {
        m_app.scripts().RecordSend({bytes, length}, pacing);
        theDebug.DumpSent({bytes, length});
    }
    // The link encryption is the application's: its settings, its mode word and its objects,
    // the emulation link's object included, bound to the emulation socket the cycle sets.
    bool encryptionConfigured() const override { return m_app.m_model.m_bEncryption; }
    void setEmulationSocket(int socket) override
    {
        CycleShell::setEmulationSocket(socket);
        m_app.SetEmulationSocket(socket);
    }
    void SetEncryptObj(std::unique_ptr<session::crypt::CSimpleEncript> link) override
    {
        m_app.SetEncryptObj(std::move(link), emulationSocket());
    }
    session::crypt::CSimpleEncript *encryptObj() const override { return m_app.GetEncryptObj(); }
    std::unique_ptr<session::crypt::CSimpleEncript> NewEncryptObj(int socket) override
    {
        return m_app.NewEncryptObj(socket);
    }
    uint16_t GetEncryptMode() const override { return m_app.GetEncryptMode(); }
    void SetEncryptMode(uint16_t mode) override { m_app.SetEncryptMode(true, mode); }
    void EnableEncryption(bool on) override
    {
        CycleShell::EnableEncryption(on);
        m_app.EnableEncryption(on);
    }
    void ResetEncryption() override
    {
        CycleShell::ResetEncryption();
        m_app.ResetEncryption();
    }

    bool CreateSerialLine(unsigned port) override
    {
        m_serial = std::make_unique<SerialSessionLine>(m_app.m_settings, m_frame.id(), port, m_view);
        lineChanged();
        return true;
    }
    bool IsSerialLineConnected() const override { return m_serial && m_serial->line().IsConnected(); }
    bool StartSerialWatchThread() override { return m_serial && m_serial->line().StartWatchThread(); }
    void DeleteSerialLine() override
    {
        m_serial.reset();
        lineChanged();
    }
    // The session's own line when it runs on the port, else a line opened for the dialog alone.
    void ConfigureComPort(unsigned port) override
    {
        if (m_serial && m_serial->line().port() == port) {
            m_serial->line().ConfigureCom(true, true);
            return;
        }
        // No line is open on it: the stored settings are what there is to set.
        EditPortSettings(m_app.m_settings, port);
    }
    std::vector<ComOffer> ComPortsToOffer() override
    {
        std::vector<ComOffer> offers;
        const unsigned own = m_serial && m_serial->call() == nullptr ? m_serial->line().port() : 0;
        for (const auto &[port, usable] : OfferedComPorts(m_app.m_settings, own))
            offers.push_back({port, usable});
        return offers;
    }
    void ResetComStatus(unsigned port) override { ResetComPort(m_app.m_settings, port); }
    session::SerialLine *serialLine() override { return m_serial.get(); }
    SerialSessionLine *comLine() const { return m_serial.get(); }

    // A modem call from the phone book: the line takes the call once it connected.
    bool CreateModemLine(const session::profile::DialEntry *entry, bool redial, const std::string &phoneBook) override
    {
        std::unique_ptr<serial::modem::CTapiConnection> call = RunPhoneBook(entry, redial, phoneBook, false);
        if (!call)
            return false;
        m_serial = std::make_unique<SerialSessionLine>(m_app.m_settings, m_frame.id(), std::move(call), m_view);
        lineChanged();
        return true;
    }
    // The phone book on the profile's entry, in dial mode or (selecting) to pick an entry; the
    // chosen entry and book are kept for ModemDialEntry and ModemPhoneBook. The connected call,
    // when one was dialled.
    std::unique_ptr<serial::modem::CTapiConnection> RunPhoneBook(const session::profile::DialEntry *entry, bool redial,
                                                                 const std::string &phoneBook, bool selecting)
    {
        StoreSettingsLocation settings(m_app.m_settings);
        serial::ui::ModemDialer dialer(serial::modem::LoadModemList(settings), serial::ui::LoadDialingPlaces(settings),
                                       m_frame.id(), &settings);
        dialer.lineConfiguration = EditLineConfiguration;
        serial::phonebook::CDialEntry given;
        if (entry) {
            given.name = entry->name;
            given.phone = entry->phone;
            given.deviceName = entry->device;
        }
        serial::ui::AgendaOptions options;
        options.dial.allowQcom = options.threeColumns = m_app.IsExtOptionOn(ext::kAllowQcom);
        ClientSerial id{};
        m_app.GetClientSerial(id);
        char idText[24];
        std::snprintf(idText, sizeof idText, "%u-%05u", unsigned(id[2] | id[3] << 8), unsigned(id[4] | id[5] << 8));
        options.clientIdText = idText;
        serial::ui::CDialAgenda agenda(phoneBook, entry ? &given : nullptr, redial && !selecting, selecting, false,
                                       dialer, options, &m_frame);
        const int answer = agenda.DoModal();
        if (selecting && answer != IDOK)
            return nullptr;
        m_modemEntry = agenda.CopySelectedEntry();
        m_modemBook = agenda.GetPhoneBookFile().string();
        if (selecting || !agenda.IsConnected())
            return nullptr;
        return dialer.TakeConnection();
    }
    // A modem call's Cancel stops the hang-up's waits; a line without a call has nothing to cancel.
    void showHangUpBox(const std::string &text) override
    {
        m_hangUpBox.Show(text, m_serial ? m_serial->call() : nullptr, &m_frame);
    }
    void closeHangUpBox() override { m_hangUpBox.Close(); }
    uint32_t modemConnectionRate() const override
    {
        uint32_t rate = 0;
        return m_serial && m_serial->call() && m_serial->call()->GetConnectionRate(rate) ? rate : 0;
    }
    std::optional<serial::phonebook::CDialEntry> ModemDialEntry() const override { return m_modemEntry; }
    std::string ModemPhoneBook() const override { return m_modemBook; }
    serial::qcom::QcomHost *qcomHost() override { return &m_qcomHost; }
    bool hasQcomSession() const override { return qcomOf && qcomOf->HasQcomSession(); }
    const connection::SessionCycle *qcomOf = nullptr; // the cycle whose QCOM session counts
    terminal::EmuClass *engine = nullptr; // the emulation the session's stream goes through
    // The host's CSI program ends the session itself once EXIT is typed to it.
    bool SendExit() override
    {
        if (!m_view)
            return false;
        m_view->typeAnswer("EXIT\r");
        return true;
    }
    std::pair<uint16_t, uint16_t> terminalSize() const override
    {
        if (!m_view)
            return {80, 24};
        const auto size = m_view->GetScreenSize();
        return {size.cols, size.rows};
    }

private:
    COrvexwsApp &m_app;
    CMainFrame &m_frame;
    session::profile::CProfile &m_profile;
    terminal::ui::COrvexwsView *m_view;
    std::unique_ptr<SerialSessionLine> m_serial;
    std::optional<serial::phonebook::CDialEntry> m_modemEntry;
    std::string m_modemBook;
    HangUpBox m_hangUpBox;
    static constexpr unsigned kSearchLogoMs = 2000;
    bool m_searchOwnsWait = false; // the server search began the wait state, so it ends it
    DisconnectLockWait m_lockWait{*this, m_app.m_nwin, m_progressBox};
    SessionProgressBox m_progressBox;
    QcomSessionHost m_qcomHost{m_app, [this] { return m_serial.get(); }, [this] { return qcomClass(); }};

    // The emulation takes its serial-only sequences (the host's batch commands) and the line's
    // flow-control stuffing only while the session runs on a serial line.
    void lineChanged()
    {
        if (engine)
            engine->SetSerialLine(m_serial != nullptr, m_serial && m_serial->line().IsXonXoff());
    }
    // The terminal class the QCOM server is told: the profile's emulation class and the PC
    // keyboard's number (at most 9).
    uint8_t qcomClass() const { return uint8_t(uint8_t(m_profile.m_nTermClass) + std::min<uint8_t>(GetClassNr(), 9)); }
};

} // namespace

namespace {

// The print path chooses its command codes by the same test as the session's file transfer.
const CycleSession *g_tcpPathSession = nullptr;
bool currentTcpFilePathUsable() { return g_tcpPathSession && g_tcpPathSession->IsTcpFilePathUsable(); }

} // namespace

struct CycleSession::Parts {
    Parts(COrvexwsApp &app, CMainFrame &frame, terminal::ui::COrvexwsView *terminalView)
        : shell(app, frame, profile, terminalView), cycle(profile), view(terminalView)
    {}
    session::profile::CProfile profile;
    ProgramCycleShell shell;
    connection::SessionCycle cycle;
    terminal::EmuClass *engine = nullptr;
    terminal::EmuView *view = nullptr;
    std::string startPath; // the command line's profile, until the start-up connection
    // What a serial host answered about its folders, and in which session.
    std::optional<std::pair<size_t, bool>> listingsServed;
};

CycleSession::CycleSession(COrvexwsApp &app, CMainFrame &frame, terminal::EmuClass *engine,
                           terminal::ui::COrvexwsView *view, const std::string &profileFile)
    : m(std::make_unique<Parts>(app, frame, view))
{
    connection::setCycleShell(&m->shell);
    g_tcpPathSession = this;
    session::setTcpFilePathTest(&currentTcpFilePathUsable);
    m->shell.qcomOf = &m->cycle;
    m->shell.setRemoteGui(&frame.remoteGui());
    m->engine = engine;
    m->shell.engine = engine;
    session::wsock().Setup();
    session::wsock().QWS_WSAStartup();
    m->profile.SetDefaults();
    // The use count of the profile named on the command line is kept under that name.
    m->startPath = profileFile;
    m->shell.defaultProfilePath = app.m_settings.m_strProfileFileArg;
    if (const std::optional<uint16_t> port = serialPortArgument(profileFile)) {
        // A session on that COM port, run as a profile that names its host would be.
        session::profile::CommandLineHost host;
        host.comPort = *port;
        m->profile.SetHostAndAccount(host);
        m->profile.m_bAutoConnect = 1;
    } else if (app.m_commandLine.m_bTempFileArg && CCommandLine::IsTempSessionFile(profileFile)) {
        // A session handed over in its temporary file (a recovery, another instance) is taken
        // back from that file, which is no profile to read or write as one.
        m->profile.LoadFromTempProfile(&profileFile);
    } else if (!profileFile.empty()) {
        std::string path;
        // A host named on the command line is connected to as a profile's host would be.
        if (!m->profile.LoadFromFile(profileFile, path) && TakeHostArgument(m->profile, profileFile))
            m->profile.m_bAutoConnect = 1, m->shell.hostNamed = true;
    }
    m->profile.m_instance = m->profile.m_oldinstance = app.HostInstanceNumber();
    // A keystroke's echo in the sent-data dump is what comes after what had already arrived.
    theDebug.hostBytesWaiting = [this] {
        bool error = false;
        const size_t waiting = EmulationAvailable(error);
        return error ? 0 : waiting;
    };
}

session::profile::CProfile *CycleSession::Profile() { return &m->profile; }

unsigned CycleSession::OtherInstancesProfileUses() { return m->cycle.OtherInstancesProfileUses(); }

CycleSession::~CycleSession()
{
    // An instance that ends uses its profile no more.
    m->cycle.ReleaseOwnProfileUses();
    theDebug.hostBytesWaiting = nullptr;
    connection::CloseSessionSockets();
    connection::setCycleShell(nullptr);
    if (g_tcpPathSession == this) {
        session::setTcpFilePathTest(nullptr);
        g_tcpPathSession = nullptr;
    }
}

void CycleSession::StartUp()
{
    // A loaded profile that names its host connects by itself, with as many sessions as its
    // use count asks for; a profile opened later counts under its own file.
    m->shell.currentProfilePath = m->startPath.empty() ? m->profile.m_strProfileFile : m->startPath;
    m->startPath.clear();
    m->cycle.AutoConnect();
}

bool CycleSession::Connect()
{
    // Another instance's open request connects as the user's own connection does: the server
    // looked for, the preferred server asked, a serial line's host asked for its session.
    return m->cycle.CheckAndEstablishConnection(false, true, true, true);
}

bool CycleSession::ConnectAgain() { return m->cycle.CheckAndEstablishConnection(true, true, true, true); }

bool CycleSession::DoConnectDialog()
{
    connection::ui::CConnectDialog dialog(m->profile, QApplication::activeWindow());
    if (dialog.DoModal() != IDOK)
        return false;
    // Under the "Version" option the user sets the version reported to the host.
    if (COrvexwsApp *app = theApp())
        app->GetQWSVersion(true);
    return m->cycle.ConnectWithChoice(dialog.choice());
}

bool CycleSession::FinishConnection() { return m->cycle.FinishConnection(); }

bool CycleSession::ModemConnect()
{
    m->cycle.ModemConnect(true);
    return m->shell.IsConnected();
}

std::optional<session::profile::DialEntryChoice> CycleSession::PickDialEntry(const session::profile::DialEntry *entry,
                                                                             const std::string &phoneBook)
{
    m->shell.RunPhoneBook(entry, false, phoneBook, true);
    const std::optional<serial::phonebook::CDialEntry> chosen = m->shell.ModemDialEntry();
    if (!chosen)
        return std::nullopt;
    return session::profile::DialEntryChoice{{chosen->name, chosen->phone, chosen->deviceName},
                                             m->shell.ModemPhoneBook()};
}

bool CycleSession::SelectDialEntry()
{
    session::profile::CProfile &p = m->profile;
    const std::optional<session::profile::DialEntryChoice> chosen =
        PickDialEntry(p.m_pDialEntry.get(), p.m_strPhoneBook);
    if (!chosen)
        return false;
    p.m_pDialEntry = std::make_unique<session::profile::DialEntry>(chosen->entry);
    p.m_strPhoneBook = chosen->phoneBook;
    p.WriteTempProfile(false);
    return true;
}

serial::CSerial *CycleSession::SerialPort()
{
    SerialSessionLine *line = m->shell.comLine();
    return line ? &line->line() : nullptr;
}

serial::modem::CTapiConnection *CycleSession::ModemCall()
{
    SerialSessionLine *line = m->shell.comLine();
    return line ? line->call() : nullptr;
}

std::optional<transfer::FtxLink> CycleSession::FtxLinkValues() const
{
    if (!m->shell.IsConnected())
        return std::nullopt;
    transfer::FtxLink link;
    link.packet = connection::packetValues(m->profile);
    link.sessionLevel = m->profile.m_nHostLevel;
    link.tcpFilePath = IsTcpFilePathUsable();
    link.diagnostics = theApp() && theApp()->IsOptionOn(opt::kNewFtxDbg);
    // On a COM line the blocks follow the line's statistics and a read streams the whole rest.
    link.serialLine = m->shell.comLine() != nullptr;
    if (link.serialLine) {
        link.stats = &ProgramSerialStats();
        // The host writes a listing into the view's framing layer before it answers.
        if (auto *view = dynamic_cast<terminal::ui::COrvexwsView *>(m->view))
            link.serialListing = [view] { return view->rwmp().TakeListing(); };
    }
    link.serverVersion = m->profile.m_wServerVersion;
    link.oldHost = connection::IsOldHost(m->profile);
    link.longNames = connection::HostFeatures::IsFeatureSupported(m->profile, connection::feature::kLongFileNames);
    SetFtxHostChecks(link, m->profile);
    return link;
}

bool CycleSession::IsTcpFilePathUsable() const
{
    const COrvexwsApp *app = theApp();
    const session::profile::CProfile &p = m->profile;
    return app && !m->shell.comLine() && app->IsGenOptionOn(gen::kTcpServiceChannel) && !p.m_bHostgateMode &&
           p.m_bTcpService && !app->IsOptionOn(opt::kOldFtx) &&
           connection::HostFeatures::IsFeatureSupported(p, connection::feature::kNewFtx);
}

void CycleSession::RearmEmulationSocket()
{
    const int socket = m->shell.emulationSocket();
    if (socket == -1)
        return;
    session::wsock().WSAAsyncSelect(socket, m->shell.mainWindow(), wm::WM_RECEIVECHAR,
                                    session::FD_READ | session::FD_CLOSE);
    session::crypt::CSimpleEncript *link = m->shell.encryptObj();
    if (!link)
        return;
    // What a full socket left queued in the link object goes on without waiting for the next key.
    if (link->hasPendingOutput())
        (void)link->flushPending();
    // Decrypted bytes the last read left behind make the socket no more readable: their
    // notice must come from here.
    bool error = false;
    if (link->waitingBytes() > 0 && FrameSession::EmulationAvailable(error) == 0 && !error)
        platform::postMessage(m->shell.mainWindow(), wm::WM_RECEIVECHAR, platform::WParam(socket), session::FD_READ);
}

int CycleSession::EmulationSocket() const { return m->shell.emulationSocket(); }
int CycleSession::ServiceSocket() const { return session::CPacket::serviceSocket(); }
int CycleSession::UdpServiceSocket() const { return m->shell.serviceSocket(); }
size_t CycleSession::EmulationAvailable(bool &error) const
{
    const size_t readable = FrameSession::EmulationAvailable(error);
    const session::crypt::CSimpleEncript *link = m->shell.encryptObj();
    return readable + (link ? link->waitingBytes() : 0);
}

long CycleSession::EmulationRecv(std::span<uint8_t> out)
{
    // Over the service connection the emulation keeps that connection's link object.
    session::crypt::CSimpleEncript *link = m->shell.encryptObj();
    if (!link || (!link->IsEncrypting() && link->waitingBytes() == 0))
        return FrameSession::EmulationRecv(out);
    std::vector<uint8_t> raw(out.size());
    long n = 0;
    if (link->waitingBytes() < out.size()) {
        n = FrameSession::EmulationRecv(raw);
        if (n < 0 && session::wsock().WSAGetLastError() != session::WSAEWOULDBLOCK)
            return -1;
    }
    return link->DecriptBuf(std::span<const uint8_t>(raw.data(), size_t(std::max(n, 0L))), out);
}

bool CycleSession::EmulationAllowsOutput() const { return !m->engine || m->engine->IsOutputAllowed(); }

void CycleSession::Emulate(std::span<const uint8_t> bytes)
{
    if (m->engine && m->view)
        EmulateToView(*m->engine, bytes, *m->view);
}

void CycleSession::ReceiveSerial(size_t count, const std::function<void(std::span<const uint8_t>)> &take)
{
    SerialSessionLine *line = m->shell.comLine();
    if (!line)
        return;
    line->charsReceived();
    // The QCOM exchange takes what arrives while it runs.
    if (!m->cycle.PassToQcom(line->received(count)))
        take(line->received(count));
    // Taken: the reader may fill the buffer again.
    line->line().ReleaseReceiveBuffer();
}

bool CycleSession::HasSerialLine() const { return m->shell.comLine() != nullptr; }

std::optional<bool> CycleSession::HostServesListings()
{
    if (!m->shell.comLine())
        return true;
    const size_t session = m->cycle.sessionCount();
    if (m->listingsServed && m->listingsServed->first == session)
        return m->listingsServed->second;
    auto *view = dynamic_cast<terminal::ui::COrvexwsView *>(m->view);
    const std::optional<bool> served =
        ProbeHostListing(connection::packetValues(m->profile), "COM" + std::to_string(m->profile.m_nCom), view,
                         [view] {
                             if (view)
                                 view->rwmp().TakeListing();
                         });
    if (served)
        m->listingsServed = std::pair{session, *served};
    return served;
}

void CycleSession::HoldSerialReader(bool hold)
{
    if (SerialSessionLine *line = m->shell.comLine())
        line->line().HoldReader(hold);
}

void CycleSession::ResetSession()
{
    m->cycle.ResetSession();
    // What the ended session left half-way (a sequence, monitor or printer mode, mouse reports,
    // topmost) does not reach the next one; a print job it left open is ended as it stands.
    if (auto *view = dynamic_cast<terminal::ui::COrvexwsView *>(m->view)) {
        view->EndPrintCapture();
        view->ResetEmulation();
    }
}
void CycleSession::SendKeepAliveReport()
{
    if (auto *view = dynamic_cast<terminal::ui::COrvexwsView *>(m->view))
        view->ReportMousePos();
}

bool CycleSession::ReconnectAfterLoss()
{
    // The session's own end is under way: nothing to take up again.
    if (m->shell.IsActivity(connection::activity::kDisconnectLock | connection::activity::kFinishing))
        return false;
    m->cycle.ReconnectAfterLoss();
    return m->shell.IsConnected();
}
bool CycleSession::MaySendFiles() const { return m->cycle.QcomPermission08(); }

bool CycleSession::MayReceiveFiles() const { return m->cycle.QcomPermission10(); }

bool CycleSession::ModemLineEnded(const std::string &why)
{
    SerialSessionLine *line = m->shell.comLine();
    if (!line || !line->call())
        return false;
    line->call()->LineEnded(why);
    return true;
}

bool CycleSession::ModemConnectionLost(const std::string &cause)
{
    if (m->shell.IsActivity(connection::activity::kDisconnectLock | connection::activity::kFinishing))
        return false;
    if (m->cycle.ModemReconnect(cause, true))
        return true;
    // Not dialled again: the session has ended with its call.
    m->cycle.FinishSession(0);
    return false;
}

void CycleSession::FinishSession(unsigned code) { m->cycle.FinishSession(int(code)); }
bool CycleSession::IsDisconnecting() const
{
    return m->shell.IsActivity(connection::activity::kDisconnectLock);
}
void CycleSession::ShowCloseWait(unsigned secondsLeft) { connection::ShowConnectingStatus(m->profile, secondsLeft); }

std::string CycleSession::ProfileFile() const { return m->profile.m_strProfileFile; }
bool CycleSession::SaveProfileAs(const std::string &path) { return m->profile.SaveToFile(true, path); }
std::string CycleSession::HostName() const { return m->profile.m_server; }
std::string CycleSession::LinkText() const
{
    SerialSessionLine *line = m->shell.comLine();
    if (!line || line->call())
        return HostName();
    const serial::CSerial &port = line->line();
    return "COM" + std::to_string(port.port()) + " " + port.device() + " " + serial::ShortComCfg(port.dcb());
}
std::string CycleSession::ConnectionText() { return connection::GetConnectionText(m->profile); }
std::string CycleSession::QcomModeText() const { return m->cycle.GetQcomModeText(); }
std::string CycleSession::QcomPermissionsText() const { return m->cycle.GetQcomPermissionsText(); }
uint16_t CycleSession::LastPort() const { return m->profile.m_lastport; }
int CycleSession::InstanceNumber() const { return m->profile.m_instance; }

bool CycleSession::ReportUnsupportedFeatures()
{
    if (!m->cycle.HostServerAnswered())
        return false;
    m->cycle.ReportUnsupportedFeatures(true);
    return true;
}
std::optional<session::PacketProfile> CycleSession::PacketValues() const
{
    return connection::packetValues(m->profile);
}
std::string CycleSession::HostAddress() const { return m->profile.m_ip; }
uint16_t CycleSession::Port() const { return m->profile.m_wIPPort; }
unsigned CycleSession::SessionNumber() const { return unsigned(m->cycle.sessionCount()); }
uint16_t CycleSession::HostProcess() const { return uint16_t(m->profile.m_process); }
unsigned CycleSession::ServerVersion() const
{
    return m->profile.m_wServerVersion ? m->profile.m_wServerVersion : 320;
}
bool CycleSession::IsChanged() const { return m->profile.m_bModified != 0; }
void CycleSession::MarkChanged() { m->profile.m_bModified = 1; }
std::string CycleSession::HostLogin() const { return m->profile.m_strHostAccount; }
std::string CycleSession::HostProgram() const { return m->profile.m_strHostProgram; }
uint8_t CycleSession::ServerKind() const { return m->profile.m_bySrvKind; }
uint8_t CycleSession::ConnectionMode() const { return m->profile.m_byServerMode; }
uint16_t CycleSession::DwmPort() const { return m->profile.m_DWMport; }
void CycleSession::SessionConnected() { m->profile.SaveLastHost(); }
bool CycleSession::EndsTheRun()
{
    return m->profile.m_bExitOnDiscon || connection::ExitOnTimeout(m->profile);
}
uint16_t CycleSession::ComPort() const { return m->profile.m_nCom; }
bool CycleSession::EditDisplay(const session::profile::EditDialog<session::profile::DisplayValues> &dialog)
{
    return m->profile.EditDisplay(dialog);
}
bool CycleSession::EditPreferences(const session::profile::EditDialog<session::profile::PreferenceValues> &dialog)
{
    return m->profile.EditPreferences(dialog);
}

} // namespace app::ui
