// What the user is told of an encryption key file that cannot give the link its key: missing
// or shorter than a key, or there but unreadable.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// The smallest key file that is accepted: one key's bytes.
inline constexpr uint64_t kMinEncrFileSize = 64;

// The user is told that the key file at path (size bytes, 0 when missing) is too short.
void ShowKeyFileTooShort(const std::string &path, uint64_t size);

// True when the path names a file of at least one key; otherwise the user is told so.
bool CheckEncryptionKeyFile(const std::string &path);

// After the key file at path failed to give a key for the reason cause: the user is told it is
// missing or short, or else that it cannot be read and why.
void ReportKeyFileFailure(const std::string &path, const std::string &cause);

} // namespace app
