// The ENCRYPT exchange. The key block is only scrambled, not protected: the seed travels
// beside it, as the host expects; what keeps a key-file key secret is that only the file's
// name, offset and a mask travel, never the file's bytes.
#include "session/crypt/encrypt_negotiation.h"

#include "session/crypt/link_algorithm.h"
#include "session/crypt/secret_memory.h"
#include "session/crypt/system_random.h"

#include "platform/bytes.h"

#include <string>

#include <string.h>

namespace session::crypt {

void ScrambleKeyBlock(std::span<uint8_t> source, std::span<uint8_t> destination)
{
    if (source.size() < 2 || destination.size() < source.size())
        return;
    uint16_t seed = platform::loadLe16(source.data());
    while (seed == 0) {
        uint8_t b[2];
        fillRandom(b);
        seed = platform::loadLe16(b);
    }
    platform::storeLe16(source.data(), seed);
    platform::storeLe16(destination.data(), seed);
    const uint8_t seedBytes[2] = {uint8_t(seed), uint8_t(seed >> 8)};
    for (size_t i = 2; i < source.size(); ++i)
        destination[i] = source[i] ^ seedBytes[i & 1];
}

Status CommonEncriptSetup(EncryptKind kind, const CSimpleEncript *link, std::vector<uint8_t> &request)
{
    request.assign(kEncryptRequestSize, 0);
    if (!link)
        return {};
    std::vector<uint8_t> block(kKeyBlockSize, 0);
    if (Status s = link->BuildKeyBlock(block); !s)
        return s;
    ScrambleKeyBlock(std::span(block).subspan(kScrambledFrom), std::span(request).subspan(kScrambledFrom));
    platform::storeLe16(&request[0], platform::loadLe16(&block[0]));
    platform::storeLe16(&request[2], uint16_t(kind));
    platform::storeLe16(&request[4], platform::loadLe16(&block[4]));
    ::explicit_bzero(block.data(), block.size());
    return {};
}

Status parseEncryptAnswer(std::span<const uint8_t> data, EncryptAnswer &out)
{
    if (data.size() < kEncryptAnswerSize)
        return Status::error("ENCRYPT answer of " + std::to_string(data.size()) + " bytes, needs " +
                             std::to_string(kEncryptAnswerSize));
    platform::LeReader r(data);
    out.rc = r.i16();
    out.algorithm = r.u16();
    return {};
}

AlgorithmJudgement judgeAlgorithmAnswer(uint16_t offered, const EncryptAnswer &a, bool keyFileNamed)
{
    const bool knownRefusal = a.rc == kEncryptRcKeyFileUnknown || a.rc == kEncryptRcUnsupported || a.rc == kEncryptRcRefused;
    const bool agrees = a.rc == 0 || (!knownRefusal && a.algorithm != offered);
    // Whole words are compared, so a key-file offer is never answered by more than it asked.
    const bool sane = a.algorithm <= offered && !(a.algorithm == 0 && offered != 0);
    if (agrees && sane)
        return {true, 0};
    if (a.rc == kEncryptRcUnsupported)
        return {false, a.algorithm & kAlgorithmKeyFileBit ? kMsgUnsupportedKeyFile : kMsgUnsupported};
    if (a.rc == kEncryptRcKeyFileUnknown && keyFileNamed)
        return {false, kMsgKeyFileRefused};
    return {false, kMsgEncryptRefused};
}

EncryptNegotiation::EncryptNegotiation(CSimpleEncript &link, uint16_t algorithm)
    : m_link(link), m_word(algorithm & kAlgorithmIdMask)
{
}

// The request carries the key block, scrambled only.
EncryptNegotiation::~EncryptNegotiation() { wipe(m_request); }

EncryptNegotiation::Action EncryptNegotiation::start()
{
    if (m_word == kAlgorithmNone)
        return fail(Status::error("encryption negotiation: no algorithm offered"));
    return requestAlgorithm();
}

EncryptNegotiation::Action EncryptNegotiation::requestAlgorithm()
{
    m_remembered = m_word & kAlgorithmIdMask;
    if (Status s = m_link.SelectAlgorithm(m_word); !s)
        return fail(s);
    if (Status s = CommonEncriptSetup(EncryptKind::AskAlgorithm, &m_link, m_request); !s)
        return fail(s);
    m_offered = platform::loadLe16(&m_request[4]);
    m_retry = false;
    m_phase = Phase::AlgorithmAnswer;
    return Action::SendRequest;
}

Status EncryptNegotiation::offerLower(uint16_t algorithm)
{
    if (m_phase != Phase::AlgorithmAnswer || algorithm >= (m_offered & kAlgorithmIdMask))
        return Status::error("encryption negotiation: only a lower algorithm can be offered before the request");
    if (Status s = m_link.SelectAlgorithm(algorithm); !s)
        return s;
    if (Status s = CommonEncriptSetup(EncryptKind::AskAlgorithm, &m_link, m_request); !s)
        return s;
    m_word = algorithm;
    m_offered = platform::loadLe16(&m_request[4]);
    return {};
}

EncryptNegotiation::Action EncryptNegotiation::onAnswer(std::span<const uint8_t> answer)
{
    if (m_phase != Phase::AlgorithmAnswer && m_phase != Phase::StartAnswer)
        return fail(Status::error("encryption negotiation: an answer came when none was awaited"));
    // No answer at all: the packet layer has already offered its retries.
    if (answer.empty())
        return fail(Status::error(m_link.linkError().ok() ? "encryption negotiation: no answer from the host"
                                                          : "encryption negotiation: the host's answer could not be "
                                                            "decrypted: " + m_link.linkError().message()));
    if (Status s = parseEncryptAnswer(answer, m_answer); !s)
        return fail(s);

    if (m_phase == Phase::StartAnswer) {
        if (m_answer.rc != 0)
            return fail(Status::error("encryption negotiation: the host refused to start with rc " +
                                      std::to_string(m_answer.rc)));
        m_phase = Phase::Done;
        if (m_link.IsKeyFileInUse())
            m_word |= kAlgorithmKeyFileBit;
        return Action::Succeeded;
    }

    const bool keyFileNamed = (m_offered & kAlgorithmKeyFileBit) && !m_link.GetHostKeyFileName(true).empty();
    const AlgorithmJudgement j = judgeAlgorithmAnswer(m_offered, m_answer, keyFileNamed);
    if (j.accepted) {
        m_word = m_answer.algorithm;
        return afterAccepted();
    }
    m_question = j.message;
    m_phase = Phase::Refusal;
    return Action::AskUser;
}

EncryptNegotiation::Action EncryptNegotiation::afterAccepted()
{
    if (m_word == kAlgorithmNone)
        return fail(Status::error("encryption negotiation: the host agreed to no algorithm"));
    if ((m_word & kAlgorithmIdMask) < m_remembered) {
        m_question = kMsgLowerAlgorithm;
        m_phase = Phase::Lower;
        return Action::AskUser;
    }
    return m_retry ? requestAlgorithm() : requestStart();
}

EncryptNegotiation::Action EncryptNegotiation::requestStart()
{
    m_word &= kAlgorithmIdMask;
    if (Status s = m_link.SelectAlgorithm(m_word); !s)
        return fail(s);
    if (Status s = CommonEncriptSetup(EncryptKind::Start, &m_link, m_request); !s)
        return fail(s);
    m_phase = Phase::StartSend;
    return Action::SendStartRequest;
}

EncryptNegotiation::Action EncryptNegotiation::onStartSent(bool sent)
{
    if (m_phase != Phase::StartSend)
        return fail(Status::error("encryption negotiation: no start request was due"));
    if (!sent)
        return fail(Status::error("encryption negotiation: the start request could not be sent"));
    // The start request left in plain; its answer already comes encrypted.
    m_link.SetEncrypting(true);
    m_phase = Phase::StartAnswer;
    return Action::SendRequest;
}

EncryptNegotiation::Action EncryptNegotiation::onUserAnswer(bool yes)
{
    if (m_phase == Phase::Lower) {
        if (!yes)
            return cancel();
        m_word &= kAlgorithmIdMask;
        return requestAlgorithm();
    }
    if (m_phase != Phase::Refusal)
        return fail(Status::error("encryption negotiation: no question was asked"));
    if (!yes || m_question == kMsgUnsupported || m_question == kMsgUnsupportedKeyFile)
        return cancel();
    if (m_question == kMsgKeyFileRefused) {
        // Ask again with the key itself in the key block.
        m_word = m_answer.algorithm;
        m_link.SuppressKeyFile(true);
        m_retry = true;
        return afterAccepted();
    }
    m_link.SetEncrypting(false);
    m_phase = Phase::Done;
    return Action::ContinueUnencrypted;
}

EncryptNegotiation::Action EncryptNegotiation::cancel()
{
    m_cancelled = true;
    return fail(Status::error("encryption negotiation: ended by the user"));
}

EncryptNegotiation::Action EncryptNegotiation::fail(Status why)
{
    m_link.SetEncrypting(false);
    m_error = std::move(why);
    m_phase = Phase::Done;
    return Action::Failed;
}

} // namespace session::crypt
