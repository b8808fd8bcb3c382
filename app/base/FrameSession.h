// What the main frame asks of the current session: connecting, ending the connection, and the
// facts its caption, status bar and instance entry show. The session subsystem plugs its
// profile in here; without one the frame has no session and its session commands say so.
#pragma once

#include "session/PacketProfile.h"
#include "session/profile/ProfileEditValues.h"
#include "transfer/CTransferFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace session::profile {
class CProfile;
}
namespace serial {
class CSerial;
}
namespace serial::modem {
class CTapiConnection;
}

namespace app::ui {

class FrameSession {
public:
    virtual ~FrameSession() = default;

    // The profile's automatic connection at the end of the start-up.
    virtual void StartUp() {}
    // The profile's connection as it stands (its automatic connection at start).
    virtual bool Connect() = 0;
    // A connection to the profile's host again after the host ended the session, with every
    // step of the connection offered (the server looked for, the preferred server asked, a
    // serial line's start); true once connected.
    virtual bool ConnectAgain() { return Connect(); }
    // Command 202: the connect dialog, then the connection to the chosen server.
    virtual bool DoConnectDialog() { return Connect(); }
    // Ends a connected session without asking; true once it has ended.
    virtual bool FinishConnection() = 0;
    // Command 32833: a connection over the profile's phone-book entry (the default profile's
    // when it has none); true once connected.
    virtual bool ModemConnect() { return false; }
    // Command 32834: the profile's entry chosen in the phone book; false when none was chosen.
    virtual bool SelectDialEntry() { return false; }
    // The phone book opened on the book and the entry (none), to choose an entry; none when
    // none was chosen. The profile stays as it is.
    virtual std::optional<session::profile::DialEntryChoice> PickDialEntry(const session::profile::DialEntry *entry,
                                                                           const std::string &phoneBook)
    {
        (void)entry, (void)phoneBook;
        return std::nullopt;
    }
    // The serial port of the session's line and the modem call behind it (none on a network
    // link; no call on a COM port).
    virtual serial::CSerial *SerialPort() { return nullptr; }
    virtual serial::modem::CTapiConnection *ModemCall() { return nullptr; }

    // The session's sockets as the frame's socket events see them (-1 while there is none):
    // the emulation stream and the packet layer's TCP service connection.
    virtual int EmulationSocket() const { return -1; }
    virtual int ServiceSocket() const { return -1; }
    // The UDP service socket of a UDP session, on which the host may send its STOP.
    virtual int UdpServiceSocket() const { return -1; }
    // Reads of the emulation stream: what waits (bytes the link holds back included), and up
    // to out.size() bytes of it, decrypted when the link is; -1 for a failed read. Plain reads
    // of EmulationSocket() unless the session's link says otherwise.
    virtual size_t EmulationAvailable(bool &error) const;
    virtual long EmulationRecv(std::span<uint8_t> out);
    // The emulation engine takes host output now (it may be holding it back).
    virtual bool EmulationAllowsOutput() const { return true; }
    // Host bytes of the emulation stream for the engine and the view.
    virtual void Emulate(std::span<const uint8_t> bytes) { (void)bytes; }
    // The serial line's reader posted `count` bytes: to `take` (what a running QCOM exchange
    // does not take first), then the buffer is free.
    virtual void ReceiveSerial(size_t count, const std::function<void(std::span<const uint8_t>)> &take)
    {
        (void)count, (void)take;
    }
    virtual bool HasSerialLine() const { return false; }
    // The host lists its folders for the transfer dialog: a network host's server does; a
    // serial host is asked once a session. None when the user cancelled the question.
    virtual std::optional<bool> HostServesListings() { return true; }
    // Holds the serial reader (nested) while the port is read directly.
    virtual void HoldSerialReader(bool hold) { (void)hold; }
    // Drops the session's link at once (the host or the link went away while finishing).
    virtual void ResetSession() {}
    // The link went away under a running session: connects to the same host session again
    // (reporting the state changes as usual); true when the session runs again.
    virtual bool ReconnectAfterLoss() { return false; }
    // The serial line of a modem call ended (hang-up, end of file): the call is lost, which
    // reaches the frame as WM_MODEMCONNECTIONLOST. False when the line is no modem call.
    virtual bool ModemLineEnded(const std::string &why) { (void)why; return false; }
    // The modem call dropped: the user may dial again; true when the session runs again.
    virtual bool ModemConnectionLost(const std::string &cause) { (void)cause; return false; }
    // Ends the session; code is a message number to show (0: none).
    virtual void FinishSession(unsigned code) { (void)code; }
    // The session is ending its connection (the disconnecting lock is held).
    virtual bool IsDisconnecting() const { return false; }
    // The session is inside one of its own steps and must not be finished under it.
    virtual bool IsBusy() const { return false; }
    // The seconds left of the close wait, for the session's progress box.
    virtual void ShowCloseWait(unsigned secondsLeft) { (void)secondsLeft; }
    // One report to the host that keeps a quiet line alive (the view's mouse report).
    virtual void SendKeepAliveReport() {}

