// The key file messages; see EncryptionKeyFile.h.
#include "shell/EncryptionKeyFile.h"

#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"

#include <filesystem>
#include <system_error>

namespace app {
namespace {

// The file's size when it is a regular file, else nothing.
bool regularFileSize(const std::string &path, uint64_t &size)
{
    // The error_code forms keep file system errors from throwing. A missing file or a folder
    // leaves size at 0 for the message.
    std::error_code ec;
    size = 0;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    size = uint64_t(std::filesystem::file_size(path, ec));
    return !ec;
}

} // namespace

void ShowKeyFileTooShort(const std::string &path, uint64_t size)
{
    QWSMessageBox(fillText(BoxText(ids::kEncrFileTooShort),
                           {path, std::to_string(size), std::to_string(kMinEncrFileSize)}),
                  msgbox::kOk);
}

bool CheckEncryptionKeyFile(const std::string &path)
{
    uint64_t size = 0;
    // Exactly 64 bytes pass, 63 do not; longer files pass too.
    if (regularFileSize(path, size) && size >= kMinEncrFileSize)
        return true;
    ShowKeyFileTooShort(path, size);
    return false;
}

void ReportKeyFileFailure(const std::string &path, const std::string &cause)
{
    // The check shows its own message for a missing or short file, so returning here spares the
    // user a second box for the same failure.
    if (!CheckEncryptionKeyFile(path))
        return;
    QWSMessageBox(fillText(BoxText(ids::kEncrFileUnreadable), {path, cause}), msgbox::kOk);
}

} // namespace app
