// The ZMODEM engine: moves files over a serial line with ZMODEM, YMODEM or XMODEM in one
// direction, reports to a progress sink, and asks its host before any received file is created.
#pragma once

#include "transfer/AdaptiveBlockLength.h"
#include "transfer/FileInfo.h"
#include "transfer/IncomingFile.h"
#include "transfer/SerialLine.h"
#include "transfer/ZmodemHost.h"
#include "transfer/ZmodemProgress.h"
#include "transfer/ZmodemList.h"
#include "transfer/ZmodemWire.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace transfer {

struct SourceFile;

// Protocol codes as the settings and the selection dialog keep them.
enum ZmodemProtocol : int {
    kXmodemChecksum = 0, // receive: single file, checksum; send: 128-byte blocks
    kXmodemChecksumForced = 1,
    kXmodemCrc = 2,
    kXmodem1K = 3, // receive: as 0; send: 1024-byte blocks
    kYmodemBatch = 4,
    kYmodemBatch1K = 5, // send only
    kZmodem = 6,
};

// Whether a protocol code transfers in a direction (receive: the PC receives); codes 1 and 2
// only receive, code 5 only sends.
bool ProtocolOffered(int protocol, bool receive);
// Why a code does not transfer in a direction (the message of 1009 or 1011).
std::string ProtocolNotOfferedText(bool receive);

struct ZmodemSettings {
    int protocol = kZmodem;
    bool replace = false; // existing files are replaced (else skipped)
    int conversion = 0;   // 0 none, 1 "DOS", 2 "WINDOWS": text files get their line ends converted
    std::string pcFolder; // received files go here
    int lineLevel = 0;    // carried from one engine to the next by the caller
    // Waits in milliseconds.
    int receiveTimeoutMs = 10000;
    int sendTimeoutMs = 60000;
    int startWaitMs = 5000; // each wait for the receiver's start character
    // The most a received file of unknown length may take (the folder's free space bounds it
    // as well).
    uint64_t unknownLengthMax = uint64_t(1) << 30;
};

class CZmodem {
public:
    static constexpr int kSendNoneOpened = 253;
    static constexpr int kSendFailed = 254;
    static constexpr int kMaxSendFailures = 127;

    CZmodem(SerialLine &line, ZmodemHost &host, ZmodemProgress &progress, ZmodemSettings settings);
    ~CZmodem();
    CZmodem(const CZmodem &) = delete;
    CZmodem &operator=(const CZmodem &) = delete;

    // The PC receives. xmodemName names the file of a single-file XMODEM receive (protocols
    // 0-3); without it every protocol receives a batch. 0 on success, -1 on failure.
    int receive(const std::string &xmodemName = {});
    // The PC sends these files. 0 when all went, else the count skipped or failed (at most
    // 127), 253 when none could be opened, 254 when the session failed or was cancelled.
    int send(const std::vector<std::string> &paths);
    // Moves a list, a session per file after its command line: hostCommand is the host's
    // transfer command ("ZMODEM"), options the rule for targets that exist (opt::). A missing
    // source or a refused target skips its file; the list stops at the first session that
    // fails. The last session's result (0 when none ran), -1 when a command line could not go or
    // the host's program did not start.
    int RunList(const std::vector<ZmodemListItem> &items, uint16_t options, const std::string &hostCommand,
                ZmodemListHost &list);
    // User cancel: safe from another thread; every wait ends soon after.
    void Abort(int code);

    const ZmodemSettings &settings() const { return m_settings; }
    // Paths of the files received whole.
    const std::vector<std::string> &receivedFiles() const { return m_received; }
    uint64_t bytesRead() const { return m_wire.bytesRead; }
    uint64_t bytesWritten() const { return m_wire.bytesWritten; }

private:
    bool keepGoing();
    // A protocol this direction does not offer: told, and nothing is transferred.
    bool protocolRefused(bool receive);
    bool aborted() const { return m_abort.load(); }
    void fail();

