// What the session cycle asks of the application shell beyond the session wire: the questions
// it puts to the user (one entry, so the program shows its message boxes and tests answer
// them), the settings it reads, the application's session sockets and own address, the
// inter-instance locks and the main frame's notices. A stand-in answers as a shell without
// windows would: every question gets its safe answer.
#pragma once

#include "session/SessionShell.h"
#include "connection/RemoteGuiSink.h"
#include "session/profile/DialEntry.h"

#include "serial/phonebook/PhoneBook.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace serial::qcom {
class QcomHost;
}

namespace session::crypt {
class CSimpleEncript;
}

namespace connection {

class SessionCycle;

// The buttons of a question. PortOrCancel is the "server failed" choice: the answer is the
// port to try next, or 0 for Cancel.
enum class Buttons { Ok, YesNo, YesNoDefaultNo, RetryCancel, PortOrCancel };

// One question or notice of the cycle: the resource string number and the formatted text.
struct Question {
    int message = 0;
    std::string text;
    Buttons buttons = Buttons::Ok;
    // A question the user may silence: the key its "do not ask again" choice is kept under
    // (empty: always asked).
    std::string dontAskAgainKey = {};
};

// A warning that the host server is too old, bound to the "WarningToUpgradeQWindows" bit of
// the general flags, which means "show these warnings".
struct UpgradeWarning {
    enum class Box {
        None,           // always shown, without a check box
        DoNotShowAgain, // shown while the bit is on; ticking the box clears it
        KeepWarning,    // always shown; the box shows the bit and sets or clears it
    };
    std::string text;
    Box box = Box::DoNotShowAgain;
    std::string caption = {}, boxText = {}; // empty: the dialog's own
};

// One IPv4 interface of this machine: its address and mask (network order).
struct LocalInterface {
    uint32_t address = 0, mask = 0;
};

// Bits of the second option word the cycle reads.
namespace ext {
inline constexpr uint32_t kAskQWindowsPreferred = 0x2, kUseDnsProtocol = 0x4, kNeverUdpWithQWindows = 0x8,
                          kScriptStartMode = 0x20, kShowRecentConnections = 0x40, kNoOrphanTakeOver = 0x20000, kAlsoClassicBroadcast = 0x80000,
                          kRemoteGuiAllowed = 0x100000;
}
// Bits of the option word the cycle reads.
namespace opt {
inline constexpr uint32_t kAbortConnectionPrompt = 0x2, kOldBroadcast = 4096, kAlwaysListen = 0x10000,
                          kEncryptionDebug = 0x8000000;
}
// General flags the cycle reads.
namespace gen {
inline constexpr uint32_t kExitWoutDisconnect = 0x8000, kQuickClose = 0x40000, kWarningToUpgradeQWindows = 0x40000000;
}
// Activity bits.
namespace activity {
inline constexpr uint32_t kFinishing = 4, kConnecting = 8, kDisconnecting = 0x20, kClosing = 0x1000,
                          kDisconnectLock = 0x2000;
}
// Bits of the window-state word the host's commands set.
namespace wndstate {
inline constexpr uint16_t kHostHoldsFocus = 1;
}
// Bits of the remote-GUI option word ("MultiMedia Preferences").
namespace dwmopt {
inline constexpr uint32_t kNewDisplay = 1, kNewSound = 2, kImages = 4;
}

class CycleShell : public session::SessionShell {
public:
    CycleShell();
    ~CycleShell() override;

    // The one way the cycle asks the user: IDYES, IDNO, IDOK, IDCANCEL or IDRETRY (a port or 0
    // for PortOrCancel). The stand-in answers No, Cancel, OK or 0.
    virtual int ask(const Question &q);
    // The warnings of an older host server, in the program's box with its "do not show again"
    // check; the stand-in shows none.
    virtual void warnUpgrade(const UpgradeWarning &w) { (void)w; }
    // A number typed into a one-field box (the test dialogs); none when cancelled. The
    // stand-in types nothing.
    virtual std::optional<int> askNumber(const std::string &caption, const std::string &prompt,
                                         const std::string &label, int value)
    {
        (void)caption, (void)prompt, (void)label, (void)value;
        return std::nullopt;
    }
    // The session wire's own boxes come here too.
    int messageBox(const std::string &text, session::BoxKind kind) override;

    // Settings.
    virtual uint32_t extOptions() const { return m_extOptions; }
    virtual void setExtOptions(uint32_t word) { m_extOptions = word; }
    virtual unsigned maxSessions() const { return 8; }        // "MaxSessions"
    virtual std::string reconnectSetting() const { return "PROMPT"; } // "Reconnect"
    virtual bool encryptionConfigured() const { return false; }  // "Encriptation"
    virtual bool dwmSupport() const { return false; }            // "DWM Support"
    virtual uint32_t dwmOptions() const { return 0; }            // "MultiMedia Preferences"
    // The application's remote-GUI port value; negative asks the host for its own port.
    virtual int dwmPortValue() const { return 0; }

