// The link's description; see ConnectionText.h.
#include "connection/ConnectionText.h"

#include "session/SessionStrings.h"
#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"

namespace connection {

std::string GetConnectionText(session::profile::CProfile &p, std::string *out1, std::string *out2)
{
    // The reference makes each write below land in the profile itself. The reset drops what an
    // earlier link left, so entries 2 and 4, which no branch fills, end up empty.
    std::array<std::string, 5> &parts = p.m_ConnText;
    parts = {};
    std::string line;
    if (p.m_bModem) {
        if (p.m_pDialEntry) {
            parts[0] = p.m_pDialEntry->name;
            parts[1] = p.m_pDialEntry->phone;
        }
        // Without a dial entry both parts are empty and the line starts as "-". An entry "Office"
        // with the number "5551234" and a rate of 33600 gives "Office-5551234-33600 bps".
        line = parts[0] + "-" + parts[1];
        if (const uint32_t rate = cycleShell().modemConnectionRate(); rate != 0)
            line.append("-").append(std::to_string(rate)).append(" bps");
        parts[3] = msg::format(msg::kModemLink);
    } else if (p.m_nCom != 0) {
        line = p.GetAddressText();
        // Splits at the first colon; without one, substr(0, npos) keeps the whole text and the
        // second part stays empty.
        const size_t colon = line.find(':');
        parts[0] = line.substr(0, colon);
        parts[1] = colon == std::string::npos ? std::string() : line.substr(colon + 1);
        parts[3] = msg::format(msg::kComLink);
    } else {
        line = p.GetAddressText();
        parts[0] = p.m_server == p.m_ip ? std::string() : p.m_server;
        parts[1] = line;
        parts[3] = msg::format(msg::kNetworkLink);
    }
    if (out1)
        *out1 = parts[0];
    if (out2)
        *out2 = parts[1];
    return line;
}

void ShowConnectionStatus(session::profile::CProfile &p, const std::string &address, uint16_t port)
{
    GetConnectionText(p);
    // Must come after GetConnectionText, which resets all five texts. An empty address or port 0
    // keeps the profile's own address text.
    if (!address.empty() && port != 0)
        p.m_ConnText[1] = address + ":" + std::to_string(port) + " [ " + (p.m_bTcpService ? "TCP" : "UDP") + " ]";
    cycleShell().showProgressTexts(p.m_ConnText);
}

void ShowConnectingStatus(const session::profile::CProfile &p, unsigned secondsLeft)
{
    CycleShell &app = cycleShell();
    const std::string where =
        app.serialLine() ? std::string() : "IP " + p.m_ip + ":" + std::to_string(p.m_wIPPort);
    // These numbers belong to formatSessionText; kTexts has no entries for them, so msg::format
    // cannot stand in here.
    app.setStatusText(session::formatSessionText(62006, p.m_server.c_str(), where.c_str()) +
                      session::formatSessionText(62003, int(secondsLeft)));
    if (app.hasProgressBox())
        app.showCountDown(session::formatSessionText(62024, int(secondsLeft)));
}

} // namespace connection
