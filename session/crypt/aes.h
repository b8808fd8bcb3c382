// AES (FIPS 197) over whole 16-byte blocks, each block by itself (no chaining). Uses the
// processor's AES instructions when it has them, the portable table code otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace session::crypt {

enum class AesEngine {
    Best,     // the AES instructions when the processor has them
    Portable, // always the table code (tests compare both)
};

inline constexpr uint32_t kAesBadKeyLength = 0x200000; // flags bit for a refused key length
inline constexpr int kAesErrorBadKeyLength = -22;

// Round keys are words of four state bytes, the first byte lowest, so that both engines
// use them as they lie in memory. The decryption keys are those of the equivalent inverse
// cipher (InvMixColumns applied to the inner ones).
struct AesContext {
    AesContext() = default;
    AesContext(const AesContext &) = default;
    AesContext &operator=(const AesContext &) = default;
    ~AesContext();

    uint32_t flags = 0;
    std::array<uint32_t, 60> encKeys{};
    std::array<uint32_t, 60> decKeys{};
    uint32_t keyLength = 0; // bytes: 16, 24 or 32
    bool hardware = false;
};

bool aesHardwareAvailable();

// 0 on success; for a key of other than 16, 24 or 32 bytes sets kAesBadKeyLength in the
// flags and returns kAesErrorBadKeyLength.
int aesSetKey(AesContext &ctx, std::span<const uint8_t> key, AesEngine engine = AesEngine::Best);

// Each 16-byte block of src into dst (which may be src itself, and must be as long).
// Nothing happens when the length is not a multiple of 16 or no key is set.
void aesEncryptBuffer(const AesContext &ctx, std::span<uint8_t> dst, std::span<const uint8_t> src);
void aesDecryptBuffer(const AesContext &ctx, std::span<uint8_t> dst, std::span<const uint8_t> src);

} // namespace session::crypt
