// ENCRYPT requests over the packet layer, driven by the negotiation's state machine.
#include "connection/EncryptExchange.h"

#include "session/CPacket.h"
#include "session/PacketCommands.h"
#include "session/SessionTrace.h"
#include "session/crypt/encrypt_negotiation.h"
#include "session/crypt/link_algorithm.h"
#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"

#include <arpa/inet.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace connection {
namespace {

// Carries out the encryption exchange with the host: the EncryptNegotiation state machine names
// the next action, and the loop in negotiate sends a packet or asks the user, then feeds the
// result back until a final action comes. RunEncryptExchange starts it for the service connection
// and, once the link encrypts, stores a callback in CPacket::s_negotiate that repeats the exchange
// on a connection another packet is opening. Both paths share the loop and differ only in the
// PacketMaker that builds their packets. Consent to go on unencrypted and cancellation travel in
// the static s_continueWithoutEncryption and the shared packetcanceled flag.
class CPacketEncrypt : public session::CPacket {
public:
    CPacketEncrypt(const session::PacketProfile *values, const std::vector<uint8_t> &request) : CPacket(values, session::cmd::ENCRYPT)
    {
        setUp(request);
    }
    // On the connection another packet is opening.
    CPacketEncrypt(const CPacket &opening, const std::vector<uint8_t> &request) : CPacket(opening, session::cmd::ENCRYPT)
    {
        setUp(request);
    }

private:
    // Both constructors end here, so a request has the same answer size and ask-user setting
    // whichever connection carries it.
    void setUp(const std::vector<uint8_t> &request)
    {
        setRequest(request);
        setAnswerSize(session::crypt::kEncryptAnswerSize);
        SetAskUser(false);
    }
};

using Action = session::crypt::EncryptNegotiation::Action;
using PacketMaker = std::function<std::unique_ptr<CPacketEncrypt>(const std::vector<uint8_t> &request)>;

// The server the exchange talks to, as the questions name it.
struct Where {
    std::string server, address;
    uint16_t port = 0;
};

// An algorithm without a name still gives a word, so the question text never shows a blank in its
// place.
std::string algorithmText(uint16_t word)
{
    const std::string name = session::crypt::GetEncrAlgorithmName(word);
    return name.empty() ? "unknown" : name;
}

// Each question has its own argument list, and the order must match the placeholders of its
// message. The mask 0x7FFF drops the top bit of a word, so 0x8002 is shown as 2.
std::string questionText(const session::crypt::EncryptNegotiation &n, const session::crypt::CSimpleEncript &link, const Where &w)
{
    const std::string port = std::to_string(w.port);
    const uint16_t offered = n.offeredWord(), host = n.hostWord();
    switch (n.question()) {
    case session::crypt::kMsgLowerAlgorithm:
        return msg::format(n.question(), w.server, w.address, port, algorithmText(offered), std::to_string(offered & 0x7FFF),
                           algorithmText(host), std::to_string(host & 0x7FFF));
    case session::crypt::kMsgKeyFileRefused:
        return msg::format(n.question(), w.server, w.address, port, link.GetHostKeyFileName(false), algorithmText(offered),
                           std::to_string(offered & 0x7FFF));
    case session::crypt::kMsgUnsupported:
    case session::crypt::kMsgUnsupportedKeyFile:
        return msg::format(n.question(), w.server, w.address, port, std::to_string(host), algorithmText(host));
    default:
        // Any other question shows the host's return code and both words unmasked, so here 0x8002
        // would read 32770.
        return msg::format(n.question(), w.server, w.address, port, std::to_string(n.hostRc()), std::to_string(offered),
                           std::to_string(host));
    }
}

const char *yesNo(bool on) { return on ? "TRUE" : "FALSE"; }

// The encryption tests let the user offer a lower algorithm than the settings name.
void offerTestAlgorithm(session::crypt::EncryptNegotiation &n)
{
    // Only the id bits are kept, so that the number can be compared with the ids listed in the
    // prompt.
    const unsigned offered = n.offeredWord() & session::crypt::kAlgorithmIdMask;
    std::string prompt = "Please select encryption algorithm:";
    for (uint16_t id = 0; id <= session::crypt::kAlgorithmTripleDes; ++id)
        prompt += " (" + session::crypt::GetEncrAlgorithmName(id) + "=" + std::to_string(id) + ")";
    const std::optional<int> chosen =
        cycleShell().askNumber("Encripter Algorithm", prompt, "Encript Algorithm:", int(offered));
    // A dismissed prompt, a negative number or the same id leaves the offer as it was. The
    // negative test must come before the cast: -1 as unsigned would be huge and be answered as a
    // higher algorithm.
    if (!chosen || *chosen < 0 || unsigned(*chosen) == offered)
        return;
    // A higher id is refused with a notice, and the request then goes out with the unchanged
    // offer.
    if (unsigned(*chosen) > offered) {
        cycleShell().ask({0, "Sorry, ONLY can change to a lower level algorithm", Buttons::Ok});
        return;
    }
    // The negotiation may still reject the lower id; that is only traced and the exchange goes on.
    if (const session::crypt::Status s = n.offerLower(uint16_t(*chosen)); !s)
        session::trace("\nENCRYPT: %s", s.message().c_str());
}

// The end of one algorithm request, and what it agreed.
void traceRequestEnd(const session::crypt::EncryptNegotiation &n, uint16_t requested, bool ok, bool retry)
{
    session::trace("\n<<<<<<<<<<< Request Encriptation bRc=%s:%s\n*************\n", yesNo(ok),
          retry ? "Need to retry !!!!!" : "");
    session::trace("\nEncryption Algorithm (bRc=%s): Requested=%u, Supported=%u", yesNo(ok), unsigned(requested),
          unsigned(n.hostWord()));
}

// Every action yields the next one through the negotiation object, and the loop leaves only
// through a final action or packetcanceled. The agreed word is written on success alone, so
// callers must not rely on it after another outcome.
EncryptOutcome negotiate(const PacketMaker &makePacket, const Where &where, uint16_t mode, uint16_t &agreed)
{
    // The negotiation works on the link object of the service socket; without one there is nothing
    // to switch to encryption, so the exchange fails before a packet is built.
    session::crypt::CSimpleEncript *link = session::CPacket::GetEncrSocket(session::CPacket::serviceSocket());
    if (!link) {
        session::trace("\nENCRYPT: the service connection has no link object");
        return EncryptOutcome::Failed;
    }
    // Consent belongs to one exchange, so a Yes given in an earlier one must not carry over.
    session::CPacket::s_continueWithoutEncryption = false;
    session::crypt::EncryptNegotiation n(*link, mode);
    Action a = n.start();
    for (;;) {
        // Tested before each action, final ones included: a cancel raised while a packet or
        // question was in progress wins even over a success.
        if (session::packetcanceled)
            return EncryptOutcome::Cancelled;
        switch (a) {
        case Action::SendRequest: {
            const uint16_t requested = n.word();
            if (cycleShell().options() & opt::kEncryptionDebug)
                offerTestAlgorithm(n);
            const std::unique_ptr<CPacketEncrypt> packet = makePacket(n.request());
            const bool answered = packet->Do();
            // A failed Do passes an empty span, so the negotiation decides about a lost answer in
            // the same place as about a received one. The packet must stay in scope until its
            // bytes are read.
            a = n.onAnswer(answered ? packet->answerBytes() : std::span<const uint8_t>{});
            // A refusal's request ends with the user's answer.
            if (a != Action::AskUser || n.question() == session::crypt::kMsgLowerAlgorithm)
                traceRequestEnd(n, requested, a != Action::Failed, false);
            break;
        }
        case Action::SendStartRequest: {
            session::trace("\nStart Encriptation: Request");
            const std::unique_ptr<CPacketEncrypt> packet = makePacket(n.request());
            // The start request is sent here and its answer is read separately by RecvResponse on
            // the same packet, which is why the packet lives to the end of this case.
            const bool sent = packet->Do(true);
            session::trace("-bRc=%s", yesNo(sent));
            // This must stay between sending and receiving, because the answer has to be read
            // after the negotiation has taken note that the start request went out.
            a = n.onStartSent(sent);
            // The start request's answer arrives on the now encrypting link.
            if (a == Action::SendRequest) {
                session::trace("\nEncryption started (wAlgorithm=%u)", unsigned(n.word()));
                session::trace("\nWaiting for Encript_Start_Answer...");
                const bool received = packet->RecvResponse();
                // Replaces the SendRequest that onStartSent returned, which here only means that
                // the start went well; left in place, it would make the loop send another
                // algorithm request.
                a = n.onAnswer(received ? packet->answerBytes() : std::span<const uint8_t>{});
                session::trace("-bRc=%s, res_encript.rc=%u", yesNo(received), unsigned(uint16_t(n.hostRc())));
            }
            break;
        }
        case Action::AskUser: {
            // Kept in a local because the code below still needs to know which question was asked
            // after onUserAnswer has moved the negotiation on.
            const int question = n.question();
            const bool notice = question == session::crypt::kMsgUnsupported || question == session::crypt::kMsgUnsupportedKeyFile;
            const std::string text = questionText(n, *link, where);
            if (question != session::crypt::kMsgLowerAlgorithm)
                session::trace("\nEncriptation failed\n%s", text.c_str());
            // Only IDYES counts as consent; any other result reaches the negotiation as false. No
            // is the default button, so pressing Enter does not agree to a lower algorithm or an
            // unencrypted link.
            const bool yes = cycleShell().ask({question, text, notice ? Buttons::Ok : Buttons::YesNoDefaultNo}) == session::IDYES;
            a = n.onUserAnswer(yes);
            if (question == session::crypt::kMsgLowerAlgorithm) {
                if (yes)
                    session::trace("\nRetry Algorithm Request: %u", unsigned(n.word()));
            } else {
                // The trace that SendRequest held back for this question is written now that the
                // answer is known. Only a Yes to the refused key file is marked as a retry.
                traceRequestEnd(n, n.offeredWord(), a != Action::Failed && a != Action::ContinueUnencrypted,
                                yes && question == session::crypt::kMsgKeyFileRefused);
            }
            // The user's answer is the whole answer: a No ends the exchange that opened the
            // connection, a Yes to going on unencrypted is not asked again.
            if (a == Action::Failed && n.cancelled()) {
                session::trace("\nConnection aborted");
                // The test at the top of the loop sees this flag on the next pass and returns
                // Cancelled, so the Failed case is not reached after a user's No.
                session::packetcanceled = true;
            } else if (a == Action::ContinueUnencrypted) {
                session::trace("\nOK to connect anyway");
                session::CPacket::s_continueWithoutEncryption = true;
            }
            break;
        }
        case Action::Succeeded:
            agreed = n.word();
            return EncryptOutcome::Encrypting;
        case Action::ContinueUnencrypted:
            return EncryptOutcome::Unencrypted;
        case Action::Failed:
            session::trace("\nENCRYPT failed: %s", n.error().message().c_str());
            return n.cancelled() ? EncryptOutcome::Cancelled : EncryptOutcome::Failed;
        }
    }
}

// Brackets the negotiation with traces. The closing one says TRUE for Encrypting alone, so a
// session that goes on unencrypted is logged as FALSE.
EncryptOutcome exchange(const PacketMaker &makePacket, const Where &where, uint16_t mode, uint16_t &agreed)
{
    session::trace("\n************\nSetEncriptation(alg=%u) m_bTryEncript=%s>>>>>>>", unsigned(mode),
          session::CPacket::m_bTryEncript ? "TRUE" : "FALSE");
    const EncryptOutcome outcome = negotiate(makePacket, where, mode, agreed);
    session::trace("<<<<<<<<<SetEncriptation() - bRc=%s m_bTryEncript=%s\n************\n",
          outcome == EncryptOutcome::Encrypting ? "TRUE" : "FALSE", session::CPacket::m_bTryEncript ? "TRUE" : "FALSE");
    return outcome;
}

// A service connection opened later in the session encrypts too: otherwise its requests
// (file names, printer paths) would cross in the clear on a link the user asked to encrypt.
bool negotiateOpeningConnection(session::CPacket &opening, uint16_t mode)
{
    // With encryption off there is nothing to negotiate, and the opening connection may proceed.
    if (!cycleShell().IsEncryptionOn())
        return true;
    uint16_t agreed = 0;
    // The packets ride on the connection being opened. Capturing by reference is enough, as the
    // maker is used only during this call.
    const PacketMaker make = [&](const std::vector<uint8_t> &request) {
        return std::make_unique<CPacketEncrypt>(opening, request);
    };
    // Starts empty so that the question text gets an empty address if the conversion fails.
    char address[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, &opening.serverAddress().sin_addr, address, sizeof address);
    // An Unencrypted outcome also returns false; the user's consent is then found in
    // s_continueWithoutEncryption.
    return exchange(make, {opening.serverName(), address, opening.port()}, mode, agreed) == EncryptOutcome::Encrypting;
}

} // namespace

EncryptOutcome RunEncryptExchange(const session::PacketProfile &values, uint16_t mode, uint16_t &agreed)
{
    // Set before the first packet is made and cleared again below unless the link ends up
    // encrypting.
    session::CPacket::m_bTryEncript = true;
    const PacketMaker make = [&](const std::vector<uint8_t> &request) {
        return std::make_unique<CPacketEncrypt>(&values, request);
    };
    const EncryptOutcome outcome = exchange(make, {values.serverName, values.addressText, values.port}, mode, agreed);
    if (outcome != EncryptOutcome::Encrypting) {
        session::CPacket::m_bTryEncript = false;
        return outcome;
    }
    // Later connections start from the word without its top bit: an agreed 0x8002 is offered as 2.
    const uint16_t word = agreed & 0x7FFF;
    // The word is captured by value because the callback outlives this call, while agreed refers
    // to the caller's variable.
    session::CPacket::s_negotiate = [word](session::CPacket &opening) { return negotiateOpeningConnection(opening, word); };
    return outcome;
}

} // namespace connection
