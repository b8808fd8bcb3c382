// The entries into the session cycle that the application shell and the connect dialog use:
// the automatic connection at start-up or when a profile opens, and the connect dialog's
// choice taken into the profile.
#include "connection/SessionCycle.h"

#include "session/SessionShell.h"
#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"
#include "connection/HostIdentity.h"
#include "session/profile/ProfilePassword.h"
#include "session/profile/ProfileShell.h"
#include "session/profile/ProfileStore.h"

#include <algorithm>
#include <cctype>

namespace connection {
namespace {

// A temporary session file: the text after the first '.' reads "TMP".
bool isTempSessionPath(const std::string &path)
{
    const size_t dot = path.find('.');
    return dot != std::string::npos && session::profile::equalsNoCase(std::string_view(path).substr(dot + 1), "TMP");
}

} // namespace

bool SessionCycle::AutoConnect()
{
    CycleShell &app = cycleShell();
    if (app.currentProfilePath.empty())
        app.currentProfilePath = app.defaultProfilePath;
    // A session file handed over by another instance is not this instance's profile.
    if (isTempSessionPath(app.currentProfilePath))
        app.currentProfilePath.clear(), app.defaultProfilePath.clear();
    const std::string path = app.currentProfilePath;
    unsigned uses = app.GetQpfUseCount(path);
    // The count is this instance's until an automatic connection takes it or hands it on;
    // without one it stays so, whatever connection the user makes later.
    m_ownUsesPath = path;
    m_ownUses = uses;
    app.restoreWindowLayout();
    app.clearScreen();

    bool connected = false;
    if (m_p.m_bAutoConnect) {
        // On a COM line or a modem call the host session is asked for with START too, so the
        // host's version and process are known and STOP ends the session at the disconnect.
        connected = m_p.m_bModem ? ModemConnect(true) : CheckAndEstablishConnection(false, true, true, true);
        if (connected && m_p.IsNetworkLink() && uses > 1) {
            app.SetQpfUseCount(path, --uses);
            m_ownUses = 0;
            // The next instance starts once the host has named the account, so it does not
            // take the same host session; the wait ends with the profile's time-out at most.
            const uint64_t end = app.clock().nowMs() + uint64_t(std::max(m_p.m_nTimeOut, 1)) * 1000;
            while (!m_p.m_strAccount.empty() && m_p.m_strHostAccount.empty() && !session::packetcanceled &&
                   app.clock().nowMs() < end) {
                app.PeekAndPump();
                app.clock().idle(std::chrono::milliseconds(10), -1);
            }
            app.StartNewInstances(1);
        } else {
            app.SetQpfUseCount(path, 0);
            m_ownUses = 0;
        }
    }
    if (app.hasMainFrame()) {
        if (!connected) {
            m_p.m_bAutoConnect = 0;
            app.clearScreen();
        } else if (const std::string program = app.startProgram(); !program.empty()) {
            app.playScript(app.extOptions() & ext::kScriptStartMode ? 2 : 1, program);
        }
    }
    return connected;
}

unsigned SessionCycle::OtherInstancesProfileUses()
{
    CycleShell &app = cycleShell();
    const std::string &path = app.currentProfilePath;
    if (path.empty())
        return 0;
    const unsigned uses = app.GetQpfUseCount(path);
    if (path != m_ownUsesPath)
        return uses;
    // A start that found the count may have taken this share with the rest.
    m_ownUses = std::min(m_ownUses, uses);
    return uses - m_ownUses;
}

void SessionCycle::ReleaseOwnProfileUses()
{
    if (m_ownUses == 0)
        return;
    CycleShell &app = cycleShell();
    const unsigned uses = app.GetQpfUseCount(m_ownUsesPath);
    app.SetQpfUseCount(m_ownUsesPath, uses - std::min(m_ownUses, uses));
    m_ownUses = 0;
}

bool SessionCycle::ConnectWithChoice(const ConnectChoice &c)
{
    CycleShell &app = cycleShell();
    ApplyConnectChoice(c);
    if (c.modem)
        return ModemConnect(true);
    if (!c.search && !c.available) {
        app.MessageBeep(0);
        ServerError(msg::kServerUnavailable);
        return false;
    }
    if (m_p.m_nCom != 0)
        HostFeatures::SetServerVersion(m_p, 320);
    else if (!c.search)
        HostFeatures::SetServerVersion(m_p, c.version);
    return CheckAndEstablishConnection(false, c.search, false, true);
}

void SessionCycle::ApplyConnectChoice(const ConnectChoice &c)
{
    m_p.m_bModem = c.modem;
    if (c.modem) {
        m_p.m_bRedial = c.picked;
        m_p.SetModemConnection(c.entryName, c.number, m_p.m_bRedial, c.phoneBook);
        return;
    }
    m_p.m_bRedial = 0;
    using session::profile::equalsNoCase;
    const bool accountDiffers = !c.account.empty() && !equalsNoCase(c.account, m_p.m_strAccount);
    const bool serverDiffers = !equalsNoCase(c.server, m_p.m_server);
    if (!serverDiffers && !accountDiffers && equalsNoCase(c.address, m_p.m_ip) && c.port == m_p.m_wIPPort &&
        c.serverKind == m_p.m_bySrvKind && c.serverMode == m_p.m_bySrvFlags && c.comPort == m_p.m_nCom) {
        // The same host: a password typed for it is still the one to log in with.
        if (!c.password.empty()) {
            m_p.m_strPassword = session::profile::StoredPassword(c.password);
            m_p.WriteTempProfile(false);
        }
        return;
    }
    m_p.m_bySrvFlags = c.serverMode;
    m_p.m_bySrvKind = c.serverKind;
    m_p.m_ip = c.address;
    m_p.m_wIPPort = c.port;
    m_p.m_nCom = c.comPort;
    if (accountDiffers) {
        m_p.m_strAccount = c.account;
        m_p.m_bAccountFixed = 1;
    }
    if (serverDiffers) {
        m_p.m_server = c.server;
        // The account of one server is no login on another, unless the user named it for this one.
        if (c.account.empty()) {
            m_p.m_strAccount.clear();
            m_p.m_strPassword.clear();
        }
    }
    if (m_p.m_strProfileFile.empty()) {
        m_p.m_profileserver = m_p.m_server;
        m_p.m_profileip = m_p.m_ip;
        m_p.m_wFileIPPort = m_p.m_wIPPort;
        m_p.m_wFileComPort = m_p.m_nCom;
    }
    // A choice without a password keeps the stored one (or what the server change left).
    if (!c.password.empty())
        m_p.m_strPassword = session::profile::StoredPassword(c.password);
    if (m_p.m_profileserver.empty() && m_p.m_profileip.empty()) {
        m_p.m_bModified = 1;
        session::profile::shell().notify(session::profile::change::kConnection);
    }
    m_p.WriteTempProfile(false);
}

} // namespace connection
