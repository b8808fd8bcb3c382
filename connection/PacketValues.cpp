// The request values of a profile.
#include "connection/PacketValues.h"

#include "session/crypt/password_scrambler.h"
#include "connection/CycleShell.h"
#include "connection/HostIdentity.h"

namespace connection {
namespace {

// Removes blanks only, not tabs, and gives an empty text when there is nothing else. For " ab  " b
// is 1 and the last kept character is at 2, so "ab" is returned.
std::string trimBlanks(std::string s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

// Every field is named here, in the order PacketProfile declares them, so none is left at a
// default by oversight.
session::PacketProfile packetValues(const session::profile::CProfile &p)
{
    // The casts keep the low bits only: an instance of -1 becomes 65535, and 300 rows would become
    // 44. An empty password bypasses the unscrambler and stays empty. Lights of 0xFF are sent as
    // 0. The connection mode is computed during this call, and the remote GUI counts in it only
    // when it is both wanted and still allowed, so the values must be built again after either
    // flag changes, as WhoLoop does on each pass.
    return session::PacketProfile{
        .addressText = p.m_ip,
        .serverName = p.m_server,
        .port = p.m_wIPPort,
        .lastUsedPort = p.m_lastport,
        .useTcp = p.m_bTcpService != 0,
        .timeOut = p.m_nTimeOut,
        .hostgateMode = p.m_bHostgateMode != 0,
        .process = uint16_t(p.m_process),
        .instance = uint16_t(p.m_instance),
        .oldInstance = uint16_t(p.m_oldinstance),
        .ipOwn = p.m_IPOwn,
        .clientName = cycleShell().localHostName(),
        .terminalClass = uint16_t(p.m_nTermClass),
        .rows = uint8_t(p.m_nRows),
        .cols = uint8_t(p.m_nCols),
        .account = p.m_strAccount,
        .password = p.m_strPassword.empty()
                        ? std::string()
                        : trimBlanks(session::crypt::PasswordScrambler().UnscramblePassword(p.m_strPassword)),
        .printerClass = p.m_bWinOnly ? p.m_wWinOnlyPrtClass : p.m_wPrtClass,
        .keyboardCode = p.m_strKeyboard,
        .printerNumber = uint8_t(p.m_wPrtNum),
        .pageLength = uint8_t(p.m_wPageLen),
        .lineLength = uint8_t(p.m_wLineLen),
        .connectionMode = ComputeServerMode(p.m_bDwmWanted && p.m_bDwmAllowed, applicationDwmSettings()),
        .lights = uint8_t(p.m_byLights == 0xFF ? 0 : p.m_byLights),
    };
}

} // namespace connection
