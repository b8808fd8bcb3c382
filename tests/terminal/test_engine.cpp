// The engine over the WY99GT table and small tables: what reaches the view for sequences,
// unmatched bytes, blocks cut inside sequences, the pass-through modes, the collectors and
// the asynchronous mode.
#include "terminal/EmuClass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "TerminalTestSupport.h"
#include "platform/resources.h"

using namespace terminal;
using namespace terminal::test;

namespace {

struct Engine {
    TestHost host;
    RecordingView view;
    std::unique_ptr<EmuClass> emu;

    explicit Engine(const EmuTableFile &table = wy99gtTable(), uint32_t flags = 0)
    {
        host.flags = flags;
        emu = std::make_unique<EmuClass>(table, host);
    }
    std::string run(std::string_view bytes)
    {
        view.log.clear();
        emu->Emulate(bytesOf(bytes), &view);
        return view.log;
    }
    const EmuData &last() const { return view.commands.back(); }
};

std::string escapeHeader(uint16_t command, uint32_t len, uint16_t flip = 0)
{
    uint16_t words[5] = {0xFDFD, 1, command, uint16_t(len), uint16_t(len >> 16)};
    uint16_t chk = 0;
    for (uint16_t w : words)
        chk ^= w;
    chk ^= flip;
    std::string h;
    for (uint16_t w : words)
        h += {char(w & 0xFF), char(w >> 8)};
    h += {char(chk & 0xFF), char(chk >> 8)};
    return h;
}

// A WM_CMD frame of the given total length (introducer and header included), checked right.
std::string commandFrame(uint16_t total, uint16_t lengthField = 0, bool breakCheck = false)
{
    std::string f(total + (total & 1), '\0');
    f[0] = char(0xF7);
    f[1] = 0x57;
    f[4] = 7;
    f[6] = 0x21;
    uint16_t len = lengthField ? lengthField : total;
    f[8] = char(len & 0xFF);
    f[9] = char(len >> 8);
    for (size_t i = 10; i < total; ++i)
        f[i] = char('a' + i % 26);
    uint16_t sum = 0;
    for (size_t w = 0; w < f.size() / 2; ++w)
        sum ^= uint16_t(uint8_t(f[2 * w]) | uint8_t(f[2 * w + 1]) << 8);
    f[2] = char(sum & 0xFF);
    f[3] = char(sum >> 8);
    if (breakCheck)
        f[5] ^= 1;
    return f.substr(0, total);
}

} // namespace

TEST(Engine, SequencesOfTheWy99gtTable)
{
    struct Case {
        const char *name;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"plain text", "Hello", "Hello|"},
        {"home on RS", "\x1e", "\x01|"},
        {"cursor right on FF", "\x0c", "\x06|"},
        {"clear", "\x1b+", "\x0c|"},
        {"insert line", "\x1b" "E", "\x11|"},
        {"erase to end of line", "\x1bt", "\x17|"},
        {"cursor address", "\x1b=!\"", "<5>|"},
        {"attributes", "\x1bGt", "<7>|"},
        {"upper left corner", "\x1b" "cEZ\x1b" "cD", "\xDA|"},
        {"degree", "\x1b" "cEx\x1b" "cD", "\xF8|"},
        {"status line", "\x1b" "F", "<3>|"},
        {"cursor off", "\x1b`0", "\x15|"},
        {"cursor on", "\x1b`1", "\x19|"},
        {"unknown ESC x y", "\x1bxy", "<1>x<2>y|"},
        {"batch transfer on a socket is text", "rz\r", "rz\r|"},
        {"disconnect drops the rest of the block", "a\x1b-Jbc", "a<24>|"},
        {"printer pass-through", "\x1b" "d#a\x1b" "E\x14" "b", "<11>a\x1b" "E<12>b|"},
    };
    for (const auto &c : cases) {
        Engine e;
        EXPECT_EQ(e.run(c.input), c.expected) << c.name;
    }
}

