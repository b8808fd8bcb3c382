// The connection attempt: guards, service socket, server search, WHO loop, transport and
// encryption decisions (the start of the host session is in SessionStart.cpp).
#include "connection/SessionCycle.h"

#include "serial/qcom/CQcom.h"
#include "serial/qcom/QcomStrings.h"

#include "session/CPacket.h"
#include "session/CQWSWSock.h"
#include "session/SessionTrace.h"
#include "session/crypt/link_algorithm.h"
#include "connection/CServers.h"
#include "connection/ConnectionText.h"
#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"
#include "connection/EncryptExchange.h"
#include "connection/HostResolver.h"
#include "connection/PacketValues.h"
#include "connection/SessionSockets.h"
#include "session/profile/ProfileShell.h"

#include "platform/messagequeue.h"

#include <cstdio>
#include <strings.h>

namespace connection {
namespace {

// Ignores the case of letters, so a server that answers "HOST1" matches a profile that says
// "host1".
bool sameText(const std::string &a, const std::string &b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// Start errors up to this code have texts of their own; the later ones share one.
constexpr int kLastOwnStartText = 51007;

// The template of the progress box an attempt shows.
constexpr unsigned kAttemptBox = 128;

// An algorithm word as the encryption settings show it ("0x8002": bit 15 a key file).
std::string hexWord(uint16_t word)
{
    // "0x", four digits and the terminator take 7 characters; a 16-bit word cannot need more.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(word));
    return text;
}

} // namespace

SessionCycle::SessionCycle(session::profile::CProfile &profile) : m_p(profile) {}

void SessionCycle::resetHostIds() { ResetHostIds(m_p, cycleShell().instanceNumber()); }

// Empty when the name is only the address again, so that a message does not show the same text
// twice.
std::string SessionCycle::serverText() const { return m_p.m_server == m_p.m_ip ? std::string() : m_p.m_server; }

std::string SessionCycle::addressText() const
{
    return m_p.m_ip.empty() ? std::string() : m_p.m_ip + ":" + std::to_string(m_p.m_wIPPort);
}

// Returns the user's answer, or 0 when the question itself was not shown: during a reconnection
// nothing appears, and with the sockets not ready that is reported in its place.
int SessionCycle::ServerError(int code, bool yesNo)
{
    if (reconnecting())
        return 0;
    CycleShell &app = cycleShell();
    if (!app.AreSocketsReady()) {
        app.ask({msg::kSocketsNotReady, msg::format(msg::kSocketsNotReady), Buttons::Ok});
        return 0;
    }
    std::string text = msg::format(code, serverText(), addressText());
    // A plain notice of a failure says what the user can do about it.
    if (!yesNo && code != 62062 && code != msg::kServerUnavailable)
        text.append("\n").append(msg::format(msg::kTryAgainLater));
    return app.ask({code, text, yesNo ? Buttons::YesNo : Buttons::Ok});
}

// Turns an attempt's error code into one message. A declined question and a failure that set no
// code stay silent, because the user already knows or the line has made its own report.
void SessionCycle::StartError(int code)
{
    if (code == err::kNone || code == err::kDeclined)
        return;
    // Copies, because GetConnectionText overwrites them for a serial or modem line.
    std::string server = serverText(), address = addressText();
    // A line's attempt names the line (the COM port, or the modem entry and its number), not
    // a network server the profile may still hold.
    if (!m_p.IsNetworkLink())
        GetConnectionText(m_p, &server, &address);
    const std::string number = std::to_string(code);
    // The order of the tests matters. 2007, 511 and the QCOM codes up to 7656 all lie below 50000
    // and would pass for socket errors if that range were tested first. Codes above 51007 share
    // one text, and the rest use their own if the message table has one.
    std::string text;
    if (code == err::kNoAnswer)
        text = msg::format(msg::kNoAnswer, server, address);
    else if (code >= int(serial::qcom::kAnswerBase) && code <= err::kQcomStart)
        text = serial::qcom::qcomText(uint32_t(code));
    else if (code == err::kSerialStart)
        text = msg::format(msg::kSerialStartRefused);
    else if (code < err::kStartRefused)
        text = msg::format(msg::kSocketErrorStart, number);
    else if (code == msg::kSessionInUse)
        text = msg::format(msg::kSessionInUseText);
    else if (code > kLastOwnStartText)
        text = msg::format(msg::kStartRefusedCode, number, server, address);
    else if (msg::hasText(code))
        text = msg::format(code, server, address);
    else
        text = msg::format(msg::kStartFailedCode, server, address, number);
    // The question carries the code itself, so the user's report names it.
    cycleShell().ask({code, text, Buttons::Ok});
}

// Reads the application's settings afresh, so a change made between two attempts takes effect at
// the next one.
void SessionCycle::UpdateDwmWanted()
{
    constexpr unsigned kDwmWantedChanged = 14; // WM_PROFILECHANGE code for the view
    m_p.m_bDwmWanted = DwmWanted(applicationDwmSettings());
    session::profile::shell().notify(kDwmWantedChanged);
}

// The warning after connecting to a server that lacks features of this work station; the user
// may silence it.
void SessionCycle::ReportUnsupportedFeatures(bool bForce)
{
    CycleShell &app = cycleShell();
    // A serial session taken as started has no server to speak of: its version is assumed.
    if (!HostServerAnswered())
        return;
    // Without bForce the warning needs both a host level below 2 and the user's flag. bForce skips
    // this test but not the one above for a server that has answered.
    if (!bForce && !(m_p.m_nHostLevel < 2 && (app.genFlags() & gen::kWarningToUpgradeQWindows)))
        return;
    const FeaturesReport report =
        HostFeatures::UnsupportedFeaturesReport(m_p, bForce, app.extOptions() & ext::kRemoteGuiAllowed);
    if (report.text.empty())
        return;
    session::trace("\n\n******** Warning ********************\n%s\n****************************\n\n",
                   report.text.c_str());
    // Shown whatever the setting: the box keeps or clears it.
    app.warnUpgrade({report.text, UpgradeWarning::Box::KeepWarning, msg::format(msg::kUpgradeCaption),
                     msg::format(report.lacksSome ? msg::kWarnAfterOlderServer : msg::kWarnAfterConnecting)});
}

// The server at the profile's address answers under another name: going on needs the user's
// consent (the password travels in START).
bool SessionCycle::AskRetryServer(const std::string &name)
{
    // No question can be put during a reconnection, so another name counts as a refusal and
    // WhoLoop ends the attempt.
    if (reconnecting())
        return false;
    CycleShell &app = cycleShell();
    if (!app.AreSocketsReady()) {
        app.ask({msg::kSocketsNotReady, msg::format(msg::kSocketsNotReady), Buttons::Ok});
        return false;
    }
    // The question shows the name the profile was stored with, when there is one, since m_server
    // may have been replaced by the search.
    const std::string stored = m_p.m_profileserver.empty() ? m_p.m_server : m_p.m_profileserver;
    return app.ask({msg::kRetryServer, msg::format(msg::kRetryServer, stored, addressText(), name),
                    Buttons::YesNoDefaultNo}) == session::IDYES;
}

// The user chooses TCP with the remote GUI or UDP without it; true for TCP.
bool SessionCycle::TCP_for_DwmOrUdp_Conflict()
{
    session::trace("\nNot DWM under UDP: Make user choose...");
    return cycleShell().ask({msg::kTcpForRemoteGui, msg::format(msg::kTcpForRemoteGui), Buttons::YesNo}) == session::IDYES;
}

// The outer frame of an attempt. The inner function may call itself to start over, so what must
// happen once is done here: the session limit, the semaphore, the activity mark, and the tidying
// up after success or failure.
bool SessionCycle::CheckAndEstablishConnection(bool bAfterShutDown, bool bFindServer, bool bPromptPreferred,
                                               bool bSerialStart)
{
    CycleShell &app = cycleShell();
    m_promptPreferred = bPromptPreferred;
    // Each attempt may reach another server: what it lacks is told afresh.
    m_p.m_dwFeaturesWarned = 0;
    // Until the search or a WHO answer brings the real version, the host is taken to be at this
    // work station's level, not at that of the server reached before.
    if (bFindServer)
        HostFeatures::SetServerVersion(m_p, kWorkStationVersion);
    app.closeProgressBox();
    session::CPacket::CloseSocket();
    // With a limit of 4 and 4 sessions open the fifth is refused. The test stands before the
    // activity mark and the semaphore, so this return has nothing to undo.
    if (const unsigned limit = app.maxSessions(); app.CountServerSessions(m_p.m_ip) >= limit) {
        app.ask({msg::kSessionLimit, msg::format(msg::kSessionLimit, std::to_string(limit)), Buttons::Ok});
        return false;
    }
    app.SetActivity(activity::kConnecting, true);
    m_afterShutDown = bAfterShutDown;
    app.stopping = false;
    // The semaphore keeps two attempts from running at once. When it is taken, only the activity
    // mark has to be withdrawn.
    if (!app.LockSema(kCheckAndEstablishSema)) {
        app.SetActivity(activity::kConnecting, false);
        return false;
    }
    session::CPacket::m_bTryEncript = false; // each attempt negotiates afresh
    if (app.extOptions() & ext::kNeverUdpWithQWindows)
        app.tcpPreferred = true;
    m_startErrorShown = false;
    const bool rc = _CheckAndEstablishConnection(false, bFindServer, bSerialStart, false);
    // The inner function leaves the box open on its early returns, so it is closed here for every
    // outcome.
    app.closeProgressBox();
    // A redial request is good for one attempt; left set, it would carry over to the next call.
    m_p.m_bRedial = 0;
    app.UnlockSema(kCheckAndEstablishSema);
    app.clearStartedFromTempSessionFile();
    m_firstAttemptDone = true;
    if (!rc) {
        // A failed attempt may have got as far as an open socket or an agreed algorithm; neither
        // may reach the next one.
        session::CPacket::CloseSocket();
        app.ResetEncryption();
    } else {
        if (!m_p.m_bLiveReconnect)
            app.clearScreen();
        m_p.m_bAutoConnect = 0;
        // Must come before AddToRecentConnections, which records m_lastport, and it is the port a
        // later reconnection compares a found server with.
        m_p.m_lastport = m_p.m_wIPPort;
        app.changeState(true);
        // Only a connected session has a temporary profile for a later instance to take over.
        m_p.WriteTempProfile(false);
        // A line's host and a session taken over say nothing by themselves: they are asked at once.
        if (reconnecting() || app.IsSerialLineConnected())
            app.requestHostReport();
        session::profile::shell().app.quietClose = false;
        AddToRecentConnections();
        if (m_p.m_strProfileFile.empty()) {
            m_p.m_wFileIPPort = m_p.m_wIPPort;
            m_p.m_profileip = m_p.m_ip;
            // Without a file of its own the profile's host is the settings' one: the next
            // start finds the server where this one did.
            if (const std::string settings = session::profile::shell().app.cfgIniWritePath; !settings.empty())
                m_p.WriteHost(settings);
        }
    }
    m_afterShutDown = false;
    if (rc) {
        m_p.m_bPrefsEdited = 0;
        session::profile::shell().app.newStartSession = m_newStart;
        m_p.UpdateLights(false);
    }
    // Cleared after success and failure alike, so a take-over that failed does not make the next
    // attempt a reconnection.
    m_p.m_bIsReconnecting = 0;
    app.SetActivity(activity::kConnecting, false);
    // Comes last, when the semaphore and the activity mark have been given back, so a warning left
    // open on the screen does not hold them.
    if (rc)
        ReportUnsupportedFeatures(false);
    return rc;
}

// One run through the stages: a serial or modem line goes straight to OpenSioConnection; a network
// link gets its socket, the search, the WHO loop, the encryption decision and then the start. A
// change of transport starts over by calling this function again, and the nested result is final
// for the outer run. The restarts over TCP come to an end because they first set tcpPreferred,
// which keeps the same offer from being made again.
bool SessionCycle::_CheckAndEstablishConnection(bool bForceUDP, bool bFindServer, bool bSerialStart,
                                                bool bNoPreferredPrompt)
{
    CycleShell &app = cycleShell();
    // What an earlier host reported about its account and program must not be shown for this one.
    m_p.m_strHostAccount.clear();
    m_p.m_strHostProgram.clear();
    m_p.m_wHostAccountNumber = 0;
    UpdateDwmWanted();
    // Allowed starts out equal to wanted and WhoLoop may withdraw it. The wish itself stays, so
    // the next attempt tries the remote GUI again.
    m_p.m_bDwmAllowed = m_p.m_bDwmWanted;
    if (!m_p.IsNetworkLink()) {
        // The network link's encryption does not apply to a line, so it is switched off before the
        // line is opened.
        app.EnableEncryption(false);
        int error = err::kNone;
        const bool rc = OpenSioConnection(m_p.m_nCom, error, bSerialStart);
        if (!rc) {
            // A message that waits (the line's own report) is shown before the attempt's.
            if (platform::MessageQueue::instance().peek())
                session::MMDelay(100, true);
            StartError(error);
        }
        return rc;
    }
    // The socket library is reloaded once, with the user's consent. The mark is kept in the
    // application, so if the socket still fails afterwards, in this attempt or a later one, the
    // user is told to restart instead of being asked again.
    while (!SetServiceSocket(m_p)) {
        if (app.socketsReloaded) {
            app.ask({msg::kSocketLibraryRestart, msg::format(msg::kSocketLibraryRestart), Buttons::Ok});
            return false;
        }
        if (app.ask({msg::kSocketFailed, msg::format(msg::kSocketFailed), Buttons::YesNo}) != session::IDYES)
            return false;
        app.socketsReloaded = true;
        session::wsock().Reload();
    }
    GetConnectionText(m_p);
    app.openProgressBox(kAttemptBox, m_p.m_ConnText);
    // An address given as the server name is moved to the address field. With the name empty the
    // search below is skipped, and the WHO answer supplies the real name.
    if (!m_p.m_server.empty() && IsIPAddress(m_p.m_server)) {
        m_p.m_ip = m_p.m_server;
        m_p.m_profileip = m_p.m_ip;
        m_p.m_server.clear();
        m_p.m_profileserver.clear();
        // Makes a successful attempt save the profile to its file below, so that the split into
        // name and address is kept.
        m_ownAddressText = true;
    }

    // True once the server's kind, version and availability are settled; WhoLoop then sends no WHO
    // request.
    bool known = false;
    if (!bFindServer) {
        // Without a search the profile's values are taken as they stand and the server as
        // available.
        known = true;
        m_serverAvailable = true;
        if (!Set_TCP_Or_UDP_And_ServerMode(bForceUDP, false))
            return false;
    } else if (!m_p.m_server.empty()) {
        bool restart = false;
        if (!searchServer(bForceUDP, bNoPreferredPrompt, known, restart))
            return false;
        // The last argument suppresses the preference question, which would otherwise lead back to
        // the port the user has just turned down.
        if (restart)
            return _CheckAndEstablishConnection(bForceUDP, bFindServer, bSerialStart, true);
    }
    if (session::packetcanceled)
        return false;
    // The search may have found nothing for a profile that holds only a name; there is then no
    // address to send WHO to.
    if (m_p.m_ip.empty()) {
        resetHostIds();
        ServerError(msg::kNoAnswer);
        return false;
    }
    {
        bool restart = false, result = false;
        // A false return has two meanings. With restart set, a nested attempt has already run and
        // its result counts, even if it connected; without it, this attempt has failed.
        if (!WhoLoop(bForceUDP, known, restart, result))
            return restart && result;
        if (!DecideEncryption(restart, result))
            return restart && result;
    }
    const bool rc = EstablishConnection();
    // Offered only after a start error was shown, and OfferTcpRetry declines by itself when TCP is
    // already preferred. The new run searches for the server again.
    if (!rc && m_startErrorShown && OfferTcpRetry(595))
        return _CheckAndEstablishConnection(false, true, true, false);
    if (rc) {
        if (m_ownAddressText && !m_p.m_strProfileFile.empty())
            m_p.SaveToFile(false, "");
        return true;
    }
    // The host process belonged to an attempt that failed, so the profile gets its own instance
    // number back.
    resetHostIds();
    return false;
}

// The server search; false ends the attempt, restart asks for the attempt again with the old
// port and without the preference question.
bool SessionCycle::searchServer(bool bForceUDP, bool bNoPreferredPrompt, bool &known, bool &restart)
{
    CycleShell &app = cycleShell();
    // A provisional kind, so that the transport can be chosen by port before a server has
    // answered; a found server's own kind replaces it below.
    m_p.m_bySrvKind = 3;
    if (!Set_TCP_Or_UDP_And_ServerMode(bForceUDP, false))
        return false;
    bool prefer = false;
    // A profile already on the preferred port needs no question. Otherwise a "no" clears the
    // option, so later attempts do not ask either.
    if (!reconnecting() && m_promptPreferred && !bNoPreferredPrompt && (app.extOptions() & ext::kAskQWindowsPreferred)) {
        prefer = m_p.m_wIPPort == app.ndwmPort();
        if (!prefer) {
            // The text names the server; the question with its "do not ask again" is the shell's.
            prefer = app.ask({msg::kQWindowsPreferred,
                              m_p.m_server + " [" + m_p.m_ip + ":" + std::to_string(m_p.m_wIPPort) + "]",
                              Buttons::YesNo}) == session::IDYES;
            if (!prefer)
                app.setExtOptions(app.extOptions() & ~ext::kAskQWindowsPreferred);
        }
    }
    CServers servers(&m_p, app.broadcastInterfaces());
    // The host's URL takes part in the search only when the option for it is set.
    const std::string hostName = app.extOptions() & ext::kUseDnsProtocol ? m_p.m_szHostURL : std::string();
    const std::optional<FoundServer> found = servers.FindServer(m_p.m_ip, m_p.m_wIPPort, m_p.m_server, prefer, hostName);
    const bool byBroadcast = found && servers.foundBy() == FoundBy::Broadcast;
    // Asked before anything found is written to the profile, so a refusal leaves the known address
    // and port as they were.
    if (byBroadcast && !confirmFoundLocation(*found))
        return false;
    if (found) {
        known = true;
        // The own address was chosen for the address known before the search; a server found
        // elsewhere (by its host name) may only reach this machine on another one.
        const bool moved = found->address != m_p.m_ip;
        m_p.m_ip = found->address;
        if (moved && !SetServiceSocket(m_p))
            return false;
        // Kept for the case that the user refuses the found port further down; the restart then
        // goes on with this one.
        const uint16_t oldPort = m_p.m_wIPPort;
        if (found->port != m_p.m_wIPPort) {
            // The open socket belongs to the old port.
            session::CPacket::CloseSocket();
            m_p.m_wIPPort = found->port;
        }
        m_p.m_server = found->name;
        m_p.m_bySrvKind = found->kind;
        m_p.m_bySrvFlags = found->mode;
        m_serverAvailable = found->availability != 0;
        HostFeatures::SetServerVersion(m_p, found->version);
        // Decided a second time because the kind and the port may have changed: a server on the
        // classic port, for instance, turns Hostgate mode on and TCP off.
        if (!Set_TCP_Or_UDP_And_ServerMode(bForceUDP, false))
            return false;
        // A reconnection compares with the port last used, a new session with the one in the
        // profile's file.
        const uint16_t storedPort = reconnecting() ? m_p.m_lastport : m_p.m_wFileIPPort;
        const bool portChanged = m_p.m_wIPPort != storedPort;
        // Only a profile with both a file and a stored address is updated, and only when the place
        // differs.
        if (!m_p.m_profileip.empty() && !m_p.m_strProfileFile.empty() && (portChanged || m_p.m_ip != m_p.m_profileip)) {
            const std::string place = m_p.m_server + " [" + m_p.m_ip + "]";
            auto askStore = [&] {
                return app.ask({msg::kStoreFoundLocation,
                                msg::format(msg::kStoreFoundLocation, place, m_p.m_strProfileFile),
                                Buttons::YesNo}) == session::IDYES;
            };
            // A place found by broadcast is stored only when the user says so.
            bool store = true;
            // Three cases. On the Q-Windows port the user first accepts the port and is then asked
            // about storing it. A broadcast find elsewhere is asked about storing only. A place
            // found any other way is stored without a question.
            if (portChanged && m_p.m_wIPPort == app.ndwmPort()) {
                if (app.ask({msg::kFoundOnQWindowsPort,
                             msg::format(msg::kFoundOnQWindowsPort, place, m_p.m_strProfileFile),
                             Buttons::YesNo}) != session::IDYES) {
                    m_p.m_wIPPort = oldPort;
                    restart = true;
                    return true;
                }
                store = askStore();
            } else if (byBroadcast) {
                store = askStore();
            }
            if (store) {
                m_p.m_profileip = m_p.m_ip;
                m_p.m_wFileIPPort = m_p.m_wIPPort;
                storeHost();
            }
        }
    }
    // A search that finds nothing is not a failure: known stays false, and WhoLoop asks the
    // profile's address directly. Only a cancel ends the attempt here.
    return !session::packetcanceled;
}

void SessionCycle::storeHost()
{
    // An empty text means success. A file that cannot be written is reported, but the attempt goes
    // on with the values in memory.
    const std::string error = m_p.WriteHost(m_p.m_strProfileFile);
    if (!error.empty())
        cycleShell().ask({msg::kProfileNotWritten, msg::format(msg::kProfileNotWritten, m_p.m_strProfileFile, error),
                          Buttons::Ok});
}

// A broadcast answer may come from any machine of the local networks: before the account
// goes there, a place other than the one the profile knows is shown to the user.
bool SessionCycle::confirmFoundLocation(const FoundServer &found)
{
    // The place to compare with is the stored one, or the current address and port if none is
    // stored. The port counts too, so the same address answering on another port is also shown to
    // the user.
    const bool stored = !m_p.m_profileip.empty();
    const std::string knownAddress = stored ? m_p.m_profileip : m_p.m_ip;
    const uint16_t knownPort = stored ? (reconnecting() ? m_p.m_lastport : m_p.m_wFileIPPort) : m_p.m_wIPPort;
    // With no known address there is nothing to contradict the find, so it is accepted without a
    // question.
    if (knownAddress.empty() || (found.address == knownAddress && found.port == knownPort))
        return true;
    const std::string owner = m_p.m_strProfileFile.empty() ? std::string("the connection") : m_p.m_strProfileFile;
    return cycleShell().ask({msg::kConfirmFoundLocation,
                             msg::format(msg::kConfirmFoundLocation, found.address, std::to_string(found.port),
                                         found.name, owner, knownAddress, std::to_string(knownPort)),
                             Buttons::YesNoDefaultNo}) == session::IDYES;
}

// Identifies the server and settles transport and remote GUI. True lets the attempt go on; false
// ends it, with restart and result filled when a nested attempt has already decided the outcome. A
// pass is repeated after the user gives another port, or after the remote GUI was dropped for a
// server not known beforehand.
bool SessionCycle::WhoLoop(bool bForceUDP, bool known, bool &restart, bool &result)
{
    CycleShell &app = cycleShell();
    const uint16_t entryPort = m_p.m_wIPPort;
    for (int pass = 0;; ++pass) {
        if (!known) {
            // The first pass does not ask about the transport; a repeated one may, if TCP is in
            // use.
            if (!Set_TCP_Or_UDP_And_ServerMode(bForceUDP, pass > 0 && m_p.m_bTcpService))
                return false;
            const session::PacketProfile values = packetValues(m_p);
            session::CPacketWho who(&values, false);
            who.SetAskUser(false);
            // A failed request may leave packetcanceled set, which would look like the user's
            // cancel to the tests that follow.
            const bool canceledBefore = session::packetcanceled;
            if (!who.Do()) {
                // The packet's silent failure is not the user's cancel.
                session::packetcanceled = canceledBefore;
                // A session that already has a host process, or one being reconnected live,
                // belongs to a certain server, so no other port is offered.
                if (m_p.m_process != 0 || m_p.m_bLiveReconnect) {
                    resetHostIds();
                    ServerError(msg::kNoAnswer);
                    return false;
                }
                const int port = app.ask({msg::kNoAnswer, msg::format(msg::kNoAnswer, m_p.m_server, m_p.m_ip),
                                          Buttons::PortOrCancel});
                // 0 or less means no port was given. Without the upper bound 65536 would become
                // port 0 in the cast.
                if (port <= 0 || port > 0xFFFF)
                    return false;
                m_p.m_wIPPort = uint16_t(port);
                session::CPacket::CloseSocket();
                GetConnectionText(m_p);
                app.showProgressTexts(m_p.m_ConnText);
                continue;
            }
            const WhoAnswer a = ParseWhoAnswer(who.answerBytes());
            // The user typed another port and it was answered: offer to make that kind of server
            // the default.
            if (m_p.m_wIPPort != entryPort) {
                const bool classic = m_p.m_wIPPort == app.classicPort();
                if (app.ask({msg::kPortChanged,
                             msg::format(msg::kPortChanged, std::to_string(m_p.m_wIPPort),
                                         classic ? "Hostgate" : "Q-Windows"),
                             Buttons::YesNo}) == session::IDYES)
                    app.setDefaultServerIsHostgate(classic);
            }
            // A server that answers under another name than the one the user named is not
            // taken without asking: the START request carries the password.
            if (!m_p.m_server.empty() && !sameText(a.name, m_p.m_server)) {
                if (!AskRetryServer(a.name)) {
                    resetHostIds();
                    return false;
                }
                const std::string port = std::to_string(m_p.m_wIPPort);
                // Only the server at the stored address renames the stored one; a server found
                // elsewhere was the location's question.
                if (!m_p.m_strProfileFile.empty() && !m_p.m_profileserver.empty() && !m_p.m_profileip.empty() &&
                    sameText(m_p.m_ip, m_p.m_profileip) &&
                    app.ask({msg::kStoreNewServerName,
                             msg::format(msg::kStoreNewServerName, m_p.m_profileserver, m_p.m_profileip,
                                         std::to_string(m_p.m_wFileIPPort), a.name, m_p.m_ip, port,
                                         m_p.m_strProfileFile),
                             Buttons::YesNo}) == session::IDYES) {
                    m_p.m_profileserver = a.name;
                    m_p.m_profileip = m_p.m_ip;
                    m_p.m_wFileIPPort = m_p.m_wIPPort;
                    storeHost();
                }
            }
            m_p.m_server = a.name;
            m_p.m_bySrvKind = a.kind;
            m_p.m_bySrvFlags = a.mode;
            m_serverAvailable = a.availability != 0;
            HostFeatures::SetServerVersion(m_p, a.version);
        }
        // Kinds below 2 are not held to the availability value.
        if (m_p.m_bySrvKind >= 2 && !m_serverAvailable) {
            app.MessageBeep(0);
            resetHostIds();
            ServerError(msg::kServerUnavailable);
            return false;
        }
        // Terminal-services ids renew without fail here: every login session is its own.
        if (m_p.m_bTcpService && !HostFeatures::IsFeatureSupported(m_p, feature::kTcpStart)) {
            // TCP is chosen but this version cannot start a session over it. The attempt starts
            // over with UDP forced, unless the option forbids UDP, in which case it ends with a
            // notice.
            resetHostIds();
            app.MessageBeep(0);
            m_p.m_bTcpService = 0;
            session::CPacket::CloseSocket();
            if (app.extOptions() & ext::kNeverUdpWithQWindows) {
                app.ask({msg::kTcpUnavailable, msg::format(msg::kTcpUnavailable), Buttons::Ok});
                return false;
            }
            restart = true;
            result = _CheckAndEstablishConnection(true, true, true, false);
            return false;
        }
        // dwmDecided says the remote GUI came into question in this pass, dwmStayedOn that it was
        // kept.
        bool dwmDecided = false, dwmStayedOn = false;
        if ((app.extOptions() & ext::kRemoteGuiAllowed) && m_p.m_bDwmWanted && m_p.m_bDwmAllowed) {
            dwmDecided = true;
            // All three are needed: kind 3, bit 0x40 of the mode the server reported, and a
            // version that has the feature. A mode of 0x41 passes the bit test, 0x01 does not.
            const bool capable = m_p.m_bySrvKind == 3 && (m_p.m_bySrvFlags & 0x40) &&
                                 HostFeatures::IsFeatureSupported(m_p, feature::kDwm);
            if (capable && app.tcpPreferred) {
                dwmStayedOn = true;
            } else if (capable) {
                // The remote GUI needs TCP. Yes switches the preference and starts over; no keeps
                // the present transport and gives up the remote GUI for this attempt.
                if (TCP_for_DwmOrUdp_Conflict()) {
                    app.tcpPreferred = true;
                    session::CPacket::CloseSocket();
                    restart = true;
                    result = _CheckAndEstablishConnection(false, true, true, false);
                    return false;
                }
                m_p.m_bDwmAllowed = 0;
            } else {
                // Only a Q-Windows server should have run it; for the others the user may
                // silence the question.
                const std::string key = m_p.m_bySrvKind == 3 ? "" : "Prompt_DWM_Hostgate";
                if (app.ask({msg::kDwmUnavailable,
                             msg::format(msg::kDwmUnavailable, m_p.m_server, m_p.m_ip, std::to_string(m_p.m_wIPPort)),
                             Buttons::YesNo, key}) != session::IDYES)
                    return false;
                m_p.m_bDwmAllowed = 0;
            }
        }
        // Another pass follows only when the remote GUI was dropped and the server was not known.
        // In that pass m_bDwmAllowed is 0, so dwmDecided stays false and the loop ends here.
        if (known || dwmStayedOn || !dwmDecided)
            return true;
    }
}

// Follows WhoLoop's contract for its result, restart and result. It must run after the WHO stage,
// because it depends on the server's version and the chosen transport.
bool SessionCycle::DecideEncryption(bool &restart, bool &result)
{
    CycleShell &app = cycleShell();
    if (!app.encryptionConfigured()) {
        app.EnableEncryption(false);
        return true;
    }
    uint16_t mode = app.GetEncryptMode();
    // Bit 15 is not part of the algorithm: 0x8002 gives 2.
    const uint16_t algorithm = mode & 0x7FFF;
    const std::string name = session::crypt::GetEncrAlgorithmName(algorithm), modeText = hexWord(mode),
                      port = std::to_string(m_p.m_wIPPort);
    // True means that the user accepts an unencrypted session, false that the attempt ends. The
    // default button is No, so pressing Enter does not give up encryption.
    auto declineUnsupported = [&] {
        if (app.ask({msg::kEncryptionUnsupported,
                     msg::format(msg::kEncryptionUnsupported, name, modeText, m_p.m_server, m_p.m_ip, port),
                     Buttons::YesNoDefaultNo}) != session::IDYES)
            return false;
        app.EnableEncryption(false);
        return true;
    };
    bool supported = false;
    // Algorithms 0 and 1 need only the basic encryption feature; higher ones need the DES feature,
    // or the user's consent to fall back to algorithm 1.
    if (algorithm <= 1) {
        supported = HostFeatures::IsFeatureSupported(m_p, feature::kEncryption);
        if (!supported)
            return declineUnsupported();
    } else if (HostFeatures::IsFeatureSupported(m_p, feature::kDesEncryption)) {
        supported = true;
    } else if (HostFeatures::IsFeatureSupported(m_p, feature::kEncryption)) {
        if (app.ask({msg::kDesFallback,
                     msg::format(msg::kDesFallback, name, modeText, m_p.m_server, m_p.m_ip, port,
                                 session::crypt::GetEncrAlgorithmName(1), "1"),
                     Buttons::YesNoDefaultNo}) != session::IDYES)
            return false;
        // Only the algorithm is replaced and the key file bit is kept: 0x8002 becomes 0x8001.
        mode = uint16_t((mode & 0x8000) | 1);
        supported = true;
    } else {
        return declineUnsupported();
    }
    if (!supported)
        return true;
    // Set_TCP_Or_UDP_And_ServerMode enables encryption only for TCP outside Hostgate mode. On any
    // other transport the user is asked below.
    if (app.IsEncryptionOn())
        return NegotiateEncryption(mode);
    const int question = app.tcpPreferred ? msg::kEncryptionNeedsTcpPreferred : msg::kEncryptionNeedsTcp;
    if (app.ask({question, msg::format(question), Buttons::YesNo}) != session::IDYES) {
        // The user does not want to go on as things are, so TCP is offered, which could carry
        // encryption. If that is not possible or is refused as well, the attempt ends.
        if (OfferTcpRetry(528)) {
            restart = true;
            result = _CheckAndEstablishConnection(false, true, true, false);
        }
        return false;
    }
    app.EnableEncryption(false);
    return true;
}

bool SessionCycle::NegotiateEncryption(uint16_t mode)
{
    CycleShell &app = cycleShell();
    // Receives the mode settled with the server, which is the one put into effect, not the one
    // asked for.
    uint16_t agreed = 0;
    const EncryptOutcome outcome = RunEncryptExchange(packetValues(m_p), mode, agreed);
    // A cancel ends the attempt without a message, since the user caused it.
    if (outcome == EncryptOutcome::Cancelled || session::packetcanceled)
        return false;
    // A failed exchange ends the attempt unless s_continueWithoutEncryption is set; the session
    // then goes on in plain, through the last branch below.
    if (outcome == EncryptOutcome::Failed && !session::CPacket::s_continueWithoutEncryption) {
        app.ask({msg::kEncryptionNotAgreed,
                 msg::format(msg::kEncryptionNotAgreed, m_p.m_server, m_p.m_ip, std::to_string(m_p.m_wIPPort),
                             session::crypt::GetEncrAlgorithmName(mode & 0x7FFF), hexWord(mode)),
                 Buttons::Ok});
        return false;
    }
    if (outcome == EncryptOutcome::Encrypting)
        app.SetEncryptMode(agreed);
    else
        app.EnableEncryption(false);
    return true;
}

// Derives Hostgate mode, transport and encryption from the server's kind, the port and the user's
// preference. It must be called again after any of these changes, as the search does once a server
// is found.
bool SessionCycle::Set_TCP_Or_UDP_And_ServerMode(bool bForceUDP, bool bAsk)
{
    CycleShell &app = cycleShell();
    if (m_p.m_bySrvKind == 3 && m_p.m_wIPPort != app.classicPort()) {
        m_p.m_bHostgateMode = 0;
        m_p.m_bTcpService = app.tcpPreferred;
    } else {
        m_p.m_bHostgateMode = 1;
        m_p.m_bTcpService = 0;
    }
    if (bForceUDP)
        m_p.m_bTcpService = 0;
    // This option outranks both bForceUDP and the question: on the Q-Windows port of a kind 3
    // server the link is TCP whatever the caller asked for.
    if ((app.extOptions() & ext::kNeverUdpWithQWindows) && m_p.m_bySrvKind == 3 && m_p.m_wIPPort == app.ndwmPort()) {
        m_p.m_bHostgateMode = 0;
        m_p.m_bTcpService = 1;
        bAsk = false;
    }
    if (m_p.m_bTcpService && bAsk) {
        // The two questions run in opposite directions: yes to the first means UDP, yes to the
        // second means TCP, hence the negation.
        const bool udp = !m_p.m_bDwmWanted
                             ? app.ask({msg::kAskUdpForTcp, msg::format(msg::kAskUdpForTcp), Buttons::YesNo}) == session::IDYES
                             : !TCP_for_DwmOrUdp_Conflict();
        if (udp)
            m_p.m_bTcpService = 0;
    }
    app.EnableEncryption(m_p.m_bTcpService && !m_p.m_bHostgateMode);
    return true;
}

// Offers TCP only where it can make a difference: it is not preferred yet, and the server is of
// kind 3 on the Q-Windows port. True means that the preference is set and the old socket closed;
// the caller must then start the attempt over.
bool SessionCycle::OfferTcpRetry(int messageId)
{
    CycleShell &app = cycleShell();
    if (app.tcpPreferred || m_p.m_bySrvKind != 3 || m_p.m_wIPPort != app.ndwmPort())
        return false;
    if (app.ask({messageId, "Try again over TCP?", Buttons::YesNo}) != session::IDYES)
        return false;
    app.tcpPreferred = true;
    session::CPacket::CloseSocket();
    return true;
}

} // namespace connection
