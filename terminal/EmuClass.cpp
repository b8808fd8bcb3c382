// Parsing: the first-byte map, the record search over sorted sequences, unmatched sequences,
// the pass-through modes, and the handlers that deliver output directly or by posting.
#include "terminal/EmuClass.h"
#include "terminal/EmulationDumpStrings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <tuple>
#include <utility>

#include "platform/resources.h"
#include "terminal/Format.h"

namespace terminal {

namespace {
constexpr uint8_t ESC = 0x1B;

// The dump's headings: the flag legend of the records (printed from the last line up) and the
// line before the pass-through terminators.
constexpr platform::resources::StringEntry kDumpStrings[] = {
    {EmuClass::kDumpHeadingFirst + 0, "D = disabled"},
    {EmuClass::kDumpHeadingFirst + 1, "S = on a serial line only"},
    {EmuClass::kDumpHeadingFirst + 2, "U = deferred while the view holds emulation"},
    {EmuClass::kDumpHeadingFirst + 3, "A = switches to asynchronous mode"},
    {EmuClass::kDumpHeadingFirst + 4, "X = read by a parameter collector"},
    {EmuClass::kDumpHeadingFirst + 5, "Sequence records in search order, flags [X.A.U.S.D]:"},
    {EmuClass::kDumpHeadingFirst + 6, "Terminators of printer pass-through and monitor mode:"},
};
static_assert(platform::resources::idsAreUnique(kDumpStrings));

} // namespace

void RegisterEmulationDumpStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::resources::addStrings(platform::resources::Module::Program, "emulation tables", kDumpStrings);
    });
}

uint64_t EmuHost::tickMs() const
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

EmuClass::EmuClass(const std::filesystem::path &tableFile, EmuHost &host)
    : EmuClass(loadTableFile(tableFile), host)
{
}

EmuClass::EmuClass(const EmuTableFile &table, EmuHost &host)
    : m_host(host), m_tables(indexTables(table, host.genFlags())),
      m_data(std::make_unique<EmuData>())
{
    refreshFastPath();
    // Created unlocked in asynchronous mode, then switched to synchronous mode.
    m_async = true;
    SetAsyncMode(false);
}

void EmuClass::SetSerialLine(bool serial, bool xonXoff)
{
    m_serial = serial;
    m_xonXoff = serial && xonXoff;
    refreshFastPath();
}

bool EmuClass::allowed(const SequenceRecord &r) const
{
    return !r.disabled && (!r.serialOnly || m_serial);
}

namespace {
// The commands the engine acts on itself before the window runs them (runCommand's switch).
bool actsOnEngine(int command)
{
    switch (command) {
    case MON: case MOFF: case PRT_ON: case PRT_OFF: case FTX_SEND: case FTX_REC: case DISCONNECT:
        return true;
    default:
        return false;
    }
}
} // namespace

// A command whose record asks for no deferral or mode switch, and that changes nothing of the
// engine's own: the table's completing step hands it to the window itself.
bool EmuClass::runsAtOnce(const SequenceRecord &r) const
{
    return r.command != 0 && !r.deferred && !r.goAsync && !actsOnEngine(r.command);
}

void EmuClass::refreshFastPath()
{
    m_map = m_tables.firstByteMap;
    std::array<bool, 256> begins{};
    for (const auto &r : m_tables.records)
        if (allowed(r))
            begins[uint8_t(r.string[0])] = true;
    for (int b = 0; b < 256; ++b) {
        // A printable byte that begins no recognisable sequence would only be shown again as
        // an unmatched one, which looks the same; it joins the plain runs instead.
        if (m_map[size_t(b)] == 0 && b >= 0x20 && !begins[size_t(b)])
            m_map[size_t(b)] = uint8_t(b);
        if (b >= 0x20 && m_map[size_t(b)] == b)
            m_kind[size_t(b)] = ByteKind::Plain;
        else if (b != 0 && m_map[size_t(b)] == 0)
            m_kind[size_t(b)] = ByteKind::Sequence;
        else
            m_kind[size_t(b)] = ByteKind::Mapped;
        m_mapGlyph[size_t(b)] = m_tables.glyphEntries[size_t(b)];
    }
    uint8_t plainFirst = 0, plainCount = 0;
    for (int first = 0, b = 0; b < 256; ++b) {
        if (m_kind[size_t(b)] != ByteKind::Plain)
            first = b + 1;
        else if (b - first >= plainCount)
            std::tie(plainFirst, plainCount) = std::pair(uint8_t(first), uint8_t(b - first + 1));
    }
    m_plainFirst.fill(plainFirst);
    m_plainCount.fill(plainCount);
    m_automaton = SequenceAutomaton(
        m_tables.records, [this](const SequenceRecord &r) { return allowed(r); },
        [this](size_t record, size_t position, uint8_t b) { return probeCollector(record, position, b); },
        [this](const SequenceRecord &r) { return runsAtOnce(r); });
    // A sequence under way goes on by the search; the next one starts on the new table.
    m_onTable = false;
}

