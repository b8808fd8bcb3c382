// The sender's side: the session over a file list, ZMODEM's start, file offer, data with the
// adaptive subpacket length and repositioning, end of file and goodbye; YMODEM and XMODEM
// files go through the block exchange.
#include "transfer/CZmodem.h"

#include "transfer/SourceFile.h"

#include <chrono>

#include <sys/stat.h>
#include <unistd.h>

namespace transfer {

using namespace zm;

namespace {

constexpr int kYmodemFallback = 2;
constexpr int kHeaderTries = 10;
constexpr int kStaleAnswers = 3;
// Positions are 32 bits.
constexpr uint64_t kMaxZmodemLength = 0xFFFFFFFFu;
enum FileResult { kSent = 0, kSkipped = 1, kFailed = -1 };

using Clock = std::chrono::steady_clock;

// Bits per second at 10 bits a byte; the first moments count as one millisecond.
uint64_t rateOf(uint64_t bytes, Clock::time_point since)
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
    return bytes * 10 * 1000 / uint64_t(std::max<int64_t>(1, ms));
}

} // namespace

int CZmodem::sendSession(const std::vector<std::string> &paths)
{
    const int p = m_settings.protocol;
    const bool xmodem = p == kXmodemChecksum || p == kXmodem1K;
    m_zmodem = p == kZmodem;
    m_batch = !xmodem;
    m_blockSize = p == kXmodemChecksum || p == kZmodem ? 128 : 1024;

    // Count what can be read, for the files-left and bytes-left figures.
    for (const std::string &path : paths) {
        struct stat st{};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0) {
            ++m_filesLeft;
            m_bytesLeft += uint64_t(st.st_size);
        }
    }
    if (!xmodem) {
        static constexpr uint8_t rz[] = {'r', 'z', '\r'};
        static constexpr uint8_t rb[] = {'r', 'b', '\r'};
        m_wire.put(m_zmodem ? std::span<const uint8_t>(rz) : std::span<const uint8_t>(rb));
        m_wire.flush();
        if (m_zmodem)
            m_wire.sendHexHeader(ZRQINIT, positionHeader(0));
    }

    unsigned number = 0;
    for (const std::string &path : paths) {
        std::string error;
        auto src = SourceFile::open(path, error);
        if (!src) {
            m_progress.message(MessageKind::Error, error);
            ++m_filesFailed;
            continue;
        }
        ++m_filesOpened;
        m_progress.newFile(src->name, src->size, src->mtime, ++number, unsigned(paths.size()));
        std::vector<uint8_t> info = buildFileInfo(src->name, src->size, src->mtime, m_filesLeft, m_bytesLeft);
        int r;
        if (xmodem) {
            r = sendXyData(*src, true);
        } else if (m_zmodem) {
            r = zmodemSendFile(*src, info);
        } else {
            int c = waitNameRequest();
            if (c == ZPAD) {
                // A ZMODEM receiver answered the YMODEM offer: talk ZMODEM to it.
                m_zmodem = true;
                r = zmodemReceiverInit() == 0 ? zmodemSendFile(*src, info) : kFailed;
            } else {
                r = c < 0 || sendYmodemBlock0(info, src->size) != 0 ? kFailed : sendXyData(*src, true);
            }
        }
        if (r == kFailed) {
            fail();
            return kSendFailed;
        }
        if (r == kSkipped) {
            m_progress.skipped(src->name);
            ++m_filesFailed;
        } else {
            m_progress.fileDone(src->size);
        }
        --m_filesLeft;
        m_bytesLeft -= std::min(m_bytesLeft, src->size);
    }

    if (m_filesOpened == 0) {
        m_wire.sendCancel();
        m_progress.message(MessageKind::Error, "None of the files could be opened");
        return kSendNoneOpened;
    }
    if (m_zmodem) {
        zmodemGoodbye();
    } else if (m_batch) {
        if (waitNameRequest() < 0 || sendYmodemBlock0({}) != 0) {
            fail();
            return kSendFailed;
        }
    }
    return int(std::min<unsigned>(m_filesFailed, kMaxSendFailures));
}

int CZmodem::zmodemStart()
{
    for (int attempt = 0; attempt < kHeaderTries; ++attempt) {
        int c = waitNameRequest();
        if (c == ZPAD)
            return zmodemReceiverInit();
        if (c == NAK || c == 'C' || c == 'G')
            return kYmodemFallback;
        if (c != kTimeout)
            return -1;
        m_wire.sendHexHeader(ZRQINIT, positionHeader(0));
    }
    return -1;
}

