// The XMODEM and YMODEM block exchange: SOH/STX blocks with their numbers, checksum or CRC-16,
// EOT, and YMODEM's block 0 with the file's name and information.
#include "transfer/CZmodem.h"

#include "transfer/SourceFile.h"
#include "transfer/ZmodemCrc.h"
#include "transfer/ZmodemTexts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace transfer {

using namespace zm;

namespace {

constexpr int kEndOfFile = -10; // readBlock: EOT
constexpr int kCancelled = -11; // readBlock: CAN CAN
constexpr int kNameWaitMs = 10000;
constexpr int kBlockWaitMs = 5000;
constexpr int kSlowBlockWaitMs = 13000; // every 128th block: the sender may be writing to disk
constexpr int kEotTries = 10;
constexpr int kDrainMs = 3000; // the silence that ends a broken block
constexpr int kAfterNakWaitMs = 4000; // for the block asked again
// Once every block was acknowledged, the answers to the end (EOT, the batch's empty block 0)
// get short waits. An EOT met by silence goes again (the receiver may have emptied its input
// as it arrived); only an acknowledged EOT ends the file well, and silence to every try fails
// it, as nothing tells a receiver that took the file from one that is gone. The empty block 0
// after a batch does not go again: every file was acknowledged.
constexpr int kEndAnswerMs = 3000;
constexpr int kStartGarbage = 8;
constexpr size_t kLongBlock = 1024;
constexpr size_t kBlockCountAt = 126; // in a short block 0
// The last bytes of a file go in 128-byte blocks once no more than this is left beyond a long
// block: less padding on the line.
constexpr uint64_t kShortTail = 896;
// lrzsz empties its input right after it asks for a block: a block sent at once is lost.
constexpr auto kSettle = std::chrono::milliseconds(20);

void settle() { std::this_thread::sleep_for(kSettle); }

// An answer that is none of the protocol's.
std::string unexpectedAnswer(uint8_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x ???", c);
    return text;
}

uint8_t checksum(std::span<const uint8_t> data)
{
    unsigned s = 0;
    for (uint8_t b : data)
        s += b;
    return uint8_t(s);
}

} // namespace


// --- receiving

int CZmodem::readBlock(std::vector<uint8_t> &data, int timeoutMs, bool first)
{
    int errors = 0;
    int lastChar = -1;
    int wait = timeoutMs;
    for (;;) {
        int c = m_wire.readByte(wait);
        if (c == kStopped || c == kCarrierLost)
            return c;
        size_t len = 0;
        if (c == SOH)
            len = 128;
        else if (c == STX)
            len = kLongBlock;
        else if (c == EOT) {
            if (!m_wire.inputPending())
                return kEndOfFile;
            m_progress.message(MessageKind::Status, ZmodemText(ztxt::kEotNoise));
        } else if (c == CAN) {
            if (lastChar == CAN) {
                m_progress.message(MessageKind::Error, "Cancelled by the sender");
                return kCancelled;
            }
            // A lone CAN may be noise, but it costs a try: a line of them ends the block.
            lastChar = CAN;
            if (++errors >= m_retries) {
                m_wire.sendCancel();
                return kError;
            }
            continue;
        } else if (c == kTimeout) {
            if (!first)
                m_progress.message(MessageKind::Error, ZmodemText(ztxt::kTimeout));
        } else {
            m_progress.message(MessageKind::Error, "Unexpected character " + std::to_string(c));
        }
        lastChar = c;
        if (len) {
            int n = m_wire.readByte(1000);
            int ncpl = n >= 0 ? m_wire.readByte(1000) : n;
            data.resize(len);
            bool good = n >= 0 && ncpl >= 0 && n + ncpl == 255;
            if (n >= 0 && ncpl >= 0 && !good)
                m_progress.message(MessageKind::Error, "Block number " + std::to_string(n) +
                                                           " and its complement " + std::to_string(ncpl) +
                                                           " do not match");
            for (size_t i = 0; good && i < len; ++i) {
                int b = m_wire.readByte(1000);
                good = b >= 0;
                data[i] = uint8_t(b);
            }
            if (good && m_crc) {
                int hi = m_wire.readByte(1000), lo = hi >= 0 ? m_wire.readByte(1000) : hi;
                good = lo >= 0 && crc16(data) == uint16_t(hi << 8 | lo);
                if (!good)
                    m_progress.message(MessageKind::Error, "Block CRC error");
            } else if (good) {
                int s = m_wire.readByte(1000);
                good = s >= 0 && checksum(data) == uint8_t(s);
                if (!good)
                    m_progress.message(MessageKind::Error, "Block checksum error");
            }
            if (good) {
                m_progress.blockLength(unsigned(len));
                return n;
            }
        }
        recoverBlock(first, errors);
        if (errors >= m_retries) {
            m_wire.sendCancel();
            return kError;
        }
        // Past the first block the sender has the block at hand: it comes soon or not at all.
        if (!first)
            wait = std::min(kAfterNakWaitMs, m_settings.receiveTimeoutMs);
    }
}

