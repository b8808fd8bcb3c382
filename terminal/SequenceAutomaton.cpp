// Working out the transition table's steps: each byte as the record search (and, for the simple
// collectors, the collector itself) would take it in the state.
#include "terminal/SequenceAutomaton.h"

#include <algorithm>
#include <utility>

#include "terminal/EmuClass.h"

namespace terminal {

namespace {

// Far more than any table needs (about one state per byte of its sequences); a table past it
// leaves its further states to the record search.
constexpr size_t kMaxStates = 4096;
static_assert(kMaxStates << SequenceAutomaton::kRowShift <= SequenceAutomaton::kActionBit,
              "a row never reaches the action bit");

// Collectors whose parameter steps are probed into the table: each byte fills at most one of
// the first kProbedFields parameter bytes and moves the template position, nothing else.
bool probed(Collector c)
{
    switch (c) {
    case Collector::CursorAddress: case Collector::OneDigit: case Collector::ColourIndex:
    case Collector::ColourBits: case Collector::AttributeBits:
        return true;
    default:
        return false;
    }
}

// Escape data and command frames keep header bytes and clocks of their own from the first byte.
bool ownsItsHead(Collector c) { return c == Collector::EscapeData || c == Collector::CommandFrame; }

// Parameter bytes a new sequence clears (bytes 10 and 11 keep what they held).
bool clearedField(size_t i) { return i < 10 || i >= 12; }

} // namespace

SequenceAutomaton::SequenceAutomaton(const std::vector<SequenceRecord> &records, AllowedFn allowed,
                                     ProbeFn probe, RunsAtOnceFn runsAtOnce)
    : m_records(&records), m_allowed(std::move(allowed)), m_probe(std::move(probe)),
      m_runsAtOnce(std::move(runsAtOnce)), m_states(1), m_words(256, kUnresolved), m_actions(1)
{
    m_known[{0, 0, 0, 0, 0}] = kStart;
    // Without records every sequence is the search's (it shows the bytes as unmatched).
    if (records.empty())
        std::fill(m_words.begin(), m_words.end(), encode(byRecords()));
}

SequenceAutomaton::Word SequenceAutomaton::resolve(uint32_t at)
{
    const Action a = workOut(m_states[at >> kRowShift], uint8_t(at));
    const Word w = encode(a);
    m_words[at] = w;
    return w;
}

SequenceAutomaton::Word SequenceAutomaton::encode(const Action &a)
{
    if (a.op == Op::Shift && a.field == kNoField)
        return Word(a.target) << kRowShift;
    auto [at, added] = m_knownActions.try_emplace({a.op, a.field, a.value, a.command, a.target},
                                                  kActionBit | Word(m_actions.size()));
    if (added)
        m_actions.push_back(a);
    return at->second;
}

SequenceAutomaton::Action SequenceAutomaton::shift(const State &next, uint8_t field, uint8_t value)
{
    auto key = std::make_tuple(next.record, next.position, next.pendingCount, next.xorValue, next.filled);
    auto at = m_known.find(key);
    uint16_t index;
    if (at != m_known.end()) {
        index = at->second;
    } else {
        if (m_states.size() >= kMaxStates || next.pendingCount >= EmuClass::kPendingMax - 1)
            return byRecords();
        index = uint16_t(m_states.size());
        m_states.push_back(next);
        m_words.resize(m_states.size() << kRowShift, kUnresolved);
        m_known.emplace(key, index);
    }
    return {Op::Shift, field, value, 0, index};
}

SequenceAutomaton::Action SequenceAutomaton::completes(uint16_t record, uint8_t field, uint8_t value) const
{
    const SequenceRecord &r = (*m_records)[record];
    return {Op::Complete, field, value, m_runsAtOnce(r) ? r.command : uint8_t(0), record};
}

SequenceAutomaton::Action SequenceAutomaton::workOut(State s, uint8_t b)
{
    const SequenceRecord &r = (*m_records)[s.record];
    const size_t size = r.string.size();
    const bool matches = s.position < size && uint8_t(r.string[s.position]) == b;
    auto advance = [&](uint8_t xorValue) {
        if (s.position + 1u >= size)
            return completes(s.record);
        return shift({s.record, uint16_t(s.position + 1), uint16_t(s.pendingCount + 1), xorValue, s.filled});
    };
    if (r.collector == Collector::None)
        return m_allowed(r) && matches ? advance(s.xorValue) : refused(s, b);
    if (ownsItsHead(r.collector))
        return byRecords();
    const bool inHead = s.position < r.literalPrefix;
    if (!m_allowed(r) || (inHead && !matches))
        return refused(s, b);
    // Inside its literal head every collector takes a matching byte as it stands; the
    // check-byte collector counts it into its XOR.
    if (inHead)
        return advance(r.collector == Collector::CheckByte ? uint8_t(s.xorValue ^ b) : s.xorValue);
    return collectorStep(s, b);
}

// The candidate does not take the byte: the search goes on from the next record with the
// pending bytes and this one.
SequenceAutomaton::Action SequenceAutomaton::refused(const State &s, uint8_t b)
{
    const SequenceRecord &r = (*m_records)[s.record];
    if (s.pendingCount != s.position || s.filled != 0)
        return byRecords();
    std::vector<uint8_t> pending(r.string.begin(), r.string.begin() + s.position);
    pending.push_back(b);
    const size_t n = pending.size();
    // The first collector the search would replay settles the table's answer.
    const int found = searchRecords(*m_records, pending, size_t(s.record) + 1, m_allowed,
                                    [](size_t) { return true; });
    if (found < 0)
        return {Op::Fail};
    const SequenceRecord &f = (*m_records)[size_t(found)];
    if (f.collector == Collector::None) {
        if (f.string.size() == n)
            return completes(uint16_t(found));
        return shift({uint16_t(found), uint16_t(n), uint16_t(n), 0, 0});
    }
    // A replay that stays inside the collector's literal head only makes it the candidate.
    if (ownsItsHead(f.collector) || f.literalPrefix < n || f.literalPrefix >= f.string.size())
        return byRecords();
    uint8_t xorValue = 0;
    if (f.collector == Collector::CheckByte)
        for (uint8_t p : pending)
            xorValue ^= p;
    return shift({uint16_t(found), uint16_t(n), uint16_t(n), xorValue, 0});
}

// A parameter byte: the collector, probed, tells what it takes and which field it fills.
SequenceAutomaton::Action SequenceAutomaton::collectorStep(const State &s, uint8_t b)
{
    const SequenceRecord &r = (*m_records)[s.record];
    if (!probed(r.collector))
        return byRecords();
    const Probe p = m_probe(s.record, s.position, b);
    if (!p.took)
        return byRecords();
    int field = -1;
    uint8_t value = 0;
    for (size_t i = 0; i < kProbedFields; ++i) {
        const uint8_t z = p.fromZeros[i], o = p.fromOnes[i];
        if (z == 0 && o == 0xFF)
            continue; // left as it was
        // A field set from its old value is known only while it still holds the cleared 0.
        if (z != o && (!clearedField(i) || (s.filled >> i & 1)))
            return byRecords();
        if (field >= 0)
            return byRecords();
        field = int(i);
        value = z;
    }
    const uint8_t f = field < 0 ? kNoField : uint8_t(field);
    if (p.position == 0)
        return completes(s.record, f, value);
    const uint16_t filled = field < 0 ? s.filled : uint16_t(s.filled | 1u << field);
    return shift({s.record, uint16_t(p.position), uint16_t(s.pendingCount + 1), s.xorValue, filled}, f, value);
}

} // namespace terminal
