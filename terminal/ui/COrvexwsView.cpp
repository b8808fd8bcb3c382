// The terminal view: output routing, the emulation messages, hold queue, muting, status line,
// reset, the profile's changes and the activation reports (sizes, fonts and painting in
// ViewPaint.cpp, the keyboard in ViewKeyboard.cpp).
#include "terminal/ui/COrvexwsView.h"

#include <cstdio>

#include "terminal/EmuClass.h"
#include "terminal/ScanCodes.h"
#include "terminal/ScreenSelection.h"
#include "terminal/ui/TerminalStrings.h"
#include "terminal/ui/ViewClock.h"

namespace terminal::ui {

namespace {

// Commands that run on the current output window rather than on the view.
constexpr bool runsOnOutputWindow(int n)
{
    // ExecCommand uses this list twice: to drop these commands while muted and to send them to
    // another output window.
    return n == MON || n == MOFF || n == DCA || n == ALFA_COLOR || n == ORVEX_ATTR ||
           n == CURSOR_SHAPE || n == c90_COLOR;
}

} // namespace

COrvexwsView::COrvexwsView(ViewHost &host, QWidget *parent)
    : QWidget(parent), CWSWnd(80, 25, 0, WSWndShared::process(), owner()),
      CWMObj(0, wCLASS_GENERIC, nullptr, uint32_t(nowMs())),
      m_host(host), m_keys(host), m_configCols(80), m_configRows(25)
{
    setDisplay(this);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background before painting, so the paint code has to cover every pixel
    // it is asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    RegisterTerminalStrings();
    installCommandHandlers();
    m_mapper.SetDisplayFlags(m_host.genFlags());
    m_bMouseSupport = m_host.mouseSupport();
    // A profile's font nearly always comes before the view is shown: this one is measured only
    // if it is still the font when the view is first shown or its cells composed.
    m_profileFont.face = "Courier New";
    m_profileFont.height = -14;
    m_fontPending = true;
    resize(screenPixels());
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] { ToggleBlink(); });
    m_printOffTimer = m_host.makeTimer([this] { onPrintOffDelay(); });
    // The helpers take a reference to this view, so they are made after the base classes and the
    // settings above. outputWindow copes with m_windows still being null until then.
    m_windows = std::make_unique<ViewWindows>(*this);
    m_rwm = std::make_unique<ViewRwm>(*this, m_host);
    CWMObj::SetDesktop(&m_desktop);
}

// The child windows go first, while the view they refer to is still whole. The process-wide
// selection is ended only if this view owns it, and the engine is told to forget the view so that
// it keeps no dangling pointer.
COrvexwsView::~COrvexwsView()
{
    m_windows.reset();
    CWMObj::SetDesktop(nullptr);
    if (ScreenSelection::process().owner() == this)
        ScreenSelection::process().end();
    if (m_pEmu)
        m_pEmu->SetView(nullptr);
}

// Sends Ctrl down, letter down, letter up, Ctrl up, so the letter lies wholly within the time Ctrl
// is held.
void COrvexwsView::SendCtrlKey(uint8_t letterMakeCode)
{
    const uint8_t bytes[] = {keys::kCtrl, letterMakeCode, uint8_t(letterMakeCode | keys::kBreak),
                             uint8_t(keys::kCtrl | keys::kBreak)};
    m_host.emulationSend(bytes, m_host.charPacing());
}

void COrvexwsView::traceWindows(std::string_view text)
{
    constexpr uint32_t kTraceWindowCommands = 128;
    if (m_host.isOptionOn(kTraceWindowCommands))
        m_host.trace(text);
}

WSWndOwner COrvexwsView::owner()
{
    // The lambdas read the members at each call instead of copying them. The constructor passes
    // them to a base class before m_host and m_pEmu are set up, so they must not be called until
    // then; later calls see a changed engine.
    return {[this] { return m_host.genFlags(); }, [this] { return m_pEmu; }};
}

void COrvexwsView::SetEmulator(EmuClass *engine)
{
    m_pEmu = engine;
    if (engine)
        engine->SetView(this);
}