void CZmodem::recoverBlock(bool first, int &errors)
{
    // Let the rest of a broken block pass, then ask for it again.
    while (m_wire.readByte(std::min(kDrainMs, m_settings.receiveTimeoutMs)) >= 0) {
    }
    m_wire.put(first && m_crc ? uint8_t('C') : NAK);
    m_wire.flush();
    m_progress.txLine(first && m_crc ? "C" : "NAK");
    if (!first)
        m_progress.message(MessageKind::Error, "NAK");
    ++errors;
}

int CZmodem::receiveBlocks(IncomingFile &file, const FileInfo &info)
{
    std::vector<uint8_t> data;
    unsigned count = 0;
    unsigned blocksPastEnd = 0; // some senders pad an empty file with one block
    m_wire.put(m_crc ? uint8_t('C') : NAK);
    m_wire.flush();
    for (;;) {
        int wait = count % 128 == 0 ? kSlowBlockWaitMs : kBlockWaitMs;
        int n = readBlock(data, std::min(wait, m_settings.receiveTimeoutMs), count == 0);
        if (n == kEndOfFile) {
            m_wire.put(ACK);
            m_wire.flush();
            return 0;
        }
        if (n < 0)
            return -1;
        if (n == int((count + 1) & 0xFF)) {
            size_t take = data.size();
            if (info.length) {
                const uint64_t left = *info.length - std::min(*info.length, file.received());
                take = size_t(std::min<uint64_t>(take, left));
                if (left == 0 && ++blocksPastEnd > 1) {
                    reportOverrun(file, info);
                    return -1;
                }
            }
            if (!file.fits(take)) {
                reportOverrun(file, info);
                return -1;
            }
            if (!file.write({data.data(), take})) {
                m_progress.message(MessageKind::Error, file.finalPath() + ": write failed");
                return -1;
            }
            ++count;
            m_progress.position(file.received());
        } else if (n != int(count & 0xFF)) {
            m_progress.message(MessageKind::Error, "Block " + std::to_string(n) + " out of sequence");
            return -1;
        } // else a repeat of the block we have: acknowledged again
        m_wire.put(ACK);
        m_wire.flush();
    }
}

int CZmodem::ymodemReceive()
{
    m_progress.protocol(m_crc ? "YMODEM/CRC" : "YMODEM/CHK");
    std::vector<uint8_t> block;
    while (keepGoing()) {
        m_wire.purge();
        m_wire.put(m_crc ? uint8_t('C') : NAK);
        m_wire.flush();
        int n = readBlock(block, std::min(kNameWaitMs, m_settings.receiveTimeoutMs), true);
        if (n == kEndOfFile) {
            // The sender is still ending the last file: acknowledge and ask again.
            m_wire.put(ACK);
            m_wire.flush();
            m_wire.readByte(100);
            continue;
        }
        if (n != 0)
            return -1;
        m_wire.put(ACK);
        m_wire.flush();
        if (block.empty() || block[0] == 0)
            return 0; // the empty name ends the batch
        FileInfo info = parseFileInfo(block);
        int refused = 0;
        auto file = openIncoming(info, false, false, false, refused);
        if (!file) {
            if (refused < 0)
                return -1;
            // YMODEM cannot skip: the file passes and nothing is kept.
            file = IncomingFile::discard();
            file->setLimit(lengthLimit(info));
        }
        if (receiveBlocks(*file, info) != 0)
            return -1;
        if (!commitIncoming(*file, info))
            return -1;
    }
    return -1;
}