void EmuClass::Emulate(std::span<const uint8_t> bytes, EmuView *target)
{
    m_host.setBusy(true);
    SetView(target);
    parse(bytes);
    // A sequence that begins with an ordinary character never waits for the next block.
    while (m_mode == kModeNormal && m_position != 0 && !m_tables.records.empty()) {
        uint8_t first = uint8_t(m_tables.records[m_candidate].string[0]);
        if (first < 0x20 || first > 0x7F)
            break;
        flushUnmatched();
        parse({});
    }
    if (m_mode == kModeDiscard)
        m_mode = kModeNormal;
    endOfBlock();
    m_host.setBusy(false);
}

void EmuClass::parse(std::span<const uint8_t> in)
{
    size_t i = 0;
    for (;;) {
        if (!m_refeed.empty()) {
            if (m_refeedAt < m_refeed.size()) {
                parseOne(m_refeed[m_refeedAt++]);
                continue;
            }
            m_refeed.clear();
            m_refeedAt = 0;
        }
        if (i >= in.size())
            return;
        if (m_mode != kModeNormal) {
            if (m_mode == kModeDiscard)
                return;
            if (m_mode == kModeRaw) {
                outputRun(in.subspan(i));
                return;
            }
            parseOne(in[i++]);
            continue;
        }
        if (m_position == 0)
            i = parseBetweenSequences(in, i);
        else
            i = continueSequence(in, i);
    }
}

// Runs, mapped bytes and the sequences the table completes, while the mode stays normal: the view
// they reach may change it, but only the record search leaves bytes to parse again or a sequence
// under way.
size_t EmuClass::parseBetweenSequences(std::span<const uint8_t> in, size_t i)
{
    do {
        const ByteKind kind = m_kind[in[i]];
        if (kind == ByteKind::Plain) {
            const size_t start = i;
            i = plainRunEnd(in, i + 1);
            outputRun({in.data() + start, i - start});
        } else if (kind == ByteKind::Sequence) {
            const TableRun run = beginSequence(in, i);
            i = run.next;
            if (!run.completed)
                break;
        } else {
            outputMapped(in[i++]);
        }
    } while (i < in.size() && m_mode == kModeNormal);
    return i;
}

namespace {
constexpr size_t kScanBlock = EmuClass::kScanBlock;
using ScanVector = uint8_t __attribute__((vector_size(kScanBlock)));
using ScanLanes = std::array<uint8_t, kScanBlock>;

// How many of the block's bytes, from its first, lie in first .. first + count - 1 (each given in
// every lane).
size_t leadingInRange(const uint8_t *block, const ScanLanes &firstLanes, const ScanLanes &countLanes)
{
    ScanVector v, first, count;
    std::memcpy(&v, block, kScanBlock);
    std::memcpy(&first, firstLanes.data(), kScanBlock);
    std::memcpy(&count, countLanes.data(), kScanBlock);
    const auto inRange = (v - first) < count; // lanes of all ones or all zeros
    uint64_t halves[2];
    std::memcpy(halves, &inRange, sizeof halves);
    if (const uint64_t out = ~halves[0])
        return size_t(std::countr_zero(out)) / 8;
    if (const uint64_t out = ~halves[1])
        return 8 + size_t(std::countr_zero(out)) / 8;
    return kScanBlock;
}
} // namespace

