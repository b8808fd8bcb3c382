// The ENCRYPT exchange (command 507) that agrees an algorithm with the host's server and
// hands it the key: the request and answer layouts, the scrambling of the key block, and
// the negotiation's decisions as a state machine. It sends nothing itself: the packet layer
// sends the request it names, feeds back the answer, and asks the user the questions it
// names, so the same logic serves every connection and every test.
#pragma once

#include "session/crypt/CSimpleEncript.h"
#include "session/crypt/status.h"

#include <cstdint>
#include <span>
#include <vector>

namespace session::crypt {

inline constexpr uint16_t kCmdEncrypt = 507;
inline constexpr size_t kEncryptRequestSize = 264;
inline constexpr size_t kEncryptAnswerSize = 4;
// The part of the key block that travels scrambled: from its offset 6 to its end.
inline constexpr size_t kScrambledFrom = 6;
inline constexpr size_t kScrambledCount = kEncryptRequestSize - kScrambledFrom;

enum class EncryptKind : uint16_t {
    AskAlgorithm = 1,
    Start = 2,
};

// Host refusals of an algorithm request.
inline constexpr int16_t kEncryptRcKeyFileUnknown = -2;
inline constexpr int16_t kEncryptRcUnsupported = -4;
inline constexpr int16_t kEncryptRcRefused = 1;

// The user's texts of the negotiation (resource strings).
inline constexpr int kMsgEncryptRefused = 519;          // continue without encryption? Yes/No
inline constexpr int kMsgLowerAlgorithm = 633;          // accept the host's lower algorithm? Yes/No
inline constexpr int kMsgKeyFileRefused = 646;          // ask again without the key file? Yes/No
inline constexpr int kMsgUnsupported = 652;             // the host does not support it; OK
inline constexpr int kMsgUnsupportedKeyFile = 653;      // the same for a key-file key; OK

// Writes the scrambled copy of source (the key block from its offset 6) into destination
// (as long): the 16-bit seed from source's first word, then every byte i >= 2 XORed with
// the seed's low byte (even i) or high byte (odd i). A seed of 0 is replaced by a random
// non-zero one, which is written back into source.
void ScrambleKeyBlock(std::span<uint8_t> source, std::span<uint8_t> destination);

// The 264 data bytes of an ENCRYPT request: the link's key block, scrambled from offset 6,
// with the kind at offset 2. Without a link the request is all zeros.
Status CommonEncriptSetup(EncryptKind kind, const CSimpleEncript *link, std::vector<uint8_t> &request);

struct EncryptAnswer {
    int16_t rc = 0;
    uint16_t algorithm = 0; // the algorithm word the host accepts
};
Status parseEncryptAnswer(std::span<const uint8_t> data, EncryptAnswer &out);

// Whether the host's answer to an algorithm request accepts, and if not which text the
// user sees. offered is the word the request carried (bit 0x8000 included).
struct AlgorithmJudgement {
    bool accepted = false;
    int message = 0; // for a refusal: kMsgUnsupported(KeyFile), kMsgKeyFileRefused or kMsgEncryptRefused
};
AlgorithmJudgement judgeAlgorithmAnswer(uint16_t offered, const EncryptAnswer &answer, bool keyFileNamed);

class EncryptNegotiation {
public:
    enum class Action {
        SendRequest,         // send request() and feed the answer to onAnswer (empty: none came)
        SendStartRequest,    // send request() in plain, call onStartSent, then feed the answer
        AskUser,             // ask question() and give the reply to onUserAnswer
        Succeeded,           // the link now encrypts with word()
        ContinueUnencrypted, // the user chose to go on without encryption
        Failed,              // error() says why; cancelled() when the user ended it
    };

    // algorithm: the offered algorithm word (bit 0x8000 is ignored).
    EncryptNegotiation(CSimpleEncript &link, uint16_t algorithm);
    EncryptNegotiation(const EncryptNegotiation &) = delete;
    EncryptNegotiation &operator=(const EncryptNegotiation &) = delete;
    ~EncryptNegotiation();

    Action start();
    Action onAnswer(std::span<const uint8_t> answer);
    Action onStartSent(bool sent);
    Action onUserAnswer(bool yes);
    // The encryption tests: before the algorithm request leaves, a lower algorithm than the
    // one offered is offered instead (the request is made again for it).
    Status offerLower(uint16_t algorithm);

    const std::vector<uint8_t> &request() const { return m_request; }
    int question() const { return m_question; }
    uint16_t offeredWord() const { return m_offered; }  // of the last algorithm request
    uint16_t hostWord() const { return m_answer.algorithm; }
    int16_t hostRc() const { return m_answer.rc; }
    // The agreed word; after success with bit 0x8000 when the key file is in use.
    uint16_t word() const { return m_word; }
    bool cancelled() const { return m_cancelled; }
    const Status &error() const { return m_error; }

private:
    enum class Phase { Idle, AlgorithmAnswer, Refusal, Lower, StartSend, StartAnswer, Done };

    Action requestAlgorithm();
    Action afterAccepted();
    Action requestStart();
    Action fail(Status why = {});
    Action cancel();

    CSimpleEncript &m_link;
    Phase m_phase = Phase::Idle;
    uint16_t m_word;
    uint16_t m_offered = 0;   // the word the last algorithm request carried
    uint16_t m_remembered = 0; // the algorithm offered before the last request (without 0x8000)
    bool m_retry = false;
    bool m_cancelled = false;
    int m_question = 0;
    EncryptAnswer m_answer;
    std::vector<uint8_t> m_request;
    Status m_error;
};

} // namespace session::crypt