int CZmodem::xmodemReceive(const std::string &name)
{
    m_progress.protocol(m_crc ? "XMODEM/CRC" : "XMODEM/CHK");
    FileInfo info;
    info.name = name;
    info.hasNumbers = true; // a name we chose: no sender rules apply
    int refused = 0;
    auto file = openIncoming(info, true, false, false, refused);
    if (!file)
        return -1;
    if (receiveBlocks(*file, info) != 0)
        return -1;
    return commitIncoming(*file, info) ? 0 : -1;
}

// --- sending

int CZmodem::waitNameRequest()
{
    m_progress.txLine("START PENDING");
    int cans = 0;
    for (;;) {
        int c = m_wire.readByte(m_settings.startWaitMs);
        switch (c) {
        case NAK:
            m_crc = false;
            settle();
            return NAK;
        case 'C':
            m_crc = true;
            settle();
            return 'C';
        case 'G':
            m_crc = true;
            m_noWait = true;
            m_blockSize = kLongBlock;
            settle();
            return 'G';
        case ZPAD:
            m_wire.unread();
            return ZPAD;
        case CAN:
            if (++cans >= 4)
                return kCancelled;
            continue;
        case kTimeout:
            m_progress.message(MessageKind::Error, ZmodemText(ztxt::kTimeout));
            m_progress.message(MessageKind::Error, "Timeout on pathname nak");
            return kTimeout;
        default:
            if (c < 0)
                return c;
            cans = 0;
        }
    }
}

int CZmodem::sendBlock(uint8_t number, std::span<const uint8_t> data, bool firstBlock, uint8_t pad,
                       bool batchEnd)
{
    const size_t len = data.size() > 128 ? kLongBlock : 128;
    std::vector<uint8_t> block(len, pad);
    std::copy(data.begin(), data.end(), block.begin());
    const int wait = batchEnd ? std::min(m_settings.sendTimeoutMs, kEndAnswerMs) : m_settings.sendTimeoutMs;
    for (int attempt = 0; attempt <= m_retries; ++attempt) {
        m_wire.put(len == kLongBlock ? STX : SOH);
        m_wire.put(number);
        m_wire.put(uint8_t(~number));
        m_wire.put(block);
        if (m_crc) {
            uint16_t crc = crc16(block);
            m_wire.put(uint8_t(crc >> 8));
            m_wire.put(uint8_t(crc));
        } else {
            m_wire.put(checksum(block));
        }
        m_wire.flush();
        m_progress.txLine("block " + std::to_string(number));
        if (m_noWait)
            return 0;
        bool nak = false;
        for (int lastChar = -1;;) {
            int c = m_wire.readByte(wait);
            if (c == ACK) {
                m_progress.rxLine("ACK");
                return 0;
            }
            if (c == kTimeout && batchEnd)
                return receiverLeft();
            if (c == kTimeout) {
                m_progress.message(MessageKind::Error, ZmodemText(ztxt::kTimeout));
                break;
            }
            if (c == NAK || c == 'C') {
                if (c == 'C' && firstBlock)
                    m_crc = true;
                settle(); // the receiver empties its input right after it asks again
                nak = true;
                break;
            }
            if (c == CAN && lastChar == CAN) {
                m_progress.message(MessageKind::Error, "Cancelled by the receiver");
                return -1;
            }
            if (c == kStopped || c == kCarrierLost)
                return -1;
            // Noise, told once per answer (several characters at once, or the one that came);
            // the answer is read on for.
            if (lastChar < 0 && c != CAN)
                m_progress.message(MessageKind::Error, m_wire.inputPending() ? ZmodemText(ztxt::kLineNoise)
                                                                             : unexpectedAnswer(uint8_t(c)));
            lastChar = c;
        }
        if (nak)
            m_progress.message(MessageKind::Error, "NAK");
    }
    m_progress.message(MessageKind::Error, "Too many retries");
    return -1;
}

