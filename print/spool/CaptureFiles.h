// The temporary files of the print path: private files (mode 0600) in the runtime folder,
// named "qwp<process id>-XXXXXX" so that a later start can tell a dead run's files from
// those of a program still running beside it.
#pragma once

#include <filesystem>

namespace print {

// A new empty capture file; throws std::runtime_error when none can be made.
std::filesystem::path MakeCaptureFile();

// Removes the capture files that runs no longer alive left behind.
void RemoveStaleCaptureFiles();

// Removes a file; a file that is gone already is no error.
void DeleteTempFile(const std::filesystem::path &path);

} // namespace print