// The end of the run of plain bytes from `at`: a block at a time over the plain range, a byte at a
// time for plain bytes outside it and for the last bytes.
size_t EmuClass::plainRunEnd(std::span<const uint8_t> in, size_t at) const
{
    while (in.size() - at >= kScanBlock) {
        const size_t inRange = leadingInRange(in.data() + at, m_plainFirst, m_plainCount);
        at += inRange;
        if (inRange < kScanBlock) {
            if (m_kind[in[at]] != ByteKind::Plain)
                return at;
            ++at;
        }
    }
    while (at < in.size() && m_kind[in[at]] == ByteKind::Plain)
        ++at;
    return at;
}

void EmuClass::parseOne(uint8_t b)
{
    switch (m_mode) {
    case kModeRaw: outputByte(b); return;
    case kModeDiscard: return;
    case kModePrinter: passThroughStep(b, m_tables.strings[slot::Slave_OFF]); return;
    case kModeMonitor: passThroughStep(b, m_tables.strings[slot::moff]); return;
    default: break;
    }
    if (m_position == 0) {
        if (m_kind[b] == ByteKind::Sequence)
            beginSequence({&b, 1}, 0);
        else
            outputMapped(b);
        return;
    }
    continueSequence({&b, 1}, 0);
}

void EmuClass::outputMapped(uint8_t b)
{
    const uint8_t c = m_map[b];
    if (m_mapGlyph[b])
        outputShown(c);
    else
        outputByte(c);
}

void EmuClass::outputShown(uint8_t c)
{
    outputCommand(MON);
    outputByte(c);
    outputCommand(MOFF);
}

// A sequence begins on the table, from cleared parameters; what the search keeps of it is set
// only when it leaves the table or waits for the next block.
EmuClass::TableRun EmuClass::beginSequence(std::span<const uint8_t> in, size_t at)
{
    if (m_collected)
        clearCollected();
    m_data->clearSequenceBytes();
    return runTable(in, at, SequenceAutomaton::kStart);
}

void EmuClass::clearParameters()
{
    clearCollected();
    m_data->clearSequenceBytes();
}

void EmuClass::clearCollected()
{
    m_collected = false;
    m_string.clear();
    m_stringCounter = 0;
    m_numberCounter = 0;
    m_xor = 0;
    m_data->clearNamed();
}

void EmuClass::appendPending(uint8_t b)
{
    if (m_pendingCount == kPendingMax)
        m_pendingCount = kPendingMax - 1;
    m_pending[m_pendingCount++] = b;
}

size_t EmuClass::continueSequence(std::span<const uint8_t> in, size_t at)
{
    if (m_onTable)
        return runTable(in, at, m_state).next;
    sequenceStep(in[at]);
    return at + 1;
}

// The sequence on the transition table from state `from`, over the bytes that only join the
// pending ones and through the first step that does more.
EmuClass::TableRun EmuClass::runTable(std::span<const uint8_t> in, size_t at, uint16_t from)
{
    using A = SequenceAutomaton;
    const size_t first = at;
    const A::Word *words = m_automaton.words();
    uint8_t *const fields = m_data->bytes().data();
    size_t row = size_t(from) << A::kRowShift;
    while (at < in.size()) {
        const size_t index = row | in[at];
        const A::Word word = words[index];
        if (!(word & A::kActionBit)) {
            row = word;
            ++at;
            continue;
        }
        const A::Action &action = m_automaton.action(word);
        if (action.field != A::kNoField)
            fields[action.field] = action.value;
        if (action.op == A::Op::Shift) {
            row = size_t(action.target) << A::kRowShift;
            ++at;
            continue;
        }
        if (action.op == A::Op::Complete) {
            // The shifted bytes are the record's; nothing of the search outlives it but the
            // candidate, from which a reset amid the monitor mode's terminator goes on.
            m_onTable = false;
            m_candidate = action.target;
            m_position = 0;
            m_pendingCount = 0;
            if (action.command)
                outputCommand(action.command);
            else
                complete(m_tables.records[action.target]);
            return {at + 1, true};
        }
        if (action.op == A::Op::Unresolved) {
            m_automaton.resolve(uint32_t(index));
            words = m_automaton.words();
            continue;
        }
        leaveTable(in.subspan(first, at - first), from, uint16_t(row >> A::kRowShift),
                   action.op == A::Op::Fail);
        return {at + 1, false};
    }
    suspendOnTable(in.subspan(first), from, uint16_t(row >> A::kRowShift));
    return {at, false};
}

