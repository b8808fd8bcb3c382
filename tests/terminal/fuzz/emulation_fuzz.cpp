// Fuzz entry of the terminal core. The first byte chooses the target: even, the engine over the
// WY99GT table with the second byte's modes; odd, the table loader, and then the engine over
// whatever table loaded. Every run is checked (see violation, and what the display is told at
// each look); a broken promise traps. Built with libFuzzer under clang, and replayed by the g++
// tests.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "terminal/CWSWnd.h"
#include "terminal/EmuClass.h"
#include "terminal/EmuTableSource.h"
#include "terminal/ScreenTarget.h"
#include "terminal/WSWndDisplay.h"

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

// What a view sees of its window whenever it may look (a paint, at the end of a block, after a
// posted message ran): every cell changed since the last look was drawn or
// invalidated, none of them before the selection ended, and the caret shows, placed after its
// cell, shape or visibility last changed.
class WatchingDisplay : public WSWndDisplay {
public:
    explicit WatchingDisplay(const CWSWnd &window)
        : m_window(window), m_seen(cells()), m_reported(m_seen.size())
    {
    }

    void drawCells(uint16_t col, uint16_t row, uint16_t count) override
    {
        invalidate({col, row, col + count - 1, row});
    }
    void invalidate(CellRect r) override
    {
        m_drewBeforeSelectionEnded |= !m_selectionEnded;
        const CScreenBuf &b = m_window.buffer();
        for (int row = std::max(r.top, 0); row <= r.bottom && row < b.rows(); ++row)
            for (int col = std::max(r.left, 0); col <= r.right && col < b.cols(); ++col)
                m_reported[size_t(row) * b.cols() + size_t(col)] = true;
    }
    void scrollRows(bool, uint16_t row) override
    {
        invalidate({0, row, m_window.buffer().cols() - 1, m_window.buffer().rows() - 1});
    }
    void showCaret(bool shown) override
    {
        m_shown = shown;
        placeCaret();
    }
    void placeCaret() override { m_placed = caret(); }
    void endSelection() override { m_selectionEnded = true; }

    // Empty when the promises held since the last look.
    std::string look()
    {
        std::string fault;
        std::vector<Cell> now = cells();
        for (size_t i = 0; i < now.size() && fault.empty(); ++i)
            if (now[i] != m_seen[i] && !m_reported[i])
                fault = "a changed cell was not drawn";
        if (fault.empty() && m_drewBeforeSelectionEnded)
            fault = "output drew before the selection ended";
        if (fault.empty() && !m_shown)
            fault = "the caret stayed hidden";
        if (fault.empty() && m_placed != caret())
            fault = "the caret was not placed after it changed";
        m_seen = std::move(now);
        m_reported.assign(m_seen.size(), false);
        m_selectionEnded = m_drewBeforeSelectionEnded = false;
        return fault;
    }

private:
    std::vector<Cell> cells() const
    {
        std::vector<Cell> out;
        const CScreenBuf &b = m_window.buffer();
        for (uint16_t r = 0; r < b.rows(); ++r)
            for (uint16_t c = 0; c < b.cols(); ++c)
                out.push_back(b.GetCell(c, r));
        return out;
    }
    std::tuple<uint16_t, uint16_t, bool, int> caret() const
    {
        const CWSWnd::Pos p = m_window.GetCursorPos();
        return {p.col, p.row, m_window.cursorOn(), m_window.caretHeight()};
    }

    const CWSWnd &m_window;
    std::vector<Cell> m_seen;
    std::vector<bool> m_reported;
    bool m_selectionEnded = false, m_drewBeforeSelectionEnded = false, m_shown = true;
    std::tuple<uint16_t, uint16_t, bool, int> m_placed = caret();
};

// Posted messages run at once, looked at after each of them ran.
class WatchedTarget : public ScreenTarget {
public:
    WatchedTarget(CWSWnd &window, WatchingDisplay &display) : ScreenTarget(window), m_display(display) {}
    bool PostMessage(EmuMessage &message) override
    {
        const bool taken = ScreenTarget::PostMessage(message);
        look();
        return taken;
    }
    void look()
    {
        if (std::string seen = m_display.look(); m_fault.empty())
            m_fault = std::move(seen);
    }
    const std::string &fault() const { return m_fault; }

private:
    WatchingDisplay &m_display;
    std::string m_fault;
};

// What a run leaves: the screen's cells, the cursor and the modes after the engine's reset, and
// the first promise to the display that broke.
struct Outcome {
    std::vector<Cell> cells;
    CWSWnd::Pos cursor;
    uint32_t mode;
    bool monitorDisplay;
    std::string displayFault;
};

Outcome drive(const EmuTableFile &table, uint8_t modes, std::span<const uint8_t> stream)
{
    FuzzHost host(modes & 0x10 ? kGenFlagBatchTransfers | kGenFlagColorByAttrMap : 0);
    WSWndShared shared;
    CWSWnd window(uint16_t(20 + (modes >> 5) * 9), 6, 0, shared);
    window.SetBufferWidthMode(modes & 0x40);
    WatchingDisplay display(window);
    window.setDisplay(&display);
    WatchedTarget target(window, display);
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
        target.look();
        stream = stream.subspan(n);
    }
    engine.Reset();
    engine.Emulate({}, &target);
    target.look();
    Outcome out{{}, window.GetCursorPos(), engine.mode(), shared.monitorDisplay, target.fault()};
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
    if (!direct.displayFault.empty())
        return direct.displayFault;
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
    if (!posted.displayFault.empty())
        return "asynchronous: " + posted.displayFault;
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
