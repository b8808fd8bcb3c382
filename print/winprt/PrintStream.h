// The print stream of a Windows printer job without its drawing: text, the single-byte
// control codes and the escape-data blocks found in the job's bytes, handed to a renderer as
// events in the order of the bytes. A header that proves no block (a wrong check word, a length
// beyond the job or any command) comes back as text and its bytes are looked at again, so every
// byte ends up in exactly one event, or waits in a block not yet whole.
#pragma once

#include "print/winprt/EscDataHeader.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace print::winprt {

// Argument blocks above this size are not taken as blocks: the terminal stream's limit too.
inline constexpr uint32_t kMaxEscDataLength = 16u << 20;

// In the order of their indexes in the stream's code table.
enum class ControlCode : uint8_t {
    CompressedOn, CompressedOff, SecondColourOn, SecondColourOff, Tabulate, Down, UnderlineOn,
    EjectPage, CarriageReturn, BoldOn, BoldOff, DoubleHeightOff, UnderlineOff, DoubleWidthOn,
    DoubleWidthOff, DoubleHeightOn, Escape, ItalicOn, ItalicOff, SemiCompressedOn, SemiCompressedOff,
};
inline constexpr size_t kControlCodeCount = 21;
std::optional<ControlCode> ControlCodeOf(uint8_t byte);

class PrintStreamEvents {
public:
    virtual ~PrintStreamEvents() = default;
    // Before each byte of a chunk: false ends the chunk there (the job was stopped).
    virtual bool OnStreamByte() = 0;
    // After each byte of a chunk.
    virtual void OnStreamByteDone(uint8_t byte) = 0;
    // Every byte of text or control code, before it counts as either (the byte after an
    // Escape too): true when it is kept for later pages only and goes no further.
    virtual bool OnStreamRecordOnly(uint8_t byte) = 0;
    // The text taken since the last call, at times none: before every code, when a block may
    // start (so none is waiting when it ends), and at the start and end of each chunk.
    virtual void OnStreamText(std::span<const uint8_t> text) = 0;
    // A control code. After Escape the next byte is text, whatever it is.
    virtual void OnStreamCode(ControlCode code) = 0;
    // A whole block: its header checked, its data of the length the header gives.
    virtual void OnStreamBlock(const EscDataHeader &header, std::span<const uint8_t> data) = 0;
    // A header that is no block, with whether its check word was the cause (else its length).
    virtual void OnStreamRefused(const EscDataHeader &header, bool badCheck) = 0;
};

class PrintStream {
public:
    explicit PrintStream(PrintStreamEvents &events) : m_events(events) {}
    PrintStream(const PrintStream &) = delete;
    PrintStream &operator=(const PrintStream &) = delete;

    // A chunk of the job; with scan, escape-data blocks in it are collected, otherwise all of
    // it is text and codes (what the renderer prints of its own).
    void Feed(std::span<const uint8_t> data, bool scan);
    // Hands the text taken so far to the renderer.
    void FlushText();
    // How many bytes of the job are still to come (the whole file at the start), so that a
    // block cannot claim more data than the job holds; unknown by default.
    void SetJobBytesLeft(uint64_t bytes) { m_jobBytesLeft = bytes; }
    // A new job: no block or Escape of an earlier one carries over.
    void Reset();

private:
    void PutChar(uint8_t byte);
    // False when the byte is not part of a block (and so text or a code).
    bool Collect(uint8_t byte);
    void HandBack(size_t count);
    void ResetCollector();

    PrintStreamEvents &m_events;
    bool m_escapePending = false;
    std::vector<uint8_t> m_pending;
    std::array<uint8_t, kEscDataHeaderSize> m_header{kEscDataMarker, kEscDataMarker};
    size_t m_headerPos = 0;
    // The block whose data is being collected, and that data.
    EscDataHeader m_block;
    bool m_collecting = false;
    std::vector<uint8_t> m_data;
    uint64_t m_jobBytesLeft = UINT64_MAX;
};

} // namespace print::winprt
