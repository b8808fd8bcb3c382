// The application's script player: plays a session script file against the connected host
// (the command line's "/SCRIPT="), sending through the emulation send path and waiting on the
// account and program the host reports to the terminal view.
#pragma once

#include <filesystem>
#include <memory>

#include "terminal/CScript.h"

namespace app::ui {

class COrvexwsApp;

class ScriptPlayback : public terminal::ScriptHost {
public:
    explicit ScriptPlayback(COrvexwsApp &app);
    ~ScriptPlayback() override;
    // Plays the file once the event that asked for it has returned; a play already running
    // goes on and the new one is not started.
    void Play(const std::filesystem::path &file);

    bool EmulationSend(std::span<const uint8_t> bytes, uint16_t option) override;
    uint64_t tickMs() const override;
    void PumpOne() override;
    std::optional<terminal::ScriptAccount> CurrentAccount() const override;
    void StatusText(std::string_view text) override;
    void ShowError(std::string_view text) override;

private:
    COrvexwsApp &m_app;
    std::unique_ptr<terminal::CScript> m_player;
};

} // namespace app::ui
