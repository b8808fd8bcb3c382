// Algorithm 1, the program's own stream cipher: a seed byte in clear, then the data length
// and the data, each byte XORed with the key (starting at seed mod key length) and with a
// counter that starts at the seed.
#pragma once

#include "session/crypt/frame_cipher.h"
#include "session/crypt/secret_memory.h"

namespace session::crypt {

class StreamFrameCipher final : public FrameCipher {
public:
    explicit StreamFrameCipher(std::span<const uint8_t> key);

    void encrypt(std::span<const uint8_t> data, std::vector<uint8_t> &out) override;
    Status decrypt(std::span<const uint8_t> in, std::vector<uint8_t> &plain) override;
    void resetReceive() override;
    size_t frameLength() const override;
    size_t frameRest() const override;
    bool midFrame() const override { return m_headerCount > 0; }

private:
    // The key stream at frame offset 1 + j.
    uint8_t keyByte(uint8_t seed, size_t j) const { return uint8_t(m_key[(seed % m_key.size() + j) % m_key.size()] ^ (seed + j)); }

    SecretBytes m_key;
    // Receive state: header bytes seen (0-3), the frame's seed and length, data bytes done.
    size_t m_headerCount = 0;
    uint8_t m_header[3] = {};
    size_t m_length = 0;
    size_t m_done = 0;
};

} // namespace session::crypt
