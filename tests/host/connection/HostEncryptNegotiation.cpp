// The host's ENCRYPT exchange, read field by field from the request's layout.
#include "HostEncryptNegotiation.h"

#include <algorithm>

namespace sessiontest {
namespace {

constexpr size_t kRequestSize = 264;
constexpr size_t kScrambledFrom = 8; // bytes 6-7 carry the seed
constexpr uint16_t kKeyFileBit = 0x8000;
// Both the stretch read from a key file and a non-empty mask have this length; the key itself may
// be cut shorter afterwards.
constexpr size_t kKeyFileKey = 64;

// Key block offsets.
constexpr size_t kKeyLength = 8;
constexpr size_t kKey = 9;
// From byte 9 on the block has two layouts: the key itself, or with kKeyFileBit set this size and
// the fields after it. Only the algorithm word tells which one applies.
constexpr size_t kFileSize = 9;
constexpr size_t kFileChecksum = 13;
constexpr size_t kFileOffset = 17;
constexpr size_t kMaskLength = 21;
constexpr size_t kFileName = 25;

// Reads without a bounds check, so the caller must already know that two bytes are there.
uint16_t le16(std::span<const uint8_t> d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }
uint32_t le32(std::span<const uint8_t> d, size_t at) { return uint32_t(le16(d, at)) | uint32_t(le16(d, at + 2)) << 16; }

struct KeyFileRef {
    uint32_t size = 0, checksum = 0, offset = 0;
    std::string name;
    std::span<const uint8_t> mask;
};

// Fills ref from a key-file block. ref.mask is a view into block, not a copy, so block has to
// outlive ref.
bool keyFileRef(const std::vector<uint8_t> &block, KeyFileRef &ref, std::string &error)
{
    ref.size = le32(block, kFileSize);
    ref.checksum = le32(block, kFileChecksum);
    ref.offset = le32(block, kFileOffset);
    const uint32_t maskLength = le32(block, kMaskLength);
    const auto nameEnd = std::find(block.begin() + kFileName, block.end(), uint8_t(0));
    if (nameEnd == block.end()) {
        error = "key file name without its terminating zero";
        return false;
    }
    ref.name.assign(block.begin() + kFileName, nameEnd);
    const size_t maskAt = size_t(nameEnd - block.begin()) + 1;
    // maskAt is at most block.size(), since the zero was found inside the block, so the
    // subtraction cannot wrap. With the name "KEY" at 25 the mask starts at 29, leaving 235 of 264
    // bytes.
    if (maskLength > block.size() - maskAt || (maskLength != 0 && maskLength != kKeyFileKey)) {
        error = "mask of " + std::to_string(maskLength) + " bytes after the key file name '" + ref.name + "'";
        return false;
    }
    ref.mask = std::span(block).subspan(maskAt, maskLength);
    return true;
}

// XOR of the file's 32-bit little-endian words, a last partial word padded with zeros.
uint32_t checksum(const std::vector<uint8_t> &file)
{
    // The bytes 01 02 03 04 05 give 0x04030201 ^ 0x00000005 = 0x04030204.
    uint32_t sum = 0;
    for (size_t at = 0; at < file.size(); at += 4) {
        uint32_t word = 0;
        for (size_t i = 0; i < 4 && at + i < file.size(); ++i)
            word |= uint32_t(file[at + i]) << (8 * i);
        sum ^= word;
    }
    return sum;
}

// The file must match by name, size and checksum, and hold at least 64 bytes; keyOfRequest relies
// on that minimum when it subtracts 64 from the size. The pointer leads into policy.keyFiles.
const std::vector<uint8_t> *heldKeyFile(const EncryptPolicy &policy, const KeyFileRef &ref)
{
    auto it = policy.keyFiles.find(ref.name);
    if (it == policy.keyFiles.end() || it->second.size() != ref.size || checksum(it->second) != ref.checksum ||
        it->second.size() < kKeyFileKey)
        return nullptr;
    return &it->second;
}

} // namespace

bool parseEncryptRequest(std::span<const uint8_t> data, EncryptRequest &out, std::string &error)
{
    if (data.size() != kRequestSize) {
        error = "ENCRYPT request of " + std::to_string(data.size()) + " bytes, expected " + std::to_string(kRequestSize);
        return false;
    }
    out.kind = le16(data, 2);
    out.algorithm = le16(data, 4);
    // The whole request is copied, header included, so the block offsets above count from the
    // start of the request.
    out.keyBlock.assign(data.begin(), data.end());
    const uint8_t seed[2] = {data[6], data[7]};
    // Even positions take the first seed byte, odd ones the second.
    for (size_t i = kScrambledFrom; i < kRequestSize; ++i)
        out.keyBlock[i] ^= seed[i & 1];
    if (le16(data, 0) != 0xFFFF) {
        error = "ENCRYPT request without its 0xFFFF mark";
        return false;
    }
    return true;
}

std::vector<uint8_t> encodeEncryptReply(const EncryptReply &reply)
{
    const uint16_t rc = uint16_t(reply.rc);
    return {uint8_t(rc), uint8_t(rc >> 8), uint8_t(reply.algorithm), uint8_t(reply.algorithm >> 8)};
}

EncryptReply answerAlgorithmRequest(const EncryptPolicy &policy, const EncryptRequest &request)
{
    if (policy.reply)
        return *policy.reply;
    const uint16_t keyFileBit = request.algorithm & kKeyFileBit;
    if (keyFileBit) {
        KeyFileRef ref;
        std::string ignored;
        if (!keyFileRef(request.keyBlock, ref, ignored) || !heldKeyFile(policy, ref))
            return {-2, request.algorithm};
    }
    const uint16_t offered = request.algorithm & 0x7FFF;
    uint16_t best = 0;
    for (const uint16_t a : policy.algorithms)
        if (a <= offered)
            best = std::max(best, a);
    // Zero stands for "nothing found". With algorithms {1, 3} and the word 0x8002, offered is 2,
    // best is 1 and the answer carries 0x8001.
    if (best == 0)
        return {-4, request.algorithm};
    return {0, uint16_t(best | keyFileBit)};
}

bool keyOfRequest(const EncryptPolicy &policy, const EncryptRequest &request, std::vector<uint8_t> &key,
                  std::string &error)
{
    const std::vector<uint8_t> &block = request.keyBlock;
    const size_t length = block[kKeyLength];
    if (!(request.algorithm & kKeyFileBit)) {
        // The length is a single byte, so the longest key, 255 bytes, ends exactly at 9 + 255 =
        // 264.
        if (length == 0 || kKey + length > block.size()) {
            error = "key length " + std::to_string(length) + " in the key block";
            return false;
        }
        key.assign(block.begin() + kKey, block.begin() + long(kKey + length));
        return true;
    }
    KeyFileRef ref;
    if (!keyFileRef(block, ref, error))
        return false;
    const std::vector<uint8_t> *file = heldKeyFile(policy, ref);
    if (!file) {
        error = "no key file '" + ref.name + "' of " + std::to_string(ref.size) + " bytes with that checksum";
        return false;
    }
    if (length == 0 || length > kKeyFileKey) {
        error = "key length " + std::to_string(length) + " for a key-file key";
        return false;
    }
    // An offset too near the end is pulled back so that 64 bytes remain: in a 100-byte file,
    // offset 50 becomes 36.
    const size_t at = std::min<size_t>(ref.offset, file->size() - kKeyFileKey);
    key.assign(file->begin() + long(at), file->begin() + long(at + kKeyFileKey));
    for (size_t i = 0; i < ref.mask.size(); ++i)
        key[i] ^= ref.mask[i];
    // Shortened last, because the mask covers all 64 bytes and would otherwise run past a shorter
    // key.
    key.resize(length);
    return true;
}

} // namespace sessiontest