// The byte after the shifted ones fails the sequence or goes to the record search, which starts
// from the state before it.
void EmuClass::leaveTable(std::span<const uint8_t> shifted, uint16_t from, uint16_t state, bool failed)
{
    const uint8_t b = shifted.data()[shifted.size()];
    keepShifted(shifted, from);
    enterState(state);
    m_onTable = false;
    m_restartSearch = false;
    if (failed) {
        m_pending[m_pendingCount++] = b;
        flushUnmatched();
    } else {
        sequenceStep(b);
    }
}

// The block ends inside the sequence, which goes on from the state in the next one.
void EmuClass::suspendOnTable(std::span<const uint8_t> shifted, uint16_t from, uint16_t state)
{
    keepShifted(shifted, from);
    enterState(state);
    m_onTable = true;
}

// Every shift adds one pending byte after those the sequence had in the state it came from.
void EmuClass::keepShifted(std::span<const uint8_t> bytes, uint16_t from)
{
    std::copy(bytes.begin(), bytes.end(),
              m_pending.begin() + ptrdiff_t(m_automaton.state(from).pendingCount));
}

void EmuClass::enterState(uint16_t state)
{
    const SequenceAutomaton::State &s = m_automaton.state(state);
    m_state = state;
    m_candidate = s.record;
    m_position = s.position;
    m_pendingCount = s.pendingCount;
    m_xor = s.xorValue;
}

void EmuClass::sequenceStep(uint8_t b)
{
    const auto &records = m_tables.records;
    if (records.empty()) {
        appendPending(b);
        flushUnmatched();
        return;
    }
    const SequenceRecord &r = records[m_candidate];
    if (r.collector != Collector::None) {
        // Inside the template's literal head a differing byte is refused without the collector
        // (the command frame's collector looks at its clock first, so it always runs).
        const bool headRefuses = r.collector != Collector::CommandFrame &&
                                 m_position < r.literalPrefix && uint8_t(r.string[m_position]) != b;
        if (allowed(r) && !headRefuses) {
            if (feed(r, b)) {
                if (m_position == 0)
                    complete(r);
                return;
            }
            if (std::exchange(m_dropSequence, false)) {
                m_position = 0;
                m_pendingCount = 0;
                return;
            }
        } else {
            appendPending(b);
        }
    } else {
        if (allowed(r) && m_position < r.string.size() && uint8_t(r.string[m_position]) == b) {
            m_pending[m_position++] = b;
            m_pendingCount = m_position;
            if (m_position == r.string.size()) {
                m_position = 0;
                m_pendingCount = 0;
                complete(r);
            }
            return;
        }
        m_pending[m_position] = b;
        m_pendingCount = m_position + 1;
    }
    size_t from = m_restartSearch ? 0 : m_candidate + 1;
    m_restartSearch = false;
    m_position = 0;
    if (!search(from))
        flushUnmatched();
}

bool EmuClass::search(size_t from)
{
    bool replayed = false;
    const size_t n = m_pendingCount;
    const int found = searchRecords(
        m_tables.records, std::span(m_pending).first(n), from,
        [this](const SequenceRecord &r) { return allowed(r); },
        [this, &replayed](size_t record) { return replayed = replay(record); });
    if (found < 0)
        return false;
    if (!replayed)
        take(size_t(found), n);
    return true;
}

// Makes the literal record the candidate for the n bytes the search matched, completing it when
// they are all of it.
void EmuClass::take(size_t record, size_t n)
{
    const SequenceRecord &r = m_tables.records[record];
    m_candidate = record;
    if (r.string.size() == n) {
        m_pendingCount = 0;
        m_position = 0;
        complete(r);
    } else {
        m_position = n;
    }
}

bool EmuClass::feed(const SequenceRecord &r, uint8_t b)
{
    if (m_position == 0)
        clearParameters();
    appendPending(b);
    bool took = collect(r, b);
    if (took && m_position == 0)
        m_pendingCount = 0;
    return took;
}