TEST(Engine, CollectedParameters)
{
    Engine e;
    e.run("\x1b=!\"");
    EXPECT_EQ(e.last()[0], 2) << "column";
    EXPECT_EQ(e.last()[1], 1) << "row";
    e.run("\x1bGt");
    EXPECT_EQ(e.last()[0], 0x03);
}

TEST(Engine, BlockEndingInsideASequence)
{
    Engine e;
    EXPECT_EQ(e.run("A\x1b"), "A|") << "ESC waits for the next block";
    EXPECT_EQ(e.run("=!"), "|");
    EXPECT_EQ(e.run("!B"), "<5>B|");

    Engine serial(wy99gtTable(), kGenFlagBatchTransfers);
    serial.emu->SetSerialLine(true, false);
    EXPECT_EQ(serial.run("rz\r"), "<35>|");
    EXPECT_EQ(serial.run("rb\r"), "<36>|");
    EXPECT_EQ(serial.run("r"), "<1>r<2>|") << "a sequence that begins with a letter never waits";
    EXPECT_EQ(serial.run("z\r"), "z\r|");
}

TEST(Engine, SerialOnlyRecordIsSkippedOnASocket)
{
    Engine e(wy99gtTable(), kGenFlagBatchTransfers);
    EXPECT_EQ(e.run("rb\rrz\r"), "rb\rrz\r|");
}

TEST(Engine, MonitorModeEndsOnItsTerminator)
{
    Engine e(tableFrom("25 mon ESC 'U'\n26 moff ESC 'Y'\n"));
    EXPECT_EQ(e.run("\x1bU\x01\x1b\x1bYa\x01"), "<1>\x01\x1b<2>a\x01|");
    EXPECT_EQ(e.emu->mode(), kModeNormal);
    Engine longer(tableFrom("25 mon ESC 'U'\n26 moff ESC 'u' 'X'\n"));
    EXPECT_EQ(longer.run("\x1bU\x1buQ\x1buX"), "<1>\x1buQ<2>|");
}

TEST(Engine, DisconnectDiscardsOnlyTheRestOfItsBlock)
{
    Engine e;
    EXPECT_EQ(e.run("x\x1b-Jy\x1b=!!"), "x<24>|");
    EXPECT_EQ(e.run("z"), "z|");
}

TEST(Engine, BytesAfterACollectorCompletingInAReplayAreParsed)
{
    // The literal ESC = A B C fails at Z; the cursor address replays ESC = A B and completes,
    // and Z, after it, still reaches the screen.
    Engine e(tableFrom("12 dca ESC '=' 0x82 0x83\n13 il ESC '=' 'A' 'B' 'C'\n"));
    EXPECT_EQ(e.run("\x1b=ABZ"), "<5>Z|");
    EXPECT_EQ(e.last()[1], 'A' - 32);
    EXPECT_EQ(e.last()[0], 'B' - 32);
}

TEST(Engine, StringsAndNumbers)
{
    Engine e;
    e.run("\x1b-Khello, world\r");
    EXPECT_EQ(e.view.commandNumbers.back(), SETTITLE);
    EXPECT_EQ(e.last().textAt(0), "hello, world");

    e.run("\x1b-L12src,dst,34\r");
    EXPECT_EQ(e.view.commandNumbers.back(), ExtAccPrg);
    EXPECT_EQ(e.last().textAt(0), "src");
    EXPECT_EQ(e.last().textAt(4), "dst");
    EXPECT_EQ(e.last()[8], '1');
    EXPECT_EQ(e.last()[11], '4');

    // A long title is cut, never wrapped round to a short one.
    std::string title(400, 'T');
    e.run("\x1b-K" + title + "\r");
    EXPECT_EQ(e.last().textAt(0), title.substr(0, EmuClass::kStringMax));

    // A cursor address on the table between two programs to run sees neither's texts and
    // numbers, and the second counts its own from the first.
    e.run("\x1b-G12one\r\x1b=!!\x1b-G34two\r");
    const auto &commands = e.view.commands;
    ASSERT_GE(commands.size(), 2u);
    const EmuData &between = commands[commands.size() - 2];
    EXPECT_EQ(between[8], 0);
    EXPECT_TRUE(between.text(1).empty());
    EXPECT_EQ(e.view.commandNumbers.back(), EXE_APP);
    EXPECT_EQ(e.last()[8], '3');
    EXPECT_EQ(e.last()[9], '4');
    EXPECT_EQ(e.last().text(1), "two");
}

