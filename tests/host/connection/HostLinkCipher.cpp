// The host's link ciphers. DES blocks, keys and vectors lie in memory as the little-endian
// reading of what the standard sees, so every block is reversed around OpenSSL's cipher;
// reversal commutes with the CBC chain's XOR, so a whole frame runs through one CBC call.
// Single DES is EDE3 with one key three times (the default provider has no plain DES).
#define OPENSSL_SUPPRESS_DEPRECATED // DES_is_weak_key: OpenSSL's own list of the 16 keys
#include "HostLinkCipher.h"

#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace sessiontest {
namespace {

// Two little-endian 16-bit numbers, sent unencrypted: the length of the data, then its length
// padded to whole cipher blocks.
constexpr size_t kBlockHeader = 4;
constexpr size_t kMaxBlockFrame = 32768;  // the receiver's frame buffer
// With the three header bytes a full frame comes to 65535 bytes.
constexpr size_t kMaxStreamFrame = 65532;
// Must cover the highest offset make reads: the vector or key part at 51 ends at byte 58.
constexpr size_t kBlockKeyMaterial = 64;
// XORed into a weak or semi-weak DES key before use; the work station uses the same value.
constexpr uint64_t kWeakKeyTweak = 0x5A3C96E1C3A5690FULL;

uint16_t le16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
void putLe16(uint8_t *p, size_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Turns each 8-byte block around in place; a second call restores it. A tail shorter than 8 bytes
// is left alone, so callers pass whole blocks.
void reverseBlocks(std::span<uint8_t> data)
{
    for (size_t at = 0; at + 8 <= data.size(); at += 8)
        std::reverse(data.begin() + long(at), data.begin() + long(at + 8));
}

// The 8 key bytes at key[at] as the standard's key bytes, a weak key tweaked.
std::array<uint8_t, 8> desKey(std::span<const uint8_t> key, size_t at)
{
    // Reading low byte first and writing high byte first turns the key around: bytes 01 02 .. 08
    // in memory come out as 08 07 .. 01.
    uint64_t number = 0;
    for (size_t i = 0; i < 8; ++i)
        number |= uint64_t(key[at + i]) << (8 * i);
    auto standardBytes = [](uint64_t n) {
        std::array<uint8_t, 8> b{};
        for (size_t i = 0; i < 8; ++i)
            b[i] = uint8_t(n >> (56 - 8 * i));
        return b;
    };
    // OpenSSL's list holds keys with odd parity, so the test runs on a copy with its parity bits
    // set. The key returned keeps its own parity bits, which DES ignores.
    DES_cblock probe;
    const std::array<uint8_t, 8> plain = standardBytes(number);
    std::copy(plain.begin(), plain.end(), probe);
    DES_set_odd_parity(&probe);
    return DES_is_weak_key(&probe) ? standardBytes(number ^ kWeakKeyTweak) : plain;
}

// The 8 bytes from key[at + 7] down to key[at], the same reversal as for a key but without the
// tweak.
std::vector<uint8_t> desVector(std::span<const uint8_t> key, size_t at)
{
    return {std::make_reverse_iterator(key.begin() + long(at + 8)), std::make_reverse_iterator(key.begin() + long(at))};
}

// Runs data through the cipher in place. With padding off, a length that is not a multiple of the
// block size makes the final step fail; data is then left as it was.
bool evpRun(const EVP_CIPHER *type, const uint8_t *key, const uint8_t *iv, bool encrypt, std::span<uint8_t> data)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::vector<uint8_t> out(data.size() + EVP_MAX_BLOCK_LENGTH);
    int n = 0, tail = 0;
    if (!ctx || EVP_CipherInit_ex(ctx.get(), type, nullptr, key, iv, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), out.data(), &n, data.data(), int(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) != 1 || size_t(n + tail) != data.size())
        return false;
    std::copy_n(out.begin(), data.size(), data.begin());
    return true;
}

// A frame is a random seed byte, two masked length bytes (low first) and the masked data. The pad
// depends only on the key, the seed and the offset, so frames are independent; the members below
// it remember how far a frame split over several open calls has come.
class StreamLink final : public HostLinkCipher {
public:
    explicit StreamLink(std::span<const uint8_t> key) : HostLinkCipher(1), m_key(key.begin(), key.end()) {}

    std::vector<uint8_t> seal(std::span<const uint8_t> plain) override
    {
        std::vector<uint8_t> out;
        // Empty input gives no frame at all; 70000 bytes give one of 65532 and one of 4468.
        for (size_t at = 0; at < plain.size(); at += kMaxStreamFrame)
            frame(plain.subspan(at, std::min(kMaxStreamFrame, plain.size() - at)), out);
        return out;
    }

