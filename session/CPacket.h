// One request/answer exchange of the host's packet protocol: the 6-byte header, the UDP and
// TCP transports, the try table, the wait with its progress and cancel, the retry prompt and
// error answers. Subclasses fill the request record and name the answer buffer. The TCP
// service connection that all packets share, with its encryption object, is the class-wide
// base (ServiceConnection.h).
#pragma once

#include "session/CQWSWSock.h"
#include "session/PacketProfile.h"
#include "session/PacketTimeouts.h"
#include "session/ServiceConnection.h"

#include "platform/message.h"

#include <netinet/in.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace session {

inline constexpr platform::MessageId WM_PACKETSIGNAL = platform::WM_USER + 2571;
inline constexpr platform::MessageId WM_TCPSVRSOCKET = platform::WM_USER + 2601;

struct PacketHeader {
    int16_t command = 0;
    int16_t mark = 0;
    uint16_t length = 0;
};

class CPacket : public ServiceConnection {
public:
    static constexpr int16_t kMark = 1995;
    static constexpr size_t kHeaderSize = 6;
    // The largest first read of a TCP answer wait; more comes in later passes.
    static constexpr size_t kReadPiece = 65536;

    // The address, port and TCP choice are the given ones when present, else the profile's.
    CPacket(const PacketProfile *profile, int16_t command, const std::string *addressText = nullptr,
            const uint16_t *port = nullptr, const bool *useTcp = nullptr);
    // A packet on the same server and connection as another (the encryption negotiation).
    CPacket(const CPacket &other, int16_t command);
    virtual ~CPacket();
    CPacket(const CPacket &) = delete;
    CPacket &operator=(const CPacket &) = delete;

    virtual bool Do(bool bSendOnly = false);
    virtual bool RecvNetResponse(std::span<uint8_t> answer, bool bOnlyLen);
    // Finds this packet's answer in the received bytes and copies its data into `answer`.
    // FALSE keeps `remaining` bytes at the start of `raw` for the next read.
    virtual bool ExtractAnswer(std::span<uint8_t> answer, std::vector<uint8_t> &raw, size_t &remaining);

    bool RecvResponse();
    bool SendRequest();
    void ReportSocketError(const char *caption, bool show, int error);
    void SetAskUser(bool on) { m_bAskUser = on; }
    // One try of the given seconds, nobody asked when it fails.
    void SetQuickProbe(bool on, int seconds = 5)
    {
        m_bQuickProbe = on;
        m_nProbeSeconds = seconds;
    }
    void SetWaitEndless(bool on) { m_bWaitEndless = on; }
    int ServerError();
    std::string PacketMsg() const;
    bool LoopCounter(bool bEnd);

    // --- what callers read
    int16_t command() const { return m_command; }
    const std::string &caption() const { return m_caption; }
    const sockaddr_in &serverAddress() const { return m_serverAddr; }
    uint16_t port() const { return m_port; }
    const std::string &serverName() const { return m_serverName; }
    // Data bytes the answer announced (the copy holds at most the answer buffer's size).
    size_t answerLength() const { return m_answerHeader.length; }
    std::span<const uint8_t> answerBytes() const { return m_answer; }
    // Why the last answer was refused, empty when it was not.
    const std::string &answerError() const { return m_answerError; }

    // --- the exchange over a serial line, in the terminal's RWM carrier
    bool SerialSend();
    bool SerialDo();
    // Also receives further answers without a request (blocks of READBLOCK).
    bool RecvSerialResponse(std::span<uint8_t> answer);
    // Waits for the next answer the host sends unasked (a block it streams after one
    // READBLOCK); nothing is sent. FALSE without a serial line.
    bool ReceiveUnasked();
    int blockLevel() const { return m_serialBlockLevel; }

    // --- this exchange on the TCP service connection
    bool OpenAndConnect();
    bool RecvTcpAnswer();
    int RecvIfAvailable();
    long TcpSend(const uint8_t *bytes, size_t length);
    long TcpRecv(uint8_t *buffer, size_t size);
    void CloseIfTcp(bool bClose);

