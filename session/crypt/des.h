// DES and triple DES (FIPS 46-3) in the byte order the host uses: the 8 bytes b0..b7 of a
// block or key are the 64-bit number b0 + b1·2^8 + … + b7·2^56, whose most significant bit
// is bit 1 of the standard. Weak and semi-weak keys are altered before use, as on the host.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace session::crypt {

// 16 round keys in round order, each as eight 6-bit groups in eight bytes (two words).
struct DesKeySchedule {
    DesKeySchedule() = default;
    DesKeySchedule(const DesKeySchedule &) = default;
    DesKeySchedule &operator=(const DesKeySchedule &) = default;
    ~DesKeySchedule();

    std::array<uint32_t, 32> words{};
};

struct TripleDesKeySchedules {
    DesKeySchedule first, second, third;
};

// The constant XORed into a weak or semi-weak key before PC-1; the host uses the same one.
inline constexpr uint64_t kDesWeakKeyTweak = 0x5A3C96E1C3A5690FULL;

// True when the key (parity bits ignored) is one of the 4 weak or 12 semi-weak DES keys.
bool isDesWeakKey(uint64_t key);

// key: the 8 key bytes read as a little-endian number; the low bit of each byte is parity.
DesKeySchedule makeDesKeySchedule(uint64_t key);
TripleDesKeySchedules makeTripleDesKeySchedules(uint64_t first, uint64_t second, uint64_t third);

// CBC in place, starting from iv (8 bytes read the same way as a block). The buffer holds
// whole 8-byte blocks; a ragged length throws std::invalid_argument.
void desCbcEncrypt(const DesKeySchedule &ks, uint64_t iv, std::span<uint8_t> buf);
void desCbcDecrypt(const DesKeySchedule &ks, uint64_t iv, std::span<uint8_t> buf);

// Triple DES: encrypt with the first key, decrypt with the second, encrypt with the third;
// decryption runs the other way round.
void tripleDesCbcEncrypt(const TripleDesKeySchedules &ks, uint64_t iv, std::span<uint8_t> buf);
void tripleDesCbcDecrypt(const TripleDesKeySchedules &ks, uint64_t iv, std::span<uint8_t> buf);

} // namespace session::crypt
