// The link-encryption algorithms by number, as they travel in the key block and the
// ENCRYPT answer; bit 0x8000 of an algorithm word means the key comes from a key file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace session::crypt {

inline constexpr uint16_t kAlgorithmNone = 0;
inline constexpr uint16_t kAlgorithmQwsXe = 1;
inline constexpr uint16_t kAlgorithmDes = 2;
inline constexpr uint16_t kAlgorithmTripleDes = 3;
inline constexpr uint16_t kAlgorithmAes256 = 4;
inline constexpr uint16_t kAlgorithmKeyFileBit = 0x8000;
inline constexpr uint16_t kAlgorithmIdMask = 0x7FFF;

struct LinkAlgorithm {
    uint16_t id;
    std::string_view name;  // as prompts and the settings show it
    size_t blockSize;       // frames are padded to this; 1 for the stream cipher
    size_t headerSize;      // bytes before the data of a frame
};

inline constexpr LinkAlgorithm kLinkAlgorithms[] = {
    {kAlgorithmQwsXe, "QWS_XE", 1, 3},
    {kAlgorithmDes, "DES", 8, 4},
    {kAlgorithmTripleDes, "3DES", 8, 4},
    {kAlgorithmAes256, "AES-256", 16, 4},
};

// The algorithm of a word (bit 0x8000 ignored), or null for a number the link does not know.
const LinkAlgorithm *findLinkAlgorithm(uint16_t word);

// The display name of an algorithm word, with "*" appended when bit 0x8000 is set;
// "NO_ENCR" for 0 and empty for an unknown number.
std::string GetEncrAlgorithmName(uint16_t word);

} // namespace session::crypt
