// Orphan sessions: host sessions of this instance number that no live local instance holds,
// taken over with the user's consent or offered for stopping; and the recent-connections
// entry of a successful attempt.
#include "connection/SessionCycle.h"

#include "session/SessionTrace.h"
#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"
#include "connection/PacketValues.h"
#include "session/profile/CMruList.h"

#include <strings.h>

#include <ctime>

namespace connection {
namespace {

// Blanks and tabs inside the text stay. For "  SKIP " b is 2 and the last kept character is at 5,
// so 4 characters from 2 are returned.
std::string trimmedSetting(std::string s)
{
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

enum class TakeOver { Ask, Never, Always };

// "PROMPT" (and a missing value, the default) asks, "SKIP" never takes over, any other value
// always does.
TakeOver takeOverRule(const std::string &setting)
{
    const std::string s = trimmedSetting(setting);
    if (s.empty() || ::strcasecmp(s.c_str(), "PROMPT") == 0)
        return TakeOver::Ask;
    if (::strcasecmp(s.c_str(), "SKIP") == 0)
        return TakeOver::Never;
    return TakeOver::Always;
}

} // namespace

// The result says whether the attempt may go on, not whether an orphan was found: an empty list is
// also true. False means that the list request failed or that the server takes no sessions.
// Whether a session was taken over is told by bReconnect alone.
bool SessionCycle::HaveOrphanes(bool &bReconnect)
{
    CycleShell &app = cycleShell();
    m_sessionCount = 0;
    bReconnect = false;
    // A first attempt from a temporary session file does not look for orphans.
    // CheckAndEstablishConnection sets m_firstAttemptDone when it ends, so later attempts do look.
    if (app.startedFromTempSessionFile() && !m_firstAttemptDone)
        return true;
    const session::PacketProfile values = packetValues(m_p);
    session::CPacketSessionList list(&values);
    if (!list.Do())
        return false;
    if (list.availability() == 0) {
        app.MessageBeep(0);
        ServerError(msg::kServerUnavailable);
        return false;
    }
    m_sessionCount = uint16_t(list.entryCount());
    for (const session::SessionEntry &e : list.sessions()) {
        // A session counts as an orphan only with this instance's number and without a live local
        // session for the same process, instance and address.
        if (e.instance != m_p.m_instance || app.FindLocalSession(e.process, e.instance, m_p.m_ip))
            continue;
        // The option outranks the reconnect setting. With it set, AskStopOrphanSession returns
        // without a question too, so the orphan is left alone.
        const TakeOver rule =
            app.extOptions() & ext::kNoOrphanTakeOver ? TakeOver::Never : takeOverRule(app.reconnectSetting());
        bool yes = rule == TakeOver::Always;
        if (rule == TakeOver::Ask) {
            const std::string who = "PID=" + std::to_string(e.process) + ": [" + e.account.substr(0, 8) + " - " +
                                    e.program.substr(0, 8) + "]";
            yes = app.ask({msg::kPromptReconnect,
                           msg::format(msg::kPromptReconnect, who, "'" + m_p.m_server + "'[" + m_p.m_ip + "]"),
                           Buttons::YesNo}) == session::IDYES;
        }
        if (yes) {
            // These values mark the attempt as a take-over of that host session.
            // CheckAndEstablishConnection clears m_bIsReconnecting when the attempt ends.
            m_p.m_oldinstance = e.instance;
            m_p.m_process = e.process;
            m_p.m_bIsReconnecting = 1;
            bReconnect = true;
        } else {
            // The result is not used: an orphan that stays does not keep the new session from
            // starting.
            AskStopOrphanSession(e);
        }
        // Only the first matching orphan is dealt with in an attempt, whatever the answer was.
        break;
    }
    return true;
}

// True when the option suppresses the question or the orphan has left the host; false when the
// user declines or it was not seen to leave.
bool SessionCycle::AskStopOrphanSession(const session::SessionEntry &entry)
{
    CycleShell &app = cycleShell();
    if (app.extOptions() & ext::kNoOrphanTakeOver)
        return true;
    if (app.ask({msg::kStopOrphan, msg::format(msg::kStopOrphan, std::to_string(entry.process)), Buttons::YesNo}) !=
        session::IDYES)
        return false;
    return StopOrphanSession(entry);
}

// Lends the profile to the orphan: Stop and the WHERE requests work on m_p, so its numbers are put
// there first. Both instance numbers are restored at the end on every path, while the process
// number is left at 0.
bool SessionCycle::StopOrphanSession(const session::SessionEntry &entry)
{
    CycleShell &app = cycleShell();
    const int16_t oldInstance = m_p.m_oldinstance, instance = m_p.m_instance;
    m_p.m_oldinstance = m_p.m_instance = entry.instance;
    m_p.m_process = entry.process;
    Stop();
    bool gone = false;
    // The count-down below is the only progress text while the orphan leaves.
    const bool held = app.holdStatusMessages;
    app.holdStatusMessages = true;
    // Watch the host's list until the orphan has left it, at most the profile's time-out.
    for (int left = std::max(m_p.m_nTimeOut, 1); left > 0 && !session::packetcanceled; --left) {
        app.setStatusText(std::to_string(left));
        app.showCountDown(std::to_string(left));
        // Each pass waits about a second, so the time-out counts roughly in seconds: 30 gives up
        // to 30 requests, and 0 still gives one.
        session::MMDelay(1000, true);
        // Set again before each request because the answer is read back from this field: a value
        // other than the orphan's process means that the host no longer lists it.
        m_p.m_process = entry.process;
        int error = 0;
        bool known = false;
        if (!DoWhereRequest(error, known, true))
            break;
        if (m_p.m_process != entry.process) {
            gone = true;
            app.stopping = false;
            break;
        }
    }
    app.holdStatusMessages = held;
    m_p.m_process = 0;
    m_p.m_oldinstance = oldInstance;
    m_p.m_instance = instance;
    return gone;
}

// Called after a successful attempt has copied the port in use to m_lastport, which is the port
// recorded here.
void SessionCycle::AddToRecentConnections()
{
    CHostEntry record;
    record.m_tLastAccess = int64_t(std::time(nullptr));
    record.m_bModem = uint32_t(m_p.m_bModem);
    record.m_strAcc = m_p.m_strAccount;
    record.m_wVer = m_p.m_wServerVersion;
    record.m_wComPort = m_p.m_nCom;
    record.m_wPort = m_p.m_lastport;
    record.m_strMfgSerial = m_p.m_strHostSerial;
    // A modem session without a phone book entry is recorded by address and server name like a
    // network one.
    if (m_p.m_bModem && m_p.m_pDialEntry) {
        // What the connect dialog dials again when the user picks it.
        record.m_strName = m_p.m_pDialEntry->name;
        record.m_strAddress = m_p.m_pDialEntry->phone;
        record.m_strDevice = m_p.m_pDialEntry->device;
        record.m_strPhBook = m_p.m_strPhoneBook;
    } else {
        record.m_strAddress = m_p.m_ip;
        record.m_strName = m_p.m_server;
    }
    if ((cycleShell().extOptions() & ext::kUseDnsProtocol) && !m_p.m_szHostURL.empty())
        record.m_strURL = m_p.m_szHostURL;
    session::profile::CMruList list;
    list.AddEntry(record);
}

} // namespace connection
