// The program's answers to the terminal view: the application's general flags, and for the
// keyboard the settings ("Char Pacing", "Use Alt+Num for kbd simlation", "Odd Keyboard"), the
// session profile's lights, the paste's question, status text and line hook, and the main
// frame's keyboard-layout watch. Bytes go out over the session wire as SessionKeyboardHost
// sends them.
#pragma once

#include "terminal/ui/SessionKeyboardHost.h"

namespace app::ui {

class COrvexwsApp;
class CMainFrame;

class AppKeyboardHost : public terminal::ui::SessionKeyboardHost {
public:
    explicit AppKeyboardHost(COrvexwsApp &app) : m_app(app) {}
    // The frame is made after the view; until then the frame's answers are "none".
    void setFrame(CMainFrame *frame) { m_frame = frame; }

    // The application's general flags: colour modes, mappings, blink, copies, hard copies.
    uint32_t genFlags() const override;
    uint16_t charPacing() const override;
    bool useAltNumTyping() const override;
    bool oddKeyboard() const override;
    bool numLockFixUpOff() const override;
    // The keyboard's own Num Lock; where the display hides it, off and left alone.
    bool numLockOn() const override;
    void setNumLock(bool on) override;
    bool lightsByte(uint8_t &lights) const override;
    void updateLights() override;
    void kbdLayoutTick() override;
    // Turns the host's lock keys for the paste that starts and back when it ends.
    void setPasting(bool on) override;
    bool askStopPaste() override;
    void pasteRunning(bool running) override;
    void pasteLineHook() override;
    const terminal::ui::ViewProfile *profile() const override;
    // "PrtOFFDelay" and "IgnorePrtJobEnd" as the settings hold them now.
    terminal::ui::PrintOffSettings printOffSettings() const override;
    void printOffHandled() override;
    void hostEndedJob() override;
    bool mouseSupport() const override;
    // "minColumns" and "minRows": no screen the view takes is smaller.
    uint16_t minColumns() const override;
    uint16_t minRows() const override;
    bool specialKeyToHost(terminal::ui::SpecialKey key) const override;
    bool takeAccelerator(uint8_t virtualKey) override;

private:
    COrvexwsApp &m_app;
    CMainFrame *m_frame = nullptr;
    mutable terminal::ui::ViewProfile m_viewProfile; // the profile as the view last read it
};

} // namespace app::ui
