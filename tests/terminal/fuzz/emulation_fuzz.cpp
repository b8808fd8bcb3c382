// Fuzz entry of the terminal core. The first byte chooses the target: even, the engine over the
// WY99GT table with the second byte's modes; odd, the table loader, and then the engine over
// whatever table loaded. Every run is checked (see violation); a broken promise traps. Built
// with libFuzzer under clang, and replayed by the g++ tests.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "terminal/CWSWnd.h"
#include "terminal/EmuClass.h"
#include "terminal/EmuTableSource.h"
#include "terminal/ScreenTarget.h"

// The entry's checks of one input, for the tests that replay inputs: empty when all held.
std::string terminalFuzzViolation(const uint8_t *data, size_t size);

namespace {

using namespace terminal;

// A clock that moves on each reading, so frame time-outs happen and repeat exactly.
class FuzzHost : public EmuHost {
public:
    explicit FuzzHost(uint32_t flags) : m_flags(flags) {}
    uint64_t tickMs() const override { return m_now += 7; }
    uint32_t genFlags() const override { return m_flags; }
    bool isOptionOn(uint32_t) const override { return true; }

private:
    mutable uint64_t m_now = 0;
    uint32_t m_flags;
};

const EmuTableFile &wy99gt()
{
    static const EmuTableFile table = [] {
        std::ifstream in(ORVEXWS_FUZZ_TABLE_SOURCE, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return parseTableSource(text, "WY99GT.txt");
    }();
    return table;
}

// What a run leaves: the screen's cells, the cursor and the modes after the engine's reset.
struct Outcome {
    std::vector<Cell> cells;
    CWSWnd::Pos cursor;
    uint32_t mode;
    bool monitorDisplay;
};

Outcome drive(const EmuTableFile &table, uint8_t modes, std::span<const uint8_t> stream)
{
    FuzzHost host(modes & 0x10 ? kGenFlagBatchTransfers | kGenFlagColorByAttrMap : 0);
    WSWndShared shared;
    CWSWnd window(uint16_t(20 + (modes >> 5) * 9), 6, 0, shared);
    window.SetBufferWidthMode(modes & 0x40);
    ScreenTarget target(window);
    EmuClass engine(table, host);
    engine.SetSerialLine(modes & 0x02, modes & 0x04);
    if (modes & 0x08)
        engine.LockSyncMode(true);
    else if (modes & 0x01)
        engine.SetAsyncMode(true);
    const size_t block = 1 + (modes >> 4) * 3;
    while (!stream.empty()) {
        size_t n = std::min(block, stream.size());
        engine.Emulate(stream.first(n), &target);
        stream = stream.subspan(n);
    }
    engine.Reset();
    engine.Emulate({}, &target);
    Outcome out{{}, window.GetCursorPos(), engine.mode(), shared.monitorDisplay};
    const CScreenBuf &b = window.buffer();
    for (uint16_t r = 0; r < b.rows(); ++r)
        for (uint16_t c = 0; c < b.cols(); ++c)
            out.cells.push_back(b.GetCell(c, r));
    return out;
}

// Empty when the run keeps the engine's promises: the cursor stays on the screen, a reset
// leaves the monitor and printer modes, and the asynchronous road draws what the direct one
// draws.
std::string violation(const EmuTableFile &table, uint8_t modes, std::span<const uint8_t> stream)
{
    const Outcome direct = drive(table, uint8_t(modes & ~0x01), stream);
    const uint16_t cols = uint16_t(20 + (modes >> 5) * 9);
    if (direct.cursor.col >= cols || direct.cursor.row >= 6)
        return "the cursor left the screen";
    if (direct.mode != kModeNormal || direct.monitorDisplay)
        return "the reset left a mode on";
    if (modes & 0x08)
        return {};
    const Outcome posted = drive(table, uint8_t(modes | 0x01), stream);
    if (posted.cells != direct.cells || posted.cursor.col != direct.cursor.col ||
        posted.cursor.row != direct.cursor.row)
        return "the asynchronous mode drew another screen";
    return {};
}

} // namespace

std::string terminalFuzzViolation(const uint8_t *data, size_t size)
{
    if (size < 2)
        return {};
    std::span<const uint8_t> rest(data + 2, size - 2);
    if (!(data[0] & 1))
        return violation(wy99gt(), data[1], rest);
    try {
        EmuTableFile table = parseTableFile(rest, "fuzz.CLS");
        return violation(table, data[1], rest.subspan(0, std::min<size_t>(rest.size(), 512)));
    } catch (const TableFileError &) {
    }
    return {};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!terminalFuzzViolation(data, size).empty())
        __builtin_trap();
    return 0;
}