    // Receive side (ZmodemReceive.cpp).
    enum class ZReceive { Done, Failed, NotZmodem };
    ZReceive zmodemReceive();
    int zmodemFile(const FileInfo &info, uint8_t conversion, uint8_t management);
    int zmodemFileData(IncomingFile &file, const FileInfo &info);
    int zmodemCommand();
    // roundTrip: from our last header to the sender's ZFIN, which bounds the wait for its "OO".
    void acknowledgeEnd(std::chrono::steady_clock::duration roundTrip);
    std::string targetFolder() const;
    // Tells the user the receive waits for the sender, and how many waits are left.
    void waitingForSender(const std::string &what, int triesLeft);
    static std::string secondsText(int ms);
    static std::string elapsedText(std::chrono::steady_clock::duration d);
    // While a question about a file is open: false once the sender gave up.
    bool keepSenderWaiting(bool zmodem);
    // A read that found silence right after a long question: the sender left, said so.
    bool senderLeftDuringQuestion(int readResult);
    void offerLeftoverParts();
    uint64_t lengthLimit(const FileInfo &info) const;
    // append: the sender asked for its data to go after the end of the file there.
    std::unique_ptr<IncomingFile> openIncoming(const FileInfo &info, bool zmodem, bool text, bool append,
                                               int &refused);
    void reportOverrun(const IncomingFile &file, const FileInfo &info);
    bool commitIncoming(IncomingFile &file, const FileInfo &info);

    // XMODEM and YMODEM (XYModem.cpp).
    int ymodemReceive();
    int xmodemReceive(const std::string &name);
    int receiveBlocks(IncomingFile &file, const FileInfo &info);
    int readBlock(std::vector<uint8_t> &data, int timeoutMs, bool first);
    void recoverBlock(bool first, int &errors);
    int waitNameRequest();
    int sendYmodemBlock0(std::span<const uint8_t> info, uint64_t fileSize = 0);
    int sendXyData(SourceFile &src, bool waitStart);
    int sendBlock(uint8_t number, std::span<const uint8_t> data, bool firstBlock, uint8_t pad,
                  bool batchEnd);
    int sendEot();
    int receiverLeft();

    // The list (ZmodemList.cpp).
    // The file's session result, none when the file was left out.
    std::optional<int> listItem(const ZmodemListItem &item, bool lastFile, uint16_t &options, const std::string &hostCommand,
                 ZmodemListHost &list, bool &stop);
    void runningSession(CZmodem *session);

    // Send side (ZmodemSend.cpp).
    int sendSession(const std::vector<std::string> &paths);
    int zmodemStart();
    int zmodemReceiverInit();
    int zmodemSendFile(SourceFile &src, std::span<const uint8_t> info);
    int zmodemSendData(SourceFile &src, uint32_t pos);
    int zmodemRepositioned(SourceFile &src, uint32_t pos, uint32_t &txpos);
    int readAnswer(zm::Header &h, int timeoutMs);
    void zmodemGoodbye();

    SerialLine &m_line;
    ZmodemHost &m_host;
    ZmodemProgress &m_progress;
    ZmodemSettings m_settings;
    ZmodemWire m_wire;
    static constexpr int kNoAbort = -1000;
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_abortCode{kNoAbort};
    // A list's session of the moment, which an abort reaches too.
    std::mutex m_sessionMutex;
    CZmodem *m_session = nullptr;

    // The protocol chosen on the line: zmodem, batch (YMODEM), or plain XMODEM.
    bool m_zmodem = false;
    bool m_batch = false;
    bool m_crc = true;          // XMODEM and YMODEM: CRC-16 rather than the checksum
    bool m_noWait = false;      // "G": blocks go without waiting for ACK
    unsigned m_blockSize = 128; // XMODEM and YMODEM data blocks
    int m_retries = 5;

    // Receive state.
    std::vector<uint8_t> m_attention;
    uint8_t m_nextInvite = 1; // ZRINIT, ZSKIP or ZFERR
    std::vector<uint8_t> m_buffer;
    std::vector<std::string> m_received;
    unsigned m_filesReceived = 0;
    std::chrono::steady_clock::time_point m_lastKeptWaiting{};
    // The last question was open longer than a read waits: silence next means the sender left.
    bool m_longQuestion = false;
    // The sender is gone and the host reads the line as its keyboard again: nothing more of the
    // protocol goes out.
    bool m_senderGone = false;

    // Send state.
    uint8_t m_receiverFlags = 0;
    unsigned m_receiverBuffer = 0; // 0: the receiver takes a stream
    AdaptiveBlockLength m_adaptive;
    int m_filesLeft = 0;
    uint64_t m_bytesLeft = 0;
    unsigned m_filesOpened = 0;
    unsigned m_filesFailed = 0;
};

} // namespace transfer