int CZmodem::zmodemReceiverInit()
{
    for (int attempt = 0; attempt < kHeaderTries; ++attempt) {
        Header h{};
        int t = m_wire.readHeader(h, m_settings.sendTimeoutMs);
        switch (t) {
        case ZRINIT: {
            m_receiverFlags = h[ZF0];
            m_wire.txCrc32 = (m_receiverFlags & CANFC32) != 0;
            m_wire.escapeAll = (m_receiverFlags & ESCCTL) != 0;
            unsigned buf = unsigned(h[ZP0] | h[ZP1] << 8);
            // 0 means the receiver takes a stream; other odd values are taken as 1024.
            if (buf != 0 && (buf < 32 || buf > AdaptiveBlockLength::kMaxLength))
                buf = AdaptiveBlockLength::kMaxLength;
            m_receiverBuffer = buf;
            m_adaptive.start(m_line.speed(), buf, m_settings.lineLevel);
            m_progress.protocol(m_wire.txCrc32 ? "ZMODEM/CRC32" : "ZMODEM/CRC16");
            m_progress.message(MessageKind::Status,
                               buf ? "Receiver buffer " + std::to_string(buf) : std::string("Receiver streams"));
            m_progress.blockLength(m_adaptive.length());
            return 0;
        }
        case ZCHALLENGE: m_wire.sendHexHeader(ZACK, h); break;
        case ZCOMMAND: m_wire.sendHexHeader(ZRQINIT, positionHeader(0)); break;
        case ZRQINIT:
            if (h[ZF0] != ZCOMMAND)
                m_wire.sendHexHeader(ZNAK, positionHeader(0));
            break;
        case ZCAN:
        case kStopped:
        case kCarrierLost: return -1;
        case kTimeout: m_wire.sendHexHeader(ZRQINIT, positionHeader(0)); break;
        default: m_wire.sendHexHeader(ZNAK, positionHeader(0)); break;
        }
    }
    return -1;
}

int CZmodem::zmodemSendFile(SourceFile &src, std::span<const uint8_t> info)
{
    if (src.size > kMaxZmodemLength) {
        m_progress.message(MessageKind::Error, src.path + ": 4 GiB or more, past what ZMODEM's positions reach");
        return kSkipped;
    }
    if (!m_wire.headerSeen) {
        int r = zmodemStart();
        if (r == kYmodemFallback) {
            m_zmodem = false;
            m_blockSize = 1024;
            return sendYmodemBlock0(info, src.size) != 0 ? kFailed : sendXyData(src, true);
        }
        if (r != 0)
            return kFailed;
    }
    const uint8_t conversion = m_settings.conversion ? ZCNL : ZCBIN;
    const uint8_t management = m_settings.replace ? ZMCLOB : 0;
    for (int attempt = 0; attempt < kHeaderTries; ++attempt) {
        m_wire.sendBinaryHeader(ZFILE, flagsHeader(conversion, management));
        m_wire.sendData(info, ZCRCW);
        Header h{};
        int t = readAnswer(h, m_settings.sendTimeoutMs);
        switch (t) {
        case ZRPOS: return zmodemSendData(src, headerPosition(h));
        case ZSKIP: return kSkipped;
        case ZCAN:
        case ZABORT:
        case ZFIN:
        case kStopped:
        case kCarrierLost: return kFailed;
        default: break; // ZRINIT (our offer was lost), noise, a time-out: offer again
        }
    }
    return kFailed;
}

int CZmodem::zmodemRepositioned(SourceFile &src, uint32_t pos, uint32_t &txpos)
{
    if (pos > src.size)
        pos = uint32_t(src.size);
    if (std::fseek(src.fp, long(pos), SEEK_SET) != 0) {
        m_progress.message(MessageKind::Error, src.path + ": cannot seek");
        return -1;
    }
    txpos = pos;
    return 0;
}

