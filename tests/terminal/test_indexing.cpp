// Indexing a loaded table: which slots become records, what the first-byte map says, the
// colour map, parametric attributes, and the removal of contained sequences.
#include "terminal/EmuTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iconv.h>
#include <optional>

#include "TerminalTestSupport.h"
#include "platform/codepage.h"

using namespace terminal;
using namespace terminal::test;

namespace {

// The code page 437 byte of a character: iconv's, else the byte whose screen glyph it is.
std::optional<uint8_t> codePage437(char32_t c)
{
    // iconv_open takes the target first. Naming the byte order keeps iconv from expecting or
    // guessing a byte order mark, and it matches the low-byte-first array below.
    iconv_t cd = ::iconv_open("CP437", "UTF-32LE");
    // Without this conversion on the system the result is empty, and the caller's ASSERT stops the
    // test instead of comparing against a made-up byte.
    if (cd == iconv_t(-1))
        return std::nullopt;
    char in[4] = {char(c & 0xFF), char(c >> 8 & 0xFF), char(c >> 16 & 0xFF), 0};
    char out[4];
    char *inp = in, *outp = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    const size_t rc = ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
    ::iconv_close(cd);
    // A result counts only if the call succeeded and wrote exactly one byte; everything else falls
    // through to the glyph search.
    if (rc != size_t(-1) && outp == out + 1)
        return uint8_t(out[0]);
    // The search covers the control range only and starts at 1, so byte 0 is never an answer.
    for (int b = 1; b < 0x20; ++b)
        if (platform::codepage::oemGlyph(uint8_t(b)) == c)
            return uint8_t(b);
    return std::nullopt;
}

// Searches one by one because the records are ordered by their string, not by slot. The pointer
// refers into t.records and is good only while t lives unchanged; null means that indexing made no
// record for the slot.
const SequenceRecord *recordOf(const EmuTables &t, int slotNumber)
{
    auto at = std::find_if(t.records.begin(), t.records.end(),
                           [&](const SequenceRecord &r) { return r.slot == slotNumber; });
    return at == t.records.end() ? nullptr : &*at;
}

} // namespace

TEST(Indexing, SmallLayoutStillHasTheBuiltinSequences)
{
    // The table sets a single slot, so the slots between the small layout and the builtin ones
    // must stay empty, while the builtin sequences come from indexing itself.
    EmuTables t = indexTables(tableFrom("format small\n13 il ESC 'E'\n"), 0);
    for (int s = kSmallLayoutSlots; s < kFirstBuiltinSlot; ++s)
        EXPECT_TRUE(t.strings[size_t(s)].empty()) << s;
    ASSERT_NE(recordOf(t, slot::WM_cmd), nullptr);
    EXPECT_EQ(recordOf(t, slot::WM_cmd)->command, WM_CMD);
    EXPECT_EQ(recordOf(t, slot::Dbg_Options), nullptr) << "removed during indexing";
}

TEST(Indexing, OneByteSequencesGoToTheFirstByteMap)
{
    // RS is 0x1E and VT is 0x0B, the indexes checked below. The map gives the character to act on:
    // a control code for home and up, the line glyph for horiz, and the byte itself where no
    // sequence claims it.
    EmuTables t = indexTables(tableFrom("0 home RS\n21 up VT\n74 horiz 'q'\n137 degree 0x99\n"), 0);
    EXPECT_EQ(t.firstByteMap[0x1E], 0x01) << "home";
    EXPECT_EQ(t.firstByteMap[0x0B], 0x1A) << "up";
    EXPECT_EQ(t.firstByteMap['q'], 0xC4) << "horiz as code page 437 line";
    // A sequence held in the map gets no record as well, so it cannot be matched twice.
    EXPECT_EQ(recordOf(t, slot::home), nullptr);
    EXPECT_EQ(recordOf(t, 137), nullptr) << "a one-byte sequence of 0x80 or more is dropped";
    EXPECT_EQ(t.firstByteMap[0x99], 0x99);
    EXPECT_EQ(t.firstByteMap[0x1B], 0) << "ESC begins sequences";
    EXPECT_EQ(t.firstByteMap['A'], 'A');
}

