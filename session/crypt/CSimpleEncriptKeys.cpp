// CSimpleEncript's keys: made here (random, or algorithm 1's start block), given by the
// caller, or read from a key file; and the key block that names the key to the host.
#include "session/crypt/CSimpleEncript.h"

#include "session/crypt/link_algorithm.h"
#include "session/crypt/system_random.h"

#include "platform/bytes.h"

#include <algorithm>
#include <limits>

namespace session::crypt {
namespace {

// Key block offsets.
constexpr size_t kBlockAlgorithm = 4;
constexpr size_t kBlockKeyLength = 8;
constexpr size_t kBlockKey = 9;
constexpr size_t kBlockFileSize = 9;
constexpr size_t kBlockFileChecksum = 13;
constexpr size_t kBlockFileOffset = 17;
constexpr size_t kBlockMaskLength = 21;
constexpr size_t kBlockFileName = 25;
constexpr size_t kMaxKeyBlockKeyLength = 254;

constexpr size_t kStartBlockRandom = 4;
constexpr size_t kStartBlockKeyText = 8;

} // namespace

SecretBytes BuildEncryptStartBlock(const LinkKeySettings &settings)
{
    SecretBytes block(kStartBlockRandom);
    fillRandom(block);
    block.insert(block.end(), settings.clientId.begin(), settings.clientId.end());
    const size_t n = std::min(settings.keyText.size(), kStartBlockKeyText);
    block.insert(block.end(), settings.keyText.begin(), settings.keyText.begin() + long(n));
    block.resize(kStartBlockRandom + settings.clientId.size() + kStartBlockKeyText, 0);
    return block;
}

void CSimpleEncript::MakeKey(uint16_t id)
{
    if (!m_generatedKey && !m_key.empty())
        return;
    dropKey();
    if (id == kAlgorithmQwsXe) {
        m_key = BuildEncryptStartBlock(m_settings);
    } else {
        m_key.assign(kGeneratedKeyLength, 0);
        if (!m_settings.useZeroKey || !m_settings.useZeroKey())
            fillRandom(m_key);
    }
    m_keyLength = m_key.size();
    m_generatedKey = true;
}

Status CSimpleEncript::SetKey(std::span<const uint8_t> key)
{
    if (key.empty())
        return {};
    dropKey();
    m_key.assign(key.begin(), key.end());
    m_keyLength = m_algorithm == kAlgorithmQwsXe ? std::min(key.size(), kMaxStreamKeyLength) : key.size();
    m_generatedKey = false;
    return rebuildCipher();
}

Status CSimpleEncript::LoadKeysFile(const std::filesystem::path &path)
{
    if (path.empty())
        return Status::error("key file: no file name given");
    KeyFileFacts facts;
    if (Status s = keyFileFacts(path, facts); !s)
        return s;
    uint32_t offset = 0;
    if (facts.size > m_keyLength)
        offset = randomBelow(uint32_t(std::min<uint64_t>(facts.size - m_keyLength, std::numeric_limits<uint32_t>::max())));
    if (m_settings.chooseKeyOffset)
        offset = m_settings.chooseKeyOffset(path.string(), facts.size, offset).value_or(offset);
    if (Status s = LoadKeyFromFile(path, offset); !s)
        return s;
    return m_algorithm == kAlgorithmNone ? Status() : SelectAlgorithm(m_algorithm, true);
}

Status CSimpleEncript::LoadKeyFromFile(const std::filesystem::path &path, uint32_t offset)
{
    SecretBytes key(kKeyFileKeyLength);
    KeyFileFacts facts;
    if (Status s = ReadKeyFile(path, offset, key, facts); !s)
        return s;
    if (facts.size > std::numeric_limits<uint32_t>::max())
        return Status::error("key file '" + path.string() + "' of " + std::to_string(facts.size) +
                             " bytes is larger than the key block can describe (4 GiB)");
    SecretBytes mask(kMaskLength);
    fillRandom(mask);
    for (size_t i = 0; i < key.size(); ++i)
        key[i] ^= mask[i];

    dropKey();
    m_generatedKey = false;
    m_key = std::move(key);
    m_keyLength = m_algorithm == kAlgorithmQwsXe ? kStreamKeyFileKeyLength : kKeyFileKeyLength;
    m_keyFileName = path.string();
    m_keyOffset = offset;
    m_keyFile = facts;
    m_mask = std::move(mask);
    return {};
}

std::string CSimpleEncript::GetHostKeyFileName(bool convert) const
{
    if (!IsKeyFileInUse())
        return {};
    std::string name = BuildHostKeyFileName(m_keyFileName, m_settings.hostKeyPath);
    return convert && m_settings.textToHost ? m_settings.textToHost(name) : name;
}

Status CSimpleEncript::BuildKeyBlock(std::span<uint8_t> block) const
{
    if (block.size() < kKeyBlockSize)
        return Status::error("key block: buffer of " + std::to_string(block.size()) + " bytes, needs " +
                             std::to_string(kKeyBlockSize));
    if (m_keyLength == 0 || m_keyLength > kMaxKeyBlockKeyLength)
        return Status::error("key block: key length " + std::to_string(m_keyLength) + " is not 1 to " +
                             std::to_string(kMaxKeyBlockKeyLength));
    const bool keyFile = IsKeyFileInUse();
    std::string hostName;
    if (keyFile) {
        hostName = GetHostKeyFileName(true);
        if (kBlockFileName + hostName.size() + 1 + m_mask.size() > kKeyBlockSize)
            return Status::error("key block: host key file name '" + hostName + "' of " +
                                 std::to_string(hostName.size()) + " bytes does not fit");
    }

    platform::storeLe16(&block[0], 0xFFFF);
    platform::storeLe16(&block[kBlockAlgorithm], uint16_t(m_algorithm | (keyFile ? kAlgorithmKeyFileBit : 0)));
    block[kBlockKeyLength] = uint8_t(m_keyLength);
    fillRandom(block.subspan(kBlockKey, kKeyBlockSize - kBlockKey));
    if (!keyFile) {
        std::copy_n(m_key.begin(), m_keyLength, &block[kBlockKey]);
        return {};
    }
    platform::storeLe32(&block[kBlockFileSize], uint32_t(m_keyFile.size));
    platform::storeLe32(&block[kBlockFileChecksum], m_keyFile.checksum);
    platform::storeLe32(&block[kBlockFileOffset], m_keyOffset);
    platform::storeLe32(&block[kBlockMaskLength], uint32_t(m_mask.size()));
    std::copy(hostName.begin(), hostName.end(), &block[kBlockFileName]);
    block[kBlockFileName + hostName.size()] = 0;
    std::copy(m_mask.begin(), m_mask.end(), &block[kBlockFileName + hostName.size() + 1]);
    return {};
}

} // namespace session::crypt
