// Whole encrypted cycles against the cycle test host, whose ciphers are OpenSSL's: the ENCRYPT
// negotiation, the session started over the encrypted service connection, typed bytes and the
// host's answers through the encrypted emulation stream, key files, the plain session over UDP,
// and the refusals and broken frames that must end a link rather than let it go on in the clear.
#include "connection_test_support.h"

#include "session/CPacket.h"
#include "session/SessionRequests.h"
#include "session/SessionTrace.h"
#include "session/crypt/CSimpleEncript.h"
#include "session/crypt/encrypt_negotiation.h"
#include "session/crypt/link_algorithm.h"
#include "connection/CycleMessages.h"
#include "connection/PacketValues.h"
#include "connection/SessionSockets.h"

#include "platform/paths.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace cycletest {
namespace {

namespace crypt = session::crypt;
namespace msg = connection::msg;
using session::IDNO;
using session::IDYES;

enum : int16_t { NEWSTART = 500, ENCRYPT = 507 };

struct Algorithm {
    const char *name;
    uint16_t id;
};
constexpr Algorithm kAlgorithms[] = {{"QwsXe", 1}, {"Des", 2}, {"TripleDes", 3}, {"Aes256", 4}};
void PrintTo(const Algorithm &a, std::ostream *os) { *os << a.name; }

class EncryptedCycleTest : public CycleTest {
protected:
    // A host that encrypts with every algorithm, and a work station that asks for this one
    // over TCP.
    void startEncryptingHost(uint16_t algorithm, sessiontest::EncryptPolicy policy = {{1, 2, 3, 4}, {}, {}},
                             uint16_t serverVersion = 320)
    {
        sessiontest::CycleTestHost::Options options;
        options.encryption = std::move(policy);
        options.version = serverVersion;
        startHost(options);
        host->addAccount("ALICE", "secret");
        shell.encryption = true;
        shell.encryptMode = uint16_t(0x8000 | algorithm);
        shell.setExtOptions(connection::ext::kNeverUdpWithQWindows);
    }

    // Between the cases of a table: no session, no host, nothing cancelled.
    void endAttempt()
    {
        connection::CloseSessionSockets();
        session::CPacket::CloseSocket();
        profile.m_process = 0;
        host.reset();
        session::packetcanceled = false;
    }

    void connectAndExchange(uint16_t algorithm)
    {
        ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
        crypt::CSimpleEncript *link = shell.encryptObj();
        ASSERT_NE(link, nullptr) << "the emulation keeps the service connection's link object";
        EXPECT_TRUE(link->IsEncrypting());
        EXPECT_EQ(link->algorithm(), algorithm);
        EXPECT_EQ(shell.storedMode & 0x7FFF, algorithm);
        ASSERT_NE(readEmulation("READY 200\r\n").find("READY 200\r\n"), std::string::npos) << linkError;
        sendEmulation("dir\r");
        EXPECT_NE(readEmulation("ECHO:dir\r").find("ECHO:dir\r"), std::string::npos) << linkError;
        const auto sessions = host->sessions();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].encryption, algorithm);
        EXPECT_EQ(sessions[0].received, "dir\r");
    }
};

class EncryptedCycle : public EncryptedCycleTest, public ::testing::WithParamInterface<Algorithm> {};

TEST_P(EncryptedCycle, ConnectExchangeAndDisconnect)
{
    const uint16_t algorithm = GetParam().id;
    startEncryptingHost(algorithm);
    connectAndExchange(algorithm);
    // More than one frame carries: the host reassembles and answers in several frames too.
    const std::string paste(40000, 'p');
    sendEmulation(paste);
    std::string echoed;
    for (int i = 0; i < 50 && std::count(echoed.begin(), echoed.end(), 'p') < 40000 && linkError.empty(); ++i)
        echoed += readEmulation("\n", 100);
    EXPECT_EQ(std::count(echoed.begin(), echoed.end(), 'p'), 40000) << linkError;
    EXPECT_EQ(host->sessions().at(0).received, "dir\r" + paste);
    EXPECT_EQ(host->count(ENCRYPT), 2u) << "one algorithm request, one start";
    EXPECT_TRUE(host->linkErrors().empty()) << host->linkErrors().front();

    ASSERT_TRUE(cycle->FinishConnection());
    ASSERT_TRUE(waitForHostClose());
    cycle->FinishSession(0);
    EXPECT_EQ(profile.m_process, 0);
    EXPECT_EQ(shell.encryptObj(), nullptr);
    EXPECT_TRUE(host->sessions().empty());
    EXPECT_TRUE(shell.asked.empty()) << shell.asked.front().text;
}

