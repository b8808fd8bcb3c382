/*
 * Places, watches and ends a modem call over a tty by sending AT commands and reading the result
 * lines. DialCall checks the number, prepares the modem with openModem and dials with MakeCall; a
 * failure once the port is open goes through HangupCall, which closes it and frees the line.
 * Waiting pumps messages, so other calls can enter the object meanwhile, and m_bTapiInUse and
 * m_bStoppingCall guard against that. Once connected, a timer watches the line, and lose hangs up
 * and posts the reason to m_lossTarget.
 */
#include "serial/modem/CTapiConnection.h"

#include "serial/modem/DialNumber.h"
#include "serial/modem/ModemList.h"
#include "serial/modem/ModemStrings.h"

#include "platform/messagepump.h"
#include "platform/messagequeue.h"

#include <algorithm>
#include <cctype>

#include <fcntl.h>

namespace serial::modem {
namespace {

using namespace std::chrono_literals;

constexpr platform::TimerId kWatchTimer = 1;
// How often a connected call looks at the carrier and the line.
constexpr auto kWatchPeriod = 250ms;
// A set-up command must be answered within this.
constexpr auto kCommandTime = 3s;
// The escape's guard time (S12 = 50, in fiftieths of a second, as the driver leaves it), with
// a little more so that the modem's timer surely ran out.
constexpr auto kGuardTime = 1100ms;
// How long DTR stays low for the modem to hang up (it must see it low for more than S25).
constexpr auto kDtrDropTime = 600ms;
// A line that never ends is noise, not a result.
constexpr size_t kLineCap = 4096;
constexpr auto kPollSlice = 20ms;

// Takes the next whole line out of what the modem sent; false when none is complete.
bool takeLine(std::string &input, std::string &line)
{
    // Either character ends a line, so "\r\nOK\r\n" comes out as two empty lines, "OK" and one
    // more empty line.
    const size_t end = input.find_first_of("\r\n");
    if (end == std::string::npos) {
        if (input.size() > kLineCap)
            input.clear();
        return false;
    }
    line = input.substr(0, end);
    input.erase(0, end + 1);
    return true;
}

} // namespace

const platform::MessageHandler CTapiConnection::kHandlers[] = {
    platform::handler<&CTapiConnection::onTimer>(platform::WM_TIMER),
};

CTapiConnection::CTapiConnection(std::vector<ModemDevice> modems, const phonebook::CDialEntry *entry)
    : MessageTarget(kHandlers), m_modems(std::move(modems))
{
    if (entry)
        m_entry = *entry;
}

CTapiConnection::~CTapiConnection() = default;

// An entry without a device name gets the first modem, while a name that is not found gives null
// rather than another modem.
const ModemDevice *CTapiConnection::findModem(const phonebook::CDialEntry *entry) const
{
    const std::string &wanted = entry ? entry->deviceName : std::string();
    if (wanted.empty())
        return m_modems.empty() ? nullptr : &m_modems.front();
    const auto at = FindDeviceByName(m_modems, wanted);
    return at >= 0 && size_t(at) < m_modems.size() ? &m_modems[size_t(at)] : nullptr;
}

CallSettings CTapiConnection::settings() const
{
    const auto s = GetModemCfg();
    return s ? CallSettingsOf(*s) : CallSettings{};
}

bool CTapiConnection::SetModemCfg(const MODEMSETTINGS &settings)
{
    if (m_device.config.empty()) {
        m_device.config = NewDevConfig(settings);
        return true;
    }
    // The modem:: prefix is needed to reach the free function; the bare name would find this
    // method.
    return modem::SetModemCfg(m_device.config, settings);
}

bool CTapiConnection::DialCall(const phonebook::CDialEntry *entry, CallOwner *owner, std::string_view number,
                               std::string_view displayName)
{
    m_pOwnerWnd = owner;
    m_bCallAborted = false;
    m_hangUpCancel = 0;
    if (entry)
        m_entry = *entry;
    const phonebook::CDialEntry *dialled = entry ? entry : this->entry();
    const std::string typed(!number.empty() ? std::string(number) : dialled ? dialled->phone : std::string());
    bool done = false;
    std::string why;
    // The number, the line and the modem are checked before the port is opened. openModem reports
    // its own failures, so the chain needs no last branch.
    if (typed.empty()) {
        fail(ModemText(kNoNumber));
    } else if (const auto dial = DialableNumber(typed, &why); !dial) {
        fail(ModemText(kNumberRefused, {typed, why}));
    } else if (m_bTapiInUse) {
        fail(ModemText(kLineInUse));
    } else if (m_modems.empty()) {
        fail(ModemText(kNoModems));
    } else if (const ModemDevice *modem = findModem(dialled); !modem) {
        fail(ModemText(kNoDevice));
    } else if (openModem(*modem)) {
        m_strPrefix = displayName.empty() ? typed : std::string(displayName);
        done = MakeCall(*dial);
        if (!done) {
            // Both are taken before HangupCall, which resets m_dialStart, so that GetElapsed would
            // give 0, and whose ATH0 can overwrite m_strLastMsg when it fails.
            const std::string reason = m_strLastMsg;
            const uint64_t took = GetElapsed();
            HangupCall();
            if (!m_bCallAborted)
                offerLongerSetup(took);
            // The reason keeps a line of its own: a line of the progress shows one line of text.
            if (m_bCallAborted) {
                DispMsg(ModemText(kCallCancelled));
            } else {
                DispMsg(ModemText(kCallFailed));
                DispMsg(reason, 1);
            }
        }
    }
    if (!done)
        ShowTextFor(m_failureHold);
    m_pOwnerWnd = nullptr;
    return done;
}

bool CTapiConnection::openModem(const ModemDevice &modem)
{
    std::string why;
    if (!m_port.open(modem.tty, modem.speed, why)) {
        fail(ModemText(kModemNotOpened, {modem.name, why}));
        return false;
    }
    m_modemName = modem.name;
    // Must be set before the first command: HangupCall does nothing while it is false, and the
    // failure paths below rely on it to close the port.
    m_bTapiInUse = true;
    m_input.clear();
    if (m_device.config.empty())
        m_device.config = NewDevConfig();
    if (m_device.name.empty())
        m_device.name = modem.name;
    // A snapshot for this call: MakeCall takes its time limit from the same values that go into S7
    // here, and a later change counts from the next opening.
    m_settings = settings();
    const CallSettings &s = m_settings;
    // Echo off and worded results come first, since answers are read as lines of text. A setup
    // time of 60 with volume 2 and mode 1 gives "ATS7=60L2M1"; larger values are cut to fit.
    std::vector<std::string> commands{
        "ATE0V1Q0X4",
        "ATS7=" + std::to_string(std::min<uint32_t>(s.callSetupSeconds, 255)) + "L" +
            std::to_string(std::min<uint32_t>(s.speakerVolume, 3)) + "M" + std::to_string(std::min<uint32_t>(s.speakerMode, 3))};
    if (!modem.init.empty()) {
        if (const std::string bad = CheckModem(modem, {}); !bad.empty()) {
            fail(ModemText(kModemRefused, {modem.name, modem.init, bad}));
            HangupCall();
            return false;
        }
        // An init string of "&F1" is sent as "AT&F1", while "at&f1" goes out as it stands. The
        // casts keep negative values away from toupper.
        const bool prefixed = modem.init.size() >= 2 && std::toupper(static_cast<unsigned char>(modem.init[0])) == 'A' &&
                              std::toupper(static_cast<unsigned char>(modem.init[1])) == 'T';
        commands.push_back(prefixed ? modem.init : "AT" + modem.init);
    }
    for (const std::string &c : commands) {
        if (!command(c, kCommandTime)) {
            HangupCall();
            return false;
        }
    }
    return true;
}

// Reports its own failures, so callers just clean up. The deadline is fixed once, and skipped
// results do not lengthen the wait.
bool CTapiConnection::command(const std::string &line, std::chrono::milliseconds bound)
{
    if (!m_port.write(line + "\r")) {
        fail(ModemText(kModemRefused, {m_modemName, line, "the line cannot be written"}));
        return false;
    }
    const auto deadline = Clock::now() + bound;
    AtResult result;
    for (;;) {
        switch (waitForResult(deadline, false, result)) {
        case Wait::Result:
            if (result.code == AtCode::Ok)
                return true;
            if (result.code == AtCode::Error) {
                fail(ModemText(kModemRefused, {m_modemName, line, "ERROR"}));
                return false;
            }
            continue; // a late result of what came before (NO CARRIER after an abort)
        case Wait::Ended: fail(ModemText(kModemRefused, {m_modemName, line, "the line was closed"})); return false;
        default: fail(ModemText(kModemRefused, {m_modemName, line, "no answer"})); return false;
        }
    }
}

// Lines already received are used up before the abort and time checks, so a result in the buffer
// wins over a deadline that has passed. m_hangUpCancel counts during a hang-up alone.
CTapiConnection::Wait CTapiConnection::waitForResult(Clock::time_point deadline, bool abortable, AtResult &result)
{
    for (;;) {
        std::string line;
        while (takeLine(m_input, line)) {
            result = ParseResult(line);
            if (result.code != AtCode::NotAResult)
                return Wait::Result;
        }
        if (abortable && m_pOwnerWnd && m_pOwnerWnd->abortRequested())
            return Wait::Aborted;
        if (m_bStoppingCall && m_hangUpCancel)
            return Wait::Aborted;
        if (Clock::now() >= deadline)
            return Wait::TimedOut;
        if (m_port.readSome(m_input, kPollSlice) == ModemPort::Read::Ended)
            return Wait::Ended;
        platform::peekAndPump();
    }
}

void CTapiConnection::pumpFor(std::chrono::milliseconds span)
{
    platform::pumpUntil([this] { return m_bStoppingCall && m_hangUpCancel; }, span);
}

// Leaves m_bDialing true when the attempt was aborted, timed out or lost the port; HangupCall then
// knows that it must end the dialling with a character. One deadline covers the whole attempt, so
// ringing does not extend it.
bool CTapiConnection::MakeCall(const std::string &dial)
{
    m_dialStart = Clock::now();
    m_rate = 0;
    m_bDialing = true;
    DispMsg(CallStateText({CallState::Dialing}, 0));
    if (!m_port.write("ATD" + dial + "\r")) {
        DispMsg(CallStateText({CallState::Disconnected, DisconnectMode::Unknown}, 0));
        return false;
    }
    // The modem gives up after S7; a modem that says nothing is not waited for beyond that.
    const auto limit = std::chrono::seconds(std::min<uint32_t>(m_settings.callSetupSeconds, 255)) + m_dialMargin;
    const auto deadline = Clock::now() + limit;
    AtResult result;
    for (;;) {
        switch (waitForResult(deadline, true, result)) {
        case Wait::Aborted: m_bCallAborted = true; return false;
        case Wait::TimedOut: DispMsg(ModemText(kNoDialResult, {std::to_string(limit.count())})); return false;
        case Wait::Ended: DispMsg(CallStateText({CallState::Disconnected, DisconnectMode::Unknown}, 0)); return false;
        case Wait::Result: break;
        }
        if (result.code == AtCode::Ring) {
            DispMsg(CallStateText({CallState::Ringback}, 0));
            continue;
        }
        m_bDialing = false; // the modem said how the attempt ended
        if (result.code != AtCode::Connect) {
            const CallEvent event = result.code == AtCode::Ok ? CallEvent{CallState::Idle} : CallEventOf(result.code);
            DispMsg(CallStateText(event, 0));
            return false;
        }
        m_rate = result.rate;
        m_bConnected = true;
        // From now on a dropped carrier hangs the tty up, which the serial line sees as its end.
        m_port.followCarrier(true);
        setTimer(kWatchTimer, kWatchPeriod);
        DispMsg(CallStateText({CallState::Connected}, m_rate));
        return true;
    }
}

// Returns true in each case. A call that arrives while another hang-up is pumping messages returns
// at once.
bool CTapiConnection::HangupCall()
{
    if (m_bStoppingCall || !m_bTapiInUse)
        return true;
    m_bStoppingCall = true;
    killTimer(kWatchTimer);
    // Remembered and then cleared before any pumping, so that onTimer and lose ignore the carrier
    // drop this hang-up causes.
    const bool connected = m_bConnected;
    m_bConnected = false;
    if (m_port.isOpen() && !m_port.ended()) {
        // Must come before DTR drops, or the lost carrier would hang up the tty before ATH0 could
        // be sent.
        m_port.followCarrier(false);
        if (connected) {
            if (m_port.setDtr(false)) {
                pumpFor(kDtrDropTime);
                m_port.setDtr(true);
            } else {
                // No DTR on this device: the escape, with silence on both sides of it.
                pumpFor(kGuardTime);
                AtResult ok;
                // Sent without a carriage return. The wait of 1.1 + 2 seconds covers the silence
                // after the escape as well as the answer, which is not examined.
                if (m_port.write("+++"))
                    waitForResult(Clock::now() + kGuardTime + 2s, false, ok);
            }
        } else if (m_bDialing) {
            // Any character ends a call attempt that is still going on.
            AtResult ended;
            if (m_port.write("\r"))
                waitForResult(Clock::now() + 2s, false, ended);
        }
        // Leftover results could otherwise be taken for the answer to ATH0.
        m_input.clear();
        if (!m_hangUpCancel)
            command("ATH0", kCommandTime);
    }
    // m_bTapiInUse stays set until the port is closed, so a DialCall arriving during the hang-up
    // is told that the line is in use.
    m_port.close();
    m_input.clear();
    m_dialStart.reset();
    m_bDialing = false;
    m_bTapiInUse = false;
    m_bStoppingCall = false;
    return true;
}

// Gives a duplicate that the caller owns and must close, so it stays open when m_port closes its
// own; -1 without a connection or when duplicating fails.
int CTapiConnection::GetCommHandle() const
{
    return IsConnected() ? ::fcntl(m_port.fd(), F_DUPFD_CLOEXEC, 0) : -1;
}

bool CTapiConnection::GetConnectionRate(uint32_t &rate) const
{
    if (!IsConnected() || m_rate == 0)
        return false;
    rate = m_rate;
    return true;
}

uint64_t CTapiConnection::GetElapsed() const
{
    if (!m_dialStart)
        return 0;
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *m_dialStart).count());
}