// Each character slot by the character its name says, as code page 437 writes it (iconv), or,
// for the two that iconv keeps as controls, the byte whose screen glyph it is.
TEST(Indexing, NationalCharactersAreTheirCodePage437Places)
{
    struct Named {
        int slot;
        char32_t character;
    };
    const Named named[] = {
        {65, U'┌'}, {66, U'┐'}, {67, U'┘'}, {68, U'└'}, {69, U'┼'}, {70, U'├'}, {71, U'┤'},
        {72, U'┬'}, {73, U'┴'}, {74, U'─'}, {75, U'│'}, {80, U'╔'}, {81, U'╗'}, {82, U'╝'},
        {83, U'╚'}, {84, U'╬'}, {85, U'╠'}, {86, U'╣'}, {87, U'╦'}, {88, U'╩'}, {89, U'═'},
        {90, U'║'},
        {93, U'Ä'}, {94, U'ä'}, {95, U'â'}, {96, U'à'}, {97, U'á'}, {98, U'É'}, {99, U'ë'},
        {100, U'ê'}, {101, U'è'}, {102, U'é'}, {103, U'ï'}, {104, U'î'}, {105, U'ì'}, {106, U'í'},
        {107, U'Ö'}, {108, U'ö'}, {109, U'ô'}, {110, U'ò'}, {111, U'ó'}, {112, U'Ü'}, {113, U'ü'},
        {114, U'û'}, {115, U'ù'}, {116, U'ú'}, {117, U'Ç'}, {118, U'ç'}, {119, U'Ñ'}, {120, U'ñ'},
        {121, U'Æ'}, {122, U'æ'}, {123, U'Å'}, {124, U'å'}, {125, U'ß'}, {126, U'¿'}, {127, U'¡'},
        {128, U'¢'}, {129, U'£'}, {130, U'¥'}, {131, U'₧'}, {132, U'ƒ'}, {133, U'¼'}, {134, U'½'},
        {135, U'ÿ'}, {136, U'§'}, {137, U'°'}, {138, U'•'},
    };
    for (const Named &n : named) {
        const std::string name(slotName(n.slot));
        const std::optional<uint8_t> expected = codePage437(n.character);
        // Stops here when there is no expected byte, since it is dereferenced below.
        ASSERT_TRUE(expected) << name;
        // One byte: the first-byte map; several: the completed record. Both show the glyph,
        // in monitor style where the byte would otherwise run a control function.
        for (const char *sequence : {"'~'", "ESC '~'"}) {
            const std::string line = std::to_string(n.slot) + " " + name + " " + sequence + "\n";
            // Host, view and engine are new for each sequence, so no half-read sequence or logged
            // text carries over from the previous one.
            TestHost host;
            RecordingView view;
            EmuClass engine(tableFrom(line), host);
            // The quoted form "'~'" is three characters long, so a longer text means the ESC form,
            // and the engine gets ESC ahead of the tilde.
            engine.Emulate(bytesOf(std::string_view(sequence).size() > 3 ? "\x1b~" : "~"), &view);
            // Bytes below 0x20 are expected between <1> and <2>, the view's marks for monitor
            // style going on and off; other bytes are logged bare.
            const std::string shown = *expected < 0x20 ? "<1>" + std::string(1, char(*expected)) + "<2>|"
                                                       : std::string(1, char(*expected)) + "|";
            EXPECT_EQ(view.log, shown) << name << " as " << sequence;
        }
    }
}

TEST(Indexing, ColourStringLeadByTheHostsColourCodes)
{
    // The eight bytes after 0xFF fill the map in order, so colour 0 becomes 'a' and colour 7
    // becomes 'h'. The slot's string is emptied afterwards, so it does not count as a sequence;
    // without such a string each colour maps to itself.
    EmuTables t = indexTables(tableFrom("27 color 0xFF 'a' 'b' 'c' 'd' 'e' 'f' 'g' 'h'\n"), 0);
    EXPECT_EQ(t.colourMap[0], 'a');
    EXPECT_EQ(t.colourMap[7], 'h');
    EXPECT_TRUE(t.strings[slot::color].empty());
    EmuTables plain = indexTables(tableFrom("0 home RS\n"), 0);
    EXPECT_EQ(plain.colourMap[5], 5);
}