TEST(Engine, FileTransferGoesAsynchronousUnlessLocked)
{
    Engine e;
    e.run("\x1b{src,dst\r");
    ASSERT_FALSE(e.view.posted.empty()) << "posted, not run in the stream";
    const auto &m = e.view.posted.front();
    EXPECT_EQ(m.message, WM_CAR_EMULATE);
    EXPECT_EQ(m.wParam, FTX_SEND);
    EXPECT_EQ(m.data->textAt(0), "src");
    EXPECT_EQ(m.data->textAt(4), "dst");
    // The engine holds its output until the transfer is over.
    e.view.held.clear();
    e.run("\x1bM");
    EXPECT_EQ(e.view.held, std::vector<int>{SENDNAME});

    Engine locked;
    locked.emu->LockSyncMode(true);
    locked.run("\x1b{src,dst\r");
    EXPECT_EQ(locked.view.commandNumbers.back(), FTX_SEND);
}

TEST(Engine, PostedParameterBlocksAreNeverReused)
{
    Engine e;
    e.emu->SetAsyncMode(true);
    EXPECT_EQ(e.run("ab\x1b=!!c\x1b=\"\""), "ab<5>c<5>|");
    std::vector<const EmuMessage *> commands;
    for (const auto &m : e.view.posted)
        if (m.message == WM_CAR_EMULATE)
            commands.push_back(&m);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_NE(commands[0]->data.get(), commands[1]->data.get());
    EXPECT_EQ((*commands[0]->data)[0], 1);
    EXPECT_EQ((*commands[1]->data)[0], 2);
    EXPECT_EQ(e.view.posted.back().message, WM_FLUSHWIN);
}

TEST(Engine, DeferredCommandsWaitWhileHeld)
{
    Engine e;
    e.run("\x1b ");
    EXPECT_EQ(e.view.commandNumbers.back(), SEND_ID);
    e.emu->ChangeHold(1);
    e.run("\x1bM");
    EXPECT_EQ(e.view.held, std::vector<int>{SENDNAME});
    e.emu->ChangeHold(-5);
    e.run("\x1bM");
    EXPECT_EQ(e.view.held, std::vector<int>{SENDNAME}) << "no hold below none";
    EXPECT_EQ(e.view.commandNumbers.back(), SENDNAME);
}

TEST(Engine, CheckBytesAndColours)
{
    Engine e;
    std::string events = "\x1b-Yabcd";
    uint8_t x = 0;
    for (char c : events)
        x ^= uint8_t(c);
    e.run(events + char(x));
    EXPECT_EQ(e.view.commandNumbers.back(), MOUSE_EVENTS);
    EXPECT_EQ(e.last().u32(5), 0u);
    EXPECT_EQ(e.last()[3], 'd');
    e.run(events + char(x ^ 0x10));
    EXPECT_EQ(e.last().u32(5), 0x10u);

    e.run("\x1b\x03\x09\x0a\x0b\x0f");
    EXPECT_EQ(e.view.commandNumbers.back(), c90_COLOR);
    EXPECT_EQ(e.last()[0], 1);
    EXPECT_EQ(e.last()[3], 7);

    e.run("\x1b.3");
    EXPECT_EQ(e.view.commandNumbers.back(), CURSOR_SHAPE);
    EXPECT_EQ(e.last()[0], 3);
}

TEST(Engine, CharacterBelow0x20IsShownNotRun)
{
    Engine e(tableFrom("136 section '@'\n"));
    EXPECT_EQ(e.run("@"), "<1>\x15<2>|");
}

