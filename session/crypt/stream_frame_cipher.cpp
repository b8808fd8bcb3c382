// Algorithm 1 frames: 3-byte header (seed, enciphered 16-bit length), no padding.
#include "session/crypt/stream_frame_cipher.h"

#include "session/crypt/system_random.h"

#include <algorithm>
#include <string>

namespace session::crypt {

StreamFrameCipher::StreamFrameCipher(std::span<const uint8_t> key) : m_key(key.begin(), key.end()) {}

void StreamFrameCipher::encrypt(std::span<const uint8_t> data, std::vector<uint8_t> &out)
{
    for (size_t off = 0; off < data.size(); off += kMaxStreamFrameData) {
        const size_t n = std::min(kMaxStreamFrameData, data.size() - off);
        uint8_t seed;
        fillRandom({&seed, 1});
        out.reserve(out.size() + 3 + n);
        out.push_back(seed);
        out.push_back(uint8_t(n) ^ keyByte(seed, 0));
        out.push_back(uint8_t(n >> 8) ^ keyByte(seed, 1));
        for (size_t i = 0; i < n; ++i)
            out.push_back(data[off + i] ^ keyByte(seed, 2 + i));
    }
}

Status StreamFrameCipher::decrypt(std::span<const uint8_t> in, std::vector<uint8_t> &plain)
{
    size_t i = 0;
    while (i < in.size()) {
        if (m_headerCount < 3) {
            m_header[m_headerCount++] = in[i++];
            if (m_headerCount < 3)
                continue;
            const uint8_t seed = m_header[0];
            m_length = size_t(m_header[1] ^ keyByte(seed, 0)) | size_t(m_header[2] ^ keyByte(seed, 1)) << 8;
            m_done = 0;
            if (m_length > kMaxStreamFrameData)
                return Status::error("link encryption (QWS_XE): frame length " + std::to_string(m_length) +
                                     " exceeds the largest frame of " + std::to_string(kMaxStreamFrameData) + " bytes");
        }
        const size_t take = std::min(m_length - m_done, in.size() - i);
        const uint8_t seed = m_header[0];
        for (size_t k = 0; k < take; ++k)
            plain.push_back(in[i + k] ^ keyByte(seed, 2 + m_done + k));
        i += take;
        m_done += take;
        if (m_done == m_length)
            m_headerCount = 0;
    }
    return {};
}

void StreamFrameCipher::resetReceive() { m_headerCount = 0; }

size_t StreamFrameCipher::frameLength() const { return m_headerCount == 3 ? m_length : 0; }

size_t StreamFrameCipher::frameRest() const { return m_headerCount == 3 ? m_length - m_done : 0; }

} // namespace session::crypt