// ---- Output routing ------------------------------------------------------------------------

void COrvexwsView::PutChar(uint8_t c)
{
    // The order of these tests decides who gets the byte: muting drops it, then print capture,
    // status line and another output window claim it in turn. Muting applies only on a serial
    // line.
    if (m_host.serialLine() && m_wMute)
        return;
    if (m_bPrintCapture) {
        PrintChars({&c, 1});
        return;
    }
    // The status line is the view's, whatever window the host writes to otherwise.
    if (m_bStatusMode) {
        if (c >= 0x20) {
            // Pending screen output is written before the status text, which goes straight into
            // the buffer. Control bytes take the base class's path instead.
            FlushOutput(false);
            writeStatusChars({&c, 1});
        } else {
            CWSWnd::PutChar(c);
        }
        return;
    }
    if (CWSWnd &out = outputWindow(); &out != this) {
        out.PutChar(c);
        return;
    }
    CWSWnd::PutChar(c);
}

void COrvexwsView::PutText(std::span<const uint8_t> run)
{
    if (m_host.serialLine() && m_wMute)
        return;
    if (m_bPrintCapture) {
        PrintChars(run);
        return;
    }
    if (m_bStatusMode) {
        FlushOutput(false);
        // The run is written without a test for control bytes, unlike in PutChar, so callers must
        // pass printable text only.
        writeStatusChars(run);
        return;
    }
    if (CWSWnd &out = outputWindow(); &out != this) {
        out.PutText(run);
        return;
    }
    CWSWnd::PutText(run);
}

void COrvexwsView::ExecCommand(int command, EmuData &block)
{
    // The range check comes first because command indexes commandTable. Commands not marked as
    // muted still run, so the state they set stays current while output is dropped.
    if (m_host.serialLine() && m_wMute && command > 0 && command < kCommandCount &&
        (runsOnOutputWindow(command) || commandTable()[size_t(command)].muted))
        return;
    // Under the print capture and on the status line every command is the view's own.
    CWSWnd &out = outputWindow();
    if (&out != this && !m_bPrintCapture && !m_bStatusMode && command > 0 && command < kCommandCount &&
        runsOnOutputWindow(command)) {
        out.ExecCommand(command, block);
        return;
    }
    CWSWnd::ExecCommand(command, block);
}

CWSWnd &COrvexwsView::outputWindow()
{
    // m_windows is null early in the constructor and during destruction; the view itself then
    // takes the output.
    CWSWnd *out = m_windows ? m_windows->registry().outputWindow() : nullptr;
    return out ? *out : *this;
}

void COrvexwsView::FlushOutput(bool paintNow)
{
    if (CWSWnd &out = outputWindow(); &out != this) {
        out.FlushOutput(paintNow);
        return;
    }
    // The changed cells are painted with the window's next frame, now as at any other time.
    CWSWnd::FlushOutput(paintNow);
}

bool COrvexwsView::PostMessage(EmuMessage &message)
{
    // The event loop may paint before the message runs.
    EndOutput();
    // The message is moved out of the caller's object, which must not rely on its contents
    // afterwards. The shared holder keeps it alive until the queued call runs; Qt discards that
    // call if the view is destroyed first.
    auto held = std::make_shared<EmuMessage>(std::move(message));
    QMetaObject::invokeMethod(this, [this, held] { OnEmulationMessage(*held); }, Qt::QueuedConnection);
    return true;
}

void COrvexwsView::OnEmulationMessage(EmuMessage &message)
{
    switch (message.message) {
    case WM_CAR_EMULATE:
        // A message without a data block carries a single character in wParam.
        if (!message.data) {
            // Only commands marked as held wait during a hold; characters and other commands run
            // at once and may overtake them.
            PutChar(uint8_t(message.wParam));
        } else if (m_nHold != 0 && message.wParam < unsigned(kCommandCount) &&
                   commandTable()[message.wParam].held) {
            beep();
            m_held.push_back({WM_CAR_EMULATE, int(message.wParam), std::move(message.data)});
        } else {
            ExecCommand(int(message.wParam), *message.data);
        }
        break;
    case WM_BUF_EMULATE:
        if (message.bytes.empty())
            PutChar(uint8_t(message.wParam));
        // Each byte goes through PutChar, so a command or mode change between messages is
        // respected by the same routing as for single characters.
        for (uint8_t b : message.bytes)
            PutChar(b);
        break;
    case WM_FLUSHWIN:
        FlushOutput(true);
        break;
    }
    EndOutput();
}