    std::vector<uint8_t> sealDamaged(std::span<const uint8_t> plain) override
    {
        std::vector<uint8_t> out;
        frame(plain.first(std::min(plain.size(), kMaxStreamFrame)), out);
        // Both length bytes are rewritten to unmask to 0xFF, so the receiver reads 65535, above
        // the limit of 65532. The seed in out[0] stays, since the pad is derived from it.
        out[1] = uint8_t(0xFF ^ pad(out[0], 0));
        out[2] = uint8_t(0xFF ^ pad(out[0], 1));
        return out;
    }

    bool open(std::span<const uint8_t> raw, std::vector<uint8_t> &plain, std::string &error) override
    {
        for (const uint8_t byte : raw) {
            // Header bytes are gathered one by one because a read may end inside a header.
            if (m_headerCount < 3) {
                m_header[m_headerCount++] = byte;
                if (m_headerCount == 3) {
                    m_length = size_t(m_header[1] ^ pad(m_header[0], 0)) | size_t(m_header[2] ^ pad(m_header[0], 1)) << 8;
                    m_done = 0;
                    if (m_length > kMaxStreamFrame) {
                        error = "stream frame of " + std::to_string(m_length) + " bytes, at most " +
                                std::to_string(kMaxStreamFrame);
                        return false;
                    }
                    // An empty frame has no data byte to end it below, so the next byte must
                    // already count as a new header.
                    if (m_length == 0)
                        m_headerCount = 0;
                }
                continue;
            }
            // Pad offsets 0 and 1 went to the length, so data starts at 2, as in frame. Bytes are
            // passed on as they arrive, before their frame is complete.
            plain.push_back(uint8_t(byte ^ pad(m_header[0], 2 + m_done)));
            if (++m_done == m_length)
                m_headerCount = 0;
        }
        return true;
    }

private:
    // The byte XORed into frame offset 1 + j under seed s.
    uint8_t pad(uint8_t s, size_t j) const { return uint8_t(m_key[(s % m_key.size() + j) % m_key.size()] ^ uint8_t(s + j)); }

    void frame(std::span<const uint8_t> data, std::vector<uint8_t> &out) const
    {
        uint8_t seed = 0;
        RAND_bytes(&seed, 1);
        out.push_back(seed);
        // With key 10 20 30 (hex) and seed 4, pad 0 is 20 ^ 04 = 24 and pad 1 is 30 ^ 05 = 35, so
        // a length of 5 goes out as 21 35.
        out.push_back(uint8_t(data.size()) ^ pad(seed, 0));
        out.push_back(uint8_t(data.size() >> 8) ^ pad(seed, 1));
        for (size_t i = 0; i < data.size(); ++i)
            out.push_back(data[i] ^ pad(seed, 2 + i));
    }

    // Never empty, as make refuses an empty key; pad takes remainders by its size.
    std::vector<uint8_t> m_key;
    uint8_t m_header[3] = {};
    size_t m_headerCount = 0, m_length = 0, m_done = 0;
};

// A frame is the clear header and then the data, zero-filled to whole blocks and encrypted. Each
// frame is a cipher run of its own, so a CBC chain starts again from the same vector every time.
class BlockLink final : public HostLinkCipher {
public:
    struct Setup {
        const EVP_CIPHER *type;
        size_t blockSize;
        std::vector<uint8_t> key;
        std::vector<uint8_t> iv; // empty: each block alone
        bool reversedBlocks;     // the DES byte order
    };
    BlockLink(uint16_t algorithm, Setup s) : HostLinkCipher(algorithm), m_s(std::move(s)) {}

    // Encrypts one block as a trial, so that a cipher or key OpenSSL refuses shows up in make and
    // not at the first frame.
    bool probe() const
    {
        std::vector<uint8_t> block(m_s.blockSize);
        return crypt(true, block);
    }

    std::vector<uint8_t> seal(std::span<const uint8_t> plain) override
    {
        std::vector<uint8_t> out;
        // The limit is a multiple of both block sizes, 8 and 16, so padding never pushes a full
        // frame over it.
        for (size_t at = 0; at < plain.size(); at += kMaxBlockFrame)
            frame(plain.subspan(at, std::min(kMaxBlockFrame, plain.size() - at)), out);
        return out;
    }

    std::vector<uint8_t> sealDamaged(std::span<const uint8_t> plain) override
    {
        std::vector<uint8_t> out;
        frame(plain.first(std::min(plain.size(), kMaxBlockFrame)), out);
        // The announced size, 32776 or 32784, still fits 16 bits and is whole blocks, so only the
        // receiver's size limit can refuse it.
        putLe16(&out[2], kMaxBlockFrame + m_s.blockSize);
        return out;
    }

