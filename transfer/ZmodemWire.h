// The frame layer of ZMODEM and the character I/O of all three protocols: one buffered reader
// and one output buffer over the line, ZDLE escaping, hex and binary headers with CRC-16 or
// CRC-32, data subpackets, the cancel sequence, and the garbage and CAN limits.
#pragma once

#include "transfer/SerialLine.h"
#include "transfer/ZmodemDefs.h"
#include "transfer/ZmodemProgress.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

namespace transfer {

class ZmodemWire {
public:
    // keepGoing is asked during every wait; false ends the wait with zm::kStopped. silence is
    // told of every timed read that ends with nothing received.
    ZmodemWire(SerialLine &line, ZmodemProgress &progress, std::function<bool()> keepGoing,
               std::function<void()> silence);

    // --- output
    void put(uint8_t c)
    {
        if (m_outLen == m_out.size())
            flush();
        m_out[m_outLen++] = c;
    }
    void put(std::span<const uint8_t> bytes);
    // False once a write failed: the line is gone or the other side stopped reading for
    // writeTimeoutMs. From then on nothing more is written and every read reports the line lost.
    bool flush();
    bool broken() const { return m_broken; }
    void sendHexHeader(int type, const zm::Header &h);
    // CRC-32 when txCrc32 is set (the receiver offered it), else CRC-16.
    void sendBinaryHeader(int type, const zm::Header &h);
    // Data subpackets carry the CRC of the last header sent. ZCRCG subpackets stay in the
    // output buffer until it fills or another frame follows.
    void sendData(std::span<const uint8_t> data, uint8_t end);
    // Ten CAN and ten backspaces.
    void sendCancel();
    // The other side's attention string: 0xDD (break) is left out, 0xDE pauses.
    void sendAttention(std::span<const uint8_t> attention);
    // Drops what arrived and was not read yet, here and in the line.
    void purge();

    // --- input
    // One byte 0..255, or zm::kTimeout, zm::kCarrierLost, zm::kStopped.
    int readByte(int timeoutMs)
    {
        if (m_inPos < m_inLen)
            return m_in[m_inPos++];
        return refill(timeoutMs);
    }
    // Gives back the byte the last readByte returned.
    void unread() { --m_inPos; }
    // True when a byte is waiting (never blocks).
    bool inputPending();
    // Adds what the line holds now to the unread input, without waiting; false when the line
    // is gone.
    bool takeWaiting();
    // The unread input holds the other side's cancel: five CAN in a row.
    bool cancelWaiting() const;
    // The frame type, or a negative result (zm::kError for a garbled header); the header's
    // four bytes go to h.
    int readHeader(zm::Header &h, int timeoutMs);
    // Reads one subpacket into buf (at most max bytes) with the CRC kind of the last header
    // read. Returns the subpacket end (zm::GOTCRCE ...), zm::ZCAN for a cancel, or a negative
    // result; len gets the count of data bytes.
    int readData(uint8_t *buf, size_t max, size_t &len, int timeoutMs);

    int writeTimeoutMs = 10000;
    bool txCrc32 = false;   // headers and subpackets we send use CRC-32
    bool escapeAll = false; // every control character is escaped
    bool rxCrc32 = false;   // the last header read used CRC-32
    bool headerSeen = false;
    uint64_t bytesRead = 0;
    uint64_t bytesWritten = 0;

private:
    int refill(int timeoutMs);
    bool askKeepGoing();
    // "data <end> <n> bytes" on the Tx or Rx line.
    void dataLine(bool sent, int end, size_t length);
    int badSubpacket();
    int badHeaderCrc();
    bool writeOut(std::span<const uint8_t> bytes);
    void putEscaped(uint8_t c);
    void putDataByte(uint8_t c);
    int readStripped(int timeoutMs); // bit 7 off, XON and XOFF skipped
    int readHexByte(int timeoutMs);
    int zdlRead(int timeoutMs);
    int readHexHeader(zm::Header &h, int timeoutMs);
    int readBinaryHeader(zm::Header &h, bool crc32, int timeoutMs);
    int reportHeader(int result, const zm::Header &h);
    void rebuildEscapeTable();

    SerialLine &m_line;
    ZmodemProgress &m_progress;
    std::function<bool()> m_keepGoing;
    std::function<void()> m_silence;
    std::chrono::steady_clock::time_point m_lastAsked{}, m_lastTxData{}, m_lastRxData{};

    // Blocks of a page: a write per 256 bytes would cost more system calls than the bytes take
    // to move, and a pty hands its reader at most 4 KiB a read: writes of that size kept the
    // reader busiest (bench_zmodem: our send to rz a fifth faster than with 16 KiB writes).
    std::array<uint8_t, 4096> m_out{};
    size_t m_outLen = 0;
    std::array<uint8_t, 16384> m_in{};
    size_t m_inPos = 0;
    size_t m_inLen = 0;

    std::array<bool, 256> m_escape{};
    bool m_escapeTableFor = false;
    uint8_t m_lastSent = 0;
    bool m_txCrc32Data = false; // kind of the last header sent, for the subpackets after it
    bool m_broken = false;
    bool m_eightBitSuspected = false; // the last header's pad came with bit 7 set
};

} // namespace transfer
