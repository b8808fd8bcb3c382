// One outgoing data-modem call over a modem that speaks V.250 AT commands on a serial device:
// set-up, dial with the number checked, the dialing wait, the connection handed to the serial
// line, and the hang-up. Main thread only; every wait lets the program's messages through.
//
// Each connection has its own owner (the dialing dialog, which shows the status texts and may
// cancel) and its own target for the loss of its call: nothing of one call reaches another.
#pragma once

#include "serial/modem/CallState.h"
#include "serial/modem/ModemConfig.h"
#include "serial/modem/ModemDevice.h"
#include "serial/modem/ModemPort.h"
#include "serial/phonebook/PhoneBook.h"

#include "platform/message.h"
#include "platform/messagetarget.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace serial::modem {

// Posted to the connection's loss target when a connected call ends by itself (carrier lost,
// the line closed); the cause in words is the message's data. A call that never connected
// posts nothing.
inline constexpr platform::MessageId WM_MODEMCONNECTIONLOST = platform::WM_USER + 2604;

// What the dialing dialog does for the call.
class CallOwner {
public:
    virtual ~CallOwner() = default;
    // A status text for one of the dialog's status lines (0 the first).
    virtual void showStatus(unsigned line, const std::string &text) = 0;
    // A failure the user must read (a message box).
    virtual void showError(const std::string &text) = 0;
    // The user cancelled the call.
    virtual bool abortRequested() = 0;
    // A Yes/No question; true for Yes.
    virtual bool ask(const std::string &) { return false; }
};

class CTapiConnection final : public platform::MessageTarget {
public:
    // `modems` is the user's list; an entry dials with the modem its device name names.
    explicit CTapiConnection(std::vector<ModemDevice> modems, const phonebook::CDialEntry *entry = nullptr);
    // Closes the line, which drops DTR (the owner hangs up first).
    ~CTapiConnection() override;

    // Where WM_MODEMCONNECTIONLOST goes; 0: nowhere.
    void setLossTarget(platform::TargetId target) { m_lossTarget = target; }
    // The book's record of the modem the entry dials with: its configuration block gives the
    // call's settings. A record without one gets a new block at the next dial.
    void setDeviceRecord(phonebook::DeviceRecord record) { m_device = std::move(record); }
    // The record as the connection holds it now, for the book to keep.
    const phonebook::DeviceRecord &deviceRecord() const { return m_device; }
    // The settings of the record's block; nullopt when it holds none.
    std::optional<MODEMSETTINGS> GetModemCfg() const { return modem::GetModemCfg(m_device.config); }
    // Stores the call set-up time, inactivity time, speaker volume and mode into the record
    // (a new block when it has none); false when its block holds no settings. The modem hears
    // of them at the next dial.
    bool SetModemCfg(const MODEMSETTINGS &settings);
    // What the next dial tells the modem.
    CallSettings settings() const;
    // How long a failure's text stays shown before DialCall returns (5 s; tests use 0).
    void setFailureHold(std::chrono::milliseconds hold) { m_failureHold = hold; }
    // The extra time the dialing wait gives the modem after S7 before it ends the attempt (10 s).
    void setDialMargin(std::chrono::seconds margin) { m_dialMargin = margin; }

    // Dials `number` (empty: the entry's phone, else that of the connection's entry) with the
    // modem of the entry and waits for the call's outcome. True once connected. Failures show
    // their reason through the owner (may be null); nothing is posted for them.
    bool DialCall(const phonebook::CDialEntry *entry, CallOwner *owner, std::string_view number = {},
                  std::string_view displayName = {});
    // Ends the call: DTR dropped, or "+++" between guard times and ATH0 where the device has
    // no DTR; then the line is closed. True also when there was nothing to end.
    bool HangupCall();
    // The flag the hang-up box's Cancel sets (non-zero): the hang-up stops waiting for the
    // modem and closes the line at once, which drops DTR where the device has it.
    int *hangUpCancelFlag() { return &m_hangUpCancel; }

    bool IsConnected() const { return m_bConnected && m_port.isOpen(); }
    // A new descriptor of the connected line for the serial line, which owns it; -1 when not
    // connected. The connection keeps its own to hang up with.
    int GetCommHandle() const;
    const std::string &device() const { return m_port.device(); }
    // The rate of CONNECT; false when not connected or the modem named none.
    bool GetConnectionRate(uint32_t &rate) const;
    // Milliseconds since dialing started; 0 before.
    uint64_t GetElapsed() const;
    const std::string &lastMessage() const { return m_strLastMsg; }
    const phonebook::CDialEntry *entry() const { return m_entry ? &*m_entry : nullptr; }

    // The serial line that has the call met its end (end of file or the tty's hang-up): the
    // call is lost. Nothing happens unless the call is connected.
    void LineEnded(const std::string &why);

private:
    using Clock = std::chrono::steady_clock;
    enum class Wait { Result, Aborted, TimedOut, Ended };

    const ModemDevice *findModem(const phonebook::CDialEntry *entry) const;
    bool openModem(const ModemDevice &modem);
    bool command(const std::string &line, std::chrono::milliseconds bound);
    Wait waitForResult(Clock::time_point deadline, bool abortable, AtResult &result);
    void pumpFor(std::chrono::milliseconds span);
    bool MakeCall(const std::string &dial);
    void lose(const std::string &why);
    void DispMsg(const std::string &text, unsigned line = 0);
    void fail(const std::string &text);
    void ShowTextFor(std::chrono::milliseconds span);
    void offerLongerSetup(uint64_t tookMs);
    platform::LResult onTimer(const platform::Message &m);

    static const platform::MessageHandler kHandlers[];

    std::vector<ModemDevice> m_modems;
    std::optional<phonebook::CDialEntry> m_entry;
    ModemPort m_port;
    std::string m_input; // what the modem sent that is not a whole line yet
    phonebook::DeviceRecord m_device;
    CallSettings m_settings; // of the call being made
    std::string m_modemName;
    CallOwner *m_pOwnerWnd = nullptr;
    platform::TargetId m_lossTarget = 0;
    int m_hangUpCancel = 0;
    std::chrono::milliseconds m_failureHold{5000};
    std::chrono::seconds m_dialMargin{10};
    std::optional<Clock::time_point> m_dialStart;
    std::string m_strPrefix;
    std::string m_strLastMsg;
    uint32_t m_rate = 0;
    bool m_bTapiInUse = false;
    bool m_bConnected = false;
    bool m_bDialing = false; // a dial command is out and the modem has not said how it ended
    bool m_bStoppingCall = false;
    bool m_bCallAborted = false;
};

} // namespace serial::modem
