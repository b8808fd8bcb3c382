// The program's answers to the session profile's keyboard road: the keyboard's lock keys
// (GetLockKeyFlags, SetToggle) and the lights report to the host as the make and break codes of
// the locks that changed, on the emulation link; its change notices go to the main frame as
// WM_PROFILECHANGE; the shared session list is the application's. The profile's other
// questions (the LIGHT request among them) keep the stand-in's answers for now.
#pragma once

#include "session/profile/ProfileShell.h"

namespace app::ui {

class COrvexwsApp;

class AppProfileShell : public session::profile::ProfileShell {
public:
    explicit AppProfileShell(COrvexwsApp &program) : m_app(program) {}

    uint8_t lockKeyFlags() const override;
    void setToggle(uint8_t virtualKey, bool on) override;
    bool emulationSend(const std::vector<uint8_t> &bytes) override;
    void notify(unsigned code) override;
    session::profile::SessionListBlock *sessionListBlock() override;

private:
    COrvexwsApp &m_app;
};

} // namespace app::ui