    // The user's answer to "make this the default port": the Hostgate port or not.
    bool defaultServerIsHostgate() const override { return m_hostgateDefault; }
    virtual void setDefaultServerIsHostgate(bool on) { m_hostgateDefault = on; }
    // The web-update query after a server found the work station too old.
    virtual void DoWebQuery() {}
    // The program ends once this session is over (it was told to end, or runs unattended to
    // its end), so a lost link is not taken up again.
    virtual bool endsWithThisSession() const { return false; }
    // The packets' own progress texts are held back while set.
    bool holdStatusMessages = false;
    bool statusMessagesSuppressed() const override { return holdStatusMessages; }

    // The interfaces the server search broadcasts from (the machine's, by default).
    virtual std::vector<LocalInterface> broadcastInterfaces() const;

    // What the other instances of this terminal-services session hold.
    virtual unsigned CountServerSessions(const std::string &address) const { (void)address; return 0; }
    // True when a live local instance holds this host process and instance number.
    virtual bool FindLocalSession(int process, int instance, const std::string &address) const
    {
        (void)process, (void)instance, (void)address;
        return false;
    }
    virtual int16_t instanceNumber() const { return 1; }
    // The command line named the host (and with it the account).
    virtual bool hostOnCommandLine() const { return false; }
    virtual bool startedFromTempSessionFile() const { return false; }
    virtual void clearStartedFromTempSessionFile() {}

    // The inter-instance locks; a wait the user cancels (or that runs out) gives false.
    virtual bool LockSema(const std::string &name);
    virtual void UnlockSema(const std::string &name);
    // The disconnecting lock between instances, held while activity bit kDisconnectLock is on:
    // taking it again while held is true at once; releasing it when not held does nothing.
    // False only when it could not be taken.
    virtual bool LockDisconnecting(bool take);

    // The application's session sockets and own address.
    int serviceSocket() const override { return m_serviceSocket; }
    int emulationSocket() const override { return m_emulationSocket; }
    uint32_t ownAddress() const override { return m_ipOwn; }
    void setServiceSocket(int s) { m_serviceSocket = s; }
    virtual void setEmulationSocket(int s) { m_emulationSocket = s; }
    void setOwnAddress(uint32_t a) { m_ipOwn = a; }
    // The local host entry's name, kept when the service socket is made: the client name the
    // requests carry (empty: none kept, the requests carry the program's name).
    const std::string &localHostName() const { return m_localHostName; }
    void setLocalHostName(std::string name) { m_localHostName = std::move(name); }
    int dwmSocket() const { return m_dwmSocket; }
    void setDwmSocket(int s) { m_dwmSocket = s; }
    // Over the TCP service connection the emulation keeps that connection's encryption object
    // (an application may keep it itself).
    virtual void SetEncryptObj(std::unique_ptr<session::crypt::CSimpleEncript> link);
    virtual session::crypt::CSimpleEncript *encryptObj() const { return m_link.get(); }

    // Link encryption of the application.
    virtual void EnableEncryption(bool on) { m_encryptionOn = on; }
    bool IsEncryptionOn() const { return m_encryptionOn; }
    virtual void ResetEncryption() { m_encryptionOn = false; }
    virtual void SetEncryptMode(uint16_t mode) { (void)mode; }

    // The one serial line of a serial link, made on COM port n with the program's settings
    // and without the settings dialog; false when it could not be made (the line said why).
    // The stand-in has no serial ports.
    virtual bool CreateSerialLine(unsigned port)
    {
        (void)port;
        return false;
    }
    virtual bool IsSerialLineConnected() const { return false; }
    virtual bool StartSerialWatchThread() { return false; }
    virtual void DeleteSerialLine() {}
    // The settings dialog of COM port n, saved when OK; the stand-in has no serial ports.
    virtual void ConfigureComPort(unsigned port) { (void)port; }
    // The COM ports the server lists offer, 1 up to the count to explore: one that can be
    // opened (or is the session's own) is usable; one marked disabled, for being slow or by its
    // settings, is listed but not usable; any other is left out. The stand-in has none.
    struct ComOffer {
        unsigned port = 0;
        bool usable = false;
    };
    virtual std::vector<ComOffer> ComPortsToOffer() { return {}; }
    // COM port n is probed again the next time the ports are offered.
    virtual void ResetComStatus(unsigned port) { (void)port; }
    // The line of a modem call, dialled through the phone book `phoneBook` from `entry` (the
    // profile's; null lets the user pick one), at once when redial; false when no call was
    // made. The stand-in has no modems.
    virtual bool CreateModemLine(const session::profile::DialEntry *entry, bool redial, const std::string &phoneBook)
    {
        (void)entry, (void)redial, (void)phoneBook;
        return false;
    }
    // While a modem call hangs up: the box that says so (its text given), closed by
    // closeHangUpBox. The stand-in shows nothing.
    // While a broadcast search waits for the server's answer: the logo, the search's text and
    // the wait state.
    virtual void beginServerSearch(const std::string &text) { (void)text; }
    virtual void endServerSearch() {}
    virtual void showHangUpBox(const std::string &text) { (void)text; }
    virtual void closeHangUpBox() {}
    // The rate of the connected modem call, 0 while none is known.
    virtual uint32_t modemConnectionRate() const { return 0; }
    // After CreateModemLine: the entry the call was dialled from, and the book it came from.
    virtual std::optional<serial::phonebook::CDialEntry> ModemDialEntry() const { return std::nullopt; }
    virtual std::string ModemPhoneBook() const { return {}; }
    // What the QCOM exchange needs of the program; null where there is none.
    virtual serial::qcom::QcomHost *qcomHost() { return nullptr; }
    // The terminal's columns and rows.
    virtual std::pair<uint16_t, uint16_t> terminalSize() const { return {80, 24}; }

