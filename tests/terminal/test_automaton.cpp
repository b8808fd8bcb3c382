// The transition table: steps worked out from the sorted search and from probed collectors,
// and sequences that leave the table half-way (numbers, a change of line) in the engine.
#include "terminal/SequenceAutomaton.h"

#include <gtest/gtest.h>

#include "TerminalTestSupport.h"

using namespace terminal;
using namespace terminal::test;

namespace {

using A = SequenceAutomaton;
using Op = A::Op;

SequenceRecord record(std::string s, Collector collector = Collector::None, bool serialOnly = false)
{
    SequenceRecord r;
    r.string = std::move(s);
    r.collector = collector;
    r.serialOnly = serialOnly;
    r.literalPrefix = uint8_t(std::find_if(r.string.begin(), r.string.end(),
                                           [](char c) { return uint8_t(c) >= 0x80; }) -
                              r.string.begin());
    return r;
}

bool onSocket(const SequenceRecord &r) { return !r.serialOnly; }

SequenceAutomaton::Probe refuses(size_t, size_t, uint8_t) { return {}; }

bool notAtOnce(const SequenceRecord &) { return false; }

// A probe whose collector runs `effect` on a parameter block and moves to `next`.
template <class Effect>
SequenceAutomaton::ProbeFn probeOf(Effect effect, size_t next)
{
    return [effect, next](size_t, size_t, uint8_t b) {
        SequenceAutomaton::Probe p{true, next, {}, {}};
        p.fromOnes.fill(0xFF);
        effect(p.fromZeros, b);
        effect(p.fromOnes, b);
        return p;
    };
}

// Follows the steps from the start as the engine does; the last step taken.
A::Action walk(SequenceAutomaton &a, std::string_view bytes)
{
    uint32_t row = uint32_t(A::kStart) << A::kRowShift;
    A::Action step;
    for (char c : bytes) {
        const uint32_t at = row | uint8_t(c);
        A::Word word = a.words()[at];
        if (word == A::kUnresolved)
            word = a.resolve(at);
        if (!(word & A::kActionBit)) {
            step = {Op::Shift, A::kNoField, 0, 0, uint16_t(word >> A::kRowShift)};
            row = word;
            continue;
        }
        step = a.action(word);
        if (step.op != Op::Shift)
            break;
        row = uint32_t(step.target) << A::kRowShift;
    }
    return step;
}

} // namespace

TEST(Automaton, LiteralStepsFollowTheSortedSearch)
{
    const std::vector<SequenceRecord> records{
        record("\x1b" "AB"), record("\x1b" "B"), record("\x1b" "C", Collector::None, true),
        record("\x1b" "CD")};
    SequenceAutomaton a(records, onSocket, refuses, notAtOnce);
    struct Case {
        const char *bytes;
        Op op;
        uint16_t record; // completed, or the candidate of the state shifted to
    };
    const Case cases[] = {
        {"\x1b" "AB", Op::Complete, 0},
        {"\x1b" "B", Op::Complete, 1},  // the candidate ESC A B refuses B; the search goes on
        {"\x1b" "CD", Op::Complete, 3}, // ESC C is serial-only, ESC C D is not
        {"\x1b" "C", Op::Shift, 3},
        {"\x1b" "x", Op::Fail, 0},
        {"\x1b" "AC", Op::Fail, 0},
        {"A", Op::Fail, 0},
    };
    for (const auto &c : cases) {
        const auto step = walk(a, c.bytes);
        EXPECT_EQ(step.op, c.op) << c.bytes;
        if (c.op == Op::Complete) {
            EXPECT_EQ(step.target, c.record) << c.bytes;
        } else if (c.op == Op::Shift) {
            EXPECT_EQ(a.state(step.target).record, c.record) << c.bytes;
        }
    }
}

TEST(Automaton, CompletingStepsCarryTheCommandsTheOwnerRunsAtOnce)
{
    std::vector<SequenceRecord> records{record("\x1b" "A"), record("\x1b" "B")};
    records[0].command = 5;
    records[1].command = 7;
    SequenceAutomaton a(records, onSocket, refuses, [](const SequenceRecord &r) { return r.command == 5; });
    EXPECT_EQ(walk(a, "\x1b" "A").command, 5);
    const auto byRecord = walk(a, "\x1b" "B");
    EXPECT_EQ(byRecord.op, Op::Complete);
    EXPECT_EQ(byRecord.command, 0) << "the owner completes it by its record";
    EXPECT_EQ(byRecord.target, 1);
}

