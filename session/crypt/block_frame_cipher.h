// Frames of the block ciphers (DES, triple DES, AES-256): a clear header of the data length
// n and the padded length p, then p encrypted bytes. The chain (where there is one) starts
// from the vector again in every frame.
#pragma once

#include "session/crypt/frame_cipher.h"

#include <string_view>

namespace session::crypt {

// What a block cipher does to the padded bytes of one frame, in place.
class BlockCipher {
public:
    virtual ~BlockCipher() = default;
    virtual size_t blockSize() const = 0;
    virtual void encrypt(std::span<uint8_t> frameData) const = 0;
    virtual void decrypt(std::span<uint8_t> frameData) const = 0;
};

class BlockFrameCipher final : public FrameCipher {
public:
    BlockFrameCipher(std::string_view name, std::unique_ptr<BlockCipher> cipher);

    void encrypt(std::span<const uint8_t> data, std::vector<uint8_t> &out) override;
    Status decrypt(std::span<const uint8_t> in, std::vector<uint8_t> &plain) override;
    void resetReceive() override;
    size_t frameLength() const override;
    size_t frameRest() const override;
    bool midFrame() const override { return m_headerCount > 0; }

private:
    static constexpr size_t kHeader = 4;

    Status checkHeader() const;

    std::string_view m_name;
    std::unique_ptr<BlockCipher> m_cipher;
    // Receive state: header bytes seen (0-4), then the cipher text collected so far.
    size_t m_headerCount = 0;
    uint8_t m_header[kHeader] = {};
    size_t m_dataLength = 0;
    size_t m_paddedLength = 0;
    std::vector<uint8_t> m_frame;
};

} // namespace session::crypt
