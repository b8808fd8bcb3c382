// Replacing a file whole: the bytes go to a temporary file in the same folder, which is synced
// and renamed over the file, so the file is always either the old or the new one.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include <sys/types.h>

namespace platform {

// The text names the file and the cause.
class FileSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class SavedMode {
    KeepMode,  // an existing file keeps its mode; a new one is 0600
    OwnerOnly, // 0600 whatever the file had
};

// Through a symbolic link the file it points at is replaced, not the link. A file its owner
// made read-only is refused. Temporary files that an earlier save of the same file left when
// it was killed (older than a minute) are removed. Throws FileSaveError.
void saveFileAtomically(const std::filesystem::path &file, std::string_view bytes,
                        SavedMode mode = SavedMode::KeepMode);

} // namespace platform
