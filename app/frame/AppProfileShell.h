// The program's answers to the session profile's keyboard road: the connection and the view's
// focus, the held modifiers, the keyboard's lock keys (GetLockKeyFlags, SetToggle) and the
// lights report to the host as the make and break codes of the locks that changed, on the
// emulation link; the application's printer; its change notices go to the main frame as
// WM_PROFILECHANGE; the shared session list is the application's, and the main frame's
// connection decides when the temporary profile is written. The default profile lives in the
// program's own settings store, and a profile file carries the application's sections, which
// are loaded and saved with it. The profile's other questions (the LIGHT request among them)
// keep the stand-in's answers for now.
#pragma once

#include "session/profile/ProfileShell.h"

#include <memory>

namespace app::ui {

class COrvexwsApp;

class AppProfileShell : public session::profile::ProfileShell {
public:
    explicit AppProfileShell(COrvexwsApp &program) : m_app(program) {}

    bool hasMainFrame() const override;
    // Message 416: the session file handed to this start could not be taken.
    void showTempProfileError(const std::string &path) override;
    bool isConnected() const override;
    bool viewHasFocus() const override;
    void setModifierResetPending() override;
    // The profile back at its defaults, outside a session: the terminal starts blank.
    void resetScreen() override;
    // Shift, Ctrl and Alt held, as the last key event left them.
    bool isKeyDown(uint8_t virtualKey) const override;
    // The host's printer by its device name; an empty name keeps the current printer.
    int selectPrinter(const std::string &name) override;
    std::string printerName() const override;
    uint8_t lockKeyFlags() const override;
    // In debug mode (option bit 1) the user may choose another code.
    std::string keyboardCode() const override;
    void setToggle(uint8_t virtualKey, bool on) override;
    bool emulationSend(const std::vector<uint8_t> &bytes) override;
    bool sendLightRequest(uint8_t lights) override;
    void notify(unsigned code) override;
    session::profile::SessionListBlock *sessionListBlock() override;
    session::profile::ProfileStore &settingsStore() override;
    void loadApplicationSettings(const std::string &file) override;
    void saveApplicationSettings(const std::string &file, bool force) override;

private:
    COrvexwsApp &m_app;
    std::unique_ptr<session::profile::ProfileStore> m_settingsStore;
};

} // namespace app::ui