TEST(Engine, EscapeDataBlocks)
{
    Engine e;
    EXPECT_EQ(e.run("\xfd\xfd" + escapeHeader(5, 0).substr(2)), "<39>|");
    EXPECT_EQ(e.last().u32(12), 0u) << "no payload";
    EXPECT_EQ(e.last().u16(4), 5);

    std::string wrong = "\xfd\xfd" + escapeHeader(5, 0, 1).substr(2);
    std::string shown = e.run(wrong);
    EXPECT_EQ(shown.find("<39>"), std::string::npos);
    EXPECT_EQ(shown.substr(0, 3), "<1>");

    // More than 64 KiB of payload, in blocks, completes with every byte.
    std::string payload(70000, '\0');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7);
    std::string block = escapeHeader(9, uint32_t(payload.size())) + payload + "after";
    e.view.log.clear();
    for (size_t at = 0; at < block.size(); at += 4093)
        e.emu->Emulate(bytesOf(block).subspan(at, std::min<size_t>(4093, block.size() - at)), &e.view);
    EXPECT_EQ(e.view.commandNumbers.back(), Ext_functions);
    EXPECT_EQ(e.last().u32(12), EmuData::kPayloadHandle);
    ASSERT_EQ(e.last().payload().size(), payload.size());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), e.last().payload().begin(),
                           [](char a, uint8_t b) { return uint8_t(a) == b; }));
    EXPECT_NE(e.view.log.find("after"), std::string::npos);

    std::string huge = escapeHeader(9, EmuClass::kEscapePayloadMax + 1);
    EXPECT_EQ(e.run(huge).find("<39>"), std::string::npos) << "an oversized payload is refused";
}

TEST(Engine, CommandFrames)
{
    Engine e;
    EXPECT_EQ(e.run(commandFrame(11)), "<43>|");
    EXPECT_EQ(e.last().u16(2), 0) << "an odd frame checks with a zero byte after it";
    EXPECT_EQ(e.last().u16(8), 1) << "data length";

    e.run(commandFrame(12, 0, true));
    EXPECT_EQ(e.view.commandNumbers.back(), WM_CMD);
    EXPECT_NE(e.last().u16(2), 0) << "a wrong check is delivered for a negative answer";

    std::string cut = commandFrame(4000, 5000);
    EXPECT_EQ(e.run(cut + "Z"), "<43>Z|") << "a length over 4000 is read as 4000";
    EXPECT_EQ(e.last().u16(8), 3990);

    // A length below the header's ten bytes: the broken frame is dropped, never shown or run
    // as control functions; what follows it is input again.
    EXPECT_EQ(e.run(commandFrame(12, 9)), "kl|") << "length below the header";
    EXPECT_EQ(e.run(commandFrame(10, 0).substr(0, 8) + std::string("\x03\x00Hi", 4)), "Hi|");
}

TEST(Engine, CommandFrameUnstuffingOnXonXoffLines)
{
    Engine e;
    e.emu->SetSerialLine(true, true);
    std::string f = commandFrame(12);
    f[10] = 0x11;
    f[2] = f[3] = 0;
    uint16_t sum = 0;
    for (size_t w = 0; w < 6; ++w)
        sum ^= uint16_t(uint8_t(f[2 * w]) | uint8_t(f[2 * w + 1]) << 8);
    f[2] = char(sum & 0xFF);
    f[3] = char(sum >> 8);
    std::string stuffed = f.substr(0, 2);
    for (size_t i = 2; i < f.size(); ++i) {
        uint8_t b = uint8_t(f[i]);
        if (b == 0x11 || b == 0x13 || b == 0x1B)
            stuffed += {char(0x1B), char(b | 0x80)};
        else
            stuffed += char(b);
    }
    EXPECT_NE(stuffed.find("\x1b\x91"), std::string::npos);
    EXPECT_EQ(e.run(stuffed), "<43>|");
    EXPECT_EQ(e.last()[10], 0x11);
    EXPECT_EQ(e.last().u16(2), 0);
}

