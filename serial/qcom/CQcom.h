// The client of the host's QCOM server on a modem link: before the terminal stream starts it
// identifies the work station, reads the server's identification and permissions and asks for
// the terminal; when the session ends it says goodbye. Between the exchanges the line carries
// the terminal stream, which it does not touch. Main thread only: the waits pump the program's
// messages through the host, which is how received bytes (PutCars), Cancel and the loss of the
// call reach a waiting exchange.
#pragma once

#include "serial/phonebook/PhoneBook.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace serial::qcom {

// Bytes the receive buffer holds at most; a server that floods the line gets no more.
inline constexpr size_t kReceiveCap = 64 * 1024;
// Payload bytes of an identification or an answer that are kept.
inline constexpr size_t kMaxAnswer = 200;
// New identifications one command may ask for (answer code 12, a server without a version).
inline constexpr int kMaxReidentify = 3;
inline constexpr uint16_t kClientVersion = 320;
// Permission bits: files to the host, files from the host.
inline constexpr uint16_t kMaySend = 0x08, kMayReceive = 0x10;

// What the work station says of itself in the identification.
struct QcomLocal {
    std::string localPhone; // the "Local_Phone" setting
    std::array<uint8_t, 6> clientId{};
    bool shortClientId = false; // option 0x10000000: word 1 by its first three digits
    std::string systemName, systemVersion;
    uint8_t terminalClass = 215;
};

// What the exchange needs of the program.
class QcomHost {
public:
    virtual ~QcomHost() = default;
    // One byte to the line; false when the line failed.
    virtual bool send(uint8_t byte) = 0;
    // Runs one waiting message (or waits briefly for one): received serial bytes arrive here.
    virtual void pump() = 0;
    virtual uint64_t nowMs() = 0;
    virtual void delay(unsigned ms) = 0;
    virtual void beep() = 0;
    // The progress window: title, the entry's lines; Cancel sets *canceled.
    virtual void openProgress(const std::string &title, const std::vector<std::string> &lines, int *canceled) = 0;
    virtual void showProgress(const std::string &text) = 0;
    virtual void closeProgress() = 0;
    virtual void trace(const std::string &text) = 0;
    virtual QcomLocal readLocal() = 0;
    virtual void writeLocalPhone(const std::string &phone) = 0;
    // The call's rate in bit/s, 0 when unknown.
    virtual uint32_t connectionRate() = 0;
};

// The configuration block of an exchange.
struct QcomConfig {
    uint16_t kind = 0; // 1 connecting, 6 ending
    std::string program = "ORVEXWS";
    uint16_t clientVersion = kClientVersion;
    uint8_t terminalClass = 0;
    std::string localPhone, localName, systemName, systemVersion;
    uint16_t idWord1 = 0, idWord2 = 0;
    uint8_t columns = 0, rows = 0;
};

// What the server said of itself, and what was sent it.
struct QcomLink {
    std::string text1, text2, text3, remaining;
    std::optional<std::string> serverVersion; // none until the server identified itself with one
    std::string serverIden, clientIden;
    uint16_t permissions = 0xFFFF;
    bool permissionsKnown = false; // answer code 40 came
};

// The identification text of the client (before the host character set): 0x08, the command
// code, the texts each ended by '"', then the client id words "%u-%05u".
std::string FormatClientIden(const QcomConfig &cfg, uint8_t command);
// The local phone as it may be sent: no '"' (it ends a field) and no control characters, at
// most 79 characters.
std::string CleanLocalPhone(std::string_view phone);
// Fills the link's texts from a server identification (PC character set); false when it is
// not one (kind other than 7).
bool ParseServerIden(std::string_view text, uint8_t command, QcomLink &link);
// Letters of the permission word (string 626): full form six, short form the two of file
// transfer; upper case when allowed.
std::string FormatQcomPermissions(uint16_t word, bool full);

class CQcom {
public:
    explicit CQcom(QcomHost &host);
    ~CQcom();
    CQcom(const CQcom &) = delete;
    CQcom &operator=(const CQcom &) = delete;

    // Connect (start) or end exchange; entry may be null. TRUE: terminal granted / ended.
    bool StartOrEndSession(bool start, const phonebook::CDialEntry *entry, uint16_t columns, uint16_t rows);
    bool IsExchangeActive() const { return m_bQcomMode; }
    // Received bytes; false (with a beep) when the buffer is full, false alone for nothing.
    bool PutCars(std::span<const uint8_t> bytes);
    int GetErrorCode() const { return m_nErrorCode; }
    // File transfer only with the server's word (code 40): a failed query allows none.
    bool CanSendFiles() const { return (PermissionWord() & kMaySend) != 0; }
    bool CanReceiveFiles() const { return (PermissionWord() & kMayReceive) != 0; }
    uint16_t PermissionWord() const;
    std::string FormatPermissions(bool full) const { return FormatQcomPermissions(PermissionWord(), full); }
    const QcomLink &link() const { return m_link; }
    // The call dropped: the running exchange fails at its next step.
    void OnModemConnectionLost() { m_bAborted = 1; }
    void Cancel() { m_bCanceled = 1; }

private:
    bool ComSend(uint8_t byte);
    bool sioread(uint8_t &byte, unsigned timeoutMs, bool checkCancel);
    void flush_com();
    bool stopped(bool checkCancel) const { return (checkCancel && m_bCanceled) || m_bAborted; }
    bool _sendblock(std::span<const uint8_t> data, bool checkCancel);
    bool sendblock(std::span<const uint8_t> payload, bool checkCancel);
    size_t _recblock(uint8_t *buffer, size_t size, unsigned timeoutMs, bool checkCancel, bool ack);
    size_t _disassamble(uint8_t *buffer, size_t size, bool ack);
    size_t recblock(std::vector<uint8_t> &payload, size_t max, unsigned timeoutMs, bool checkCancel);
    bool sendiden(uint8_t command);
    bool qcomiden(uint8_t command);
    bool identify(uint8_t command);
    int tc_send(uint8_t command);
    int answer(uint8_t command, std::span<const uint8_t> answer, const std::string &line1, const std::string &line2);
    bool QCOM_connect();
    bool QCOM_disconnect() { return tc_send(6) == 1; }
    void DispMsg(const std::vector<std::string> &lines);
    void ShowAnswerMsg(const std::string &line2, unsigned n, const std::string &argument = {});
    void ReadLocalConfig();

    QcomHost &m_host;
    int m_nErrorCode = 0;
    bool m_bProgress = false;
    std::deque<uint8_t> m_in;
    QcomConfig m_cfg;
    bool m_bQcomMode = false;
    int m_bCanceled = 0;
    int m_bAborted = 0;
    QcomLink m_link;
};

} // namespace serial::qcom