TEST(Indexing, ParametricAndDisabledAttributes)
{
    // For rvon the leading 0x80 is removed and the rest becomes the record's string. For hon, 0x80
    // followed by 0xFF switches the attribute off: it sets a bit in disabledAttrs and leaves no
    // record.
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
    // The literal is split because E is a hex digit: "\x1bE" would be read as one escape and not
    // as ESC followed by E.
    EXPECT_EQ(t.strings[13], "\x1b" "E");
    EXPECT_TRUE(t.strings[14].empty()) << "the lower slot keeps an equal sequence";
    // Slot 17 was ESC E x and contained slot 13's whole sequence; that part is cut out and the
    // rest remains.
    EXPECT_EQ(t.strings[17], "x");
    // Checks the same rule across all records, builtin ones included. Strings of one byte are
    // exempt, as such a byte may well occur inside a longer sequence.
    for (size_t i = 0; i < t.records.size(); ++i)
        for (size_t j = 0; j < t.records.size(); ++j)
            if (i != j && t.records[i].string.size() >= 2) {
                EXPECT_EQ(t.records[j].string.find(t.records[i].string), std::string::npos);
            }
}

TEST(Indexing, RecordsAreSortedUnsignedWithPrefixesFirst)
{
    EmuTables t = indexTables(test::wy99gtTable(), 0);
    // std::string compares bytes as unsigned, so 0x84 sorts after 'G', and a string sorts before
    // any longer one that begins with it. The strict comparison also rules out two equal records.
    for (size_t i = 1; i < t.records.size(); ++i)
        EXPECT_LT(t.records[i - 1].string, t.records[i].string);
}

TEST(Indexing, BatchTransferSequencesNeedTheFlag)
{
    const EmuTables off = indexTables(tableFrom(""), 0);
    // Without the flag the record is still there but marked as disabled, so the sequence remains
    // known to the table.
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
    const int dropped[] = {slot::soff};
    for (int s = 0; s < kLargeLayoutSlots; ++s) {
        // Reads the loaded file and not t.strings, because indexing cuts and empties the latter
        // and a lost sequence would look like an unused slot.
        const std::string &src = file.strings[size_t(s)];
        if (src.empty() || std::count(std::begin(dropped), std::end(dropped), s))
            continue;
        // Slave_OFF is the exception among one-byte sequences: it must have a record, so it goes
        // on to the check below.
        if (src.size() == 1 && s != slot::Slave_OFF) {
            EXPECT_EQ(t.firstByteMap[uint8_t(src[0])], functionCharacter(slotCode(s))) << slotName(s);
            continue;
        }
        const SequenceRecord *r = recordOf(t, s);
        ASSERT_NE(r, nullptr) << slotName(s);
        // The record must be as long as its source, which shows that nothing was cut from it; rvon
        // is one byte shorter because its leading marker is removed.
        EXPECT_EQ(r->string.size() + (s == slot::rvon ? 1 : 0), src.size()) << slotName(s);
    }
    // The loaded table must not cut into the builtin sequences either. The builtin array starts at
    // 0, hence the subtraction, and Dbg_Options is left out because indexing removes it.
    for (int s = kFirstBuiltinSlot; s < kSlotCount; ++s)
        if (s != slot::Dbg_Options) {
            EXPECT_EQ(t.strings[size_t(s)], kBuiltinSlots[size_t(s - kFirstBuiltinSlot)].sequence) << slotName(s);
        }
}

TEST(Indexing, SoffIsNeverProduced)
{
    // The batch flag is set so that the records it enables are covered too.
    EmuTables t = indexTables(test::wy99gtTable(), kGenFlagBatchTransfers);
    for (const auto &r : t.records)
        EXPECT_NE(r.command, SOFF);
}
