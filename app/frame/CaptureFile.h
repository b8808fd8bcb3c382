// The file the terminal screen is saved into (command 205): the user's choice of name and
// type (bitmap or text), the replace and append questions, and the writing of a text capture.
// The save dialog is a function, so the choice runs without windows in tests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app::ui {

namespace capture {
inline constexpr int kOverwrite = 0, kAppend = 2;
// The save dialog's filters, by their index in the filter list.
inline constexpr int kTextFilter = 1, kBitmapFilter = 2;
} // namespace capture

// The frame's capture choice.
struct CaptureFile {
    std::string m_strCaptureFile;
    int m_nCaptureMode = capture::kOverwrite;
    bool m_bCaptureBitmap = true;
    size_t m_nFileNameOffset = 0;
};

struct CaptureDialogRequest {
    std::string title, filter, defaultExtension;
    int filterIndex = capture::kBitmapFilter;
    std::string initialFolder, initialName;
};
struct CaptureDialogAnswer {
    std::string path;
    int filterIndex = capture::kBitmapFilter;
};
// The save dialog; none when cancelled.
using AskCaptureName = std::function<std::optional<CaptureDialogAnswer>(const CaptureDialogRequest &)>;

// The question for an existing text file, preset to the mode in force: the new mode, none
// when cancelled.
using AskCaptureMode = std::function<std::optional<int>(const std::string &path, int mode)>;

// Runs the choice; true when a file was chosen (stored into capture). The other questions go
// through the program's message boxes. captureFolder is the initial folder while no file is
// known.
bool ChooseCaptureFile(CaptureFile &capture, std::string_view captureFolder, const AskCaptureName &ask,
                       const AskCaptureMode &askMode);

// Writes a text capture (UTF-8, one line per row), appended or anew by the mode; the error
// text when the file cannot be written.
std::optional<std::string> WriteCaptureText(const CaptureFile &capture, std::string_view text);

} // namespace app::ui