void CTapiConnection::LineEnded(const std::string &why) { lose(why); }

// Hangs up before posting, so the receiver finds the line free. The local text is posted because a
// failing ATH0 may replace m_strLastMsg.
void CTapiConnection::lose(const std::string &why)
{
    if (!m_bConnected || m_bStoppingCall)
        return;
    const std::string text = CallStateText({CallState::Disconnected, DisconnectMode::Normal}, 0) + ": " + why;
    m_strLastMsg = text;
    HangupCall();
    if (m_lossTarget)
        platform::postMessage(m_lossTarget, WM_MODEMCONNECTIONLOST, 0, 0, std::vector<uint8_t>(text.begin(), text.end()));
}

platform::LResult CTapiConnection::onTimer(const platform::Message &)
{
    if (!m_bConnected || m_bStoppingCall)
        return 0;
    if (m_port.ended())
        lose("the modem line was closed");
    else if (m_port.carrier() == false)
        lose("the carrier was lost");
    return 0;
}

// Silent during a hang-up, so the last progress text stays. An empty text goes to the owner but
// leaves m_strLastMsg alone.
void CTapiConnection::DispMsg(const std::string &text, unsigned line)
{
    if (m_bStoppingCall)
        return;
    if (!text.empty())
        m_strLastMsg = text;
    if (m_pOwnerWnd)
        m_pOwnerWnd->showStatus(line, text.empty() || m_strPrefix.empty() ? text : m_strPrefix + " - " + text);
}

