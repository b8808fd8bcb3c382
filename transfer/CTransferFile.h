// The FTX engine: moves one file between the PC and the host in one direction, over the
// session's request packets (READ/WRITE on level-0 sessions, READBLOCK/WRITEBLOCK above) or,
// where the host offers it, as a raw stream on the TCP service connection with conflict rules
// by date and size and resume after a checksum of the part already present.
#pragma once

#include "transfer/FtxLocalFile.h"
#include "transfer/FtxTranslate.h"
#include "transfer/TransferOwner.h"

#include "session/PacketProfile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace session {
class CPacket;
}

namespace transfer {

class SerialBlockStats;

// The engine's error codes; any other is the host's.
namespace ftxerr {
inline constexpr uint16_t kResumeMismatch = 3, kBlockNumber = 6, kSkipped = 7, kHostNotice = 23, kNotNewer = 100,
                          kEqual = 101, kLocalMissing = 102, kNotPlainFile = 115, kTooLarge = 116,
                          kExchange = 50999;
}
// The per-file results of a canceled transfer.
inline constexpr uint16_t kResultCanceled = 500;

// The listing a host wrote into the serial link's framing layer, taken from it once read;
// none on the network.
using SerialListing = std::function<std::optional<std::vector<uint8_t>>()>;

// One answer of the program's host feature check.
using HostCheck = std::function<bool()>;
inline bool Passes(const HostCheck &check) { return check && check(); }

// The session a transfer runs in.
struct FtxLink {
    session::PacketProfile packet;
    int sessionLevel = 1;       // 0: READ and WRITE
    bool serialLine = false;
    SerialListing serialListing; // where a serial line's listings arrive
    bool tcpFilePath = false;   // the host's TCP file path is usable
    bool keepCR = false;        // the older CR-keeping translation
    uint16_t serverVersion = 320; // 100 x major + minor
    bool oldHost = false;       // the host's system is older than 5.0
    bool longNames = true;      // the host's server takes long file names
    // The program's host feature checks, asked where the transfer needs the answer; each warns
    // the user of what the server lacks. Without a program to ask, the server lacks both.
    HostCheck serverIs300;      // the server passes the version check for 3.00
    HostCheck hostMakesFolders; // the server creates host folders on request
    SerialBlockStats *stats = nullptr;
    unsigned stallMs = 5000;    // a stream that brings nothing for this long asks the user
    bool diagnostics = false;   // "New_Ftx_Dbg": a stream received may be kept off the disk
    unsigned closeWaitMs = 10000;
};

class CTransferFile {
public:
    static constexpr int kSend = 0, kReceive = 1;
    static constexpr size_t kBufSize = 16384;

    // Names: the PC side a path, the host side in the PC's character set (converted here).
    CTransferFile(const FtxLink &link, TransferOwner &owner, std::string source, std::string target, int direction,
                  TranslateMode translate, bool lastFile, int32_t hostFile = 0);
    ~CTransferFile();
    CTransferFile(const CTransferFile &) = delete;
    CTransferFile &operator=(const CTransferFile &) = delete;

    // True when the file was transferred; false otherwise, a skipped file too (error() says).
    bool Transfer();
    // The per-file result code of a failure (500 when canceled) and its message, shown when
    // prompt is set and the code is not the one the user silenced.
    uint16_t ReportError(bool prompt, std::string *message = nullptr);

    uint16_t error() const { return m_wError; }
    bool canceled() const { return m_bCanceled; }
    int GetNoPromptCode() const { return m_nNoPromptCode; }
    void SetNoPromptCode(int code) { m_nNoPromptCode = code; }

    // The length a local file takes on its way to the host and the checksum of its first
    // `limit` host bytes (0: the whole file).
    struct Scan {
        uint32_t length = 0;
        uint64_t raw = 0;
        uint16_t checksum = 0;
        bool carry = false;
        bool ok = false;
    };
    Scan ComputeSendLength(const std::string &file, uint32_t limit);

private:
    // Entry steps.
    bool Receive();
    bool Send();
    bool NewReceive();
    bool NewSend();
    bool ReadLoop();
    bool ReadBlockLoop();
    bool WriteLoop();
    bool WriteBlockLoop();
    bool TcpReadLoop(uint32_t start);
    bool TcpWriteLoop(uint32_t start);
    // The final answer of a sent stream, or the host's notice in its place (m_wError takes
    // the code); true for an answer without error.
    bool ReadStreamEnd(session::CPacket &stream);
    // Drops what the stream still brings until the host closes the connection (or the wait
    // ends); an end of stream counts as closed.
    void waitForHostClose(session::CPacket &stream);

    // Conflicts.
    bool CheckTarget();
    bool CheckHostTarget(uint16_t mask);
    bool CompareResumeChecksum();
    // Whether this file continues its existing target.
    bool resuming();
    bool AskExisting(bool offerResume);
    bool Skip(uint16_t code);

    // Files.
    bool OpenLocalSource();
    bool OpenLocalTarget(bool resume);
    bool CloseLocal();
    bool FinishSend(bool looped);
    bool OpenHostFile(int mode);
    bool CloseHost(int64_t date);
    bool EraseHost(const std::string &name);
    void RemoveIncompleteTarget();
    // The box over the removal of an incomplete target, until CloseWaitBox; it names the file
    // unless the transfer was canceled.
    void ShowRemovalBox();
    // The local source's size and date (the file must exist and be below 4 GiB).
    bool LocalSourceInfo();

    // Exchanges and the user.
    bool ReportProgress(uint64_t position);
    bool AskRetry();
    bool DoWithRetry(session::CPacket &request);
    bool canceledNow();
    void notify(XferNotice n, uint64_t a, uint64_t b) { m_owner.notify(n, a, b); }
    // The next bytes of the local source as they go to the host, at most room: the count,
    // 0 at the end of the file, -1 on a read error.
    long readForHost(uint8_t *out, size_t room);
    size_t translateToHost(std::span<const uint8_t> in, uint8_t *out, size_t limit, size_t *consumed = nullptr);

    const FtxLink &m_link;
    TransferOwner &m_owner;
    std::string m_strSrc, m_strDst;
    std::string m_strSrcName, m_strDstName;
    TranslateMode m_translate;
    bool m_nTranslState = false;
    int m_nDirection;
    uint32_t m_srcsize = 0;
    int64_t m_srcdate = 0;
    LocalFile m_file;
    uint32_t m_dstsize = 0;
    int64_t m_dstdate = 0;
    uint16_t m_wError = 0;
    uint64_t m_nLastPos = 0;
    bool m_bCanceled = false;
    bool m_bEraseOnError = false;
    bool m_writeToDisk = true; // the diagnostic's answer: a stream received is written
    bool m_bResumeOk = false;
    bool m_bResuming = false;
    bool m_bLastFile;
    int m_nNoPromptCode = 0;
    bool m_bCancelAsked = false;
    bool m_nScanState = false;
    uint64_t m_nScanRaw = 0;
    bool m_bNeed2ComputeLen = true;
    int32_t m_hHostFile;
};

// CLOSE of a host file (date 0 keeps its date); false with the error code when it failed.
bool FtxCloseHostFile(const session::PacketProfile &profile, TransferOwner *owner, const std::string &hostName,
                      uint16_t &error, int64_t date, bool sendOnly, int32_t hostFile);
// OPEN and CLOSE: the host file's size, date and type.
bool FtxGetHostFileInfo(const session::PacketProfile &profile, const std::string &hostName, uint16_t &error,
                        uint32_t &size, int64_t &date, uint8_t *type, int32_t hostFile);

} // namespace transfer
