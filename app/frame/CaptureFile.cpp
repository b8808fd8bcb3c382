// The capture file's choice and the text capture; see CaptureFile.h.
#include "app/frame/CaptureFile.h"

#include "shell/CSettingsStore.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "app/frame/CaptureStrings.h"
#include "shell/ui/DialogStrings.h"

#include "platform/resources.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace app::ui {

namespace {

namespace fs = std::filesystem;

// The names the dialog is given are cut as its 256-character buffer cuts them.
constexpr size_t kMaxInitialName = 256;
std::string text(unsigned id) { return std::string(platform::resources::text(id)); }

std::string_view extensionFor(int filterIndex) { return filterIndex == capture::kBitmapFilter ? "bmp" : "txt"; }

// Gives the index just past the last slash: 5 for "/tmp/a.txt", 0 for a bare name. The part before
// it keeps its trailing slash.
size_t fileNameOffset(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

} // namespace

// Each return of false leaves capture as it was, because its fields are written only after the
// last question has been answered.
bool ChooseCaptureFile(CaptureFile &capture, std::string_view captureFolder, const AskCaptureName &ask,
                       const AskCaptureMode &askMode)
{
    RegisterCaptureStrings();
    CaptureDialogRequest request;
    request.title = text(ids::kCaptureTitle);
    request.filter = text(ids::kCaptureFilter);
    request.filterIndex = capture.m_bCaptureBitmap ? capture::kBitmapFilter : capture::kTextFilter;
    request.defaultExtension = std::string(extensionFor(request.filterIndex));
    if (!capture.m_strCaptureFile.empty()) {
        const size_t offset = fileNameOffset(capture.m_strCaptureFile);
        request.initialFolder = capture.m_strCaptureFile.substr(0, offset);
        request.initialName = capture.m_strCaptureFile.substr(offset, kMaxInitialName);
    } else {
        request.initialFolder = std::string(captureFolder);
    }

    // A missing dialog function counts as a cancelled dialog.
    std::optional<CaptureDialogAnswer> answer = ask ? ask(request) : std::nullopt;
    if (!answer || answer->path.empty())
        return false;

    std::string path = answer->path;
    // An index other than the bitmap's counts as text, including the 0 that AskCaptureNameDialog
    // gives for a filter it can't find in its list.
    int filterIndex = answer->filterIndex == capture::kBitmapFilter ? capture::kBitmapFilter : capture::kTextFilter;
    // Only the file name's dot counts: folders may well have dots in their names.
    const size_t nameStart = fileNameOffset(path);
    const size_t dot = path.find('.', nameStart);
    // A name without a dot takes the filter's extension, so "shot" under the text filter becomes
    // "shot.txt". Otherwise the part after the last dot decides and overrules the filter:
    // "a.old.TXT" is text even under the bitmap filter.
    if (dot == std::string::npos) {
        path += ".";
        path += extensionFor(filterIndex);
    } else {
        const std::string extension = path.substr(path.rfind('.') + 1);
        if (equalsNoCase(extension, "bmp")) {
            filterIndex = capture::kBitmapFilter;
        } else if (equalsNoCase(extension, "txt")) {
            filterIndex = capture::kTextFilter;
        } else {
            QWSMessageBox(fillText(text(ids::kCaptureBadExtension), {extension}), msgbox::kOk | msgbox::kIconExclamation);
            return false;
        }
    }

    std::error_code ec;
    // With ec passed, a check that fails doesn't throw; it counts as no existing file, and no
    // question is asked.
    if (fs::exists(path, ec)) {
        if (filterIndex == capture::kBitmapFilter) {
            if (QWSMessageBox(fillText(text(ids::kFileReplace), {path}), msgbox::kYesNo | msgbox::kIconQuestion) ==
                msgbox::kIdNo)
                return false;
        } else {
            const std::optional<int> mode = askMode ? askMode(path, capture.m_nCaptureMode) : std::nullopt;
            if (!mode)
                return false;
            // The answer stays in capture: WriteCaptureText opens the file by it, and the next
            // question is preset to it.
            capture.m_nCaptureMode = *mode;
        }
    }

    capture.m_strCaptureFile = path;
    capture.m_bCaptureBitmap = filterIndex == capture::kBitmapFilter;
    // The offset taken before the extension was added still holds, since only the end of the path
    // grew.
    capture.m_nFileNameOffset = nameStart;
    return true;
}

std::optional<std::string> WriteCaptureText(const CaptureFile &capture, std::string_view text)
{
    // Binary mode writes the line ends as they come. Append creates a missing file, while trunc
    // empties an existing one as soon as it opens, before a byte is written.
    const auto mode = std::ios::binary | std::ios::out |
                      (capture.m_nCaptureMode == capture::kAppend ? std::ios::app : std::ios::trunc);
    std::ofstream out(capture.m_strCaptureFile, mode);
    if (out)
        out.write(text.data(), std::streamsize(text.size()));
    // The flush brings out a late write error, such as a full disk, while it can still be
    // reported; the destructor would swallow it.
    if (out)
        out.flush();
    // EIO stands in when errno is 0, whose text would read as success.
    if (!out)
        return std::string(std::strerror(errno ? errno : EIO));
    return std::nullopt;
}

} // namespace app::ui
