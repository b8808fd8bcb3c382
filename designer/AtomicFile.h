// Replaces a file only once its new content is wholly on disk: a temporary file beside it,
// fsync, rename, and the folder synced, so a failed save leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>

namespace designer {

// False with a message naming the file and the failing step.
bool writeFileAtomically(const std::string &path, std::string_view bytes, std::string &error);
// The whole file, or false with a message; files larger than maxBytes are refused.
bool readWholeFile(const std::string &path, size_t maxBytes, std::string &bytes, std::string &error);

// A name beside the file for a copy of it that no other file has: "NAME.bak", else
// "NAME.bak2", "NAME.bak3" ...
std::string freeBackupPath(const std::string &path);
// Copies a file to a name that no file has yet; false with a message when it fails.
bool copyToNewFile(const std::string &from, const std::string &to, std::string &error);

} // namespace designer