    // Run-time flags of the application.
    bool tcpPreferred = false;
    bool serialUseConfirmed = false; // the user agreed to a serial link in this run
    bool socketsReloaded = false;
    bool stopping = false;
    uint32_t activityBits = 0;
    void SetActivity(uint32_t bits, bool on) { activityBits = on ? activityBits | bits : activityBits & ~bits; }
    bool IsActivity(uint32_t mask) const { return (activityBits & mask) != 0; }


    // The application's current and default profile paths.
    std::string currentProfilePath, defaultProfilePath;
    // The sessions to open with a profile file (the shared instance table); 0 removes it.
    virtual unsigned GetQpfUseCount(const std::string &file) const { (void)file; return 0; }
    virtual void SetQpfUseCount(const std::string &file, unsigned count) { (void)file, (void)count; }
    // The main frame: its stored layout (full screen, maximized), further instances of the
    // program with this profile, and the start program (WM_PLAYSCRIPT; empty when none).
    virtual void restoreWindowLayout() {}
    virtual void StartNewInstances(unsigned count) { (void)count; }
    virtual std::string startProgram() const { return {}; }
    virtual void playScript(unsigned mode, const std::string &program) { (void)mode, (void)program; }

    // The remote GUI that takes the connection after START_DWM (a stand-in that is never
    // available until one is installed).
    RemoteGuiSink &remoteGui() const;
    void setRemoteGui(RemoteGuiSink *gui) { m_remoteGui = gui; }

    // The progress box of an attempt (template 128) or of a session's end (129): the five
    // texts of the connection description, the seconds left in line 2 (showCountDown), Cancel
    // setting packetcanceled. Opening one closes the one before. The stand-in shows none.
    virtual void openProgressBox(unsigned templateId, const std::array<std::string, 5> &texts)
    {
        (void)templateId, (void)texts;
    }
    virtual void showProgressTexts(const std::array<std::string, 5> &texts) { (void)texts; }
    virtual void closeProgressBox() {}
    virtual bool hasProgressBox() const { return false; }

    // Main frame and view notices.
    virtual void changeState(bool connected) { (void)connected; } // WM_CHANGESTATE
    virtual void clearScreen() {}
    // The host session is given up: the terminal ends its print capture, closes the session's
    // picture and video windows, starts its emulation afresh and is blank.
    virtual void endHostSession() { clearScreen(); }
    virtual void requestHostReport() {}
    // Timer 2 of the close wait: a tick every step, the session ends after `ticks` of them
    // (the close-wait counter); false when the timer cannot be set.
    virtual bool startCloseWait(uint32_t stepMs, uint8_t ticks)
    {
        (void)stepMs, (void)ticks;
        return true;
    }
    virtual void stopCloseWait() {}
    // The user kept the session after a failed STOP: a close of the program under way stops.
    virtual void clearClosingMark() {}

    // What the disconnect check reads and resets: the host's window-state word, the QCOM
    // session of a serial link, the other instances' windows, and the view that types "EXIT\r"
    // to the host (false when there is no view).
    virtual uint16_t windowState() const { return 0; }
    virtual void ResetWndState() {}
    virtual void EnableOtherInstances() {}
    virtual bool hasQcomSession() const { return false; }
    virtual bool SendExit() { return false; }

private:
    uint32_t m_extOptions = 0;
    int m_serviceSocket = -1;
    int m_emulationSocket = -1;
    uint32_t m_ipOwn = 0;
    std::string m_localHostName;
    int m_dwmSocket = -1;
    bool m_hostgateDefault = false;
    RemoteGuiSink *m_remoteGui = nullptr;
    bool m_encryptionOn = false;
    std::unique_ptr<session::crypt::CSimpleEncript> m_link;
    struct Locks;
    std::unique_ptr<Locks> m_locks;
};

// The installed cycle shell (a stand-in when none is); installing one also installs it as the
// session wire's shell.
CycleShell &cycleShell();
void setCycleShell(CycleShell *s);

} // namespace connection
