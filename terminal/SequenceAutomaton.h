// The record search compiled into a transition table. A state is a moment of the search that
// the bytes so far settle completely (candidate record, template position, pending count,
// check-byte XOR, parameter fields filled); for each state and next byte the table holds what
// the search would do, so a sequence costs one table step a byte. Where the outcome depends on
// more than the state (replays, numbers and strings being read, escape data, command frames),
// the step hands the byte back to the record search. Each step is worked out the first time a
// stream takes it: a table has a few hundred states, and most engines meet a handful of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <tuple>
#include <vector>

#include "terminal/EmuTables.h"

namespace terminal {

// The record search over sorted records from `from` on, for the pending bytes: the first literal
// record they match whole (passing over those that sort before them, ending at the first that
// sorts after), or the first collector whose literal head they fit and that `tryCollector`
// takes. Returns the record, or -1.
template <class Allowed, class TryCollector>
int searchRecords(const std::vector<SequenceRecord> &records, std::span<const uint8_t> pending,
                  size_t from, Allowed allowed, TryCollector tryCollector)
{
    const size_t n = pending.size();
    const uint8_t b = pending[n - 1];
    auto begins = [&](const std::string &s, size_t count) {
        for (size_t k = 0; k < count; ++k)
            if (uint8_t(s[k]) != pending[k])
                return false;
        return true;
    };
    bool literals = true;
    for (size_t i = from; i < records.size(); ++i) {
        const SequenceRecord &r = records[i];
        if (r.collector != Collector::None) {
            // A collector refuses bytes that differ from its template's literal head.
            if (allowed(r) && begins(r.string, std::min<size_t>(r.literalPrefix, n)) && tryCollector(i))
                return int(i);
            continue;
        }
        if (!literals)
            continue;
        const std::string &s = r.string;
        // Sorted records: once one sorts after the pending bytes no later literal matches.
        if (s.size() < n || uint8_t(s[n - 1]) > b) {
            literals = false;
            continue;
        }
        if (uint8_t(s[n - 1]) < b)
            continue;
        if (!begins(s, n - 1)) {
            literals = false;
            continue;
        }
        if (allowed(r))
            return int(i);
    }
    return -1;
}

class SequenceAutomaton {
public:
    enum class Op : uint8_t {
        Unresolved, // not worked out yet
        Shift,     // the byte joins the pending bytes; the search is in state `target`
        Complete,  // record `target` is complete with the byte
        Fail,      // no record takes the pending bytes with this one: an unmatched sequence
        ByRecords, // the record search decides, from the state before the byte
    };
    static constexpr uint8_t kNoField = 0xFF;
    // What a step does, after filling parameter byte `field` with `value` if it names one.
    struct alignas(8) Action { // a power of two, so an action is one scaled load
        Op op = Op::Unresolved;
        uint8_t field = kNoField;
        uint8_t value = 0;
        // Complete: the record's command when its owner runs it as soon as the sequence is
        // complete (see RunsAtOnceFn), else 0.
        uint8_t command = 0;
        uint16_t target = 0;
    };
    // The table holds one word a step, 256 a state, a state's row from its number << kRowShift.
    // A shift that does nothing else holds the next state's row, so a byte of it costs one load
    // and one test; any other step holds kActionBit and the number of its Action.
    using Word = uint32_t;
    static constexpr unsigned kRowShift = 8;
    static constexpr Word kActionBit = 0x8000'0000;
    static constexpr Word kUnresolved = kActionBit; // action 0
    struct State {
        uint16_t record = 0;
        uint16_t position = 0;
        uint16_t pendingCount = 0;
        uint8_t xorValue = 0;
        uint16_t filled = 0; // parameter bytes 0-15 that steps to here filled
    };
    // A sequence begins in this state: record 0, nothing pending, parameters cleared.
    static constexpr uint16_t kStart = 0;
    // Parameter bytes the simple collectors fill; a probe reports these.
    static constexpr size_t kProbedFields = 16;

    // What a collector does with one byte at a template position: whether it takes it, its next
    // position (0: complete) and the first parameter bytes after the call, from a block of
    // zeros and from a block of 0xFF, which tells the fields it sets from those it leaves.
    struct Probe {
        bool took = false;
        size_t position = 0;
        std::array<uint8_t, kProbedFields> fromZeros{}, fromOnes{};
    };
    using AllowedFn = std::function<bool(const SequenceRecord &)>;
    using ProbeFn = std::function<Probe(size_t record, size_t position, uint8_t b)>;
    // Whether the owner runs the record's command straight from the completing step.
    using RunsAtOnceFn = std::function<bool(const SequenceRecord &)>;

    SequenceAutomaton() = default;
    // The records, and what the functions answer, must stay as they are while the table is in
    // use.
    SequenceAutomaton(const std::vector<SequenceRecord> &records, AllowedFn allowed, ProbeFn probe,
                      RunsAtOnceFn runsAtOnce);

    // Valid until the next resolve().
    const Word *words() const { return m_words.data(); }
    const Action &action(Word w) const { return m_actions[w & ~kActionBit]; }
    // Works out the step at `at` (a state's row with the byte) the first time a stream takes it.
    Word resolve(uint32_t at);
    const State &state(uint16_t s) const { return m_states[s]; }

private:
    static constexpr Action byRecords() { return {Op::ByRecords}; }
    Action workOut(State s, uint8_t b);
    Action refused(const State &s, uint8_t b);
    Action collectorStep(const State &s, uint8_t b);
    Action shift(const State &next, uint8_t field = kNoField, uint8_t value = 0);
    Action completes(uint16_t record, uint8_t field = kNoField, uint8_t value = 0) const;
    Word encode(const Action &a);

    const std::vector<SequenceRecord> *m_records = nullptr;
    AllowedFn m_allowed;
    ProbeFn m_probe;
    RunsAtOnceFn m_runsAtOnce;
    std::vector<State> m_states;
    std::vector<Word> m_words; // 256 a state
    std::vector<Action> m_actions;
    std::map<std::tuple<uint16_t, uint16_t, uint16_t, uint8_t, uint16_t>, uint16_t> m_known;
    std::map<std::tuple<Op, uint8_t, uint8_t, uint8_t, uint16_t>, Word> m_knownActions;
};

} // namespace terminal
