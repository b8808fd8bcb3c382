// The encryption file tool's conversion: a whole file to link-encryption frames of its
// 1,024-byte pieces (nothing else is written), or such frames back to the file.
#pragma once

#include "session/crypt/CSimpleEncript.h"
#include "session/crypt/status.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace session::crypt {

inline constexpr size_t kFileToolPiece = 1024;
inline constexpr size_t kToolKeyLength = 256;

// The tool's 256-byte key from its key text (1 to 255 characters): byte i is
// text[i mod t] XOR i, then the first t bytes are the text itself.
Status makeToolKey(std::string_view text, std::vector<uint8_t> &key);

struct ConvertResult {
    Status status;
    uint64_t bytesRead = 0;
    std::string message; // the report for the user, success or failure
};

// Encrypts or decrypts source into target through the link object (which needs no socket).
// The target appears only when the whole conversion succeeded.
ConvertResult ConvertFile(const std::filesystem::path &source, const std::filesystem::path &target,
                          CSimpleEncript &link, bool encrypt);

} // namespace session::crypt
