// The host's half of the ENCRYPT request (507): the request's key block unscrambled, the
// algorithm answer by the host's policy, and the key a start request names, either carried
// in the key block or read, masked, from a key file the host holds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sessiontest {

struct EncryptReply {
    int16_t rc = 0;
    uint16_t algorithm = 0;
};

struct EncryptPolicy {
    // Algorithm numbers the host accepts; none: every request is refused with rc -4.
    std::vector<uint16_t> algorithms;
    // When set, the answer to every algorithm request, whatever was offered.
    std::optional<EncryptReply> reply;
    // Key files by the host name the key block carries.
    std::map<std::string, std::vector<uint8_t>> keyFiles;
};

struct EncryptRequest {
    uint16_t kind = 0;      // 1 asks for the algorithm, 2 starts encryption
    uint16_t algorithm = 0; // the offered word, bit 0x8000 for a key-file key
    std::vector<uint8_t> keyBlock; // all 264 bytes, unscrambled
};

inline constexpr uint16_t kEncryptKindAsk = 1;
inline constexpr uint16_t kEncryptKindStart = 2;

bool parseEncryptRequest(std::span<const uint8_t> data, EncryptRequest &out, std::string &error);
std::vector<uint8_t> encodeEncryptReply(const EncryptReply &reply);

// The answer to an algorithm request: the offered word when the host accepts it, else the
// highest lower algorithm it accepts, else rc -4; rc -2 for a key file it does not hold.
EncryptReply answerAlgorithmRequest(const EncryptPolicy &policy, const EncryptRequest &request);

// The key material the request names.
bool keyOfRequest(const EncryptPolicy &policy, const EncryptRequest &request, std::vector<uint8_t> &key,
                  std::string &error);

} // namespace sessiontest
