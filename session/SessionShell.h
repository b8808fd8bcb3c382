// What the session wire asks of the application shell: option words, the link, the main
// frame's state and windows, message boxes, the progress display, the message pump and the
// clock. The shell installs its own; until then (and in tests) a quiet stand-in answers as a
// shell without windows would.
#pragma once

#include "session/Clock.h"

#include "platform/message.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace session::crypt {
class CSimpleEncript;
}

namespace session {

// Message box buttons and types the wire uses.
inline constexpr int IDOK = 1, IDCANCEL = 2, IDRETRY = 4, IDYES = 6, IDNO = 7;
enum class BoxKind { Ok, RetryCancel, YesNoDefaultNo };

// Link bits of the application.
inline constexpr uint32_t kLinkSerial = 1, kLinkNetwork = 2;

// Application option bits the wire reads.
inline constexpr uint32_t kOptStopFailTest = 0x4;
inline constexpr uint32_t kOptPacketFailTest = 0x20;
inline constexpr uint32_t kOptExtraInfo = 0x40;
inline constexpr uint32_t kOptTestPrompts = 0x400;
inline constexpr uint32_t kOptNoClientId = 0x10000;
inline constexpr uint32_t kOptSocketTraces = 0x400000;
// General flags: the older socket library was asked for.
inline constexpr uint32_t USE_WINSOCK32_DLL = 0x8000000;

// What the serial packet exchange needs of the line: the carrier of its packets (the
// terminal's RWM frames), the terminal's muting and the line's record of good and failed
// blocks.
class PacketCarrier {
public:
    virtual ~PacketCarrier() = default;
    // Sends the whole request (header and data); the carrier posts WM_PACKETSIGNAL to `waiter`
    // after a data-buffer command (1) or a resynchronisation (0).
    virtual bool SendPacket(std::span<const uint8_t> request, int blockLevel, platform::TargetId waiter) = 0;
    // The answer packet the host sent (header and data), taken; empty when none came.
    virtual std::vector<uint8_t> TakeAnswerPacket() = 0;
    // The host's pending-answer notice came since it was last taken.
    virtual bool TakePendingAnswer() = 0;
    // A character came in within the last second.
    virtual bool LastCarRec() const = 0;
    virtual void MuteTerminal(bool mute) = 0;
    virtual int LevelForSize(size_t length) = 0;
    virtual void RecordSent(size_t length) = 0;
    // A failed block sent with the level: the level for sending it again.
    virtual int RecordFailure(size_t length, int level) = 0;
    // The carrier's keep-alive hook, called when a session on the line has started.
    virtual int KeepAlive() { return 1; }
};

// The serial line with its packet carrier, as the send path needs it.
class SerialLine {
public:
    virtual ~SerialLine() = default;
    virtual bool IsConnected() const = 0;
    virtual size_t WriteComChar(const uint8_t *bytes, size_t length) = 0;
    virtual bool ReassignComHandle(bool reopen) = 0;
    // The carrier holds the host's pending answer.
    virtual bool hasPendingAnswer() = 0;
    virtual void markSendTime() = 0;
    // The port's flow control by the serial settings' codes (2 XON/XOFF with DC1/DC3, 5 with
    // 'e'/'g'); the host's frames must not carry those bytes bare.
    virtual int flowControl() { return 0; }
    // None while there is no terminal view.
    virtual PacketCarrier *carrier() { return nullptr; }
};

class SessionShell {
public:
    virtual ~SessionShell() = default;

    virtual Clock &clock();
    // Lets one waiting message through; false when none waited.
    virtual bool PeekAndPump();

    virtual uint32_t options() const { return 0; }
    bool IsOptionOn(uint32_t mask) const { return (options() & mask) != 0; }
    virtual uint32_t genFlags() const { return 0; }
    virtual uint32_t linkBits() const { return kLinkNetwork; }
    virtual SerialLine *serialLine() { return nullptr; }
    virtual bool AreSocketsReady() const { return true; }
    virtual bool statusMessagesSuppressed() const { return false; }

    // Main frame.
    virtual bool hasMainFrame() const { return true; }
    virtual bool IsConnected() const { return false; }
    virtual platform::TargetId mainWindow() const { return 0; }

    // Session sockets of the application.
    virtual int serviceSocket() const { return -1; }
    virtual int emulationSocket() const { return -1; }

    // Server ports of section "IP Ports" and the default server choice.
    virtual uint16_t classicPort() const { return 3256; }
    virtual uint16_t ndwmPort() const { return 3299; }
    virtual bool defaultServerIsHostgate() const { return false; }

    // Identity of this work station.
    virtual uint16_t GetWtsClientId() const { return 0; }
    virtual std::array<uint8_t, 6> GetClientSerial() const { return {}; }
    virtual std::string appName() const { return "orvexws"; }
    virtual uint32_t ownAddress() const { return 0; }

    // User interface. The stand-in shows nothing and answers the safe default.
    virtual int messageBox(const std::string &text, BoxKind kind);
    virtual void WarnUnsupported(const std::string &text) { (void)text; }
    virtual void MessageBeep(unsigned type) { (void)type; }
    virtual void setStatusText(const std::string &text) { (void)text; }
    virtual void restoreIdleStatus() {}
    // Line 2 of the current message dialog.
    virtual void showCountDown(const std::string &text) { (void)text; }
    virtual void enableCancel() {}
    // A packet of the session's profile is about to go to the address and port: the progress
    // box says where.
    virtual void ShowConnectionStatus(const std::string &address, uint16_t port) { (void)address, (void)port; }

    // Link encryption: a new object for a socket, null when none can be made.
    virtual std::unique_ptr<crypt::CSimpleEncript> NewEncryptObj(int socket);
    virtual uint16_t GetEncryptMode() const { return 0; }

    // Send path.
    virtual void ResetKeepAlive() {}
    virtual void recordSend(const uint8_t *bytes, size_t length, uint16_t pacing)
    {
        (void)bytes, (void)length, (void)pacing;
    }
    virtual void ReconnectAfterLoss() {}
    // WM_COMMAND 203 to the main frame.
    virtual void postDisconnect() {}
    virtual bool keyboardTraces() const { return false; }
};

// The installed shell (the quiet stand-in when none is).
SessionShell &shell();
// Installs a shell that outlives its use; null puts the stand-in back.
void setSessionShell(SessionShell *s);

// The cancel flag of the current wait: set by the Cancel button of the progress box, a
// refused send or a prompt answered Cancel; every wait of the wire stops when it is set.
inline bool packetcanceled = false;

// Waits the given time on the clock, letting messages through when pump is set.
void MMDelay(uint32_t milliseconds, bool pump);

} // namespace session
