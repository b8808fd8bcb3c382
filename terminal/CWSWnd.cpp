// The headless terminal window: output batch, control functions, screen commands, cursor
// movement, line feeds and scrolling over the live screen buffer.
#include "terminal/CWSWnd.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "terminal/EmuClass.h"

namespace terminal {

// Runs output for a terminal window against its cell buffer and tells the display what changed.
// Printable bytes gather in the batch of WSWndShared until FlushOutput hands them to WriteText,
// which stores cells, draws them and moves the cursor; control bytes and commands flush first and
// then act through their dispatch tables. While caretHeldBy names a window, its run of output is
// open and the caret stays hidden; EndOutput closes the run, and PutText then skips the batch. The
// batch does not record which window filled it, so it has to be flushed on that window before
// another one adds text. The limits used for wrapping and scrolling are derived values that
// sizesChanged recomputes.
WSWndShared &WSWndShared::process()
{
    static WSWndShared shared;
    return shared;
}

// The control functions and screen commands, as entries of the windows' dispatch tables.
struct WSWndControls {
    using W = CWSWnd;
    // Writes the control byte itself as a character. It bypasses the batch, which keeps the order
    // only because PutChar has flushed earlier text before it runs a control.
    static void show(W &w, uint16_t c)
    {
        const uint8_t byte = uint8_t(c);
        w.WriteText({&byte, 1}, false);
    }
    static void home(W &w) { w.SetCursorPos(0, 0); }
    // Changes only the state for later writes: the colour is looked up when text is written.
    // Batched bytes carry no attribute, so they must be flushed before this runs or they would
    // take the new one.
    static void attrOn(W &w, uint16_t bits) { w.m_attr = uint8_t(w.m_attr | bits); }
    static void attrOff(W &w, uint16_t bits) { w.m_attr = uint8_t(w.m_attr & ~bits); }
    static void right(W &w) { w.AdvanceCursor(1); }
    static void beep(W &w) { w.m_display->beep(); }
    static void left(W &w) { w.cursorBack(); }
    static void lineFeed(W &w) { w.LineFeed(); }
    static void clear(W &w) { w.clearScreen(); }
    static void carriageReturn(W &w) { w.CarriageReturn(); }
    static void insertLine(W &w) { w.ScrollLinesAt(w.GetBlankCell(), false, w.GetCursorPos().row); }
    static void deleteLine(W &w) { w.ScrollLinesAt(w.GetBlankCell(), true, w.GetCursorPos().row); }
    static void insertChar(W &w) { editChar(w, true); }
    static void deleteChar(W &w) { editChar(w, false); }
    static void editChar(W &w, bool insert)
    {
        auto [col, row] = w.GetCursorPos();
        w.m_buffer.InsertDeleteChar(w.GetBlankCell(), insert, col, row);
        // The repaint runs to the last column and not just over one cell, because an insert or
        // delete shifts what stands to the right of the cursor.
        w.repaint({col, row, w.m_cols - 1, row});
    }
    static void cursorOff(W &w)
    {
        w.m_cursorOn = false;
        w.caretChanged();
    }
    static void cursorOn(W &w)
    {
        w.m_cursorOn = true;
        w.caretChanged();
    }
    static void eraseLine(W &w)
    {
        // GetCursorPos pulls a cursor parked past the end back to the last column, so at least one
        // cell is erased: in 80 columns a parked m_col of 80 gives col 79 and width 1.
        auto [col, row] = w.GetCursorPos();
        w.m_buffer.FillRect(col, row, uint16_t(w.m_cols - col), 1, w.GetBlankCell());
        w.repaint({col, row, w.m_cols - 1, row});
    }
    static void eraseScreen(W &w) { w.EraseToEndOfScreen(); }
    static void up(W &w) { w.cursorUp(); }
    static void eraseUnprotected(W &w) { w.EraseUnprotected(); }

