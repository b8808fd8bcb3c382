// What the terminal view needs of the application and the main frame beyond the keyboard's
// needs: display flags, the host title, connection state reports, the serial line, string
// texts and the minimum screen size.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "terminal/LogFont.h"
#include "terminal/ScanCodeKeyboard.h"
#include "terminal/TerminalColors.h"
#include "terminal/ui/ViewTimer.h"

namespace terminal::ui {

// What the view reads of the session profile.
struct ViewProfile {
    uint16_t cols = 80, rows = 24;
    bool hideModeDisplay = false;
    bool blockMode = false;
    bool coupleH = false, coupleV = false;
    bool fontAdjust = false;
    LogFont font;
    ColorTable colors{}, attrFore{}, attrBack{};
};

// What ends a print job that the host left open at its print-off (settings of "Frame Info").
struct PrintOffSettings {
    uint16_t delaySeconds = 5; // "PrtOFFDelay": the job ends when no print-on follows in time
    bool ignoreJobEnd = false; // "IgnorePrtJobEnd": the host's job ends are not trusted
    // No print-off yet since the session connected: the host's first job may still be on its
    // way, so it gets at least kFirstJobDelaySeconds (unless job ends are ignored).
    bool firstSinceConnect = false;
    // The host ended a job itself since the connection changed last: its jobs are waited for.
    bool hostEndsJobs = false;
};
inline constexpr uint16_t kFirstJobDelaySeconds = 5;

// The profile's special keys, by their index there.
enum class SpecialKey { Alt = 0, F1 = 1, PrintScreen = 2 };

class ViewHost : public KeyboardHost {
public:
    // The application's general flags word (display options, colour modes, blink, copy).
    virtual uint32_t genFlags() const { return 0x100 | 0x200; }
    virtual void setHostTitle(std::string_view /*title*/) {}
    // WM_CHANGESTATE to the main frame.
    virtual void changeState(int /*state*/) {}
    virtual bool serialLine() const { return false; }
    // The serial line's flow control (session::SerialLine::flowControl); 0 off a serial line.
    virtual int serialFlowControl() const { return 0; }
    // The work station's own IPv4 address as the session found it (network order); 0 unknown.
    virtual uint32_t ownAddress() const { return 0; }
    virtual std::string resourceText(unsigned id) const;
    // Settings "minColumns"/"minRows".
    virtual uint16_t minColumns() const { return 80; }
    virtual uint16_t minRows() const { return 1; }
    virtual void trace(std::string_view /*text*/) {}
    // The application's option bits (tracing of host commands).
    virtual bool isOptionOn(uint32_t /*bit*/) const { return false; }
    // The level digit of the host's START answer (the profile's host level); 0 for none.
    virtual int hostLevel() const { return 0; }
    // The application's "Mouse" setting: without it the host gets no mouse reports.
    virtual bool mouseSupport() const { return true; }
    // The main frame's serial or emulation test runs: no host reports then.
    virtual bool hostTestRunning() const { return false; }
    // Message 4023 (Yes/No): stop the paste that runs? True for Yes.
    virtual bool askStopPaste() = 0;
    // While a paste runs: the status bar shows message 4011 and the session menu is disabled;
    // afterwards the idle text and the menu come back.
    virtual void pasteRunning(bool running) = 0;
    // The main frame's hook before a paste posts its next character.
    virtual void pasteLineHook() = 0;
    // The main frame's session profile; none without one.
    virtual const ViewProfile *profile() const { return nullptr; }
    // Read at each print-off, so that a change in the settings counts for the next job.
    virtual PrintOffSettings printOffSettings() const = 0;
    // A print-off was handled: the next is no longer the first since the connection.
    virtual void printOffHandled() {}
    // The host ended a print job itself (Prt_Job_End).
    virtual void hostEndedJob() {}
    // The view's one-shot timers; the program's run on Qt's event loop.
    virtual std::unique_ptr<ViewTimer> makeTimer(std::function<void()> expired) const
    {
        return MakeQtViewTimer(std::move(expired));
    }
    // The profile's special keys (ALTKEY, F1KEY, PRINTSCKEY): true when the key goes to the
    // host rather than to the program (on, connected, and the view has the focus).
    virtual bool specialKeyToHost(SpecialKey key) const = 0;
    // The profile's accelerator (by virtual key, the modifiers as held): true when it was, and
    // the menu opens instead of the key reaching the host.
    virtual bool takeAccelerator(uint8_t virtualKey) = 0;
};

} // namespace terminal::ui
