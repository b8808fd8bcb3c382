// Indexing a loaded table: which slots become records, what the first-byte map says, the
// colour map, parametric attributes, and the removal of contained sequences.
#include "terminal/EmuTables.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TerminalTestSupport.h"

using namespace terminal;
using terminal::test::tableFrom;

namespace {

const SequenceRecord *recordOf(const EmuTables &t, int slotNumber)
{
    auto at = std::find_if(t.records.begin(), t.records.end(),
                           [&](const SequenceRecord &r) { return r.slot == slotNumber; });
    return at == t.records.end() ? nullptr : &*at;
}

} // namespace

TEST(Indexing, SmallLayoutStillHasTheBuiltinSequences)
{
    EmuTables t = indexTables(tableFrom("format small\n13 il ESC 'E'\n"), 0);
    for (int s = kSmallLayoutSlots; s < kFirstBuiltinSlot; ++s)
        EXPECT_TRUE(t.strings[size_t(s)].empty()) << s;
    ASSERT_NE(recordOf(t, slot::WM_cmd), nullptr);
    EXPECT_EQ(recordOf(t, slot::WM_cmd)->command, WM_CMD);
    EXPECT_EQ(recordOf(t, slot::Dbg_Options), nullptr) << "removed during indexing";
}

TEST(Indexing, OneByteSequencesGoToTheFirstByteMap)
{
    EmuTables t = indexTables(tableFrom("0 home RS\n21 up VT\n74 horiz 'q'\n137 degree 0x99\n"), 0);
    EXPECT_EQ(t.firstByteMap[0x1E], 0x01) << "home";
    EXPECT_EQ(t.firstByteMap[0x0B], 0x1A) << "up";
    EXPECT_EQ(t.firstByteMap['q'], 0xC4) << "horiz as code page 437 line";
    EXPECT_EQ(recordOf(t, slot::home), nullptr);
    EXPECT_EQ(recordOf(t, 137), nullptr) << "a one-byte sequence of 0x80 or more is dropped";
    EXPECT_EQ(t.firstByteMap[0x99], 0x99);
    EXPECT_EQ(t.firstByteMap[0x1B], 0) << "ESC begins sequences";
    EXPECT_EQ(t.firstByteMap['A'], 'A');
}

TEST(Indexing, NationalCharactersAreTheirCodePage437Places)
{
    // German_esset, y_umlaut, section, bullet, degree, A_umlaut as one-byte sequences.
    EmuTables t = indexTables(
        tableFrom("125 German_esset '~'\n135 y_umlaut '}'\n136 section '@'\n138 bullet '|'\n"
                  "137 degree '{'\n93 A_umlaut '['\n"),
        0);
    EXPECT_EQ(t.firstByteMap['~'], 0xE1);
    EXPECT_EQ(t.firstByteMap['}'], 0x98);
    EXPECT_EQ(t.firstByteMap['@'], 0x15);
    EXPECT_TRUE(t.glyphEntries['@']) << "0x15 is the character, not a control function";
    EXPECT_EQ(t.firstByteMap['|'], 0xF9);
    EXPECT_EQ(t.firstByteMap['{'], 0xF8);
    EXPECT_EQ(t.firstByteMap['['], 0x8E);
}

TEST(Indexing, ColourStringLeadByTheHostsColourCodes)
{
    EmuTables t = indexTables(tableFrom("27 color 0xFF 'a' 'b' 'c' 'd' 'e' 'f' 'g' 'h'\n"), 0);
    EXPECT_EQ(t.colourMap[0], 'a');
    EXPECT_EQ(t.colourMap[7], 'h');
    EXPECT_TRUE(t.strings[slot::color].empty());
    EmuTables plain = indexTables(tableFrom("0 home RS\n"), 0);
    EXPECT_EQ(plain.colourMap[5], 5);
}

TEST(Indexing, ParametricAndDisabledAttributes)
{
    EmuTables t = indexTables(tableFrom("10 rvon 0x80 ESC 'G' 0x84 0x04\n3 hon 0x80 0xFF\n"), 0);
    EXPECT_EQ(t.parametricAttrs, 1u << 4);
    EXPECT_EQ(t.disabledAttrs, 1u << 2);
    const SequenceRecord *r = recordOf(t, slot::rvon);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->command, ORVEX_ATTR);
    EXPECT_EQ(r->string, "\x1bG\x84\x04");
    EXPECT_EQ(recordOf(t, slot::hon), nullptr);
}

TEST(Indexing, ContainedAndEqualSequencesAreCut)
{
    EmuTables t = indexTables(tableFrom("13 il ESC 'E'\n14 dl ESC 'E'\n17 dc ESC 'E' 'x'\n"), 0);
    EXPECT_EQ(t.strings[13], "\x1b" "E");
    EXPECT_TRUE(t.strings[14].empty()) << "the lower slot keeps an equal sequence";
    EXPECT_EQ(t.strings[17], "x");
    for (size_t i = 0; i < t.records.size(); ++i)
        for (size_t j = 0; j < t.records.size(); ++j)
            if (i != j && t.records[i].string.size() >= 2) {
                EXPECT_EQ(t.records[j].string.find(t.records[i].string), std::string::npos);
            }
}

TEST(Indexing, RecordsAreSortedUnsignedWithPrefixesFirst)
{
    EmuTables t = indexTables(test::wy99gtTable(), 0);
    for (size_t i = 1; i < t.records.size(); ++i)
        EXPECT_LT(t.records[i - 1].string, t.records[i].string);
}

TEST(Indexing, BatchTransferSequencesNeedTheFlag)
{
    const EmuTables off = indexTables(tableFrom(""), 0);
    EXPECT_TRUE(recordOf(off, slot::Zmodem_Batch)->disabled);
    const EmuTables on = indexTables(tableFrom(""), kGenFlagBatchTransfers);
    const SequenceRecord *r = recordOf(on, slot::Zmodem_Batch);
    EXPECT_FALSE(r->disabled);
    EXPECT_TRUE(r->serialOnly);
}

TEST(Indexing, EveryWy99gtSequenceSurvives)
{
    EmuTableFile file = test::wy99gtTable();
    EmuTables t = indexTables(file, 0);
    // Slots whose sequences the indexing rules drop on purpose.
    const int dropped[] = {slot::koff, slot::kon, slot::soff};
    for (int s = 0; s < kLargeLayoutSlots; ++s) {
        const std::string &src = file.strings[size_t(s)];
        if (src.empty() || std::count(std::begin(dropped), std::end(dropped), s))
            continue;
        if (src.size() == 1 && s != slot::Slave_OFF) {
            EXPECT_EQ(t.firstByteMap[uint8_t(src[0])], functionCharacter(slotCode(s))) << slotName(s);
            continue;
        }
        const SequenceRecord *r = recordOf(t, s);
        ASSERT_NE(r, nullptr) << slotName(s);
        EXPECT_EQ(r->string.size() + (s == slot::rvon ? 1 : 0), src.size()) << slotName(s);
    }
    for (int s = kFirstBuiltinSlot; s < kSlotCount; ++s)
        if (s != slot::Dbg_Options) {
            EXPECT_EQ(t.strings[size_t(s)], kBuiltinSlots[size_t(s - kFirstBuiltinSlot)].sequence) << slotName(s);
        }
}

TEST(Indexing, SoffIsNeverProduced)
{
    EmuTables t = indexTables(test::wy99gtTable(), kGenFlagBatchTransfers);
    for (const auto &r : t.records)
        EXPECT_NE(r.command, SOFF);
}