    bool open(std::span<const uint8_t> raw, std::vector<uint8_t> &plain, std::string &error) override
    {
        size_t i = 0;
        while (i < raw.size()) {
            if (m_headerCount < kBlockHeader) {
                m_header[m_headerCount++] = raw[i++];
                if (m_headerCount < kBlockHeader)
                    continue;
                m_length = le16(m_header);
                m_padded = le16(m_header + 2);
                // The padded length must fit the buffer, be whole blocks and cover the data, or
                // the cut to m_length below would run past the frame.
                if (m_padded > kMaxBlockFrame || m_padded % m_s.blockSize != 0 || m_padded < m_length) {
                    error = "block frame header n=" + std::to_string(m_length) + " p=" + std::to_string(m_padded);
                    return false;
                }
                m_frame.clear();
            }
            // Takes no more than this frame still needs; what remains in raw is the next header.
            // It may be 0 when raw ended with the header.
            const size_t take = std::min(m_padded - m_frame.size(), raw.size() - i);
            m_frame.insert(m_frame.end(), raw.begin() + long(i), raw.begin() + long(i + take));
            i += take;
            if (m_frame.size() == m_padded) {
                if (!crypt(false, m_frame)) {
                    error = "OpenSSL refused to decrypt a frame";
                    return false;
                }
                // Only the announced length is passed on, which drops the zero fill.
                plain.insert(plain.end(), m_frame.begin(), m_frame.begin() + long(m_length));
                m_headerCount = 0;
            }
        }
        return true;
    }

private:
    bool crypt(bool encrypt, std::span<uint8_t> data) const
    {
        // The blocks are turned around before and after the cipher, also when it fails, so data
        // always returns in link order.
        if (m_s.reversedBlocks)
            reverseBlocks(data);
        const bool ok = evpRun(m_s.type, m_s.key.data(), m_s.iv.empty() ? nullptr : m_s.iv.data(), encrypt, data);
        if (m_s.reversedBlocks)
            reverseBlocks(data);
        return ok;
    }

    void frame(std::span<const uint8_t> data, std::vector<uint8_t> &out) const
    {
        // Rounds up to whole blocks: with 8-byte blocks 13 becomes 16, and 16 stays 16. No extra
        // block is needed to mark the padding, as the header carries the true length.
        const size_t padded = (data.size() + m_s.blockSize - 1) / m_s.blockSize * m_s.blockSize;
        // out may already hold earlier frames, so every offset counts from here.
        const size_t start = out.size();
        out.resize(start + kBlockHeader + padded, 0);
        putLe16(&out[start], data.size());
        putLe16(&out[start + 2], padded);
        std::copy(data.begin(), data.end(), out.begin() + long(start + kBlockHeader));
        crypt(true, std::span(out).subspan(start + kBlockHeader, padded));
    }

    Setup m_s;
    uint8_t m_header[kBlockHeader] = {};
    size_t m_headerCount = 0, m_length = 0, m_padded = 0;
    std::vector<uint8_t> m_frame;
};

// Where each cipher takes its keys and vector from the key material.
std::vector<uint8_t> desKeys(std::span<const uint8_t> key, std::initializer_list<size_t> positions)
{
    std::vector<uint8_t> out;
    for (size_t at : positions) {
        // Each 8-byte part is tested and tweaked by itself.
        const std::array<uint8_t, 8> k = desKey(key, at);
        out.insert(out.end(), k.begin(), k.end());
    }
    return out;
}

} // namespace

std::unique_ptr<HostLinkCipher> HostLinkCipher::make(uint16_t algorithm, std::span<const uint8_t> key, std::string &error)
{
    // The link reports this masked number from algorithm().
    const uint16_t id = algorithm & 0x7FFF;
    if (id == 1) {
        if (key.empty()) {
            error = "algorithm 1 without a key";
            return nullptr;
        }
        return std::make_unique<StreamLink>(key);
    }
    if (id < 2 || id > 4) {
        error = "unknown algorithm " + std::to_string(id);
        return nullptr;
    }
    // Checked before any offset is used, as the key parts below are read without further checks.
    if (key.size() < kBlockKeyMaterial) {
        error = "algorithm " + std::to_string(id) + " needs " + std::to_string(kBlockKeyMaterial) +
                " bytes of key material, got " + std::to_string(key.size());
        return nullptr;
    }
    BlockLink::Setup s;
    switch (id) {
    case 2:
        s = {EVP_des_ede3_cbc(), 8, desKeys(key, {4, 4, 4}), desVector(key, 22), true};
        break;
    case 3:
        // The three DES keys start at 3, 27 and 14, in the order EDE applies them.
        s = {EVP_des_ede3_cbc(), 8, desKeys(key, {3, 27, 14}), desVector(key, 51), true};
        break;
    case 4:
        // The 32 key bytes are four 8-byte parts joined in this order, not turned around; ECB
        // takes no vector.
        s = {EVP_aes_256_ecb(), 16, {}, {}, false};
        for (size_t at : {51, 3, 27, 14})
            s.key.insert(s.key.end(), key.begin() + long(at), key.begin() + long(at + 8));
        break;
    }
    auto link = std::make_unique<BlockLink>(id, std::move(s));
    if (!link->probe()) {
        error = "OpenSSL refused the key of algorithm " + std::to_string(id);
        return nullptr;
    }
    return link;
}

} // namespace sessiontest
