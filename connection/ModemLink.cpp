// Modem links: the connection over the profile's phone book entry, the new call after a call
// dropped, and what the QCOM session decides (the bytes of its exchange, the permissions of
// file transfer, the texts of the link).
#include "connection/SessionCycle.h"

#include "session/SessionTrace.h"
#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"

#include "serial/qcom/CQcom.h"

namespace connection {

SessionCycle::~SessionCycle() = default;

bool SessionCycle::ModemConnect(bool bSerialStart)
{
    // Without an entry of its own the profile takes the default profile's; without that
    // either, the phone book lets the user pick one.
    const std::string &defaults = cycleShell().defaultProfilePath;
    if (!m_p.m_pDialEntry && !defaults.empty())
        m_p.ReadModem(defaults, true);
    m_p.m_bModem = 1;
    return CheckAndEstablishConnection(false, false, true, bSerialStart);
}

bool SessionCycle::ModemReconnect(const std::string &cause, bool bAsk)
{
    CycleShell &app = cycleShell();
    if (m_p.m_nCom == 0 && !m_p.m_bModem)
        return false;
    if (m_pQcom && m_pQcom->IsExchangeActive()) {
        // The exchange fails at its next step; its connection attempt reports that.
        m_pQcom->OnModemConnectionLost();
        return false;
    }
    m_pQcom.reset();
    app.DeleteSerialLine();
    app.changeState(false);
    const session::profile::DialEntry *e = m_p.m_pDialEntry.get();
    if (!e)
        return false;
    const std::string why = cause.empty() ? std::string() : "\n[" + cause + "]";
    if (!bAsk) {
        app.ask({msg::kModemCallLost, msg::format(msg::kModemCallLost, e->name, e->phone, why), Buttons::Ok});
        return false;
    }
    const std::string question = msg::format(msg::kModemCallLostAsk, why, e->name, e->phone) + "\n\n" +
                                 msg::format(msg::kRedialQuestion);
    if (app.ask({msg::kModemCallLostAsk, question, Buttons::YesNo}) != session::IDYES)
        return false;
    m_p.m_bRedial = 1;
    session::trace("\nModemReconnect(%s): dialling %s again", cause.c_str(), e->phone.c_str());
    return CheckAndEstablishConnection(false, true, true, true);
}

bool SessionCycle::PassToQcom(std::span<const uint8_t> bytes)
{
    if (!m_pQcom || !m_pQcom->IsExchangeActive())
        return false;
    m_pQcom->PutCars(bytes);
    return true;
}

bool SessionCycle::QcomPermission10() const { return !m_pQcom || m_pQcom->CanReceiveFiles(); }

bool SessionCycle::QcomPermission08() const { return !m_pQcom || m_pQcom->CanSendFiles(); }

std::string SessionCycle::GetQcomPermissionsText() const
{
    return m_pQcom ? m_pQcom->FormatPermissions(false) : serial::qcom::FormatQcomPermissions(0xFFFF, false);
}

std::string SessionCycle::GetQcomModeText() const
{
    return msg::format(m_pQcom ? msg::kQcomModeOn : msg::kQcomModeOff);
}

bool SessionCycle::ReopenSerialLink()
{
    CycleShell &app = cycleShell();
    // The line's QCOM session went with the line; the host session is started as it was
    // the first time (asked for, or taken as there on a line whose host speaks when woken).
    m_pQcom.reset();
    const bool request = !m_startAssumed;
    const std::string link = m_p.m_bModem && m_p.m_pDialEntry ? m_p.m_pDialEntry->name
                                                               : "COM" + std::to_string(m_p.m_nCom);
    m_p.m_bRedial = m_p.m_bModem;
    while (!CheckAndEstablishConnection(false, false, true, request)) {
        const std::string text = msg::format(msg::kReconnectFailed, link, std::to_string(m_p.m_process));
        if (app.ask({msg::kReconnectFailed, text, Buttons::RetryCancel}) != session::IDRETRY || app.endsWithThisSession())
            return false;
        m_p.m_bRedial = m_p.m_bModem;
    }
    return true;
}

} // namespace connection
