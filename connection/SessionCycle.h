// The life of one host session of a connection profile: the connection attempt with its
// guards, server search, WHO loop, transport, encryption and remote-GUI decisions and the
// START/CONNECT/RECONNECT requests; the orphan sessions found on the host; the user's
// disconnect, the host's end, and the reconnection after a lost link. All on the main thread;
// every wait pumps messages and stops when packetcanceled is set. Questions go through
// CycleShell::ask.
#pragma once

#include "session/SessionRequests.h"
#include "connection/FoundServer.h"
#include "connection/HostIdentity.h"
#include "session/profile/CProfile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace serial::qcom {
class CQcom;
}

namespace connection {

inline constexpr const char *kCheckAndEstablishSema = "QWS_CHECKANDESTABLISH_SEMA";
inline constexpr const char *kConnectSema = "QWS_CONNECT_SEMA";
inline constexpr const char *kDisconnectingSema = "QWS_DISCONNECTING_SEMA";

// What the connect dialog gives: a host record picked from its list, or the values typed in.
struct ConnectChoice {
    bool picked = false;
    bool modem = false;
    std::string server, address, account;
    std::string password; // plain, as typed (UTF-8; see session/profile/ProfilePassword.h)
    uint16_t port = 0, comPort = 0;
    uint8_t serverKind = 3, serverMode = 0;
    // A modem choice: the phone book and the dial entry's name and number.
    std::string phoneBook, entryName, number;
    // A typed host (or one from the recent connections) is searched for; a listed server is
    // known with what it reported: whether it takes sessions and its version.
    bool search = false, available = true;
    uint16_t version = 0;
};

class SessionCycle {
public:
    explicit SessionCycle(session::profile::CProfile &profile);
    ~SessionCycle();

    // One whole connection attempt; TRUE when the session runs.
    bool CheckAndEstablishConnection(bool bAfterShutDown, bool bFindServer, bool bPromptPreferred, bool bSerialStart);

    // The start-up and profile-open path: connects when the profile asks for it, opens the
    // further sessions the profile's use count asks for, and plays the start program.
    bool AutoConnect();
    // The uses the shared block counts for the profile in use that are other instances'
    // (their starts still to come): this instance's own share, which its start left when no
    // automatic connection took it, is not among them. ReleaseOwnProfileUses gives that share
    // back, as the instance ends.
    unsigned OtherInstancesProfileUses();
    void ReleaseOwnProfileUses();
    // Takes the connect dialog's choice into the profile.
    void ApplyConnectChoice(const ConnectChoice &choice);
    // Connects with the connect dialog's choice: taken into the profile, then a modem call, or
    // a connection to the server searched for or as the list reported it.
    bool ConnectWithChoice(const ConnectChoice &choice);

    // Orphan sessions of this instance number on the host.
    bool HaveOrphanes(bool &bReconnect);
    bool AskStopOrphanSession(const session::SessionEntry &entry);
    bool StopOrphanSession(const session::SessionEntry &entry);
    void AddToRecentConnections();

    // The end of a session.
    bool FinishConnection();
    bool Stop();
    // The session ends; the main frame's close wait ends it with 0 when the host closed, with
    // 50070 when the wait ran out.
    bool FinishSession(int error);
    bool EndSession(int error);
    void ResetSession();
    void ReconnectAfterLoss();

    // Modem links: a connection over the profile's phone book entry, and a new call after the
    // call dropped (asking first with bAsk).
    bool ModemConnect(bool bSerialStart);
    bool ModemReconnect(const std::string &cause, bool bAsk);
    // While the QCOM exchange runs it takes the bytes of the line; false: they are the terminal's.
    bool PassToQcom(std::span<const uint8_t> bytes);
    // File transfer towards the PC (0x10) and towards the host (0x08): allowed without a QCOM
    // session, else as its server says.
    bool QcomPermission10() const;
    bool QcomPermission08() const;
    std::string GetQcomPermissionsText() const;
    std::string GetQcomModeText() const;
    bool HasQcomSession() const { return m_pQcom != nullptr; }
    // The warning of the features the server lacks; forced, it comes whatever the settings say
    // and lists the features the server has as well.
    void ReportUnsupportedFeatures(bool bForce);
    // The host's server answered packet requests when the session started: always on a network
    // link; on a serial line only when START was exchanged (a session taken as started has
    // heard nothing of a server, so nothing may be asked of it).
    bool HostServerAnswered() const { return m_p.IsNetworkLink() || !m_startAssumed; }

