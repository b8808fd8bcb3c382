// Checks of what the web update downloads: the Ed25519 signature that the maker puts beside
// every update list, and the SHA-256 that the signed list gives for each product file.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace support::web {

// The maker's release key (32 raw bytes in base64); a "Public Key" setting replaces it.
inline constexpr std::string_view kBuiltInPublicKey = "v2trJxp3T8Mnh4HuhEm3F1w6LRohPIczky2JK/fyCfc=";

// True when signature (64 raw bytes) is the Ed25519 signature of data under the key (32 raw
// bytes in base64). False with the reason in why otherwise, a malformed key included.
QSC_INET_API bool VerifyEd25519(std::string_view data, std::string_view signature, std::string_view publicKeyBase64,
                                  std::string &why);

// The SHA-256 of a file in lower-case hex of 64 digits (the form the list gives) and its size;
// false when it cannot be read.
QSC_INET_API bool Sha256OfFile(const std::string &file, std::string &hex, uint64_t &size);

} // namespace support::web