TEST(Automaton, ProbedCollectorFillsItsFieldsStepByStep)
{
    const std::vector<SequenceRecord> records{record("\x1b=\x82\x83", Collector::CursorAddress)};
    // Row, then column, each the byte less 32, as the cursor-address collector reads them.
    auto probe = [](size_t, size_t position, uint8_t b) {
        SequenceAutomaton::Probe p{true, position == 2 ? 3u : 0u, {}, {}};
        p.fromOnes.fill(0xFF);
        p.fromZeros[position == 2 ? 1 : 0] = p.fromOnes[position == 2 ? 1 : 0] = uint8_t(b - 32);
        return p;
    };
    SequenceAutomaton a(records, onSocket, probe, notAtOnce);
    const auto row = walk(a, "\x1b=!");
    EXPECT_EQ(row.op, Op::Shift);
    EXPECT_EQ(row.field, 1);
    EXPECT_EQ(row.value, 1);
    const auto column = walk(a, "\x1b=!\"");
    EXPECT_EQ(column.op, Op::Complete);
    EXPECT_EQ(column.field, 0);
    EXPECT_EQ(column.value, 2);
}

TEST(Automaton, CollectorStepsTheTableCannotSettleGoToTheSearch)
{
    const std::vector<SequenceRecord> records{record("\x1bG\x80\x80", Collector::AttributeBits)};
    auto orIntoByte = [](size_t at) {
        return [at](std::array<uint8_t, 16> &d, uint8_t b) { d[at] = uint8_t(d[at] | (b & 0x0F)); };
    };
    // Set from its old value: known while the field still holds the 0 a sequence begins with.
    SequenceAutomaton once(records, onSocket, probeOf(orIntoByte(0), 3), notAtOnce);
    const auto first = walk(once, "\x1bG\x05");
    EXPECT_EQ(first.op, Op::Shift);
    EXPECT_EQ(first.field, 0);
    EXPECT_EQ(first.value, 5);
    EXPECT_EQ(walk(once, "\x1bG\x05\x02").op, Op::ByRecords) << "the field holds 5 by now";

    // Bytes 10 and 11 are not cleared when a sequence begins.
    SequenceAutomaton uncleared(records, onSocket, probeOf(orIntoByte(10), 3), notAtOnce);
    EXPECT_EQ(walk(uncleared, "\x1bG\x05").op, Op::ByRecords);

    auto twoFields = [](std::array<uint8_t, 16> &d, uint8_t b) { d[0] = d[1] = b; };
    SequenceAutomaton both(records, onSocket, probeOf(twoFields, 3), notAtOnce);
    EXPECT_EQ(walk(both, "\x1bG\x05").op, Op::ByRecords);

    SequenceAutomaton refusing(records, onSocket, refuses, notAtOnce);
    EXPECT_EQ(walk(refusing, "\x1bG\x05").op, Op::ByRecords);
}

TEST(Automaton, DecimalCursorAddressesLeaveTheTableAfterTheirFirstDigit)
{
    TestHost host;
    RecordingView view;
    EmuClass e(tableFrom("12 dca ESC '[' 0x84 ';' 0x85 'H'\n"), host);
    e.Emulate(bytesOf("\x1b[12;34H\x1b[7;8H"), &view);
    EXPECT_EQ(view.log, "<5><5>|");
    ASSERT_EQ(view.commands.size(), 2u);
    EXPECT_EQ(view.commands[0][1], 12) << "row";
    EXPECT_EQ(view.commands[0][0], 34) << "column";
    EXPECT_EQ(view.commands[1][1], 7) << "a new sequence starts from cleared fields";
    EXPECT_EQ(view.commands[1][0], 8);
}

TEST(Automaton, ASequenceGoesOnAcrossAChangeOfLine)
{
    TestHost host;
    RecordingView view;
    EmuClass e(wy99gtTable(), host);
    e.Emulate(bytesOf("\x1b="), &view);
    e.SetSerialLine(true, false);
    e.Emulate(bytesOf("!\"x"), &view);
    EXPECT_EQ(view.log, "|<5>x|");
    EXPECT_EQ(view.commands.back()[1], 1);
    EXPECT_EQ(view.commands.back()[0], 2);
}