    session::profile::CProfile &profile() { return m_p; }
    int lastError() const { return m_error; }
    uint16_t sessionCount() const { return m_sessionCount; }
    uint16_t localEmulationPort() const { return m_localEmulationPort; }

private:
    bool _CheckAndEstablishConnection(bool bForceUDP, bool bFindServer, bool bSerialStart, bool bNoPreferredPrompt);
    bool searchServer(bool bForceUDP, bool bNoPreferredPrompt, bool &known, bool &restart);
    bool confirmFoundLocation(const FoundServer &found);
    // Writes the profile's Host section; a failure is reported.
    void storeHost();
    bool WhoLoop(bool bForceUDP, bool known, bool &restart, bool &result);
    bool DecideEncryption(bool &restart, bool &result);
    bool NegotiateEncryption(uint16_t mode);
    bool Set_TCP_Or_UDP_And_ServerMode(bool bForceUDP, bool bAsk);
    bool OfferTcpRetry(int messageId);
    bool EstablishConnection();
    bool LockedStart(int &error);
    bool _Start(int &error);
    bool DoWhereRequest(int &error, bool &ownAddressKnown, bool bElapsed);
    bool DoStartRequest(int &error, uint16_t clientPort, uint16_t dwmPort, uint32_t &serverAddress, uint16_t &serverPort);
    bool DoConnectRequest(int &error, uint16_t clientPort, uint16_t dwmPort, uint32_t &serverAddress,
                          uint16_t &serverPort);
    bool DoReconnection(int &error, uint16_t dwmPort, uint32_t &serverAddress);
    bool DoDWMRequest(uint16_t &hostDwmPort, uint16_t &localDwmPort);
    bool DoReconnectAfterLoss();
    // A lost COM line or modem call opened again and its host session started anew.
    bool ReopenSerialLink();
    bool _FinsihConnection();
    // A session over a COM port.
    bool OpenSioConnection(unsigned port, int &error, bool bRequest);
    bool DoSerialStart(int &error, bool bRequest);
    bool serialStart(int &error, bool bRequest); // DoSerialStart's exchange, inside its box
    bool CloseSioConnection();
    bool StartQcom(int &error);
    // The QCOM session ends with the line: over it while it is connected, else it is dropped.
    void EndQcom();
    // The session's sockets or line closed, the QCOM session ended and the disconnecting lock
    // given back.
    void closeSessionAndLock();
    bool handOverDwmConnection(uint16_t &localDwmPort);
    void closeDwmSocket();

    int ServerError(int code, bool yesNo = false);
    void StartError(int code);
    void UpdateDwmWanted();
    bool AskRetryServer(const std::string &name);
    bool TCP_for_DwmOrUdp_Conflict();
    std::string serverText() const;  // the server's name unless it is the address
    std::string addressText() const; // "address:port", empty without an address
    void resetHostIds();
    bool reconnecting() const { return m_p.m_bIsReconnecting || m_p.m_bLiveReconnect; }

    session::profile::CProfile &m_p;
    // This instance's share of its profile's use count, and the profile it counts under.
    std::string m_ownUsesPath;
    unsigned m_ownUses = 0;
    int m_error = 0;
    bool m_promptPreferred = false;
    bool m_afterShutDown = false;
    bool m_startErrorShown = false;
    bool m_connectFailed = false;
    bool m_ownAddressText = false;
    bool m_firstAttemptDone = false;
    bool m_serverAvailable = true;
    uint16_t m_sessionCount = 0;
    uint16_t m_localEmulationPort = 0;
    bool m_newStart = false;
    // The QCOM session of a modem call whose entry asks for it.
    std::unique_ptr<serial::qcom::CQcom> m_pQcom;
    bool m_bDialQcom = false;
    // The serial session was taken as started without START.
    bool m_startAssumed = false;
};

} // namespace connection