// A lost link is re-established with RECONNECT over a freshly negotiated connection, which
// then carries the same host session's stream, encrypted again.
TEST_P(EncryptedCycle, LinkResetReconnectsEncrypted)
{
    enum : int16_t { RECONNECT = 506 };
    const uint16_t algorithm = GetParam().id;
    startEncryptingHost(algorithm);
    connectAndExchange(algorithm);
    host->resetLinks();
    ASSERT_TRUE(waitForHostClose());
    cycle->ReconnectAfterLoss();
    EXPECT_EQ(profile.m_process, 200);
    EXPECT_EQ(host->count(RECONNECT), 1u);
    EXPECT_EQ(host->count(ENCRYPT), 4u);
    ASSERT_NE(shell.encryptObj(), nullptr);
    EXPECT_TRUE(shell.encryptObj()->IsEncrypting());
    ASSERT_NE(readEmulation("READY 200\r\n").find("READY 200"), std::string::npos) << linkError;
    sendEmulation("again");
    EXPECT_NE(readEmulation("ECHO:again").find("ECHO:again"), std::string::npos) << linkError;
    EXPECT_EQ(host->sessions().at(0).received, "dir\ragain");
}

// Only a TCP link to the Q-Windows server encrypts: over UDP the user is asked, and with
// consent the session runs plain, with no ENCRYPT exchange at all.
TEST_P(EncryptedCycle, OverUdpTheSessionRunsPlainWithConsent)
{
    const uint16_t algorithm = GetParam().id;
    startEncryptingHost(algorithm);
    shell.setExtOptions(0); // UDP is allowed
    shell.answers[msg::kEncryptionNeedsTcp] = {IDYES};
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_EQ(profile.m_bTcpService, 0);
    EXPECT_TRUE(shell.wasAsked(msg::kEncryptionNeedsTcp));
    EXPECT_EQ(host->count(ENCRYPT), 0u);
    EXPECT_NE(readEmulation("READY 200\r\n").find("READY 200"), std::string::npos);
    sendEmulation("dir\r");
    EXPECT_NE(readEmulation("ECHO:dir\r").find("ECHO:dir\r"), std::string::npos);
    EXPECT_EQ(host->sessions().at(0).encryption, 0);
}

// A DES key that is one of the weak keys is altered the same way on both sides.
class WeakDesKey : public EncryptedCycle {};

TEST_P(WeakDesKey, IsTweakedAlikeOnBothSides)
{
    const uint16_t algorithm = GetParam().id;
    startEncryptingHost(algorithm);
    shell.prepareLink = [](crypt::CSimpleEncript &link) {
        std::vector<uint8_t> key(64);
        for (size_t i = 0; i < key.size(); ++i)
            key[i] = uint8_t(0x40 + i);
        // All-0x01 is a weak key wherever DES or the first triple-DES key lies.
        std::fill_n(key.begin() + 3, 9, uint8_t(0x01));
        std::fill_n(key.begin() + 14, 8, uint8_t(0xFE));
        (void)link.SetKey(key);
    };
    connectAndExchange(algorithm);
}

TEST_P(EncryptedCycle, DamagedFrameBreaksTheLink)
{
    const uint16_t algorithm = GetParam().id;
    startEncryptingHost(algorithm);
    connectAndExchange(algorithm);
    host->damageNextFrame();
    sendEmulation("more");
    EXPECT_EQ(readEmulation("ECHO:more").find("ECHO"), std::string::npos);
    EXPECT_NE(linkError.find(algorithm == 1 ? "frame length 65535" : "p=32"), std::string::npos) << linkError;
    crypt::CSimpleEncript *link = shell.encryptObj();
    ASSERT_NE(link, nullptr);
    const uint8_t key = 'x';
    EXPECT_EQ(link->Send({&key, 1}), -1) << "a link out of step sends nothing more";
}

