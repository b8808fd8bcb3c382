// What the Windows printer renderer asks of the program around it: the orientation of the
// printer selection, message boxes, the message pump, the profile's
// word on the print commands, the unsupported-function warning, the printer trace, the clock and the variables a
// host may print. The
// program gives the real ones; tests give scripted ones.
#pragma once

#include <QDateTime>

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
    // A host file named by a print command as a local file; none where the program has no
    // host file fetch for the renderer yet.
    virtual std::optional<std::filesystem::path> fetchHostFile(const std::string &hostName,
                                                               std::span<const uint8_t, kHostFileInfoSize> info,
                                                               uint16_t flags)
    {
        (void)hostName, (void)info, (void)flags;
        return std::nullopt;
    }
};

} // namespace print::winprt