bool EmuClass::replay(size_t record)
{
    const SequenceRecord &r = m_tables.records[record];
    clearParameters();
    m_position = 0;
    m_candidate = record;
    const size_t n = m_pendingCount;
    for (size_t k = 0; k < n; ++k) {
        if (!collect(r, m_pending[k])) {
            m_position = 0;
            if (!std::exchange(m_dropSequence, false))
                return false;
            // The refused bytes are dropped; those after them are the input that follows.
            refeed(std::span(m_pending).subspan(k + 1, n - k - 1));
            m_pendingCount = 0;
            return true;
        }
        if (m_position == 0) {
            // Bytes after the completed sequence are parsed as the input that follows it.
            refeed(std::span(m_pending).subspan(k + 1, n - k - 1));
            m_pendingCount = 0;
            complete(r);
            return true;
        }
    }
    return true;
}

void EmuClass::complete(const SequenceRecord &r)
{
    if (r.command)
        dispatchCommand(r);
    else
        completeCharacter(r);
}

void EmuClass::completeCharacter(const SequenceRecord &r)
{
    uint8_t low = uint8_t(r.code);
    uint8_t c;
    if (r.code < 0x0120)
        c = low;
    else if (low >= 0x80)
        c = functionCharacter(r.code);
    else
        c = m_tables.firstByteMap[low] ? m_tables.firstByteMap[low] : low;
    if (r.code >= 0x0120 && c < 0x20)
        outputShown(c);
    else
        outputByte(c);
}

void EmuClass::flushUnmatched()
{
    m_position = 0;
    const size_t n = m_pendingCount;
    if (n == 0)
        return;
    const size_t skip = n >= 2 && m_pending[0] == ESC ? 2 : 1;
    outputShown(m_pending[skip - 1]);
    m_pendingCount = 0;
    refeed(std::span(m_pending).subspan(skip, n - skip));
}

void EmuClass::refeed(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return;
    m_refeed.erase(m_refeed.begin(), m_refeed.begin() + ptrdiff_t(m_refeedAt));
    m_refeedAt = 0;
    m_refeed.insert(m_refeed.begin(), bytes.begin(), bytes.end());
}

void EmuClass::passThroughStep(uint8_t b, const std::string &t)
{
    size_t p = m_position;
    if (p > 0 && (p >= t.size() || b != uint8_t(t[p]))) {
        outputByte(m_pending[0]);
        appendPending(b);
        m_position = 0;
        const size_t n = m_pendingCount;
        m_pendingCount = 0;
        if (n > 2) {
            refeed(std::span(m_pending).subspan(1, n - 1));
            return;
        }
        p = 0;
    }
    if (p < t.size() && b == uint8_t(t[p])) {
        m_pending[p] = b;
        m_position = p + 1;
        m_pendingCount = m_position;
        if (m_position == t.size()) {
            m_position = 0;
            m_pendingCount = 0;
            runCommand(m_mode == kModeMonitor ? MOFF : PRT_OFF);
        }
        return;
    }
    outputByte(b);
}

void EmuClass::dispatchCommand(const SequenceRecord &r)
{
    if (!m_locked && (r.deferred || r.goAsync))
        dispatchDeferredOrAsync(r);
    else
        runCommand(r.command);
}

void EmuClass::dispatchDeferredOrAsync(const SequenceRecord &r)
{
    if (r.deferred) {
        if (!m_target)
            return;
        if (m_hold == 0)
            m_target->ExecCommand(r.command, *m_data);
        else
            m_target->QueueHeldMessage(WM_CAR_EMULATE, r.command, *m_data);
        return;
    }
    RequestAsyncMode(true);
    runCommand(r.command);
}

void EmuClass::runCommand(int command)
{
    switch (command) {
    case MON: m_mode = kModeMonitor; break;
    case MOFF: if (m_mode == kModeMonitor) m_mode = kModeNormal; break;
    case PRT_ON: m_mode = kModePrinter; break;
    case PRT_OFF: if (m_mode == kModePrinter) m_mode = kModeNormal; break;
    case FTX_SEND: case FTX_REC: ++m_hold; break;
    case DISCONNECT: m_mode = kModeDiscard; break;
    default: break;
    }
    outputCommand(command);
}

