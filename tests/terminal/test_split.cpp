// A stream gives the same screen however it is cut into blocks: at every position, and in
// random pieces, in synchronous and asynchronous mode.
#include <gtest/gtest.h>

#include <random>

#include "TerminalTestSupport.h"
#include "terminal/CWSWnd.h"
#include "terminal/ScreenTarget.h"

using namespace terminal;
using namespace terminal::test;

namespace {

std::string sampleStream()
{
    std::string s = "\x1b+Wyse\x1b=\"%header\r\n";
    s += "\x1bGtstand out\x1bG0 plain \x1bG8under\x1bG0\r\n";
    s += "\x1b" "cEZ\x1b" "cD\x1b" "cED\x1b" "cD\x1b" "cE?\x1b" "cD\r\n";
    s += "unknown \x1bx sequence \x1b\x7f!\r\n";
    s += "\x1b-Ktitle, text\r\x1b.2";
    s += "\xfd\xfd\x01\x00\x05\x00\x03\x00\x00\x00";
    uint16_t chk = 0xFDFD ^ 1 ^ 5 ^ 3;
    s += {char(chk & 0xFF), char(chk >> 8), 'a', 'b', 'c'};
    s += "\x1b=&!cells\x1b" "E\x1bW\x1bQ\x1bt\x1by";
    for (int i = 0; i < 30; ++i)
        s += "line " + std::to_string(i) + "\n\r";
    s += "\x1b" "d#printed\x14 shown \x1e home";
    return s;
}

std::vector<Cell> play(const std::vector<size_t> &cuts, bool async)
{
    TestHost host;
    WSWndShared shared;
    CWSWnd window(40, 12, 0, shared);
    window.SetBufferWidthMode(true);
    ScreenTarget target(window);
    EmuClass engine(wy99gtTable(), host);
    if (async)
        engine.SetAsyncMode(true);
    const std::string stream = sampleStream();
    size_t from = 0;
    for (size_t cut : cuts) {
        engine.Emulate(bytesOf(stream).subspan(from, cut - from), &target);
        from = cut;
    }
    engine.Emulate(bytesOf(stream).subspan(from), &target);
    std::vector<Cell> cells;
    for (uint16_t r = 0; r < 12; ++r)
        for (uint16_t c = 0; c < 40; ++c)
            cells.push_back(window.buffer().GetCell(c, r));
    auto cursor = window.GetCursorPos();
    cells.push_back(Cell(cursor.col << 8 | cursor.row));
    cells.push_back(window.attrState());
    return cells;
}

} // namespace

TEST(Split, EveryCutGivesTheSameScreen)
{
    const auto whole = play({}, false);
    const size_t n = sampleStream().size();
    for (size_t cut = 1; cut < n; ++cut)
        ASSERT_EQ(play({cut}, false), whole) << "cut at " << cut;
}

TEST(Split, RandomPiecesInBothModesGiveTheSameScreen)
{
    const auto whole = play({}, false);
    const size_t n = sampleStream().size();
    std::mt19937 rng(42);
    for (int round = 0; round < 40; ++round) {
        std::vector<size_t> cuts;
        for (size_t at = 1 + rng() % 7; at < n; at += 1 + rng() % 9)
            cuts.push_back(at);
        ASSERT_EQ(play(cuts, round % 2 == 1), whole) << "round " << round;
    }
}
