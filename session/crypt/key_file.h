// Key files: any file of at least 64 bytes held by both the work station and the host. The
// key is 64 bytes read at an offset; the host finds the file by name, size and checksum.
#pragma once

#include "session/crypt/status.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace session::crypt {

inline constexpr size_t kKeyFileKeyLength = 64;
inline constexpr size_t kNewKeyFileSize = 10240;
inline constexpr std::string_view kKeyFileExtension = "qef";
inline constexpr std::string_view kDefaultKeyFolderName = "Encrypt"; // beside the program

struct KeyFileFacts {
    uint64_t size = 0;
    uint32_t checksum = 0; // XOR of the file's little-endian 32-bit words, the last padded with zeros
};

// Size and checksum of a whole file.
Status keyFileFacts(const std::filesystem::path &path, KeyFileFacts &out);

// Reads key.size() bytes at min(offset, size - key.size()), writing the offset used back,
// and the file's facts. A missing file, or one shorter than the key, is an error.
Status ReadKeyFile(const std::filesystem::path &path, uint32_t &offset, std::span<uint8_t> key, KeyFileFacts &facts);

// Creates (or replaces) a key file of kNewKeyFileSize random bytes, readable by the owner only.
Status NewKeyFile(const std::filesystem::path &path);

// The name under which the host finds a local key file: the host folder, '/', the file's
// name, and ':' with the drive letter when the host path names one after a ':'. For example
// "/home/u/keys/MYKEYS.QEF" with "/Orvex/Encrypt:S" gives "/Orvex/Encrypt/MYKEYS.QEF:S".
// Empty for an empty local path. Local names have no short form here; the name is used as it is.
std::string BuildHostKeyFileName(std::string_view localPath, std::string_view hostPath);

} // namespace session::crypt