    // An exchange is waiting for its answer (a handler runs inside its wait).
    static bool exchangeRunning();
    // Negotiate encryption when the next TCP service connection opens.
    static bool m_bTryEncript;
    // The user accepted to go on unencrypted; cleared by every new negotiation.
    static bool s_continueWithoutEncryption;
    // The encryption negotiation run on a new connection (set by the negotiation's owner);
    // none counts as done.
    static std::function<bool(CPacket &)> s_negotiate;

protected:
    // Subclasses: the request record and the answer buffer's size.
    void setRequest(std::vector<uint8_t> data) { m_request = std::move(data); }
    void setAnswerSize(size_t size) { m_answer.assign(size, 0); }
    std::vector<uint8_t> &request() { return m_request; }
    std::vector<uint8_t> &answer() { return m_answer; }
    const PacketProfile *profile() const { return m_profile; }
    void refuseAnswer(std::string why);

private:
    // What the serial carrier posts WM_PACKETSIGNAL to; made for the first serial send, so a
    // network exchange registers no message target.
    class SignalTarget;
    platform::TargetId signalTarget();

    void fillServerAddress(const uint16_t *port, const bool *useTcp);
    bool SetTimeouts();
    void BuildRequest();
    void flushInput();
    void leaveOldDatagramsBehind();
    bool arrivedInExchange(const Datagram &d) const;
    std::optional<Datagram> waitForDatagram(SOCKET s, bool &failed, uint64_t waitStart, uint64_t at);
    int sliceMs(uint64_t waitStart, uint64_t at);
    bool NetDo();
    bool NetSend();
    bool SerialReceive();
    void StartWait();
    std::optional<size_t> DetectHeader(std::span<const uint8_t> bytes);
    bool CheckAnswer(std::vector<uint8_t> &raw, size_t &remaining);
    void ShowErrorAnswer();
    bool fromServer(const sockaddr_in &from) const;
    size_t bytesUpToAnswerEnd(const std::vector<uint8_t> &held) const;
    enum class DatagramResult { None, Dropped, Answer, Failed };
    DatagramResult takeDatagram(SOCKET s, std::span<uint8_t> answer, uint64_t waitStart, uint64_t at);
    bool takeAnswer(std::span<uint8_t> answer, std::vector<uint8_t> &held);
    void idleOn(SOCKET s, uint64_t waitStart);
    void reportReadError(SOCKET s);
    void waitRestOfSecond(uint64_t tryStart);

    const PacketProfile *m_profile = nullptr;
    int16_t m_command = 0;
    const std::string &m_caption;
    std::string m_addressText;
    std::string m_serverName;
    uint16_t m_port = 0;
    sockaddr_in m_serverAddr{};
    bool m_addressValid = false;
    bool m_bWaitEndless = false;
    bool m_bUseTcpProfile = false;
    bool m_bQuickProbe = false;
    int m_nProbeSeconds = 5;
    bool m_bAskUser = true;
    bool m_istcp = false;
    bool m_dataSignal = false;
    bool m_resyncSignal = false;
    int m_timeOut = 32;
    bool m_errorAnswer = false;
    uint32_t m_skipped = 0;

    TryPlan m_plan;
    int m_try = 1;
    int m_serialBlockLevel = 0;
    int m_triesTakenBackByPending = 0;
    std::vector<uint8_t> m_request;
    std::vector<uint8_t> m_answer;
    PacketHeader m_answerHeader;
    std::string m_answerError;
    std::vector<uint8_t> m_sendBuffer;
    uint64_t m_startTick = 0;
    std::optional<uint64_t> m_lastSent;
    // Over UDP on a socket that stamps arrivals: the exchange's start, before which nothing
    // is its answer, and whether one without a stamp came after the flush that began it.
    std::optional<timespec> m_freshAfter;
    bool m_unstampedAreFresh = false;
    std::optional<uint64_t> m_lastUpdate;
    std::string m_progressFormat;
    std::unique_ptr<SignalTarget> m_signals;
};

} // namespace session
