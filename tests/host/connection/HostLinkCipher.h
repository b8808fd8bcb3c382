// The host's end of an encrypted link, written from the link's frame and key rules over
// OpenSSL: the stream cipher of algorithm 1 by its formula, DES and triple DES as EDE3-CBC
// with the work station's byte order and weak-key tweak, AES-256 block by block. It shares
// no code with the work station's ciphers, so a test that passes has two sides agreeing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sessiontest {

class HostLinkCipher {
public:
    // algorithm: 1 to 4 (bit 0x8000 ignored). key: the key material the key block carried
    // (or the masked key-file key); block ciphers need at least 64 bytes of it. Null with
    // error set when the algorithm or the key cannot serve.
    static std::unique_ptr<HostLinkCipher> make(uint16_t algorithm, std::span<const uint8_t> key, std::string &error);
    virtual ~HostLinkCipher() = default;

    uint16_t algorithm() const { return m_algorithm; }

    // The frames of plain (several when it is longer than one frame may carry).
    virtual std::vector<uint8_t> seal(std::span<const uint8_t> plain) = 0;
    // One frame of plain whose header announces more than any receiver's frame can hold.
    virtual std::vector<uint8_t> sealDamaged(std::span<const uint8_t> plain) = 0;
    // Feeds received bytes; appends the plain bytes of every frame they complete. False
    // for a header that cannot be a frame (error says which); the link is then out of step.
    virtual bool open(std::span<const uint8_t> raw, std::vector<uint8_t> &plain, std::string &error) = 0;

protected:
    explicit HostLinkCipher(uint16_t algorithm) : m_algorithm(algorithm) {}

private:
    uint16_t m_algorithm;
};

} // namespace sessiontest