// The first frame the host encrypts is the answer to the start request: damaged, the link
// never encrypts, and no password travels.
TEST_P(EncryptedCycle, DamagedStartAnswerEndsTheAttempt)
{
    const uint16_t algorithm = GetParam().id;
    startEncryptingHost(algorithm);
    host->damageNextFrame();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "no wait for an answer that cannot come";
    const auto notAgreed =
        std::find_if(shell.asked.begin(), shell.asked.end(),
                     [](const connection::Question &q) { return q.message == msg::kEncryptionNotAgreed; });
    ASSERT_NE(notAgreed, shell.asked.end());
    EXPECT_NE(notAgreed->text.find(crypt::GetEncrAlgorithmName(algorithm)), std::string::npos) << notAgreed->text;
    EXPECT_EQ(host->count(NEWSTART), 0u);
    EXPECT_EQ(shell.encryptObj(), nullptr);
    EXPECT_EQ(session::CPacket::serviceSocket(), -1) << "the connection out of step is closed";
}

// A damaged answer later on the encrypted service connection (here SESSIONLIST's) closes that
// connection; the user's Retry opens a fresh one, which negotiates again and gets its answer.
TEST_P(EncryptedCycle, DamagedAnswerClosesTheServiceConnection)
{
    enum : int16_t { SESSIONLIST = 413 };
    const uint16_t algorithm = GetParam().id;
    startEncryptingHost(algorithm);
    host->damageNextFrame(1);
    shell.answers[0] = {session::IDRETRY};
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    ASSERT_EQ(shell.asked.size(), 1u);
    EXPECT_EQ(shell.asked[0].buttons, connection::Buttons::RetryCancel);
    EXPECT_EQ(host->count(SESSIONLIST), 2u);
    EXPECT_EQ(host->count(ENCRYPT), 4u) << "the fresh connection negotiated its own encryption";
    EXPECT_EQ(host->count(NEWSTART), 1u);
    ASSERT_NE(shell.encryptObj(), nullptr);
    EXPECT_TRUE(shell.encryptObj()->IsEncrypting());
    EXPECT_NE(readEmulation("READY 200\r\n").find("READY 200"), std::string::npos) << linkError;
    sendEmulation("dir\r");
    EXPECT_NE(readEmulation("ECHO:dir\r").find("ECHO:dir\r"), std::string::npos) << linkError;
}

// Another service connection opened during the session (here a WHO) negotiates its own
// encryption, and it is not where the emulation's bytes go: the link object left with its
// own socket.
TEST_P(EncryptedCycle, LaterServiceConnectionEncryptsApart)
{
    const uint16_t algorithm = GetParam().id;
    startEncryptingHost(algorithm);
    connectAndExchange(algorithm);
    const session::PacketProfile values = connection::packetValues(profile);
    session::CPacketWho who(&values, false);
    ASSERT_TRUE(who.Do());
    EXPECT_EQ(who.name(), "CYCLEHOST");
    ASSERT_NE(session::CPacket::serviceSocket(), shell.emulationSocket());
    crypt::CSimpleEncript *service = session::CPacket::GetEncrSocket(session::CPacket::serviceSocket());
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(service->IsEncrypting());
    EXPECT_EQ(host->count(ENCRYPT), 4u) << "two exchanges of two requests";
    sendEmulation("ls\r");
    EXPECT_NE(readEmulation("ECHO:ls\r").find("ECHO:ls\r"), std::string::npos) << linkError;
    EXPECT_EQ(host->sessions().at(0).received, "dir\rls\r");
}

