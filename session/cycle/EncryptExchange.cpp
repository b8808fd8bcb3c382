// ENCRYPT requests over the packet layer, driven by the negotiation's state machine.
#include "session/cycle/EncryptExchange.h"

#include "session/CPacket.h"
#include "session/PacketCommands.h"
#include "session/SessionTrace.h"
#include "session/crypt/encrypt_negotiation.h"
#include "session/crypt/link_algorithm.h"
#include "session/cycle/CycleMessages.h"
#include "session/cycle/CycleShell.h"

#include <arpa/inet.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace session::cycle {
namespace {

class CPacketEncrypt : public CPacket {
public:
    CPacketEncrypt(const PacketProfile *values, const std::vector<uint8_t> &request) : CPacket(values, cmd::ENCRYPT)
    {
        setUp(request);
    }
    // On the connection another packet is opening.
    CPacketEncrypt(const CPacket &opening, const std::vector<uint8_t> &request) : CPacket(opening, cmd::ENCRYPT)
    {
        setUp(request);
    }

private:
    void setUp(const std::vector<uint8_t> &request)
    {
        setRequest(request);
        setAnswerSize(crypt::kEncryptAnswerSize);
        SetAskUser(false);
    }
};

using Action = crypt::EncryptNegotiation::Action;
using PacketMaker = std::function<std::unique_ptr<CPacketEncrypt>(const std::vector<uint8_t> &request)>;

// The server the exchange talks to, as the questions name it.
struct Where {
    std::string server, address;
    uint16_t port = 0;
};

std::string algorithmText(uint16_t word)
{
    const std::string name = crypt::GetEncrAlgorithmName(word);
    return name.empty() ? "unknown" : name;
}

std::string questionText(const crypt::EncryptNegotiation &n, const crypt::CSimpleEncript &link, const Where &w)
{
    const std::string port = std::to_string(w.port);
    const uint16_t offered = n.offeredWord(), host = n.hostWord();
    switch (n.question()) {
    case crypt::kMsgLowerAlgorithm:
        return msg::format(n.question(), w.server, w.address, port, algorithmText(offered), std::to_string(offered & 0x7FFF),
                           algorithmText(host), std::to_string(host & 0x7FFF));
    case crypt::kMsgKeyFileRefused:
        return msg::format(n.question(), w.server, w.address, port, link.GetHostKeyFileName(false), algorithmText(offered),
                           std::to_string(offered & 0x7FFF));
    case crypt::kMsgUnsupported:
    case crypt::kMsgUnsupportedKeyFile:
        return msg::format(n.question(), w.server, w.address, port, std::to_string(host), algorithmText(host));
    default:
        return msg::format(n.question(), w.server, w.address, port, std::to_string(n.hostRc()), std::to_string(offered),
                           std::to_string(host));
    }
}

const char *yesNo(bool on) { return on ? "TRUE" : "FALSE"; }

// The encryption tests let the user offer a lower algorithm than the settings name.
void offerTestAlgorithm(crypt::EncryptNegotiation &n)
{
    const unsigned offered = n.offeredWord() & crypt::kAlgorithmIdMask;
    std::string prompt = "Please select encryption algorithm:";
    for (uint16_t id = 0; id <= crypt::kAlgorithmTripleDes; ++id)
        prompt += " (" + crypt::GetEncrAlgorithmName(id) + "=" + std::to_string(id) + ")";
    const std::optional<int> chosen =
        cycleShell().askNumber("Encripter Algorithm", prompt, "Encript Algorithm:", int(offered));
    if (!chosen || *chosen < 0 || unsigned(*chosen) == offered)
        return;
    if (unsigned(*chosen) > offered) {
        cycleShell().ask({0, "Sorry, ONLY can change to a lower level algorithm", Buttons::Ok});
        return;
    }
    if (const crypt::Status s = n.offerLower(uint16_t(*chosen)); !s)
        trace("\nENCRYPT: %s", s.message().c_str());
}

// The end of one algorithm request, and what it agreed.
void traceRequestEnd(const crypt::EncryptNegotiation &n, uint16_t requested, bool ok, bool retry)
{
    trace("\n<<<<<<<<<<< Request Encriptation bRc=%s:%s\n*************\n", yesNo(ok),
          retry ? "Need to retry !!!!!" : "");
    trace("\nEncryption Algorithm (bRc=%s): Requested=%u, Supported=%u", yesNo(ok), unsigned(requested),
          unsigned(n.hostWord()));
}

EncryptOutcome negotiate(const PacketMaker &makePacket, const Where &where, uint16_t mode, uint16_t &agreed)
{
    crypt::CSimpleEncript *link = CPacket::GetEncrSocket(CPacket::serviceSocket());
    if (!link) {
        trace("\nENCRYPT: the service connection has no link object");
        return EncryptOutcome::Failed;
    }
    CPacket::s_continueWithoutEncryption = false;
    crypt::EncryptNegotiation n(*link, mode);
    Action a = n.start();
    for (;;) {
        if (packetcanceled)
            return EncryptOutcome::Cancelled;
        switch (a) {
        case Action::SendRequest: {
            const uint16_t requested = n.word();
            if (cycleShell().options() & opt::kEncryptionDebug)
                offerTestAlgorithm(n);
            const std::unique_ptr<CPacketEncrypt> packet = makePacket(n.request());
            const bool answered = packet->Do();
            a = n.onAnswer(answered ? packet->answerBytes() : std::span<const uint8_t>{});
            // A refusal's request ends with the user's answer.
            if (a != Action::AskUser || n.question() == crypt::kMsgLowerAlgorithm)
                traceRequestEnd(n, requested, a != Action::Failed, false);
            break;
        }
        case Action::SendStartRequest: {
            trace("\nStart Encriptation: Request");
            const std::unique_ptr<CPacketEncrypt> packet = makePacket(n.request());
            const bool sent = packet->Do(true);
            trace("-bRc=%s", yesNo(sent));
            a = n.onStartSent(sent);
            // The start request's answer arrives on the now encrypting link.
            if (a == Action::SendRequest) {
                trace("\nEncryption started (wAlgorithm=%u)", unsigned(n.word()));
                trace("\nWaiting for Encript_Start_Answer...");
                const bool received = packet->RecvResponse();
                a = n.onAnswer(received ? packet->answerBytes() : std::span<const uint8_t>{});
                trace("-bRc=%s, res_encript.rc=%u", yesNo(received), unsigned(uint16_t(n.hostRc())));
            }
            break;
        }
        case Action::AskUser: {
            const int question = n.question();
            const bool notice = question == crypt::kMsgUnsupported || question == crypt::kMsgUnsupportedKeyFile;
            const std::string text = questionText(n, *link, where);
            if (question != crypt::kMsgLowerAlgorithm)
                trace("\nEncriptation failed\n%s", text.c_str());
            const bool yes = cycleShell().ask({question, text, notice ? Buttons::Ok : Buttons::YesNoDefaultNo}) == IDYES;
            a = n.onUserAnswer(yes);
            if (question == crypt::kMsgLowerAlgorithm) {
                if (yes)
                    trace("\nRetry Algorithm Request: %u", unsigned(n.word()));
            } else {
                traceRequestEnd(n, n.offeredWord(), a != Action::Failed && a != Action::ContinueUnencrypted,
                                yes && question == crypt::kMsgKeyFileRefused);
            }
            // The user's answer is the whole answer: a No ends the exchange that opened the
            // connection, a Yes to going on unencrypted is not asked again.
            if (a == Action::Failed && n.cancelled()) {
                trace("\nConnection aborted");
                packetcanceled = true;
            } else if (a == Action::ContinueUnencrypted) {
                trace("\nOK to connect anyway");
                CPacket::s_continueWithoutEncryption = true;
            }
            break;
        }
        case Action::Succeeded:
            agreed = n.word();
            return EncryptOutcome::Encrypting;
        case Action::ContinueUnencrypted:
            return EncryptOutcome::Unencrypted;
        case Action::Failed:
            trace("\nENCRYPT failed: %s", n.error().message().c_str());
            return n.cancelled() ? EncryptOutcome::Cancelled : EncryptOutcome::Failed;
        }
    }
}

EncryptOutcome exchange(const PacketMaker &makePacket, const Where &where, uint16_t mode, uint16_t &agreed)
{
    trace("\n************\nSetEncriptation(alg=%u) m_bTryEncript=%s>>>>>>>", unsigned(mode),
          CPacket::m_bTryEncript ? "TRUE" : "FALSE");
    const EncryptOutcome outcome = negotiate(makePacket, where, mode, agreed);
    trace("<<<<<<<<<SetEncriptation() - bRc=%s m_bTryEncript=%s\n************\n",
          outcome == EncryptOutcome::Encrypting ? "TRUE" : "FALSE", CPacket::m_bTryEncript ? "TRUE" : "FALSE");
    return outcome;
}

// A service connection opened later in the session encrypts too: otherwise its requests
// (file names, printer paths) would cross in the clear on a link the user asked to encrypt.
bool negotiateOpeningConnection(CPacket &opening, uint16_t mode)
{
    if (!cycleShell().IsEncryptionOn())
        return true;
    uint16_t agreed = 0;
    const PacketMaker make = [&](const std::vector<uint8_t> &request) {
        return std::make_unique<CPacketEncrypt>(opening, request);
    };
    char address[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, &opening.serverAddress().sin_addr, address, sizeof address);
    return exchange(make, {opening.serverName(), address, opening.port()}, mode, agreed) == EncryptOutcome::Encrypting;
}

} // namespace

EncryptOutcome RunEncryptExchange(const PacketProfile &values, uint16_t mode, uint16_t &agreed)
{
    CPacket::m_bTryEncript = true;
    const PacketMaker make = [&](const std::vector<uint8_t> &request) {
        return std::make_unique<CPacketEncrypt>(&values, request);
    };
    const EncryptOutcome outcome = exchange(make, {values.serverName, values.addressText, values.port}, mode, agreed);
    if (outcome != EncryptOutcome::Encrypting) {
        CPacket::m_bTryEncript = false;
        return outcome;
    }
    const uint16_t word = agreed & 0x7FFF;
    CPacket::s_negotiate = [word](CPacket &opening) { return negotiateOpeningConnection(opening, word); };
    return outcome;
}

} // namespace session::cycle