void EmuClass::SetView(EmuView *target)
{
    m_target = target;
    m_direct = m_async ? nullptr : target;
}

void EmuClass::outputByte(uint8_t c)
{
    if (m_direct)
        m_direct->PutChar(c);
    else if (m_target)
        queueBytes({&c, 1});
}

void EmuClass::outputRun(std::span<const uint8_t> run)
{
    if (m_direct)
        m_direct->PutText(run);
    else if (m_target)
        queueBytes(run);
}

// The asynchronous mode's queue and posts stay out of the direct paths, which then need no stack
// frame of their own.
void EmuClass::queueBytes(std::span<const uint8_t> run)
{
    while (!run.empty()) {
        if (m_queue.size() == kQueueSize)
            postQueue();
        if (m_queue.capacity() == 0)
            m_queue.reserve(kQueueSize);
        size_t n = std::min(run.size(), kQueueSize - m_queue.size());
        m_queue.insert(m_queue.end(), run.begin(), run.begin() + ptrdiff_t(n));
        run = run.subspan(n);
    }
}

void EmuClass::outputCommand(int command)
{
    if (m_direct)
        m_direct->ExecCommand(command, *m_data);
    else if (m_target)
        postCommand(command);
}

void EmuClass::postCommand(int command)
{
    postQueue();
    // The posted block belongs to the window; the next command gets a fresh zero-filled one.
    post({WM_CAR_EMULATE, uint32_t(command), std::exchange(m_data, std::make_unique<EmuData>()), {}});
}

void EmuClass::endOfBlock()
{
    if (!m_target)
        return;
    if (!m_async) {
        m_target->FlushOutput(true);
        return;
    }
    postQueue();
    post({WM_FLUSHWIN, 0, nullptr, {}});
}

void EmuClass::postQueue()
{
    if (m_queue.empty())
        return;
    // The posted block belongs to the window; the next queue is allocated when bytes come.
    std::vector<uint8_t> bytes;
    std::swap(bytes, m_queue);
    uint32_t count = uint32_t(bytes.size());
    post({WM_BUF_EMULATE, count, nullptr, std::move(bytes)});
}

void EmuClass::post(EmuMessage message)
{
    if (!m_target)
        return;
    while (!m_target->PostMessage(message)) {
        m_host.trace("****************COLA LLENA**********\n");
        m_host.PeekAndPump();
    }
}

void EmuClass::SetAsyncMode(bool async)
{
    if (!async) {
        // Queued bytes go first, and everything posted reaches the window before direct calls.
        postQueue();
        m_host.PeekAndPump();
    }
    m_async = async;
    SetView(m_target);
    m_host.trace(strFormat("---------- >>>>>>> Conmuta a modo %s <<<<<<-----------",
                           async ? "ASINCRONO" : "SINCRONO"));
}

bool EmuClass::RequestAsyncMode(bool async)
{
    if (m_locked)
        return false;
    SetAsyncMode(async);
    return true;
}

void EmuClass::LockSyncMode(bool lock)
{
    m_locked = lock;
    SetAsyncMode(!lock);
}

void EmuClass::ChangeHold(int delta) { m_hold = std::max(0, m_hold + delta); }

void EmuClass::Reset()
{
    m_host.trace("\nReset Emulation\n");
    runCommand(MOFF);
    runCommand(PRT_OFF);
    // A sequence half-way goes with its bytes and parameters (a command frame's length among
    // them): what comes next starts afresh.
    m_onTable = false;
    m_position = 0;
    m_pendingCount = 0;
    clearParameters();
}

bool EmuClass::DumpTables(const std::filesystem::path &file, bool full) const
{
    std::ofstream out(file);
    if (!out)
        return false;
    RegisterEmulationDumpStrings();
    std::array<std::string_view, 7> headings;
    for (size_t i = 0; i < headings.size(); ++i)
        headings[i] = platform::resources::text(uint32_t(kDumpHeadingFirst + i));
    dumpTables(m_tables, out, full, headings);
    return bool(out);
}

} // namespace terminal
