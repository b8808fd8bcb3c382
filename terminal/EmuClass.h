// The emulation engine: turns the host's byte stream into characters, control functions and
// numbered emulation commands for the window that receives output. It consumes any span of
// bytes and keeps its state between calls, so a sequence cut between two blocks continues --
// except one that begins with a printable byte (only custom tables have such slots): as the
// host expects, the end of a block flushes it as text, so such a sequence matches only inside
// one block and the screen can depend on where the link cut the stream.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "terminal/EmuCommands.h"
#include "terminal/EmuData.h"
#include "terminal/EmuTables.h"
#include "terminal/EmuView.h"
#include "terminal/SequenceAutomaton.h"

namespace terminal {

class EmuClass {
public:
    // Bytes of the sequence being recognised.
    static constexpr size_t kPendingMax = 2000;
    // Collected text of one sequence (the host's titles and names are far shorter).
    static constexpr size_t kStringMax = 299;
    // The asynchronous output queue posted with WM_BUF_EMULATE.
    static constexpr size_t kQueueSize = 4096;
    // Escape-data payloads carry pictures and print data; anything larger is refused.
    static constexpr uint32_t kEscapePayloadMax = 16u << 20;
    // A WM_CMD frame whose bytes stop coming for this long is abandoned.
    static constexpr uint64_t kFrameTimeoutMs = 500;
    static constexpr uint16_t kFrameMax = 4000;
    // Bytes that plain runs are scanned for at a time.
    static constexpr size_t kScanBlock = 16;

    // Loads the table file (TableFileError when it is missing or damaged) and indexes it.
    EmuClass(const std::filesystem::path &tableFile, EmuHost &host);
    EmuClass(const EmuTableFile &table, EmuHost &host);
    // The transition table calls back into the engine that owns it.
    EmuClass(const EmuClass &) = delete;
    EmuClass &operator=(const EmuClass &) = delete;

    void Emulate(std::span<const uint8_t> bytes, EmuView *target);
    void SetView(EmuView *target);
    void Reset();
    void SetAsyncMode(bool async);
    bool RequestAsyncMode(bool async);
    void LockSyncMode(bool lock);
    void ChangeHold(int delta);
    bool IsOutputAllowed() const { return m_host.outputAllowed(); }

    // The view sets raw mode (every byte unparsed) and reads the mode.
    uint32_t mode() const { return m_mode; }
    void setMode(uint32_t mode) { m_mode = mode; }
    // Serial-only sequences are recognised while the session runs on a serial port; WM_CMD
    // frames are byte-stuffed on serial lines with XON/XOFF flow control.
    void SetSerialLine(bool serial, bool xonXoff);

    const EmuTables &tables() const { return m_tables; }
    // The readable dump; the full one is headed by the program's strings 5000-5006.
    static constexpr uint32_t kDumpHeadingFirst = 5000;
    bool DumpTables(const std::filesystem::path &file, bool full) const;

private:
    void init();
    void refreshFastPath();
    void parse(std::span<const uint8_t> bytes);
    void parseOne(uint8_t b);
    [[gnu::always_inline]] inline size_t plainRunEnd(std::span<const uint8_t> in, size_t at) const;
    [[gnu::always_inline]] inline void outputMapped(uint8_t b);
    // A character or control byte shown as a character, between the monitor mode's commands.
    [[gnu::noinline]] void outputShown(uint8_t c);
    void endOfBlock();
    // Where a sequence's bytes on the table end, and whether the table completed it.
    struct TableRun {
        size_t next;
        bool completed;
    };
    // Part of the parse loop: a sequence of a few bytes costs less than the calls would.
    [[gnu::always_inline]] inline size_t parseBetweenSequences(std::span<const uint8_t> in, size_t i);
    [[gnu::always_inline]] inline TableRun beginSequence(std::span<const uint8_t> in, size_t at);
    [[gnu::always_inline]] inline size_t continueSequence(std::span<const uint8_t> in, size_t at);
    [[gnu::always_inline]] inline TableRun runTable(std::span<const uint8_t> in, size_t at, uint16_t from);
    // Kept out of the paths that call them, which then stay small and need no stack frame.
    [[gnu::noinline]] void leaveTable(std::span<const uint8_t> shifted, uint16_t from, uint16_t state,
                                      bool failed);
    [[gnu::noinline]] void suspendOnTable(std::span<const uint8_t> shifted, uint16_t from, uint16_t state);
    void keepShifted(std::span<const uint8_t> bytes, uint16_t from);
    void enterState(uint16_t state);
    void sequenceStep(uint8_t b);
    bool search(size_t from);
    void take(size_t record, size_t n);
    bool replay(size_t record);
    SequenceAutomaton::Probe probeCollector(size_t record, size_t position, uint8_t b);
    bool feed(const SequenceRecord &r, uint8_t b);
    bool collect(const SequenceRecord &r, uint8_t b);
    void complete(const SequenceRecord &r);
    // Out of line as leaveTable is: a completed command is the common case.
    [[gnu::noinline]] void completeCharacter(const SequenceRecord &r);
    void flushUnmatched();
    void passThroughStep(uint8_t b, const std::string &terminator);
    void refeed(std::span<const uint8_t> bytes);
    void appendPending(uint8_t b);
    void clearParameters();
    void clearCollected();
    bool allowed(const SequenceRecord &r) const;
    bool runsAtOnce(const SequenceRecord &r) const;