int CZmodem::zmodemSendData(SourceFile &src, uint32_t pos)
{
    // A first position that is not 0 is the receiver resuming a partial file.
    uint32_t txpos = 0;
    if (zmodemRepositioned(src, pos, txpos) != 0)
        return kFailed;
    const auto started = Clock::now();
    const uint32_t startPos = txpos;
    std::vector<uint8_t> buf(AdaptiveBlockLength::kMaxLength);
    int eofTries = 0;
    int lostAnswers = 0; // answers to ZCRCW in a row that did not read
    bool atEof = false;
    unsigned sinceHeader = 0;
    bool needHeader = true;
    uint64_t lookedAt = m_wire.bytesWritten; // the line's output at the last look for an answer

    // Handles an answer; returns 1 to go on, or a file result.
    auto onAnswer = [&](int t, const Header &h) -> int {
        switch (t) {
        case ZRPOS:
            m_progress.message(MessageKind::Error, "ZRPOS " + std::to_string(headerPosition(h)));
            m_adaptive.reposition(headerPosition(h), rateOf(txpos - startPos, started));
            if (zmodemRepositioned(src, headerPosition(h), txpos) != 0)
                return kFailed;
            atEof = false;
            needHeader = true;
            return 1;
        case ZACK: needHeader = true; return 1;
        case ZRINIT: return kSent;
        case ZSKIP: return kSkipped;
        case ZNAK: needHeader = true; return 1;
        default:
            m_progress.message(MessageKind::Error, std::string("Send failed on ") + std::string(frameName(t)));
            return kFailed;
        }
    };

    for (;;) {
        if (atEof) {
            if (++eofTries > kHeaderTries)
                return kFailed;
            m_wire.sendBinaryHeader(ZEOF, positionHeader(txpos));
            Header h{};
            int t = m_wire.readHeader(h, m_settings.sendTimeoutMs);
            if (t == ZACK || t == kTimeout || t == kError)
                continue; // send the end again
            int r = onAnswer(t, h);
            if (r != 1)
                return r;
            continue;
        }
        if (needHeader) {
            m_wire.sendBinaryHeader(ZDATA, positionHeader(txpos));
            sinceHeader = 0;
            needHeader = false;
        }
        const unsigned len = m_adaptive.length();
        size_t n = std::fread(buf.data(), 1, len, src.fp);
        uint8_t end;
        if (n < len)
            end = ZCRCE;
        else if ((m_receiverBuffer && sinceHeader + n >= m_receiverBuffer) ||
                 txpos == m_adaptive.lastErrorPosition())
            end = ZCRCW;
        else
            end = ZCRCG;
        m_wire.sendData({buf.data(), n}, end);
        txpos += uint32_t(n);
        sinceHeader += unsigned(n);
        m_progress.position(txpos);
        m_adaptive.afterBlock(rateOf(txpos - startPos, started));
        m_progress.blockLength(m_adaptive.length());
        if (!keepGoing())
            return kFailed;

        if (end == ZCRCE) {
            atEof = true;
            eofTries = 0;
            continue;
        }
        if (end == ZCRCW) {
            Header h{};
            int t = m_wire.readHeader(h, m_settings.sendTimeoutMs);
            if (t == kError || t == kTimeout) {
                // The answer was damaged or lost: a new data header at our position makes the
                // receiver go on, or say again where it is when it missed the subpacket.
                if (++lostAnswers > kHeaderTries) {
                    m_progress.message(MessageKind::Error, "No answer to the data after " +
                                                               std::to_string(kHeaderTries) + " tries");
                    return kFailed;
                }
                needHeader = true;
                continue;
            }
            lostAnswers = 0;
            int r = onAnswer(t, h);
            if (r != 1)
                return r;
            continue;
        }
        // Streaming: look at the reverse channel without waiting, once a write reached the line:
        // a look after every subpacket would cost the line a system call per kilobyte.
        if (m_wire.bytesWritten == lookedAt)
            continue;
        lookedAt = m_wire.bytesWritten;
        while (m_wire.inputPending()) {
            int c = m_wire.readByte(0);
            if (c == kCarrierLost)
                return kFailed;
            if (c != ZPAD && c != CAN)
                continue; // XON and noise
            m_wire.unread();
            Header h{};
            int t = m_wire.readHeader(h, m_settings.sendTimeoutMs);
            if (t == kError || t == kTimeout)
                continue;
            int r = onAnswer(t, h);
            if (r != 1)
                return r;
        }
    }
}

int CZmodem::readAnswer(Header &h, int timeoutMs)
{
    // A ZRINIT may be an older one, sent before the receiver saw what we sent last: its real
    // answer may still follow. Saying it all again at once would breed a second answer to
    // everything, so a few ZRINITs are passed over as long as the line does not fall quiet.
    int t = m_wire.readHeader(h, timeoutMs);
    for (int stale = 0; t == ZRINIT && stale < kStaleAnswers; ++stale) {
        int c;
        do
            c = m_wire.readByte(m_settings.startWaitMs);
        while (c >= 0 && c != ZPAD);
        if (c < 0)
            return c == kTimeout ? ZRINIT : c;
        m_wire.unread();
        t = m_wire.readHeader(h, timeoutMs);
    }
    return t;
}

void CZmodem::zmodemGoodbye()
{
    for (int attempt = 0; attempt < kHeaderTries; ++attempt) {
        m_wire.sendHexHeader(ZFIN, positionHeader(0));
        Header h{};
        int t = readAnswer(h, std::min(m_settings.sendTimeoutMs, 10000));
        if (t == ZFIN) {
            static constexpr uint8_t over[] = {'O', 'O'};
            m_wire.put(over);
            m_wire.flush();
            return;
        }
        if (t == ZCAN || t == kTimeout || t == kStopped || t == kCarrierLost)
            return;
    }
}

} // namespace transfer
