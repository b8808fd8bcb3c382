// The request values of a profile.
#include "session/cycle/PacketValues.h"

#include "session/crypt/password_scrambler.h"
#include "session/cycle/HostIdentity.h"

namespace session::cycle {
namespace {

std::string trimBlanks(std::string s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

PacketProfile packetValues(const profile::CProfile &p)
{
    PacketProfile v;
    v.addressText = p.m_ip;
    v.serverName = p.m_server;
    v.port = p.m_wIPPort;
    v.lastUsedPort = p.m_lastport;
    v.useTcp = p.m_bTcpService != 0;
    v.timeOut = p.m_nTimeOut;
    v.hostgateMode = p.m_bHostgateMode != 0;
    v.process = uint16_t(p.m_process);
    v.instance = uint16_t(p.m_instance);
    v.oldInstance = uint16_t(p.m_oldinstance);
    v.ipOwn = p.m_IPOwn;
    v.terminalClass = uint16_t(p.m_nTermClass);
    v.rows = uint8_t(p.m_nRows);
    v.cols = uint8_t(p.m_nCols);
    v.account = p.m_strAccount;
    if (!p.m_strPassword.empty())
        v.password = trimBlanks(crypt::PasswordScrambler().UnscramblePassword(p.m_strPassword));
    v.printerClass = p.m_wPrtClass;
    v.keyboardCode = p.m_strKeyboard;
    v.printerNumber = uint8_t(p.m_wPrtNum);
    v.pageLength = uint8_t(p.m_wPageLen);
    v.lineLength = uint8_t(p.m_wLineLen);
    v.connectionMode = ComputeServerMode(p.m_bDwmWanted && p.m_bDwmAllowed, applicationDwmSettings());
    v.lights = p.m_byLights == 0xFF ? 0 : p.m_byLights;
    return v;
}

} // namespace session::cycle