void COrvexwsView::QueueHeldMessage(uint32_t message, int command, const EmuData &block)
{
    m_held.push_back({message, command, std::make_unique<EmuData>(block)});
}

void COrvexwsView::HoldEmulation(int delta)
{
    // Holds nest and the count never drops below zero: after two holds, one release leaves the
    // count at 1 and nothing is replayed.
    m_nHold = int16_t(std::max(0, m_nHold + delta));
    if (m_nHold != 0)
        return;
    if (m_pEmu)
        m_pEmu->RequestAsyncMode(false);
    // Replayed in arrival order before the caller goes on, as sent messages would be.
    while (!m_held.empty()) {
        // Taken off the queue before it runs, so a nested release cannot replay the same message
        // twice.
        HeldMessage h = std::move(m_held.front());
        m_held.pop_front();
        EmuMessage m;
        m.message = h.message;
        m.wParam = uint32_t(h.command);
        m.data = std::move(h.data);
        OnEmulationMessage(m);
    }
}

// Mutes are counted: two need two releases, while reset clears them all at once and wins over
// mute. Nothing happens on a line that is not serial, nor when there is no mute to release.
void COrvexwsView::MuteTerminal(bool mute, bool reset)
{
    if (!m_host.serialLine())
        return;
    const bool wasMuted = m_wMute != 0;
    if (!wasMuted && (!mute || reset))
        return;
    if (wasMuted && !mute && !reset)
        FlushOutput(false);
    if (reset)
        m_wMute = 0;
    else if (mute)
        ++m_wMute;
    else if (m_wMute)
        --m_wMute;
    // Text accepted before the mute is still written; only what arrives later is dropped.
    if (mute && !reset)
        FlushOutput(false);
    // Traced only when the state flips, so going from 2 to 1 leaves no entry.
    if (wasMuted != (m_wMute != 0))
        m_host.trace(m_wMute ? "MUTED ON" : "muted OFF");
}

void COrvexwsView::ResetScreen(unsigned message)
{
    // Nothing the host made on the screen outlives it: its windows close, its mouse reports end.
    if (m_windows)
        m_windows->registry().KillChildren(false);
    SetAttrColors(7, 1, 7, 4);
    ClearRect(nullptr);
    CWSWnd::SetCursorPos(0, 0);
    // The pair wipes the status row: switching on fills it with blanks, and switching off restores
    // the screen's attribute and colours.
    StatusLineOn();
    StatusLineOff();
    MouseOff();
    if (message) {
        const std::string text = m_host.resourceText(message);
        const Size size = GetScreenSize();
        // A text as wide as the screen or wider is not shown. Otherwise it is centred: 20
        // characters on 80 columns start at column 30. Writing to the buffer leaves the cursor
        // alone but needs the explicit invalidate.
        if (!text.empty() && text.size() < size.cols) {
            const uint16_t col = uint16_t((size.cols - text.size()) / 2);
            buffer().WriteChars(col, uint16_t(size.rows / 2), uint16_t(attrMap()[0] << 8),
                                {reinterpret_cast<const uint8_t *>(text.data()), text.size()});
            invalidate({col, size.rows / 2, int(col + text.size()), size.rows / 2});
        }
        showCaret(false);
    } else {
        showCaret(true);
    }
    FlushOutput(true);
    if (message == kSessionEndedText && m_host.isConnected())
        m_host.changeState(0);
}

