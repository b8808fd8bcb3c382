// The algorithms' block ciphers and where each takes its keys and vector from the key
// material; the host reads the same positions.
#include "session/crypt/algorithm_ciphers.h"

#include "session/crypt/aes.h"
#include "session/crypt/block_frame_cipher.h"
#include "session/crypt/des.h"
#include "session/crypt/link_algorithm.h"
#include "session/crypt/secret_memory.h"
#include "session/crypt/stream_frame_cipher.h"

#include "platform/bytes.h"

#include <algorithm>
#include <string>

namespace session::crypt {
namespace {

// Block ciphers read key and vector bytes at fixed offsets up to byte 58 of this much.
constexpr size_t kBlockKeyMaterial = 64;

// The first byte of each 8-byte piece of key material for each cipher.
struct DesPositions {
    size_t key, iv;
};
constexpr DesPositions kDesPositions = {4, 22};
struct TripleDesPositions {
    size_t first, second, third, iv;
};
constexpr TripleDesPositions kTripleDesPositions = {3, 27, 14, 51};
constexpr size_t kAesKeyPieces[4] = {51, 3, 27, 14}; // the 32-byte key, piece by piece

class DesCipher final : public BlockCipher {
public:
    explicit DesCipher(std::span<const uint8_t> m)
        : m_ks(makeDesKeySchedule(platform::loadLe64(&m[kDesPositions.key]))), m_iv(platform::loadLe64(&m[kDesPositions.iv]))
    {
    }
    size_t blockSize() const override { return 8; }
    void encrypt(std::span<uint8_t> d) const override { desCbcEncrypt(m_ks, m_iv, d); }
    void decrypt(std::span<uint8_t> d) const override { desCbcDecrypt(m_ks, m_iv, d); }

private:
    DesKeySchedule m_ks;
    uint64_t m_iv;
};

class TripleDesCipher final : public BlockCipher {
public:
    explicit TripleDesCipher(std::span<const uint8_t> m)
        : m_ks(makeTripleDesKeySchedules(platform::loadLe64(&m[kTripleDesPositions.first]),
                                         platform::loadLe64(&m[kTripleDesPositions.second]),
                                         platform::loadLe64(&m[kTripleDesPositions.third]))),
          m_iv(platform::loadLe64(&m[kTripleDesPositions.iv]))
    {
    }
    size_t blockSize() const override { return 8; }
    void encrypt(std::span<uint8_t> d) const override { tripleDesCbcEncrypt(m_ks, m_iv, d); }
    void decrypt(std::span<uint8_t> d) const override { tripleDesCbcDecrypt(m_ks, m_iv, d); }

private:
    TripleDesKeySchedules m_ks;
    uint64_t m_iv;
};

class Aes256Cipher final : public BlockCipher {
public:
    explicit Aes256Cipher(std::span<const uint8_t> m)
    {
        uint8_t key[32];
        for (size_t i = 0; i < 4; ++i)
            std::copy_n(&m[kAesKeyPieces[i]], 8, key + 8 * i);
        // A 32-byte key is always accepted.
        (void)aesSetKey(m_ctx, key);
        wipeObject(key);
    }
    size_t blockSize() const override { return 16; }
    void encrypt(std::span<uint8_t> d) const override { aesEncryptBuffer(m_ctx, d, d); }
    void decrypt(std::span<uint8_t> d) const override { aesDecryptBuffer(m_ctx, d, d); }

private:
    AesContext m_ctx;
};

} // namespace

Status makeFrameCipher(uint16_t algorithm, std::span<const uint8_t> keyMaterial, std::unique_ptr<FrameCipher> &out)
{
    const LinkAlgorithm *a = findLinkAlgorithm(algorithm);
    if (!a)
        return Status::error("link encryption: unknown algorithm " + std::to_string(algorithm & kAlgorithmIdMask));
    const size_t needed = a->id == kAlgorithmQwsXe ? 1 : kBlockKeyMaterial;
    if (keyMaterial.size() < needed)
        return Status::error("link encryption (" + std::string(a->name) + "): key of " +
                             std::to_string(keyMaterial.size()) + " bytes, needs at least " + std::to_string(needed));
    switch (a->id) {
    case kAlgorithmQwsXe:
        out = std::make_unique<StreamFrameCipher>(keyMaterial);
        break;
    case kAlgorithmDes:
        out = std::make_unique<BlockFrameCipher>(a->name, std::make_unique<DesCipher>(keyMaterial));
        break;
    case kAlgorithmTripleDes:
        out = std::make_unique<BlockFrameCipher>(a->name, std::make_unique<TripleDesCipher>(keyMaterial));
        break;
    case kAlgorithmAes256:
        out = std::make_unique<BlockFrameCipher>(a->name, std::make_unique<Aes256Cipher>(keyMaterial));
        break;
    }
    return {};
}

} // namespace session::crypt