    virtual std::string ProfileFile() const = 0;
    // How many starts of the profile in use are other instances' and still to come (the
    // shared block's use count less this instance's own share).
    virtual unsigned OtherInstancesProfileUses() { return 0; }
    // Saves the profile into the file, which becomes the session's profile; false when it
    // could not be written.
    virtual bool SaveProfileAs(const std::string &path) = 0;
    virtual std::string HostName() const = 0;
    // What the caption and the status bar name the session by: the host's name, or on a COM
    // port the port, its device and its settings ("COM1 /dev/ttyS0 9600 8N1").
    virtual std::string LinkText() const { return HostName(); }
    // The link in one line as the progress boxes describe it (the modem's entry and number, the
    // COM port, the server's address and port), and on a serial line its mode ("Modem", with
    // QCOM when a QCOM session runs).
    virtual std::string ConnectionText() { return HostName(); }
    virtual std::string QcomModeText() const { return {}; }
    // The QCOM server's permissions as letters (all of them without a QCOM session).
    virtual std::string QcomPermissionsText() const { return {}; }
    // The port the last connection of the profile used, and the instance number the session
    // started with (the host keeps its session under it).
    virtual uint16_t LastPort() const { return Port(); }
    virtual int InstanceNumber() const { return 0; }
    // The report of the features the connected server lacks, with those it has; false when no
    // server answered to tell its version.
    virtual bool ReportUnsupportedFeatures() { return false; }
    virtual std::string HostAddress() const { return {}; }
    virtual uint16_t Port() const { return 0; }
    virtual unsigned SessionNumber() const { return 0; }
    // The process of this session's program on the host (0 while there is none).
    virtual uint16_t HostProcess() const { return 0; }
    // The connected server's version (major x 100 + minor); 320 when not connected.
    virtual unsigned ServerVersion() const { return 320; }
    virtual bool IsChanged() const { return false; }
    // Marks the profile changed (the print set-up changed its printer).
    virtual void MarkChanged() {}
    // The host login name and the COM port (0 on a network link), for the transfer choices.
    virtual std::string HostLogin() const { return {}; }
    // The server's kind (3: Q-Windows) and mode byte (0x40 remote GUI, 0x80 any listening port,
    // low nibble its TCP level) as its WHO answer gave them.
    virtual uint8_t ServerKind() const { return 3; }
    // The session has just connected: its host becomes the last host.
    virtual void SessionConnected() {}
    // The program ends with this end of the session: the profile says so, or the host was
    // told to log off and its end is still awaited.
    virtual bool EndsTheRun() { return false; }
    // The connection mode the session asked the host for (remote GUI and its display).
    virtual uint8_t ConnectionMode() const { return 2; }
    // The remote GUI's port of a session in the remote-GUI mode.
    virtual uint16_t DwmPort() const { return 0; }
    // The host program the session runs (empty when the host named none).
    virtual std::string HostProgram() const { return {}; }
    virtual uint16_t ComPort() const { return 0; }
    // What the host's packet requests of this session carry; none without a session.
    virtual std::optional<session::PacketProfile> PacketValues() const { return std::nullopt; }
    // The link a file transfer of this session runs on; none while not connected.
    virtual std::optional<transfer::FtxLink> FtxLinkValues() const { return std::nullopt; }
    // Either transfer permission of the session; a session without a QCOM server has both.
    virtual bool MayTransferFiles() const { return true; }
    // Files to the host, files from the host.
    virtual bool MaySendFiles() const { return true; }
    virtual bool MayReceiveFiles() const { return true; }
    // The profile's display settings and connection preferences through a dialog, the changes
    // applied by the profile; false when the dialog did not end with OK.
    virtual bool EditDisplay(const session::profile::EditDialog<session::profile::DisplayValues> &dialog)
    {
        (void)dialog;
        return false;
    }
    virtual bool EditPreferences(const session::profile::EditDialog<session::profile::PreferenceValues> &dialog)
    {
        (void)dialog;
        return false;
    }
    // The session's connection profile (its lights and their LIGHT road); none without one.
    virtual session::profile::CProfile *Profile() { return nullptr; }
};

} // namespace app::ui