void COrvexwsView::EndHostSession()
{
    // Capture ends first, because while it lasts characters go to PrintChars and not to the
    // screen.
    EndPrintCapture();
    m_peripherals->CloseSessionWindows();
    ResetEmulation();
    ResetScreen(0);
}

void COrvexwsView::ResetEmulation()
{
    if (m_pEmu)
        m_pEmu->Reset();
    MouseOff();
    EmuData top;
    onQwsTop(top);
}

// ---- Status line ---------------------------------------------------------------------------

uint16_t COrvexwsView::usableRows() const
{
    const uint16_t rows = buffer().rows();
    // The last row is set aside for the status line, so 25 rows leave 24. A buffer of one row
    // gives nothing up.
    return m_bStatusReserved && rows > 1 ? uint16_t(rows - 1) : rows;
}

void COrvexwsView::StatusLineOn()
{
    if (!m_bStatusReserved)
        return;
    // Saved only on entry. A second call while the mode is on would otherwise store the status
    // line's own colours as the screen's.
    if (!m_bStatusMode) {
        m_bySavedAttr = attrState();
        m_savedAttrMap = attrMap();
    }
    m_wStatusCol = 0;
    m_bStatusMode = true;
    SetAttr(0);
    const uint16_t row = uint16_t(buffer().rows() - 1);
    // A cell holds the attribute in its high byte and the character in its low byte: a map entry
    // of 0x07 gives 0x0720.
    const Cell blank = Cell(m_savedAttrMap[m_bySavedAttr & 0x0F] << 8 | ' ');
    buffer().FillRect(0, row, buffer().cols(), 1, blank);
    invalidate({0, row, buffer().cols() - 1, row});
}

void COrvexwsView::StatusLineOff()
{
    if (!m_bStatusReserved || !m_bStatusMode)
        return;
    // Must run while the mode is still on, so that pending output is finished under the status
    // line's attributes.
    FlushOutput(false);
    m_bStatusMode = false;
    // The colours the host gave the status line end with it.
    RestoreAttrMap(m_savedAttrMap);
    SetAttr(m_bySavedAttr);
}

void COrvexwsView::writeStatusChars(std::span<const uint8_t> text)
{
    const uint16_t cols = buffer().cols();
    const uint16_t row = uint16_t(buffer().rows() - 1);
    // Text past the right edge is cut: at column 75 of 80, ten characters become five.
    // AdvanceCursor then stops at column 79, so each later run puts its first character there
    // again.
    const size_t n = std::min<size_t>(text.size(), m_wStatusCol < cols ? size_t(cols - m_wStatusCol) : 0);
    if (n == 0)
        return;
    buffer().WriteChars(m_wStatusCol, row, uint16_t(attrMap()[attrState() & 0x0F] << 8), text.first(n));
    drawCells(m_wStatusCol, row, uint16_t(n));
    AdvanceCursor(unsigned(n));
}

// ---- CWSWnd overrides ----------------------------------------------------------------------

CWSWnd::Size COrvexwsView::GetScreenSize() const
{
    // Based on the configured size, whereas GetVisibleSize uses the size the buffer has now.
    const uint16_t rows = m_bStatusReserved && m_configRows > 1 ? uint16_t(m_configRows - 1) : m_configRows;
    return {m_configCols, rows};
}

CWSWnd::Size COrvexwsView::GetVisibleSize() const { return {buffer().cols(), usableRows()}; }

CWSWnd::Size COrvexwsView::GetViewSize() const
{
    Size s = CWSWnd::GetViewSize();
    if (m_bStatusReserved && s.rows > 1)
        --s.rows;
    return s;
}

CWSWnd::Pos COrvexwsView::GetCursorPos() const
{
    if (m_bStatusMode)
        return {std::min<uint16_t>(m_wStatusCol, uint16_t(buffer().cols() - 1)), uint16_t(buffer().rows() - 1)};
    Pos p = CWSWnd::GetCursorPos();
    // A cursor left on the reserved row, for instance after the status line was set up, is pulled
    // back to the last usable row. The correction is written to the base class, so this const
    // getter can change the cursor.
    if (m_bStatusReserved && p.row >= usableRows() && p.row > 0) {
        p.row = uint16_t(usableRows() - 1);
        const_cast<COrvexwsView *>(this)->CWSWnd::SetCursorPos(p.col, p.row);
    }
    return p;
}

