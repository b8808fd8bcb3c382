// The trace dialog of the diagnostics menu: the eight switches of the trace object and the
// buttons that start or stop a session script: played from a file, or recorded from what is
// sent to the host from now on.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QPushButton;

namespace app {
class CDebug;
}

namespace app::ui {

// The program's script player and recorder, as the dialog's buttons drive them.
class ScriptControl {
public:
    virtual ~ScriptControl() = default;
    // Plays the file once the event that asked for it has returned.
    virtual void Play(const std::filesystem::path &file) = 0;
    // Records every send from now into the file; false when it cannot be written.
    virtual bool StartRecording(const std::filesystem::path &file) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsRecording() const = 0;
};

class CTraceDlg : public QDialog {
public:
    // The check boxes in their order: in, class, out, trace file, emulation demo, UDP, packet
    // exchange, remote-GUI demo.
    static constexpr std::array<int, 8> kSwitchIds = {1122, 1123, 1124, 1125, 1126, 1127, 1128, 1129};

    // scripts: the program's player and recorder (none: the script buttons are off).
    CTraceDlg(CDebug &debug, bool traceFileOption, ScriptControl *scripts, QWidget *parent = nullptr);
    void accept() override;

    // The script file for a play or a recording (a file dialog unless replaced); none when cancelled.
    std::function<std::optional<std::string>(bool record)> askScriptFile;

private:
    void startScript(bool record);
    void showScriptState();

    CDebug &m_debug;
    ScriptControl *m_scripts;
    QPushButton *m_start = nullptr, *m_stop = nullptr;
    std::array<QCheckBox *, 8> m_boxes{};
};

} // namespace app::ui