TEST(Engine, CommandFrameAbandonedAfterAGap)
{
    Engine e;
    std::string f = commandFrame(12);
    e.run(f.substr(0, 6));
    e.host.now += 600;
    std::string out = e.run("Q" + f.substr(6));
    EXPECT_EQ(out.find("<43>"), std::string::npos);
    EXPECT_EQ(out.substr(0, 4), "<1>Q") << "the late byte is parsed again";
}

TEST(Engine, ResetLeavesThePassThroughModes)
{
    Engine e;
    e.run("\x1b" "d#");
    EXPECT_EQ(e.emu->mode(), kModePrinter);
    e.view.log.clear();
    e.emu->Reset();
    EXPECT_EQ(e.view.log, "<2><12>");
    EXPECT_EQ(e.emu->mode(), kModeNormal);
}

TEST(Engine, ResetDropsTheSequenceUnderWay)
{
    Engine e;
    e.run("\x1b=");
    e.emu->Reset();
    EXPECT_EQ(e.run("!\"x"), "!\"x|") << "a cursor address cut by the reset";

    // A command frame cut by the reset: its length went with the cleared parameters, and what
    // comes next is input, never more of the frame.
    e.run(commandFrame(100).substr(0, 20));
    e.emu->Reset();
    const std::string text(5000, 'x');
    EXPECT_EQ(e.run(text), text + "|");
}

TEST(Engine, TableDumpHeadedByTheProgramsStrings)
{
    Engine e;
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / ("ORVEXWS-" + std::to_string(::getpid()) + ".CLS");
    ASSERT_TRUE(e.emu->DumpTables(file, true));
    std::vector<std::string> lines;
    {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    std::filesystem::remove(file);
    auto heading = [](int n) {
        const std::string_view text = platform::resources::text(uint32_t(EmuClass::kDumpHeadingFirst + n));
        EXPECT_FALSE(text.empty()) << "string " << EmuClass::kDumpHeadingFirst + n;
        return "       " + std::string(text);
    };
    ASSERT_GT(lines.size(), 20u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[size_t(i)], heading(5 - i)) << "line " << i;
        EXPECT_EQ(lines[lines.size() - 6 + size_t(i)], heading(i)) << "closing line " << i;
    }
    EXPECT_EQ(lines[6].substr(0, 8), "[000]-[ ");
    // The separator, then the Slave_OFF and moff lines (two each) before the closing headings.
    EXPECT_EQ(lines[lines.size() - 11], std::string(platform::resources::text(EmuClass::kDumpHeadingFirst + 6)));
    EXPECT_EQ(lines[lines.size() - 10].substr(0, 10), " Slave_OFF");
    EXPECT_EQ(lines[lines.size() - 8].substr(0, 5), " moff");
}

// Runs of plain characters are scanned in blocks: a byte of any value at any place of a long run
// is taken as it is when it begins a block of its own.
TEST(Engine, EveryByteEndsOrJoinsAPlainRunWhereverItStands)
{
    const EmuTableFile tables[] = {wy99gtTable(), tableFrom("136 section '@'\n")};
    for (const EmuTableFile &table : tables) {
        for (size_t at = 1; at < 40; ++at) {
            std::string stream;
            std::vector<size_t> cuts;
            for (int b = 0; b < 256; ++b) {
                stream += std::string(at, 'a');
                cuts.push_back(stream.size());
                stream += char(b);
                stream += std::string(40 - at, 'a') + "\x1b=  ";
            }
            Engine whole(table), cut(table);
            std::string expected;
            size_t from = 0;
            for (size_t to : cuts) {
                expected += cut.run(std::string_view(stream).substr(from, to - from));
                from = to;
            }
            expected += cut.run(std::string_view(stream).substr(from));
            std::string got = whole.run(stream);
            std::erase(expected, '|');
            std::erase(got, '|');
            ASSERT_EQ(got, expected) << "byte at " << at;
        }
    }
}