void COrvexwsView::SetCursorPos(uint16_t col, uint16_t row)
{
    // Placing the cursor is also one of the ways out of the status line.
    CWSWnd::SetCursorPos(col, row);
    StatusLineOff();
}

void COrvexwsView::LineFeed()
{
    // The screen's cursor moves; status-line text goes on where it stood (a CR ends it).
    const Pos p = CWSWnd::GetCursorPos();
    const uint16_t limit = usableRows();
    if (p.row + 1 < limit)
        CWSWnd::SetCursorPos(p.col, uint16_t(p.row + 1));
    else if (attrState() & kAttrNoScroll)
        CWSWnd::SetCursorPos(p.col, 0);
    else {
        ScrollLinesAt(GetBlankCell(), true, 0);
        CWSWnd::SetCursorPos(p.col, uint16_t(limit - 1));
    }
}

void COrvexwsView::CarriageReturn()
{
    if (m_bStatusMode) {
        StatusLineOff();
        return;
    }
    CWSWnd::CarriageReturn();
}

void COrvexwsView::EraseToEndOfScreen()
{
    const Pos p = GetCursorPos();
    if (p.col == 0 && p.row == 0 && !m_bStatusMode) {
        // A cleared screen goes into the history as if it had scrolled away.
        const size_t before = m_history.size();
        m_history.pushScreen(buffer(), usableRows(), GetBlankCell());
        keepRows(m_history.size() - before);
    }
    buffer().ClearToEnd(p.col, p.row, m_bStatusReserved, GetBlankCell());
    invalidate({0, p.row, buffer().cols() - 1, buffer().rows() - 1});
}

void COrvexwsView::EraseUnprotected()
{
    buffer().ReplaceMasked(GetBlankCell(), m_bStatusReserved, 0x0800);
    markAllDirty();
}

void COrvexwsView::ScrollLinesAt(Cell cell, bool deleteLine, uint16_t row)
{
    // Only a row leaving the top of the screen belongs in the history. It must be saved before
    // ScrollLines overwrites it.
    if (deleteLine && row == 0 && !m_bStatusMode) {
        m_history.push(buffer(), 0);
        keepRows(1);
    }
    buffer().ScrollLines(cell, deleteLine, row, m_bStatusReserved);
    scrollRows(deleteLine, row);
}

void COrvexwsView::ApplyScreenAttr(unsigned flags)
{
    buffer().SwapInvertAttrs(flags, m_bStatusReserved);
    markAllDirty();
}

void COrvexwsView::AdvanceCursor(unsigned count)
{
    if (m_bStatusMode) {
        // Stops at the last column, so GetCursorPos and writeStatusChars never see a column beyond
        // the buffer.
        m_wStatusCol = uint16_t(std::min<unsigned>(m_wStatusCol + count, buffer().cols() - 1u));
        return;
    }
    CWSWnd::AdvanceCursor(count);
}

// ---- Profile changes -----------------------------------------------------------------------

namespace {
bool g_blockMode = false; // the profile's block mode, as the whole program reads it
}

bool COrvexwsView::blockMode() { return g_blockMode; }