int CZmodem::sendYmodemBlock0(std::span<const uint8_t> info, uint64_t fileSize)
{
    // A name and information that do not fit 128 bytes go in a long block 0; a short one
    // carries the file's count of 128-byte blocks in its last two bytes, low byte first.
    m_progress.protocol(m_crc ? "YMODEM/CRC" : "YMODEM/CHK");
    if (info.empty() || info.size() > kBlockCountAt)
        return sendBlock(0, info, true, 0, info.empty());
    std::vector<uint8_t> block(128, 0);
    std::copy(info.begin(), info.end(), block.begin());
    const uint64_t blocks = std::min<uint64_t>((fileSize + 127) / 128, 0xFFFF);
    block[kBlockCountAt] = uint8_t(blocks);
    block[kBlockCountAt + 1] = uint8_t(blocks >> 8);
    return sendBlock(0, block, true, 0, false);
}

int CZmodem::receiverLeft()
{
    // Every block was acknowledged and the receiver says nothing more: lrzsz on a pty flushes
    // its last ACK away as it exits, so silence here is the end, not a fault.
    m_progress.message(MessageKind::Note, "The receiver ended without acknowledging the end");
    return 0;
}

int CZmodem::sendEot()
{
    for (int i = 0; i < kEotTries; ++i) {
        m_wire.purge();
        m_wire.put(EOT);
        m_wire.flush();
        m_progress.txLine("EOT");
        int c = m_wire.readByte(std::min(m_settings.sendTimeoutMs, kEndAnswerMs));
        if (c == ACK) {
            m_progress.rxLine("ACK");
            return 0; // the tenth try counts as well
        }
        if (c == kStopped || c == kCarrierLost)
            return -1;
        if (c != kTimeout)
            settle(); // it asked again, and empties its input as it does
    }
    m_progress.message(MessageKind::Error, "No acknowledgement of the end of file");
    return -1;
}

int CZmodem::sendXyData(SourceFile &src, bool waitStart)
{
    if (waitStart) {
        int garbage = 0;
        for (;;) {
            int c = m_wire.readByte(m_settings.sendTimeoutMs);
            if (c == kTimeout && m_wire.bytesRead == 0) {
                // Not a lost start character: nobody has said anything on this line at all.
                m_progress.message(MessageKind::Error, "No receiver answered");
                return -1;
            }
            if (c == NAK || c == kTimeout) {
                m_crc = false;
                settle();
                break;
            }
            if (c == 'C' || c == 'G') {
                m_crc = true;
                m_noWait = c == 'G';
                settle();
                break;
            }
            if (c == CAN) {
                m_progress.message(MessageKind::Error, "Cancelled by the receiver");
                return -1;
            }
            if (c < 0 || ++garbage >= kStartGarbage) {
                m_progress.message(MessageKind::Error, "No start from the receiver");
                m_wire.sendCancel();
                return -1;
            }
        }
    }
    m_progress.protocol(std::string(m_batch ? "YMODEM" : "XMODEM") +
                        (m_noWait ? "/CRC-g" : m_crc ? "/CRC" : "/CHK"));
    std::vector<uint8_t> buf(kLongBlock);
    uint64_t sent = 0;
    uint8_t number = 1;
    for (;;) {
        size_t want = m_blockSize;
        if (want == kLongBlock && sent + kShortTail >= src.size)
            want = 128;
        size_t n = std::fread(buf.data(), 1, want, src.fp);
        if (n == 0)
            break;
        if (sendBlock(number++, {buf.data(), n}, sent == 0, SUB, false) != 0)
            return -1;
        sent += n;
        m_progress.position(sent);
    }
    return sendEot();
}

} // namespace transfer
