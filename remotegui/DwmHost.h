// What the DWM executor needs of the program around it: the connection it reads and answers
// on, the terminal session, the option word, the reports, the work station's services and the
// widget layer of the host's windows. The program and the tests implement these.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hostfiles/HostFileTransfer.h"
#include "remotegui/MediaCommands.h"
#include "remotegui/WorkStation.h"

namespace remotegui {

class CDwm;
class HostWindows;

// The DWM connection: the session's service socket, through its link object when encrypted.
class DwmLink {
public:
    virtual ~DwmLink() = default;
    // Bytes that wait to be read; error set when the connection failed.
    virtual long Available(bool &error) = 0;
    // Up to size bytes; 0 when the peer closed, -1 on failure.
    virtual long Receive(uint8_t *into, size_t size) = 0;
    // The count sent, -1 on failure.
    virtual long Send(std::span<const uint8_t> bytes) = 0;
    virtual void Close() = 0;
};

enum class DwmReport { Error, Warning };
// The user's answer to a report box: OK, OK and not this report again, or Cancel (no further
// reports, and the session is disconnected).
enum class ReportAnswer { Ok, NotAgain, Cancel };

class DwmHost {
public:
    virtual ~DwmHost() = default;
    virtual bool IsOptionOn(uint32_t bits) const = 0;
    // Commands run only while the terminal view exists.
    virtual bool HasTerminalView() const = 0;
    // The terminal view's back end of a window command routed by option 512.
    virtual int32_t RunViewCommand(uint16_t code, std::span<uint8_t> packet) = 0;
    // Option 512: a clip played for a window of the terminal view's (a form's frame) ended.
    virtual void ViewMediaEnded(int32_t /*window*/) {}
    // Bytes on the terminal session (the event notice).
    virtual void EmulationSend(std::span<const uint8_t> bytes) = 0;
    // The remote-GUI option word (the settings' DWM page): which reports show a box.
    virtual uint32_t RemoteGuiOptions() const = 0;
    // Shows a report in a box with OK and Cancel (the text says what Cancel does); with
    // offerNotAgain, a check box lets the user switch this report off: the command's reports,
    // or the one named warning.
    virtual ReportAnswer ShowReport(DwmReport kind, const std::string &text, bool offerNotAgain) = 0;
    // A Yes/No question of the step traces (true: Yes).
    virtual bool AskYesNo(const std::string &text, bool yesDefault) = 0;
    // The main frame's disconnect command (a report's Cancel).
    virtual void Disconnect() = 0;
    virtual bool TraceOn() const = 0;
    virtual void Trace(std::string_view line) = 0;
    // The executor has ended its last batch while marked ready to die (WM_DELDWM).
    virtual void PostDelete(CDwm &dwm) = 0;
    // Posts a read notice of the DWM socket to the main frame (WM_DWMSOCKET, FD_READ).
    virtual void PostSocketNotice(int socket) = 0;
    // The work station's services of the station, clipboard, help, capture and printer commands.
    virtual WorkStation &Station() = 0;
    // The widget layer the host's windows are made in.
    virtual HostWindows &Windows() = 0;
    // How the executor's host-file cache fetches its files; none: they are not available.
    virtual HostFileTransfer *FileTransfer() = 0;
};

// Application option bits the executor reads.
inline constexpr uint32_t kOptTraceBytes = 64, kOptTraceSteps = 128, kOptRouteToView = 512;
// Remote-GUI option bits: error reports and warnings show a box (else they are only traced).
inline constexpr uint32_t kDwmShowErrors = 0x80000000, kDwmShowWarnings = 0x10000000;

} // namespace remotegui
