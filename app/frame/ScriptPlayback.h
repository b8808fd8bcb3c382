// The application's script player and recorder: plays a session script file against the
// connected host (the command line's "/SCRIPT=", the trace dialog), sending through the
// emulation send path and waiting on the account and program the host reports to the terminal
// view, with a progress box whose Cancel ends the play; and records what the send path sends
// while a recording runs.
#pragma once

#include "app/diagnostics/CTraceDlg.h"
#include "terminal/CScript.h"

#include <filesystem>
#include <memory>

class QProgressDialog;

namespace app::ui {

class COrvexwsApp;

class ScriptPlayback final : public terminal::ScriptHost, public ScriptControl {
public:
    explicit ScriptPlayback(COrvexwsApp &app);
    ~ScriptPlayback() override;
    // A play already running goes on and the new one is not started; a recording's file is
    // made anew.
    void Play(const std::filesystem::path &file) override;
    bool StartRecording(const std::filesystem::path &file) override;
    void Stop() override;
    bool IsPlaying() const override { return m_player && !m_player->finished(); }
    bool IsRecording() const override { return m_recorder != nullptr; }
    // The send path's report of one send (record type 1 with its pacing).
    void RecordSend(std::span<const uint8_t> bytes, uint16_t pacing);
    // The host's report of its account and program (record type 5): a play waits there until
    // the host runs the same again.
    void RecordAccount(const terminal::ScriptAccount &now);

    bool EmulationSend(std::span<const uint8_t> bytes, uint16_t option) override;
    uint64_t tickMs() const override;
    void PumpOne() override;
    std::optional<terminal::ScriptAccount> CurrentAccount() const override;
    void StatusText(std::string_view text) override;
    void ShowError(std::string_view text) override;
    void ShowProgress(const std::filesystem::path &file, unsigned percent) override;
    void EndProgress() override;
    bool Cancelled() const override;

private:
    // False (and the recording stopped, with a message) when the record could not be written.
    bool record(uint8_t type, std::span<const uint8_t> data, uint32_t value);

    COrvexwsApp &m_app;
    std::unique_ptr<terminal::CScript> m_player, m_recorder;
    std::unique_ptr<QProgressDialog> m_progress;
};

} // namespace app::ui