    // The collectors; each advances m_position and sets it to 0 at the end of its template.
    bool collectCursorAddress(const std::string &t, uint8_t b);
    bool collectOneDigit(const std::string &t, uint8_t b);
    bool collectColour(const std::string &t, uint8_t b, bool byIndex);
    bool collectAttributeBits(const std::string &t, uint8_t b);
    bool collectStringsAndNumbers(const std::string &t, uint8_t b);
    bool collectCheckByte(const SequenceRecord &r, uint8_t b);
    bool collectEscapeData(const std::string &t, uint8_t b);
    bool collectCommandFrame(const std::string &t, uint8_t b);
    void storeString(bool advanceCounter);
    // Moves past one template byte; the end of the template completes the sequence.
    void advance(const std::string &t) { m_position = m_position + 1 >= t.size() ? 0 : m_position + 1; }

    // Output, command and end-of-block handlers of the two modes.
    void outputByte(uint8_t c);
    void outputRun(std::span<const uint8_t> run);
    void outputCommand(int command);
    void queueBytes(std::span<const uint8_t> run);
    void postCommand(int command);
    void dispatchCommand(const SequenceRecord &r);
    // Out of line as leaveTable is: most commands are neither deferred nor switch modes.
    [[gnu::noinline]] void dispatchDeferredOrAsync(const SequenceRecord &r);
    void runCommand(int command);
    void postQueue();
    void post(EmuMessage message);

    EmuHost &m_host;
    EmuTables m_tables;
    EmuView *m_target = nullptr;
    // The target while output goes to it directly (not posted), else null.
    EmuView *m_direct = nullptr;
    uint32_t m_mode = kModeNormal;
    bool m_serial = false;
    bool m_xonXoff = false;

    // The first-byte map with bytes that begin no recognisable sequence shown as themselves.
    std::array<uint8_t, 256> m_map{};
    // What a byte outside a sequence is: part of a run of plain characters, the first of a
    // sequence, or shown as its map entry says.
    enum class ByteKind : uint8_t { Plain, Sequence, Mapped };
    std::array<ByteKind, 256> m_kind{};
    std::array<bool, 256> m_mapGlyph{}; // map entry is a character below 0x20, not a control
    // The longest range of byte values that are all plain, which runs are scanned for in blocks:
    // its first value and its length, each in every lane of a block.
    std::array<uint8_t, kScanBlock> m_plainFirst{}, m_plainCount{};

    // The record search as a transition table; a sequence runs on it from its first byte until
    // a step hands it to the search itself.
    SequenceAutomaton m_automaton;
    uint16_t m_state = SequenceAutomaton::kStart;
    bool m_onTable = false;

    std::array<uint8_t, kPendingMax> m_pending{};
    size_t m_pendingCount = 0;
    size_t m_candidate = 0;
    size_t m_position = 0;
    bool m_restartSearch = false;
    // A collector ran since the parameters were last cleared, so texts, numbers, a payload or a
    // check XOR may be left; sequences on the table fill none of them.
    bool m_collected = false;
    // Set by a collector that refuses a sequence whose bytes must not reach the screen.
    bool m_dropSequence = false;

    std::string m_string;
    uint8_t m_stringCounter = 0;
    uint8_t m_numberCounter = 0;
    uint8_t m_xor = 0;
    bool m_escSeen = false;
    uint64_t m_frameDeadline = 0;

    // Bytes to parse again before the rest of the block (an unmatched sequence's tail).
    std::vector<uint8_t> m_refeed;
    size_t m_refeedAt = 0;

    int m_hold = 0;
    bool m_locked = false;
    bool m_async = false;
    std::unique_ptr<EmuData> m_data;
    std::vector<uint8_t> m_queue;
};

} // namespace terminal