void COrvexwsView::OnProfileChange(int code)
{
    const ViewProfile *p = m_host.profile();
    if (!p)
        return;
    TerminalColorTables &tables = TerminalColorTables::process();
    switch (code) {
    case 1:
        tables.palette = p->colors;
        markAllDirty();
        break;
    case 6:
        followCaret();
        break;
    case 7:
        ApplyFont(p->font, p->fontAdjust);
        break;
    case 8:
        ResizeScreen(p->cols, p->rows, true);
        // Without a connection the new size is painted at once instead of waiting for the event
        // loop.
        if (!m_host.isConnected())
            QWidget::repaint();
        break;
    case 9:
        // Mode display: control bytes are shown as characters instead of acting.
        if (m_pEmu)
            m_pEmu->setMode(p->hideModeDisplay ? kModeRaw : kModeNormal);
        WSWndShared::process().monitorDisplay = p->hideModeDisplay;
        break;
    case 10:
        setFollowCursor(p->coupleH, p->coupleV);
        break;
    // Applies the profile as a whole. The colour tables and attributes are set before
    // markAllDirty, so the repaint uses the new values.
    case 13:
        g_blockMode = p->blockMode;
        ApplyFont(p->font, p->fontAdjust);
        ResizeScreen(p->cols, p->rows, true);
        tables.palette = p->colors;
        tables.attrFore = p->attrFore;
        tables.attrBack = p->attrBack;
        setFollowCursor(p->coupleH, p->coupleV);
        SetAttrColors(7, 1, 7, 4);
        SetAttr(0);
        if (!m_host.isConnected())
            showCaret(false);
        markAllDirty();
        break;
    case 14:
        ApplyMouseSetting();
        // The font is applied again only if the fitting option really changed.
        if (p->fontAdjust != m_bFontAdjust)
            ApplyFont(p->font, p->fontAdjust);
        break;
    case 16:
        g_blockMode = p->blockMode;
        break;
    default:
        break;
    }
}

// ---- Activation reports -------------------------------------------------------------------

void COrvexwsView::SendBreakFKey(int n)
{
    // Pause make and break, then the F key: the host reads the pair as one report.
    const uint8_t k = uint8_t(n < 11 ? 58 + n : 76 + n);
    std::vector<uint8_t> bytes(keys::kPauseSequence.begin(), keys::kPauseSequence.end());
    bytes.push_back(k);
    bytes.push_back(uint8_t(k | keys::kBreak));
    char note[64];
    std::snprintf(note, sizeof note, "\n...[Break+F%dScan]...(IN)>>>>>>>\n", n);
    m_host.trace(note);
    // On a serial line the host reads the report apart from what went just before it.
    rwmp().Pacer();
    m_host.emulationSend(bytes, 0);
    std::snprintf(note, sizeof note, "\n...[Break+F%dScan]...(OUT)>>>>>>>\n", n);
    m_host.trace(note);
}

void COrvexwsView::RequestHostReport()
{
    // Static, so all views share one limit of a report every three seconds. The flag lets the
    // first report through even if the clock still reads less than 3000.
    static bool sent = false;
    static uint64_t lastReport = 0;
    if (!m_host.isConnected() || m_host.hostTestRunning() || !m_keysDown.empty())
        return;
    const uint64_t now = nowMs();
    if (sent && now - lastReport < 3000)
        return;
    sent = true;
    // Set before sending, so a request arriving during the send is already refused.
    lastReport = now;
    SendBreakFKey(9);
}

void COrvexwsView::ReportActiveSession()
{
    // Sending lights and keys pumps messages; a second activation meanwhile reports nothing.
    static bool reporting = false;
    m_host.trace(m_bSkipGetFocus ? "\nReportActiveSession()->m_bSkipGetFocus=TRUE"
                                 : "\nReportActiveSession()->m_bSkipGetFocus=FALSE");
    if (m_bSkipGetFocus || reporting)
        return;
    reporting = true;
    if (m_host.isConnected()) {
        m_host.trace("\nReportActiveSession()\n");
        m_host.updateLights();
        // The level doubles as the function key's number; level 0 sends nothing.
        if (const int level = m_host.hostLevel()) {
            m_dwActivateTick = nowMs();
            SendBreakFKey(level);
        }
    }
    // A font that no longer gives the window's cell (another screen, a fit that was missed) is
    // applied again.
    if (cellSize() != cellForFont(m_shownFont, fitsToWindow()))
        OnProfileChange(7);
    // Further activations report nothing until this flag is cleared elsewhere. It is set even when
    // there was no connection.
    m_bSkipGetFocus = true;
    reporting = false;
}

} // namespace terminal::ui