void CTapiConnection::fail(const std::string &text)
{
    m_strLastMsg = text;
    if (m_pOwnerWnd)
        m_pOwnerWnd->showError(text);
}

// With a timer of 30, a call that failed after 31000 ms gets the offer and one after 12000 ms does
// not. The new value reaches the modem at the next openModem.
void CTapiConnection::offerLongerSetup(uint64_t tookMs)
{
    // A call that failed after as long as the modem waits may only need it to wait longer.
    constexpr uint32_t kLonger = 60;
    auto s = GetModemCfg();
    if (!s || !m_pOwnerWnd || s->dwCallSetupFailTimer >= kLonger || tookMs < uint64_t(s->dwCallSetupFailTimer) * 1000)
        return;
    if (!m_pOwnerWnd->ask(ModemText(kOfferLongerSetup, {std::to_string(s->dwCallSetupFailTimer), std::to_string(kLonger)})))
        return;
    s->dwCallSetupFailTimer = kLonger;
    if (!SetModemCfg(*s))
        m_pOwnerWnd->showError(ModemText(kLongerSetupNotStored, {std::to_string(kLonger)}));
}

// Needs the owner, so DialCall runs it before clearing m_pOwnerWnd.
void CTapiConnection::ShowTextFor(std::chrono::milliseconds span)
{
    if (span.count() > 0 && m_pOwnerWnd)
        pumpFor(span);
}

} // namespace serial::modem