// A service connection opened later in an encrypted session negotiates on its own, and each
// refusal of the host is one question: No (OK for a notice) closes that connection and the next
// one negotiates again; Yes to going on unencrypted carries it in plain, asked once; a lower
// algorithm accepted encrypts with that one. The questions name the server.
TEST_F(EncryptedCycleTest, LaterConnectionRefusalsAskOnce)
{
    enum : int16_t { WHO = 100 };
    struct Case {
        const char *what;
        sessiontest::EncryptPolicy later;
        int question, answer;
        bool answered;       // the request that opened the connection got its answer
        uint16_t encryption; // of that connection
    };
    const Case cases[] = {
        {"refused (1), No", {{}, sessiontest::EncryptReply{1, 4}, {}}, crypt::kMsgEncryptRefused, IDNO, false, 0},
        {"refused (1), Yes", {{}, sessiontest::EncryptReply{1, 4}, {}}, crypt::kMsgEncryptRefused, IDYES, true, 0},
        {"unsupported (-4), OK", {}, crypt::kMsgUnsupported, session::IDOK, false, 0},
        {"lower, No", {{2}, {}, {}}, crypt::kMsgLowerAlgorithm, IDNO, false, 0},
        {"lower, Yes", {{2}, {}, {}}, crypt::kMsgLowerAlgorithm, IDYES, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startEncryptingHost(4);
        connectAndExchange(4);
        host->setEncryption(c.later);
        shell.answers = {{c.question, {c.answer}}};
        shell.asked.clear();
        const size_t whoBefore = host->count(WHO);
        const session::PacketProfile values = connection::packetValues(profile);
        session::CPacketWho who(&values, false);
        EXPECT_EQ(who.Do(), c.answered);
        ASSERT_EQ(shell.asked.size(), 1u) << shell.asked.back().text;
        EXPECT_EQ(shell.asked[0].message, c.question);
        const std::string &text = shell.asked[0].text;
        EXPECT_NE(text.find("CYCLEHOST [127.0.0.1:" + std::to_string(host->port()) + "]"), std::string::npos) << text;
        EXPECT_EQ(host->count(WHO), whoBefore + (c.answered ? 1 : 0)) << "nothing crosses a link the user refused";
        if (c.answered) {
            crypt::CSimpleEncript *service = session::CPacket::GetEncrSocket(session::CPacket::serviceSocket());
            ASSERT_NE(service, nullptr);
            EXPECT_EQ(service->IsEncrypting(), c.encryption != 0);
            if (c.encryption != 0) {
                EXPECT_EQ(service->algorithm(), c.encryption);
            }
        } else {
            EXPECT_EQ(session::CPacket::serviceSocket(), -1);
            EXPECT_TRUE(session::CPacket::m_bTryEncript) << "the next connection negotiates again";
        }
        // The session's own link is untouched.
        sendEmulation("x");
        EXPECT_NE(readEmulation("ECHO:x").find("ECHO:x"), std::string::npos) << linkError;
        endAttempt();
    }
}

auto algorithmName = [](const ::testing::TestParamInfo<Algorithm> &p) { return std::string(p.param.name); };
INSTANTIATE_TEST_SUITE_P(Algorithms, EncryptedCycle, ::testing::ValuesIn(kAlgorithms), algorithmName);
INSTANTIATE_TEST_SUITE_P(DesAlgorithms, WeakDesKey, ::testing::Values(kAlgorithms[1], kAlgorithms[2]), algorithmName);

// What the host answers to the algorithm request, and what the work station then does.
TEST_F(EncryptedCycleTest, HostAnswersDecideTheLink)
{
    struct Case {
        const char *what;
        uint16_t offered;
        sessiontest::EncryptPolicy policy;
        std::map<int, std::deque<int>> answers;
        int question;       // the question asked, 0 none
        std::string inQuestion; // what it says of the answer
        bool connected;
        uint16_t encryption; // the session's link algorithm
        uint16_t serverVersion = 320;
        bool udp = false; // the link is UDP: the server's features are judged before any exchange
    };
    const Case cases[] = {
        {"unknown algorithm", 4, {{}, sessiontest::EncryptReply{0, 9}, {}}, {}, crypt::kMsgEncryptRefused, "offered 4, answered 9", false, 0},
        {"no algorithm", 3, {{}, sessiontest::EncryptReply{0, 0}, {}}, {}, crypt::kMsgEncryptRefused, "answered 0", false, 0},
        {"unsupported", 2, {}, {}, crypt::kMsgUnsupported, "answered 2: DES", false, 0},
        {"refused, user goes on plain", 2, {{}, sessiontest::EncryptReply{1, 2}, {}},
         {{crypt::kMsgEncryptRefused, {IDYES}}}, crypt::kMsgEncryptRefused, "code 1", true, 0},
        {"lower accepted", 4, {{2}, {}, {}}, {{crypt::kMsgLowerAlgorithm, {IDYES}}}, crypt::kMsgLowerAlgorithm,
         "AES-256 (4) but accepts DES (2)", true, 2},
        {"lower declined", 4, {{2}, {}, {}}, {{crypt::kMsgLowerAlgorithm, {IDNO}}}, crypt::kMsgLowerAlgorithm,
         "AES-256 (4) but accepts DES (2)", false, 0},
        // A server older than the algorithm asked for: the question names what was asked.
        {"older server without encryption", 2, {{1, 2, 3, 4}, {}, {}}, {}, msg::kEncryptionUnsupported,
         crypt::GetEncrAlgorithmName(2) + " (mode 0x8002)", false, 0, 290, true},
        {"older server without DES, declined", 3, {{1, 2, 3, 4}, {}, {}}, {{msg::kDesFallback, {IDNO}}},
         msg::kDesFallback, crypt::GetEncrAlgorithmName(3) + " (mode 0x8003)", false, 0, 300},
        {"older server without DES, its own cipher", 3, {{1, 2, 3, 4}, {}, {}}, {{msg::kDesFallback, {IDYES}}},
         msg::kDesFallback, "Use " + crypt::GetEncrAlgorithmName(1) + " (algorithm 1)", true, 1, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startEncryptingHost(c.offered, c.policy, c.serverVersion);
        if (c.udp) {
            shell.setExtOptions(0);
            shell.tcpPreferred = false;
        }
        shell.answers = c.answers;
        shell.asked.clear();
        EXPECT_EQ(cycle->CheckAndEstablishConnection(false, true, false, true), c.connected);
        EXPECT_EQ(c.question != 0 && shell.wasAsked(c.question), c.question != 0);
        if (c.question != 0 && shell.wasAsked(c.question)) {
            const std::string &text = shell.asked.front().text;
            EXPECT_NE(text.find("CYCLEHOST [127.0.0.1:" + std::to_string(host->port()) + "]"), std::string::npos) << text;
            EXPECT_NE(text.find(c.inQuestion), std::string::npos) << text;
        }
        EXPECT_EQ(host->count(NEWSTART), c.connected ? 1u : 0u) << "no password on a link that should encrypt";
        if (c.connected) {
            crypt::CSimpleEncript *link = shell.encryptObj();
            EXPECT_EQ(link && link->IsEncrypting(), c.encryption != 0);
            ASSERT_NE(readEmulation("READY 200\r\n").find("READY 200"), std::string::npos) << linkError;
            sendEmulation("x");
            EXPECT_NE(readEmulation("ECHO:x").find("ECHO:x"), std::string::npos) << linkError;
            EXPECT_EQ(host->sessions().at(0).encryption, c.encryption);
        }
        endAttempt();
    }
}

// The encryption tests offer a lower algorithm than the settings name, and the exchange's
// steps reach the trace.
TEST_F(EncryptedCycleTest, TheEncryptionTestsOfferALowerAlgorithmAndTraceTheSteps)
{
    std::string traced;
    const session::TraceSink previous = session::setTraceSink([&](std::string_view t) { traced += t; });
    const session::TraceSwitch previousSwitch = session::setTraceSwitch([] { return true; });
    shell.optionWord = connection::opt::kEncryptionDebug;
    startEncryptingHost(4);
    shell.typedNumber = 2;
    // The host then answers below what was offered first: the user is asked as for any such host.
    shell.answers = {{crypt::kMsgLowerAlgorithm, {IDYES}}};
    EXPECT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    session::setTraceSwitch(previousSwitch);
    static_cast<void>(session::setTraceSink(previous));
    ASSERT_GE(shell.numberBoxes.size(), 1u);
    EXPECT_EQ(shell.numberBoxes[0].caption, "Encripter Algorithm");
    EXPECT_EQ(shell.numberBoxes[0].prompt,
              "Please select encryption algorithm: (NO_ENCR=0) (QWS_XE=1) (DES=2) (3DES=3)");
    EXPECT_EQ(shell.numberBoxes[0].value, 4);
    ASSERT_NE(shell.encryptObj(), nullptr);
    EXPECT_EQ(shell.encryptObj()->algorithm(), 2);
    EXPECT_EQ(host->sessions().at(0).encryption, 2);
    for (const char *line : {"\nEncryption Algorithm (bRc=TRUE): Requested=4, Supported=2",
                             "\nRetry Algorithm Request: 2", "Request Encriptation bRc=TRUE:",
                             "\nStart Encriptation: Request", "\nEncryption started (wAlgorithm=2)",
                             "\nWaiting for Encript_Start_Answer...", "-bRc=TRUE, res_encript.rc=0"})
        EXPECT_NE(traced.find(line), std::string::npos) << line << "\n" << traced;
    endAttempt();

    // Only lower: a higher number is refused and the settings' algorithm offered.
    startEncryptingHost(2);
    shell.asked.clear();
    shell.typedNumber = 3;
    EXPECT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    ASSERT_FALSE(shell.asked.empty());
    EXPECT_EQ(shell.asked[0].text, "Sorry, ONLY can change to a lower level algorithm");
    EXPECT_EQ(host->sessions().at(0).encryption, 2);
    endAttempt();
}

// Keys from a key file both sides hold: only its name, size, checksum, offset and a mask
// travel. A host without the file refuses it, and the user may send the key itself instead.
TEST_F(EncryptedCycleTest, KeyFileKeys)
{
    struct Case {
        const char *what;
        uint16_t algorithm;
        bool hostHoldsFile;
        int keyFileAnswer; // to the question whether to ask again without the key file
        bool connected, keyFileInUse;
    };
    const Case cases[] = {
        {"held, stream cipher (its first 16 bytes)", 1, true, 0, true, true},
        {"held, AES-256", 4, true, 0, true, true},
        {"not held, the key itself instead", 3, false, IDYES, true, false},
        {"not held, declined", 2, false, IDNO, false, false},
    };
    std::vector<uint8_t> keys(10240);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = uint8_t(i * 131 + (i >> 8));
    const std::filesystem::path file = platform::paths::makePrivateTempFile("link", ".qef");
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char *>(keys.data()), std::streamsize(keys.size()));
    }
    shell.linkSettings.hostKeyPath = "/keys";
    shell.prepareLink = [&](crypt::CSimpleEncript &link) { ASSERT_TRUE(link.LoadKeysFile(file)); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sessiontest::EncryptPolicy policy{{1, 2, 3, 4}, {}, {}};
        if (c.hostHoldsFile)
            policy.keyFiles["/keys/" + file.filename().string()] = keys;
        startEncryptingHost(c.algorithm, policy);
        shell.answers = {{crypt::kMsgKeyFileRefused, {c.keyFileAnswer}}};
        shell.asked.clear();
        shell.storedMode = 0;
        EXPECT_EQ(cycle->CheckAndEstablishConnection(false, true, false, true), c.connected);
        EXPECT_EQ(shell.wasAsked(crypt::kMsgKeyFileRefused), !c.hostHoldsFile);
        if (!c.hostHoldsFile && !shell.asked.empty()) {
            EXPECT_NE(shell.asked.front().text.find("key file /keys/" + file.filename().string()), std::string::npos)
                << shell.asked.front().text;
        }
        if (c.connected) {
            EXPECT_EQ(shell.storedMode, c.algorithm | (c.keyFileInUse ? 0x8000 : 0));
            ASSERT_NE(readEmulation("READY 200\r\n").find("READY 200"), std::string::npos) << linkError;
            sendEmulation("key");
            EXPECT_NE(readEmulation("ECHO:key").find("ECHO:key"), std::string::npos) << linkError;
            EXPECT_EQ(host->sessions().at(0).encryption, c.algorithm);
        } else {
            EXPECT_EQ(host->count(NEWSTART), 0u);
        }
        endAttempt();
    }
    std::filesystem::remove(file);
}

} // namespace
} // namespace cycletest
