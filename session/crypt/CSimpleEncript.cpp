// CSimpleEncript: algorithm selection, the send queue over the raw sink, and the receive
// side that hands plain bytes to the caller's buffer and keeps the rest waiting.
#include "session/crypt/CSimpleEncript.h"

#include "session/crypt/algorithm_ciphers.h"
#include "session/crypt/link_algorithm.h"

#include <algorithm>
#include <string>


namespace session::crypt {

CSimpleEncript::CSimpleEncript(LinkKeySettings settings) : m_settings(std::move(settings))
{
    keepKeysOutOfCoreDumps();
}

CSimpleEncript::~CSimpleEncript()
{
    wipe(m_waiting);
    wipe(m_pendingOut);
}

void CSimpleEncript::dropKey()
{
    m_key.clear();
    m_mask.clear();
    m_keyLength = 0;
    m_keyFileName.clear();
    m_keyOffset = 0;
    m_keyFile = {};
    m_keyFileSuppressed = false;
}

Status CSimpleEncript::SelectAlgorithm(uint16_t word, bool force)
{
    const uint16_t id = word & kAlgorithmIdMask;
    if (!findLinkAlgorithm(id))
        return Status::error("link encryption: unknown algorithm " + std::to_string(id));
    if (id == kAlgorithmQwsXe && IsKeyFileInUse() && m_keyLength > kStreamKeyFileKeyLength)
        m_keyLength = kStreamKeyFileKeyLength;
    if (!force && id == m_algorithm)
        return {};
    m_algorithm = id;
    MakeKey(id);
    return rebuildCipher();
}

Status CSimpleEncript::rebuildCipher()
{
    m_cipher.reset();
    if (m_algorithm == kAlgorithmNone)
        return {};
    std::span<const uint8_t> material(m_key);
    if (m_algorithm == kAlgorithmQwsXe)
        material = material.first(m_keyLength);
    return makeFrameCipher(m_algorithm, material, m_cipher);
}

long CSimpleEncript::fail(Status s)
{
    m_linkError = std::move(s);
    return -1;
}

long CSimpleEncript::Send(std::span<const uint8_t> data, int sendOption)
{
    if (!m_linkError.ok())
        return -1;
    if (!m_sink)
        return fail(Status::error("link send: no socket bound"));
    if (data.empty())
        return 0;
    std::vector<uint8_t> bytes;
    if (m_encrypting) {
        if (Status s = Encrypt(data, bytes); !s)
            return fail(s);
    } else {
        bytes.assign(data.begin(), data.end());
    }
    if (Status s = queueAndWrite(std::move(bytes), sendOption); !s)
        return fail(s);
    return long(data.size());
}

Status CSimpleEncript::queueAndWrite(std::vector<uint8_t> bytes, int sendOption)
{
    if (m_pendingOut.empty()) {
        m_pendingOut = std::move(bytes);
    } else {
        if (m_pendingOut.size() + bytes.size() > kMaxPendingOutput)
            return Status::error("link send: " + std::to_string(m_pendingOut.size()) +
                                 " bytes still wait for the socket; " + std::to_string(bytes.size()) +
                                 " more exceed the limit of " + std::to_string(kMaxPendingOutput));
        m_pendingOut.insert(m_pendingOut.end(), bytes.begin(), bytes.end());
    }
    m_pendingOption = sendOption;
    return flushPending();
}

Status CSimpleEncript::flushPending()
{
    if (!m_linkError.ok())
        return m_linkError;
    while (!m_pendingOut.empty()) {
        if (!m_sink)
            return m_linkError = Status::error("link send: no socket bound");
        const SinkResult r = m_sink->write(m_pendingOut, m_pendingOption);
        if (r.error != 0)
            return m_linkError = Status::error("link send: write failed with " +
                                               std::to_string(m_pendingOut.size() - std::min(r.written, m_pendingOut.size())) +
                                               " bytes unsent: " + strerror(r.error));
        if (r.written > m_pendingOut.size())
            return m_linkError = Status::error("link send: the socket reported " + std::to_string(r.written) +
                                               " bytes written of " + std::to_string(m_pendingOut.size()));
        m_pendingOut.erase(m_pendingOut.begin(), m_pendingOut.begin() + long(r.written));
        if (r.written == 0)
            break; // would block: the rest goes when the socket can take it
    }
    return {};
}

long CSimpleEncript::DecriptBuf(std::span<const uint8_t> raw, std::span<uint8_t> out)
{
    if (!m_linkError.ok())
        return -1;
    // The text is taken out of raw first, so raw may lie in out (a read into the caller's buffer).
    std::vector<uint8_t> text;
    if (!m_encrypting)
        text.assign(raw.begin(), raw.end());
    else if (Status s = Decrypt(raw, text); !s)
        return fail(s);
    const size_t fromWaiting = std::min(m_waiting.size(), out.size());
    std::copy_n(m_waiting.begin(), fromWaiting, out.begin());
    m_waiting.erase(m_waiting.begin(), m_waiting.begin() + long(fromWaiting));
    const size_t fromText = std::min(text.size(), out.size() - fromWaiting);
    std::copy_n(text.begin(), fromText, out.begin() + long(fromWaiting));
    const size_t rest = text.size() - fromText;
    if (m_waiting.size() + rest > kMaxWaitingPlain)
        return fail(Status::error("link receive: not enough room for decrypted data (" + std::to_string(m_waiting.size()) +
                                  " bytes waiting, " + std::to_string(rest) + " more, limit " +
                                  std::to_string(kMaxWaitingPlain) + ")"));
    m_waiting.insert(m_waiting.end(), text.begin() + long(fromText), text.end());
    return long(fromWaiting + fromText);
}

Status CSimpleEncript::Encrypt(std::span<const uint8_t> data, std::vector<uint8_t> &frames)
{
    if (!m_cipher)
        return Status::error("link encryption: no algorithm selected");
    m_cipher->encrypt(data, frames);
    return {};
}

Status CSimpleEncript::Decrypt(std::span<const uint8_t> bytes, std::vector<uint8_t> &plain)
{
    if (!m_cipher)
        return Status::error("link encryption: no algorithm selected");
    return m_cipher->decrypt(bytes, plain);
}

void CSimpleEncript::ResetBlockState()
{
    if (m_cipher)
        m_cipher->resetReceive();
}

size_t CSimpleEncript::GetFrameLength() const { return m_encrypting && m_cipher ? m_cipher->frameLength() : 0; }

size_t CSimpleEncript::GetFrameRest() const { return m_cipher ? m_cipher->frameRest() : 0; }

} // namespace session::crypt
