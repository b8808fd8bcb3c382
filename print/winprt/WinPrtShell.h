// What the Windows printer renderer asks of the program around it: the orientation of the
// printer selection, message boxes, the message pump, the profile's
// word on the print commands, the unsupported-function warning, the printer trace, the clock and the variables a
// host may print. The
// program gives the real ones; tests give scripted ones.
#pragma once

#include <QDateTime>
#include <QPoint>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace print::winprt {

// The host file information of print commands, handed to the fetch unchanged.
inline constexpr size_t kHostFileInfoSize = 18;

class WinPrtShell {
public:
    // The settings of the progress box ("MinPrtProgress": the compact form; "PrtProgressEnabled":
    // boxes shown), which the renderer changes as the user does.
    struct ProgressSettings {
        bool compact = false, enabled = true;
    };

    virtual ~WinPrtShell() = default;
    // Whether the application's printer selection prints landscape; none without a selection.
    virtual std::optional<bool> selectionLandscape() = 0;
    // The program's message box (type and answer as support/LibraryBoxes.h numbers them).
    virtual int messageBox(const std::string &text, unsigned type) = 0;
    // Dispatches one waiting message, so the user interface stays alive during long jobs.
    virtual void peekAndPump() = 0;
    // False when the session's profile says the host does not speak the escape-data print
    // commands; true without a profile.
    virtual bool printCommandsSupported(const std::string &commandDescription) = 0;
    // The application's unsupported-function warning.
    virtual void warnUnsupported(const std::string &title, const std::string &detail, int version,
                                 int supported) = 0;
    // A line of the printer trace ("WinPrtDBG"); extraInfo also asks for a box when the
    // application's option for extra trace information is on.
    virtual void trace(const std::string &line, bool extraInfo) = 0;
    // The clock of the date and time fields.
    virtual QDateTime now() = 0;
    // The environment variables the settings let a host print as fields (none by default).
    virtual std::vector<std::string> fieldVariables() = 0;
    // The wait cursor around starting and stopping a job.
    virtual void setWaitCursor(bool on) = 0;
    virtual ProgressSettings progressSettings() { return m_progressSettings; }
    virtual void setProgressSettings(const ProgressSettings &settings) { m_progressSettings = settings; }
    // The main window's top-left corner, where the progress box goes; none without one.
    virtual std::optional<QPoint> mainWindowCorner() { return std::nullopt; }
    // The main window's title with the job's percentage; none gives it its own title back.
    virtual void showProgressTitle(const std::optional<std::string> &title) { (void)title; }
    // A host file named by a print command as a local file; fetchFlags carry the fetch's
    // text translation in their low byte (0 as it stands, 1 DOS, 2 Windows text). None, with
    // why set, when there is no such file; the program without host files has none.
    virtual std::optional<std::filesystem::path> fetchHostFile(const std::string &hostName,
                                                               std::span<const uint8_t, kHostFileInfoSize> info,
                                                               uint16_t fetchFlags, std::string &why)
    {
        (void)info, (void)fetchFlags;
        why = "host files are not available: " + hostName;
        return std::nullopt;
    }

private:
    ProgressSettings m_progressSettings;
};

} // namespace print::winprt