    // While this is set PutChar batches control bytes as text instead of running them. The flag
    // lives in the shared state, so it applies to every window that uses the same WSWndShared.
    static void monitorOn(W &w) { w.m_shared.monitorDisplay = true; }
    static void monitorOff(W &w) { w.m_shared.monitorDisplay = false; }
    static void cursorAddress(W &w, EmuData &d) { w.SetCursorPos(d[0], d[1]); }
    static void colours(W &w, EmuData &d) { w.colourSetUp(d); }
    static void attributes(W &w, EmuData &d) { w.m_attr = d[0]; }
    static void cursorShape(W &w, EmuData &d) { w.cursorShape(d[0]); }
};

namespace {

using C = WSWndControls;

// Index: the control byte 0x00-0x1F.
constexpr std::array<CWSWnd::ControlEntry, 32> kControlTable{{
    {nullptr, C::show, 0x00},               // 00
    {C::home, nullptr, 0},                  // 01 home
    {nullptr, C::attrOn, 0x10},             // 02 fon
    {nullptr, C::attrOff, 0x10},            // 03 foff
    {nullptr, C::attrOn, 0x01},             // 04 hon
    {nullptr, C::attrOff, 0x01},            // 05 hoff
    {C::right, nullptr, 0},                 // 06 right
    {C::beep, nullptr, 0},                  // 07
    {C::left, nullptr, 0},                  // 08 left
    {nullptr, C::show, 0x09},               // 09
    {C::lineFeed, nullptr, 0},              // 0A down
    {nullptr, C::attrOn, 0x08},             // 0B ulon
    {C::clear, nullptr, 0},                 // 0C clear
    {C::carriageReturn, nullptr, 0},        // 0D
    {nullptr, C::attrOn, 0x02},             // 0E rvon
    {nullptr, C::attrOff, 0x02},            // 0F rvoff
    {nullptr, C::show, 0x10},               // 10
    {C::insertLine, nullptr, 0},            // 11 il
    {C::deleteLine, nullptr, 0},            // 12 dl
    {C::insertChar, nullptr, 0},            // 13 ic
    {C::deleteChar, nullptr, 0},            // 14 dc
    {C::cursorOff, nullptr, 0},             // 15 koff
    {nullptr, C::attrOff, 0x08},            // 16 uloff
    {C::eraseLine, nullptr, 0},             // 17 eol
    {C::eraseScreen, nullptr, 0},           // 18 eos
    {C::cursorOn, nullptr, 0},              // 19 kon
    {C::up, nullptr, 0},                    // 1A up
    {nullptr, C::show, 0x1B},               // 1B
    {C::eraseUnprotected, nullptr, 0},      // 1C eu
    {nullptr, C::attrOn, 0x04},             // 1D bon
    {nullptr, C::attrOff, 0x04},            // 1E boff
    {nullptr, C::show, 0x1F},               // 1F
}};

// The screen commands a plain terminal window runs itself; the view adds the others.
constexpr std::array<CWSWnd::CommandEntry, kCommandCount> kCommandTable = [] {
    std::array<CWSWnd::CommandEntry, kCommandCount> t{};
    t[MON].plain = C::monitorOn;
    t[MOFF].plain = C::monitorOff;
    t[DCA].withData = C::cursorAddress;
    t[ALFA_COLOR].withData = C::colours;
    t[ORVEX_ATTR].withData = C::attributes;
    t[CURSOR_SHAPE].withData = C::cursorShape;
    t[c90_COLOR].withData = C::colours;
    // Quiet commands run inside an open run of output without ending it. Entries not listed here
    // stay loud and go through runLoudCommand, even when they have no handler.
    for (int command : {MON, MOFF, DCA, ALFA_COLOR, ORVEX_ATTR, CURSOR_SHAPE, c90_COLOR})
        t[size_t(command)].quiet = true;
    return t;
}();

} // namespace

CWSWnd::CWSWnd(uint16_t cols, uint16_t rows, uint32_t windowNumber, WSWndShared &shared, WSWndOwner owner)
    : m_shared(shared), m_owner(std::move(owner)), m_number(windowNumber), m_buffer(cols, rows), m_commands(kCommandTable),
      m_cols(m_buffer.cols()), m_rows(m_buffer.rows()), m_configCols(m_cols),
      m_configRows(m_rows), m_visibleCols(m_cols), m_visibleRows(m_rows)
{
    // Colour 15 on 0 for the plain state, as the blank cell of a new buffer reads.
    SetAttrColors(7, 0, 0, 7);
    // Sets the line length and write limit that WriteText and AdvanceCursor read, so it must run
    // before any output.
    sizesChanged();
}

// EndOutput calls through caretHeldBy from whichever window runs next, so the pointer must not
// outlive this window.
CWSWnd::~CWSWnd()
{
    // The display is gone with the derived window: nothing is told.
    if (m_shared.caretHeldBy == this)
        m_shared.caretHeldBy = nullptr;
}

void CWSWnd::PutChar(uint8_t c)
{
    // The batch is flushed only when a further byte needs room, so it may stay completely full
    // between calls.
    if (c >= 0x20 || m_shared.monitorDisplay) {
        if (m_shared.batchCount == WSWndShared::kBatchSize)
            FlushOutput(false);
        m_shared.batch[m_shared.batchCount++] = c;
        return;
    }
    // The flush is also needed with an empty batch when this window's run is not open, because
    // FlushOutput ends the selection as well.
    if (m_shared.batchCount != 0 || !inOwnRun())
        FlushOutput(false);
    holdCaret();
    runControl(c);
}

void CWSWnd::PutText(std::span<const uint8_t> run)
{
    // Inside a run of output nothing comes between a run and the flush that would write it: it
    // is written at once, with the attribute and at the cursor the flush would use.
    if (m_shared.batchCount == 0 && inOwnRun())
        WriteText(run, false);
    else if (m_shared.batchCount + run.size() > WSWndShared::kBatchSize)
        putPastTheBatch(run);
    else
        appendToBatch(run);
}

// Written in order as through the batch; a long run skips the copy.
void CWSWnd::putPastTheBatch(std::span<const uint8_t> run)
{
    // Earlier bytes go out first, whichever way the new run takes, so the order on screen stays
    // the order of arrival. A run of exactly kBatchSize still fits the emptied batch.
    FlushOutput(false);
    if (run.size() > WSWndShared::kBatchSize)
        WriteText(run, false);
    else
        appendToBatch(run);
}

// The caller must have made sure that the run fits behind batchCount; nothing is checked here.
void CWSWnd::appendToBatch(std::span<const uint8_t> run)
{
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (run.empty())
        return;
    const size_t at = m_shared.batchCount;
    m_shared.batchCount += run.size();
    std::memcpy(m_shared.batch.data() + at, run.data(), run.size());
}

void CWSWnd::runControl(uint8_t c)
{
    // The mask keeps the index inside the 32 entries. Each entry has exactly one of the two
    // handlers, so plain needs no null check: 0x02 calls attrOn with 0x10, 0x0D calls
    // carriageReturn.
    const ControlEntry &e = kControlTable[c & 0x1F];
    if (e.withArg)
        e.withArg(*this, e.arg);
    else
        e.plain(*this);
}

void CWSWnd::ExecCommand(int command, EmuData &data)
{
    // Inside this window's run the selection is ended, the caret hidden and the batch mostly empty.
    if (m_shared.batchCount != 0 || !inOwnRun()) [[unlikely]]
        startCommand(command, data);
    else
        runCommand(command, data);
}

void CWSWnd::startCommand(int command, EmuData &data)
{
    FlushOutput(false);
    // Only a quiet command opens a run, since a loud one would end it again at once. The range is
    // tested here as well because the table is indexed before runCommand makes its own check.
    if (command > 0 && command < kCommandCount && m_commands[size_t(command)].quiet)
        holdCaret();
    runCommand(command, data);
}

void CWSWnd::runCommand(int command, EmuData &data)
{
    // Command 0 and numbers outside the table are ignored without any effect on the caret.
    if (command <= 0 || command >= kCommandCount)
        return;
    const CommandEntry &e = m_commands[size_t(command)];
    // backToSync sends even a quiet entry the loud way, because only that path asks the engine to
    // leave async mode.
    if (!e.quiet || e.backToSync) [[unlikely]]
        runLoudCommand(e, data);
    else if (e.withData)
        e.withData(*this, data);
    else if (e.plain)
        e.plain(*this);
}

// A handler that may paint, wait or call out sees the caret as around every command: hidden while
// it runs, shown after it, and the run before it ended.
void CWSWnd::runLoudCommand(const CommandEntry &e, EmuData &data)
{
    // Closing the run first applies its pending caret move and shows the caret; only then is it
    // hidden for the handler, so the hide and show calls stay paired.
    EndOutput();
    m_display->showCaret(false);
    if (e.withData)
        e.withData(*this, data);
    else if (e.plain)
        e.plain(*this);
    // The condition covers both tests before the ?, so the engine is asked for only when the entry
    // wants it and the owner supplied a way to get it; a null engine is accepted too.
    if (EmuClass *engine = e.backToSync && m_owner.engine ? m_owner.engine() : nullptr)
        engine->RequestAsyncMode(false);
    // A command the handler ran in turn may have opened a run.
    EndOutput();
    m_display->showCaret(true);
}

void CWSWnd::startHoldingCaret()
{
    // Ends the run of whichever window holds the caret before this one takes over, so at most one
    // window per shared state has its caret held.
    EndOutput();
    m_display->showCaret(false);
    m_shared.caretHeldBy = this;
}

void CWSWnd::EndOutput()
{
    // Acts on the window that holds the caret, which need not be this one. The holder is cleared
    // before the display is called, so a nested call finds no run to end.
    CWSWnd *held = std::exchange(m_shared.caretHeldBy, nullptr);
    if (!held)
        return;
    // The caret is placed before it is shown, so it does not appear at its old position first.
    // However often the cursor moved during the run, the display is told once here.
    if (std::exchange(held->m_caretChanged, false))
        held->m_display->placeCaret();
    held->m_display->showCaret(true);
}

void CWSWnd::FlushOutput(bool paintNow)
{
    if (!inOwnRun())
        m_display->endSelection();
    if (m_shared.batchCount != 0) {
        const size_t n = m_shared.batchCount;
        // The count is reset before the write, so a flush reached from inside WriteText would not
        // write the same bytes again.
        m_shared.batchCount = 0;
        WriteText({m_shared.batch.data(), n}, false);
    }
    // paintNow closes the run and brings the caret back; the text has been written either way.
    if (paintNow)
        EndOutput();
}


// A frozen window does not draw. With deferredRepaint set, a window that shows its whole buffer
// gathers its writes into a repaint, while one that shows only part of it still draws at once.
bool CWSWnd::drawsNow() const
{
    return m_live && !(m_shared.deferredRepaint && m_visibleCols == m_cols && m_visibleRows == m_rows);
}

// The short path takes text that ends before the last column, so it never has to wrap. With a
// write limit of 80 and the cursor at column 10, room is 69: 69 characters leave the cursor at 79,
// while a 70th would fill the last column and needs the parked cursor of the long path.
void CWSWnd::WriteText(std::span<const uint8_t> text, bool notify)
{
    // Most writes are a word that ends before the line's last column, drawn at once.
    const int room = int(m_rowWriteEnd) - 1 - int(m_col);
    if (m_pendingWrap || text.empty() || text.size() > size_t(std::max(room, 0)) || m_row >= m_rows ||
        !drawsNow()) [[unlikely]] {
        writeAcrossLines(text, notify);
        return;
    }
    // The low four attribute bits select one of 16 colour bytes, which becomes the high byte of
    // the cell: a colour byte of 0x0F gives 0x0F00, with the character below it.
    m_buffer.WriteInRow(m_col, m_row, uint16_t(m_attrMap[m_attr & 0x0F] << 8), text);
    // Drawing comes before AdvanceCursor because it needs the position where the text began.
    m_display->drawCells(m_col, m_row, uint16_t(text.size()));
    AdvanceCursor(unsigned(text.size()));
}

void CWSWnd::writeAcrossLines(std::span<const uint8_t> text, bool /*notify*/)
{
    const bool drawNow = drawsNow();
    const uint16_t attrWord = uint16_t(m_attrMap[m_attr & 0x0F] << 8);
    const uint16_t firstCol = m_col, firstRow = m_row;
    while (!text.empty()) {
        // A wrap left by the previous text happens only now that another character follows, so a
        // line filled exactly does not scroll the screen early. LineFeed clears the flag.
        if (m_pendingWrap) {
            m_col = 0;
            LineFeed();
        }
        const uint16_t len = lineLength();
        const size_t room = len > m_col ? size_t(len - m_col) : 0;
        // Each pass writes at most to the end of the line. With 80 columns and the cursor at 75,
        // ten characters go out as five at 75-79, which parks the cursor, then five at 0-4 of the
        // next row.
        const size_t n = std::min(text.size(), room);
        // Without room nothing would be consumed, so the loop has to stop here.
        if (n == 0)
            break;
        m_buffer.WriteChars(m_col, m_row, attrWord, text.first(n));
        if (drawNow)
            m_display->drawCells(m_col, m_row, uint16_t(n));
        AdvanceCursor(unsigned(n));
        text = text.subspan(n);
    }
    if (!drawNow)
        repaint(firstRow == m_row ? CellRect{firstCol, firstRow, m_col, m_row}
                                  : CellRect{0, firstRow, m_cols - 1, m_row});
}

// Also serves the control that moves right, so a plain cursor move can park past the last column
// just as text does.
void CWSWnd::AdvanceCursor(unsigned count)
{
    // Steps before the last column; most advances stay inside them.
    const int room = std::max(0, int(lineLength()) - 1 - int(m_col));
    if (count <= unsigned(room))
        m_col = uint16_t(m_col + count);
    else
        advanceAcrossLines(count);
    keepCursorVisible();
}

// Each turn uses up the rest of one line. With length 80 and the cursor at 78, room is 1: a count
// of 1 gives column 79, 2 parks at 80 with the wrap pending, and 3 feeds a line and ends in column
// 1.
void CWSWnd::advanceAcrossLines(unsigned count)
{
    const int len = lineLength();
    while (count > 0) {
        int room = std::max(0, len - 1 - int(m_col));
        if (count <= unsigned(room)) {
            m_col = uint16_t(m_col + count);
            return;
        }
        if (count == unsigned(room) + 1) {
            // The cursor stands past the end until the next character starts a new line.
            m_col = uint16_t(len);
            m_pendingWrap = true;
            return;
        }
        count -= unsigned(room) + 1;
        m_col = 0;
        LineFeed();
    }
}

// On the last row the current attribute decides: with kAttrNoScroll the cursor goes to row 0 and
// nothing scrolls, otherwise the buffer scrolls from row 0 and the cursor stays on the last row.
void CWSWnd::LineFeed()
{
    m_pendingWrap = false;
    if (m_row + 1 < m_rows)
        ++m_row;
    else if (m_attr & kAttrNoScroll)
        m_row = 0;
    else
        ScrollLinesAt(GetBlankCell(), true, 0);
    keepCursorVisible();
}

void CWSWnd::CarriageReturn()
{
    m_pendingWrap = false;
    m_col = 0;
    caretChanged();
}

// Out-of-range values are treated differently: a column falls back to 0, a row to the last one. In
// an 80 by 25 buffer, (90, 30) becomes (0, 24).
void CWSWnd::SetCursorPos(uint16_t col, uint16_t row)
{
    m_col = col < m_cols ? col : 0;
    m_row = row < m_rows ? row : uint16_t(m_rows ? m_rows - 1 : 0);
    m_pendingWrap = false;
    keepCursorVisible();
}

// m_col may stand one past the line while a wrap is pending, so code that addresses cells takes
// the position from here: 80 reads as 79 in 80 columns.
CWSWnd::Pos CWSWnd::GetCursorPos() const
{
    return {std::min<uint16_t>(m_col, m_cols ? m_cols - 1 : 0),
            std::min<uint16_t>(m_row, m_rows ? m_rows - 1 : 0)};
}

void CWSWnd::cursorBack()
{
    m_pendingWrap = false;
    const uint16_t len = lineLength();
    if (m_col > 0) {
        // From the parked position 80 this gives 79, the last character written. The minimum also
        // brings back a cursor that stood beyond a shorter line.
        m_col = std::min<uint16_t>(uint16_t(m_col - 1), uint16_t(len ? len - 1 : 0));
    } else if (m_row > 0) {
        // From column 0 the cursor goes to the end of the row above; at the top left it stays
        // where it is.
        --m_row;
        m_col = uint16_t(len ? len - 1 : 0);
    }
    keepCursorVisible();
}

void CWSWnd::cursorUp()
{
    m_pendingWrap = false;
    if (m_row > 0)
        --m_row;
    keepCursorVisible();
}

void CWSWnd::clearScreen()
{
    m_display->checkKbdLayout();
    m_attr = 0;
    // The erase starts at the cursor, so homing it first is what makes the whole screen clear.
    SetCursorPos(0, 0);
    EraseToEndOfScreen();
}

void CWSWnd::keepCursorVisible()
{
    // The rare case, out of line and in one call, keeps the common one free of a stack frame.
    if (m_originFollows) [[unlikely]]
        scrollToCursor();
    else
        caretChanged();
}

// Must follow every change to the buffer size, the visible size, the follow flags or the
// buffer-width mode, or writes would wrap and scroll by old limits.
void CWSWnd::sizesChanged()
{
    // With 132 buffer columns and 80 visible, lines wrap at 132 in buffer-width mode and at 80
    // otherwise.
    m_lineLength = m_bufferWidth ? m_cols : m_visibleCols;
    // The visible width can exceed the buffer, so the short write path is also capped at the
    // buffer's columns.
    m_rowWriteEnd = std::min(m_lineLength, m_cols);
    m_originFollows = (m_followV && m_visibleRows < m_rows) ||
                      (m_followH && m_bufferWidth && m_visibleCols < m_cols);
}

void CWSWnd::scrollToCursor()
{
    // Moves the origin just far enough to bring the cursor's row into view. With 25 of 50 rows
    // visible from row 0, a cursor on row 30 sets the origin to 30 - 25 + 1 = 6, which makes it
    // the bottom visible row.
    if (m_followV && m_visibleRows < m_rows) {
        const uint16_t row = std::min<uint16_t>(m_row, uint16_t(m_rows - 1));
        if (row < m_originRow)
            m_originRow = row;
        else if (row >= m_originRow + m_visibleRows)
            m_originRow = uint16_t(row - m_visibleRows + 1);
    }
    if (m_followH && m_bufferWidth && m_visibleCols < m_cols) {
        // A parked cursor stands one column past the buffer, so it is followed as if on the last
        // column.
        const uint16_t col = std::min<uint16_t>(m_col, uint16_t(m_cols - 1));
        if (col < m_originCol)
            m_originCol = col;
        else if (col >= m_originCol + m_visibleCols)
            m_originCol = uint16_t(col - m_visibleCols + 1);
    }
    caretChanged();
}

void CWSWnd::repaint(CellRect cells) { m_display->invalidate(cells); }

bool CWSWnd::ResizeBuffer(uint16_t cols, uint16_t rows)
{
    // On failure the recorded sizes stay as they were and still match the buffer.
    if (!m_buffer.Resize(cols, rows, GetBlankCell(), false))
        return false;
    m_cols = m_buffer.cols();
    m_rows = m_buffer.rows();
    sizesChanged();
    return true;
}

void CWSWnd::EraseToEndOfScreen()
{
    auto [col, row] = GetCursorPos();
    m_buffer.ClearToEnd(col, row, true, GetBlankCell());
    // Whole rows are repainted from the cursor's row down, including the cells to the left of the
    // cursor.
    repaint({0, row, m_cols - 1, m_rows - 1});
}

void CWSWnd::EraseUnprotected()
{
    // 0x0800 is bit 0x08 of a cell's colour byte, the one SetAttrColors adds to states without
    // kAttrHalf. Affected cells can lie anywhere, hence the full repaint.
    m_buffer.ReplaceMasked(GetBlankCell(), false, 0x0800);
    repaint({0, 0, m_cols - 1, m_rows - 1});
}

// The buffer changes before the display is told, so a display that reads cells back while
// scrolling finds the new ones.
void CWSWnd::ScrollLinesAt(Cell cell, bool deleteLine, uint16_t row)
{
    m_buffer.ScrollLines(cell, deleteLine, row, false);
    m_display->scrollRows(deleteLine, row);
}

void CWSWnd::ApplyScreenAttr(unsigned flags)
{
    m_buffer.SwapInvertAttrs(flags, false);
    repaint({0, 0, m_cols - 1, m_rows - 1});
}

void CWSWnd::ClearRect(const CellRect *cells)
{
    // A null pointer means the whole buffer. The left and top edges are clamped below; the loops
    // bound the right and bottom ones.
    CellRect r = cells ? *cells : CellRect{0, 0, m_cols - 1, m_rows - 1};
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    if (r.right < r.left || r.bottom < r.top)
        return;
    // A cell that holds the blank already looks the same cleared: only the cells that change
    // are drawn again (a screen cleared twice, as a session's start does, is drawn once).
    const Cell blank = GetBlankCell();
    for (int row = r.top; row <= r.bottom && row < m_rows; ++row) {
        // Each row gets one range from its first to its last differing cell: if only columns 5 and
        // 9 differ, 5 to 9 is repainted. The comparison has to precede FillRect, after which no
        // difference would be left to find.
        int first = -1, last = -1;
        for (int col = r.left; col <= r.right && col < m_cols; ++col)
            if (m_buffer.GetCellOr(blank, uint16_t(col), uint16_t(row)) != blank) {
                first = first < 0 ? col : first;
                last = col;
            }
        if (first >= 0)
            repaint({first, row, last, row});
    }
    m_buffer.FillRect(uint16_t(r.left), uint16_t(r.top), uint16_t(r.right - r.left + 1),
                      uint16_t(r.bottom - r.top + 1), blank);
}

// With repaintAll the whole buffer is cleared, text included, and not just its blank cells.
// Without it, only blanks made from now on use the new character.
void CWSWnd::SetFillChar(uint8_t c, bool repaintAll)
{
    if (c == m_fillChar)
        return;
    m_fillChar = c;
    if (repaintAll)
        ClearRect(nullptr);
}

Cell CWSWnd::GetBlankCell() const
{
    // Shade characters as the fill would hide the text; their blank is a space in colour 0xFF.
    if (m_fillChar >= 176 && m_fillChar <= 178)
        return 0xFF20;
    // Uses colour state 0 rather than the current attribute, so erased cells do not turn out
    // reversed or underlined. A colour byte of 0x0F and a space give 0x0F20.
    return Cell(m_attrMap[0] << 8 | m_fillChar);
}

void CWSWnd::CopyCellsFrom(const CWSWnd &other, CellRect cells, uint16_t col, uint16_t row)
{
    if (cells.right < cells.left || cells.bottom < cells.top)
        return;
    // The cells pass through a separate block, so source and target may overlap when both are the
    // same window.
    std::vector<Cell> block(size_t(cells.right - cells.left + 1) * size_t(cells.bottom - cells.top + 1));
    if (!other.m_buffer.GetRect(block.data(), cells))
        return;
    CellRect to{col, row, col + (cells.right - cells.left), row + (cells.bottom - cells.top)};
    m_buffer.PutRect(block.data(), to);
    repaint(to);
}

void CWSWnd::EnableUpdate(bool live)
{
    if (live) {
        // The screen showed the copy taken when it froze: the live cells are drawn again. A
        // screen that was live all along shows them already.
        const bool wasFrozen = !m_live;
        m_frozen.reset();
        m_live = true;
        caretChanged();
        if (wasFrozen)
            repaint({0, 0, m_cols - 1, m_rows - 1});
        return;
    }
    // Freezing twice keeps the first copy. Output still goes to m_buffer meanwhile, but drawsNow
    // holds back the drawing.
    if (!m_frozen) {
        m_frozen = std::make_unique<CScreenBuf>();
        m_frozen->Clone(m_buffer);
    }
    m_display->showCaret(false);
    m_live = false;
}

void CWSWnd::SetTitle(std::string_view title)
{
    std::string clean;
    for (char c : title)
        if (uint8_t(c) >= 0x20)
            clean.push_back(c);
    m_display->setTitle(clean);
}

// Builds the colour byte for each of the 16 attribute states, background in the high half and
// foreground in the low. With (7, 0, 0, 7) the plain state gives 0x0F and the reverse state 0x78.
void CWSWnd::SetAttrColors(uint8_t fn, uint8_t bn, uint8_t fa, uint8_t ba)
{
    for (unsigned s = 0; s < 16; ++s) {
        const bool reverse = s & kAttrReverse;
        const uint8_t bg = uint8_t(((reverse ? ba : bn) & 7) | ((s & kAttrBlink) ? 8 : 0));
        // Kept without the blink bit, so that it compares properly with a three-bit foreground.
        const uint8_t pairBg = (reverse ? ba : bn) & 7;
        uint8_t fg = (reverse ? fa : fn) & 7;
        if (s & kAttrUnderline) {
            // Underline shows as the pair's other colour.
            uint8_t other = (fg - 1) & 7;
            // Takes the colour one below unless that equals the background, else two below. With
            // (7, 0, 0, 7), underlined 7 on 0 becomes 6; reversed, 0 on 7 would become 7 and so
            // takes 6.
            fg = other == pairBg ? uint8_t((fg - 2) & 7) : other;
        }
        uint8_t a = uint8_t(bg << 4 | fg);
        // The bright bit marks states without kAttrHalf. Colour 0 on 0 is left at 0x00, since
        // brightening it would make hidden text visible.
        if (!(s & kAttrHalf) && a != 0)
            a |= 0x08;
        m_attrMap[s] = a;
    }
    SetAttr(m_attr);
}

void CWSWnd::colourSetUp(const EmuData &d)
{
    if (m_owner.genFlags && (m_owner.genFlags() & kGenFlagColorByAttrMap)) {
        // In this mode the data selects an existing state instead of redefining the map: the byte
        // is composed as in SetAttrColors and looked up. In the map built from (7, 0, 0, 7),
        // foreground 7 on 0 without half or blink gives 0x0F, state 0.
        uint8_t a = uint8_t((d[1] & 7) << 4 | (d[0] & 0x0F));
        if (!(m_attr & kAttrHalf))
            a |= 0x08;
        if (m_attr & kAttrBlink)
            a |= 0x80;
        auto at = std::find(m_attrMap.begin(), m_attrMap.end(), a);
        // The index replaces the whole attribute, including bits above the low four. A colour pair
        // that is not in the map leaves it unchanged.
        if (at != m_attrMap.end())
            m_attr = uint8_t(at - m_attrMap.begin());
        return;
    }
    SetAttrColors(d[0], d[1], d[2], d[3]);
}

// 0 hides the caret, 3 and 4 make it a line of height 1, and other values a block of full cell
// height; any nonzero value also turns it on.
void CWSWnd::cursorShape(uint8_t digit)
{
    if (digit == 0) {
        m_cursorOn = false;
    } else {
        m_caretHeight = digit == 3 || digit == 4 ? 1 : m_cellHeight;
        m_cursorOn = true;
    }
    caretChanged();
}

// Window 0 answers with its configured size, which ResizeBuffer does not touch; other windows
// answer with their buffer's size.
CWSWnd::Size CWSWnd::GetScreenSize() const
{
    return m_number ? Size{m_cols, m_rows} : Size{m_configCols, m_configRows};
}

CWSWnd::Size CWSWnd::GetVisibleSize() const
{
    // Here window 0 reports its buffer size, not the part on view.
    return m_number ? Size{m_visibleCols, m_visibleRows} : Size{m_cols, m_rows};
}

CWSWnd::Size CWSWnd::GetViewSize() const
{
    return m_bufferWidth ? Size{m_cols, m_visibleRows} : Size{m_visibleCols, m_visibleRows};
}

void CWSWnd::setVisibleSize(uint16_t cols, uint16_t rows)
{
    m_visibleCols = cols;
    m_visibleRows = rows;
    // The limits must be renewed first, because keepCursorVisible decides by m_originFollows
    // whether to scroll.
    sizesChanged();
    keepCursorVisible();
}

// Takes effect with the next cursor movement; the origin is not moved here.
void CWSWnd::setFollowCursor(bool horizontal, bool vertical)
{
    m_followH = horizontal;
    m_followV = vertical;
    sizesChanged();
}

void CWSWnd::SetBufferWidthMode(bool on)
{
    m_bufferWidth = on;
    sizesChanged();
}

} // namespace terminal
