// Block-cipher frames and their reassembly. The receiver's frame buffer holds 32,768
// bytes, so a header asking for more, for a ragged padded length, or for less room than
// its data is refused: such a frame cannot be decrypted and the stream is out of step.
#include "session/crypt/block_frame_cipher.h"

#include "platform/bytes.h"

#include <algorithm>
#include <string>

namespace session::crypt {

BlockFrameCipher::BlockFrameCipher(std::string_view name, std::unique_ptr<BlockCipher> cipher)
    : m_name(name), m_cipher(std::move(cipher))
{
    m_frame.reserve(kMaxBlockFrameData);
}

void BlockFrameCipher::encrypt(std::span<const uint8_t> data, std::vector<uint8_t> &out)
{
    const size_t bs = m_cipher->blockSize();
    for (size_t off = 0; off < data.size(); off += kMaxBlockFrameData) {
        const size_t n = std::min(kMaxBlockFrameData, data.size() - off);
        const size_t p = (n + bs - 1) / bs * bs;
        const size_t start = out.size();
        out.resize(start + kHeader + p);
        uint8_t *frame = out.data() + start;
        platform::storeLe16(frame, uint16_t(n));
        platform::storeLe16(frame + 2, uint16_t(p));
        std::copy_n(data.data() + off, n, frame + kHeader);
        std::fill(frame + kHeader + n, frame + kHeader + p, uint8_t(0));
        m_cipher->encrypt({frame + kHeader, p});
    }
}

Status BlockFrameCipher::checkHeader() const
{
    const std::string what = "link encryption (" + std::string(m_name) + "): frame header n=" +
                             std::to_string(m_dataLength) + " p=" + std::to_string(m_paddedLength);
    if (m_paddedLength > kMaxBlockFrameData)
        return Status::error(what + ": padded length exceeds the " + std::to_string(kMaxBlockFrameData) +
                             "-byte frame buffer");
    if (m_paddedLength % m_cipher->blockSize() != 0)
        return Status::error(what + ": padded length is not a multiple of the " +
                             std::to_string(m_cipher->blockSize()) + "-byte block");
    if (m_paddedLength < m_dataLength)
        return Status::error(what + ": padded length is shorter than the data");
    return {};
}

Status BlockFrameCipher::decrypt(std::span<const uint8_t> in, std::vector<uint8_t> &plain)
{
    size_t i = 0;
    while (i < in.size()) {
        if (m_headerCount < kHeader) {
            const size_t take = std::min(kHeader - m_headerCount, in.size() - i);
            std::copy_n(in.data() + i, take, m_header + m_headerCount);
            m_headerCount += take;
            i += take;
            if (m_headerCount < kHeader)
                break;
            m_dataLength = platform::loadLe16(m_header);
            m_paddedLength = platform::loadLe16(m_header + 2);
            if (Status s = checkHeader(); !s)
                return s;
            m_frame.clear();
        }
        const size_t take = std::min(m_paddedLength - m_frame.size(), in.size() - i);
        m_frame.insert(m_frame.end(), in.begin() + long(i), in.begin() + long(i + take));
        i += take;
        if (m_frame.size() == m_paddedLength) {
            m_cipher->decrypt(m_frame);
            plain.insert(plain.end(), m_frame.begin(), m_frame.begin() + long(m_dataLength));
            m_headerCount = 0;
        }
    }
    return {};
}

void BlockFrameCipher::resetReceive()
{
    m_headerCount = 0;
    m_frame.clear();
}

size_t BlockFrameCipher::frameLength() const { return m_headerCount == kHeader ? kHeader + m_paddedLength : 0; }

size_t BlockFrameCipher::frameRest() const
{
    return m_headerCount == kHeader ? m_paddedLength - m_frame.size() : 0;
}

} // namespace session::crypt
