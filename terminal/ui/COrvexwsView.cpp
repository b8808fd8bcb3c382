// The terminal view: output routing, the emulation messages, hold queue, muting, status line,
// reset, sizes and fonts, painting of changed cells and the keyboard.
#include "terminal/ui/COrvexwsView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <chrono>
#include <cstdio>

#include "terminal/EmuClass.h"
#include "terminal/ScanCodes.h"
#include "terminal/ScreenSelection.h"
#include "terminal/ui/CellPainting.h"
#include "terminal/ui/QtKeys.h"
#include "terminal/ui/TerminalStrings.h"
#include "terminal/ui/ViewClock.h"

namespace terminal::ui {

namespace {

// Scan codes (low 7 bits) the view takes while no session is connected.
constexpr uint8_t kOfflineKeys[] = {0x01, 0x4D, 0x47, 0x4F, 0x51};

// Commands that run on the current output window rather than on the view.
constexpr bool runsOnOutputWindow(int n)
{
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
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    RegisterTerminalStrings();
    installCommandHandlers();
    m_mapper.SetDisplayFlags(m_host.genFlags());
    LogFont initial;
    initial.face = "Courier New";
    initial.height = -14;
    ApplyFont(initial, false);
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] { ToggleBlink(); });
    m_printOffTimer = m_host.makeTimer([this] { onPrintOffDelay(); });
    m_windows = std::make_unique<ViewWindows>(*this);
    m_rwm = std::make_unique<ViewRwm>(*this, m_host);
    CWMObj::SetDesktop(&m_desktop);
}

COrvexwsView::~COrvexwsView()
{
    m_windows.reset();
    CWMObj::SetDesktop(nullptr);
    if (ScreenSelection::process().owner() == this)
        ScreenSelection::process().end();
    if (m_pEmu)
        m_pEmu->SetView(nullptr);
}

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
    if (m_host.serialLine() && m_wMute)
        return;
    if (m_bPrintCapture) {
        PrintChars({&c, 1});
        return;
    }
    if (CWSWnd &out = outputWindow(); &out != this) {
        out.PutChar(c);
        return;
    }
    if (m_bStatusMode && c >= 0x20) {
        FlushOutput(0);
        writeStatusChars({&c, 1});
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
    if (CWSWnd &out = outputWindow(); &out != this) {
        out.PutText(run);
        return;
    }
    if (m_bStatusMode) {
        FlushOutput(0);
        writeStatusChars(run);
        return;
    }
    CWSWnd::PutText(run);
}

void COrvexwsView::ExecCommand(int command, EmuData &block)
{
    if (m_host.serialLine() && m_wMute && command > 0 && command < kCommandCount &&
        (runsOnOutputWindow(command) || commandTable()[size_t(command)].muted))
        return;
    CWSWnd &out = outputWindow();
    if (&out != this && command > 0 && command < kCommandCount && runsOnOutputWindow(command)) {
        out.ExecCommand(command, block);
        return;
    }
    CWSWnd::ExecCommand(command, block);
}

CWSWnd &COrvexwsView::outputWindow()
{
    CWSWnd *out = m_windows ? m_windows->registry().outputWindow() : nullptr;
    return out ? *out : *this;
}

void COrvexwsView::FlushOutput(int flag)
{
    if (CWSWnd &out = outputWindow(); &out != this) {
        out.FlushOutput(flag);
        return;
    }
    CWSWnd::FlushOutput(flag);
    if (flag == 1)
        paintPending();
}

bool COrvexwsView::PostMessage(EmuMessage &message)
{
    auto held = std::make_shared<EmuMessage>(std::move(message));
    QMetaObject::invokeMethod(this, [this, held] { OnEmulationMessage(*held); }, Qt::QueuedConnection);
    return true;
}

void COrvexwsView::OnEmulationMessage(EmuMessage &message)
{
    switch (message.message) {
    case WM_CAR_EMULATE:
        if (!message.data) {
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
        for (uint8_t b : message.bytes)
            PutChar(b);
        break;
    case WM_FLUSHWIN:
        FlushOutput(1);
        break;
    }
}

void COrvexwsView::QueueHeldMessage(uint32_t message, int command, const EmuData &block)
{
    m_held.push_back({message, command, std::make_unique<EmuData>(block)});
}

void COrvexwsView::HoldEmulation(int delta)
{
    m_nHold = int16_t(std::max(0, m_nHold + delta));
    if (m_nHold != 0)
        return;
    if (m_pEmu)
        m_pEmu->RequestAsyncMode(false);
    // Replayed in arrival order before the caller goes on, as sent messages would be.
    while (!m_held.empty()) {
        HeldMessage h = std::move(m_held.front());
        m_held.pop_front();
        EmuMessage m;
        m.message = h.message;
        m.wParam = uint32_t(h.command);
        m.data = std::move(h.data);
        OnEmulationMessage(m);
    }
}

void COrvexwsView::MuteTerminal(bool mute, bool reset)
{
    if (!m_host.serialLine())
        return;
    const bool wasMuted = m_wMute != 0;
    if (!wasMuted && (!mute || reset))
        return;
    if (wasMuted && !mute && !reset)
        FlushOutput(0);
    if (reset)
        m_wMute = 0;
    else if (mute)
        ++m_wMute;
    else if (m_wMute)
        --m_wMute;
    if (mute && !reset)
        FlushOutput(0);
    if (wasMuted != (m_wMute != 0))
        m_host.trace(m_wMute ? "MUTED ON" : "muted OFF");
}

void COrvexwsView::ResetScreen(unsigned message)
{
    SetAttrColors(7, 1, 7, 4);
    ClearRect(nullptr);
    CWSWnd::SetCursorPos(0, 0);
    StatusLineOn();
    StatusLineOff();
    if (message) {
        const std::string text = m_host.resourceText(message);
        const Size size = GetScreenSize();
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
    FlushOutput(1);
    if (message == kSessionEndedText && m_host.isConnected())
        m_host.changeState(0);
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
    return m_bStatusReserved && rows > 1 ? uint16_t(rows - 1) : rows;
}

void COrvexwsView::StatusLineOn()
{
    if (!m_bStatusReserved)
        return;
    if (!m_bStatusMode) {
        m_bySavedAttr = attrState();
        m_savedAttrMap = attrMap();
    }
    m_wStatusCol = 0;
    m_bStatusMode = true;
    SetAttr(0);
    const uint16_t row = uint16_t(buffer().rows() - 1);
    const Cell blank = Cell(m_savedAttrMap[m_bySavedAttr & 0x0F] << 8 | ' ');
    buffer().FillRect(0, row, buffer().cols(), 1, blank);
    invalidate({0, row, buffer().cols() - 1, row});
}

void COrvexwsView::StatusLineOff()
{
    if (!m_bStatusReserved || !m_bStatusMode)
        return;
    FlushOutput(0);
    m_bStatusMode = false;
    SetAttr(m_bySavedAttr);
}

void COrvexwsView::writeStatusChars(std::span<const uint8_t> text)
{
    const uint16_t cols = buffer().cols();
    const uint16_t row = uint16_t(buffer().rows() - 1);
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
    if (m_bStatusReserved && p.row >= usableRows() && p.row > 0) {
        p.row = uint16_t(usableRows() - 1);
        const_cast<COrvexwsView *>(this)->CWSWnd::SetCursorPos(p.col, p.row);
    }
    return p;
}

void COrvexwsView::SetCursorPos(uint16_t col, uint16_t row)
{
    CWSWnd::SetCursorPos(col, row);
    StatusLineOff();
}

void COrvexwsView::LineFeed()
{
    if (m_bStatusMode) {
        StatusLineOff();
        return;
    }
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
        update(); // the caret is drawn with each frame in its current shape
        break;
    case 7:
        ApplyFont(p->font, p->fontAdjust);
        break;
    case 8:
        ResizeScreen(p->cols, p->rows, true);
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
    m_host.emulationSend(bytes, 0);
    std::snprintf(note, sizeof note, "\n...[Break+F%dScan]...(OUT)>>>>>>>\n", n);
    m_host.trace(note);
}

void COrvexwsView::RequestHostReport()
{
    static bool sent = false;
    static uint64_t lastReport = 0;
    if (!m_host.isConnected() || m_host.hostTestRunning())
        return;
    const uint64_t now = nowMs();
    if (sent && now - lastReport < 3000)
        return;
    sent = true;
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
        if (const int level = m_host.hostLevel()) {
            m_dwActivateTick = nowMs();
            SendBreakFKey(level);
        }
    }
    m_bSkipGetFocus = true;
    reporting = false;
}

// ---- Sizes and fonts -----------------------------------------------------------------------

bool COrvexwsView::ResizeScreen(uint16_t cols, uint16_t rows, bool addStatusRow)
{
    const uint16_t f = uint16_t(rows + (addStatusRow ? 1 : 0));
    // A screen without columns or rows is no screen; such a size is refused like a failed one.
    if (cols == 0 || f == 0)
        return false;
    const uint16_t width = std::max(cols, m_host.minColumns());
    const uint16_t height = std::max(f, m_host.minRows());

    // The status line stays the last row whatever the new height.
    const uint16_t oldRows = buffer().rows(), oldCols = buffer().cols();
    std::vector<Cell> statusRow(oldCols);
    for (uint16_t c = 0; c < oldCols; ++c)
        statusRow[c] = buffer().GetCellOr(GetBlankCell(), c, uint16_t(oldRows - 1));
    if (!ResizeBuffer(width, height))
        return false;
    if (buffer().rows() != oldRows) {
        if (oldRows - 1 < buffer().rows())
            buffer().FillRect(0, uint16_t(oldRows - 1), buffer().cols(), 1, GetBlankCell());
        for (uint16_t c = 0; c < std::min(oldCols, buffer().cols()); ++c)
            buffer().PutCell(c, uint16_t(buffer().rows() - 1), statusRow[c]);
    }
    m_configCols = cols;
    m_configRows = f;
    m_bStatusReserved = true;
    setVisibleSize(buffer().cols(), buffer().rows());
    resize(cols * m_mapper.cellWidth(), f * m_mapper.cellHeight());
    markAllDirty();
    return true;
}

void COrvexwsView::ApplyFont(const LogFont &lf, bool autoFit)
{
    if (lf.height == 0 || lf.face.empty())
        return;
    m_profileFont = lf;
    m_bFontAdjust = autoFit;
    installFont(autoFit && width() > 0 && height() > 0);
    if (!autoFit)
        resize(m_configCols * m_mapper.cellWidth(), m_configRows * m_mapper.cellHeight());
}

void COrvexwsView::installFont(bool fitToWindow)
{
    // A hidden view does not have the size it will show (the frame places it when it is shown),
    // and each fit measures the font at every height it tries: the fit waits for the show, or
    // for the picture's next composition, whichever comes first.
    m_fitPending = fitToWindow && !isVisible();
    if (m_fitPending)
        markAllDirty();
    else
        installFontNow(fitToWindow);
}

void COrvexwsView::installPendingFit()
{
    if (!m_fitPending)
        return;
    m_fitPending = false;
    installFontNow(true);
}

void COrvexwsView::installFontNow(bool fitToWindow)
{
    LogFont font = m_profileFont;
    int cw = 0, ch = 0;
    if (fitToWindow) {
        cw = std::max(1, width() / std::max<int>(1, m_configCols));
        ch = std::max(1, height() / std::max<int>(1, m_configRows));
        CFontMapper::SetFontSize(font, cw, ch, 0, true);
    } else {
        const FontMeasure m = CFontMapper::MeasureFont(font, 0);
        cw = std::max(1, m.width);
        ch = std::max(1, m.height);
    }
    m_shownFont = font;
    m_mapper.SetDisplayFlags(m_host.genFlags());
    m_mapper.SetCellFont(cw, ch, font);
    setCellHeight(ch);
    if (m_image.isNull() && isVisible())
        m_pictureAhead.prepare(pictureSize());
    markAllDirty();
}

// ---- Painting ------------------------------------------------------------------------------

void COrvexwsView::markDirty(int row, int firstCol, int lastCol)
{
    if (row < 0 || row >= int(m_dirty.size()))
        return;
    auto &d = m_dirty[size_t(row)];
    if (d.first < 0) {
        d = {firstCol, lastCol};
    } else {
        d.first = std::min(d.first, firstCol);
        d.second = std::max(d.second, lastCol);
    }
    m_anyDirty = true;
    update();
}

void COrvexwsView::markAllDirty()
{
    m_dirty.assign(buffer().rows(), {0, buffer().cols() - 1});
    m_anyDirty = true;
    update();
}

void COrvexwsView::drawCells(uint16_t col, uint16_t row, uint16_t count)
{
    markDirty(row, col, col + count - 1);
}

void COrvexwsView::invalidate(CellRect cells)
{
    for (int row = std::max(cells.top, 0); row <= cells.bottom && row < int(buffer().rows()); ++row)
        markDirty(row, std::max(cells.left, 0), std::min(cells.right, int(buffer().cols()) - 1));
}

void COrvexwsView::scrollRows(bool, uint16_t row)
{
    invalidate({0, row, buffer().cols() - 1, buffer().rows() - 1});
}

void COrvexwsView::beep() { QApplication::beep(); }

void COrvexwsView::showCaret(bool shown)
{
    m_caretShown = shown;
    update();
}

void COrvexwsView::placeCaret() { update(); }

void COrvexwsView::setTitle(std::string_view title) { m_host.setHostTitle(title); }

void COrvexwsView::endSelection()
{
    if (ScreenSelection::process().ownedBy(this))
        CancelSelection(true);
}

void COrvexwsView::applyCellColors(uint8_t attr)
{
    const CellColors c = GetCellColors(attr, attrMap(), m_host.genFlags(), m_blink);
    m_mapper.SetTextColor(c.fore);
    m_mapper.SetBkColor(c.back);
}

void COrvexwsView::paintRow(int row, int firstCol, int lastCol)
{
    const ScreenSelection &sel = ScreenSelection::process();
    const bool selecting = sel.owner() == this && sel.exists();
    // The selection of selection mode inverts both colour nibbles; a mark of the mouse or of
    // Find takes the desktop's highlight colours, as text marked elsewhere on the desktop.
    const bool marking = sel.markedBy(this);
    PaintCellRow(
        m_mapper, displayed(), GetBlankCell(), row, firstCol, lastCol,
        [&](int col, uint8_t attr) -> ShownAttr {
            if (!selecting || !sel.contains(col, row))
                return attr;
            return marking ? ShownAttr(kShownHighlighted | attr) : ShownAttr(attr ^ 0xFF);
        },
        [&](ShownAttr attr) {
            if (!(attr & kShownHighlighted)) {
                applyCellColors(uint8_t(attr));
                return;
            }
            m_mapper.SetTextColor(toColorRef(palette().color(QPalette::Active, QPalette::HighlightedText)));
            m_mapper.SetBkColor(toColorRef(palette().color(QPalette::Active, QPalette::Highlight)));
        });
}

QSize COrvexwsView::pictureSize() const
{
    return {std::max(1, int(buffer().cols()) * m_mapper.cellWidth()),
            std::max(1, int(buffer().rows()) * m_mapper.cellHeight())};
}

void COrvexwsView::paintPending()
{
    installPendingFit();
    const QSize size = pictureSize();
    if (m_image.size() != size) {
        m_image = m_pictureAhead.take(size);
        m_dirty.assign(buffer().rows(), {0, buffer().cols() - 1});
        m_anyDirty = true;
    }
    if (m_dirty.size() != buffer().rows())
        m_dirty.assign(buffer().rows(), {0, buffer().cols() - 1});
    if (!m_anyDirty)
        return;
    if (m_backRows) {
        // The live rows below the history move with it: the whole view is composed again.
        composeBack();
        m_dirty.assign(buffer().rows(), {0, buffer().cols() - 1});
    }
    QPainter painter(&m_image);
    m_mapper.SetDC(&painter);
    for (size_t row = 0; row < m_dirty.size(); ++row) {
        auto &d = m_dirty[row];
        if (d.first < 0)
            continue;
        // One more cell on each side: glyphs may reach into their neighbours.
        paintRow(int(row), std::max(0, d.first - 1), std::min(int(buffer().cols()) - 1, d.second + 1));
        d = {-1, -1};
    }
    m_mapper.SetDC(nullptr);
    m_anyDirty = false;
    applyCellColors(attrMap()[attrState() & 0x0F]);
}

void COrvexwsView::paintEvent(QPaintEvent *)
{
    paintPending();
    QPainter painter(this);
    const COLORREF back = TerminalColorTables::process().palette[dominantBackground(
        displayed(), GetBlankCell(), {0, 0, buffer().cols() - 1, buffer().rows() - 1},
        ScreenSelection::process().owner() == this ? ScreenSelection::process().rect() : nullptr)];
    // The picture covers its own area: only the margins around it take the background.
    for (const QRect &margin : QRegion(rect()) - QRegion(m_image.rect()))
        painter.fillRect(margin, toQColor(back));
    painter.drawImage(0, 0, m_image);
    if (cursorOn() && m_caretShown && hasFocus() && m_backRows == 0) {
        const Pos p = ScreenSelection::process().ownedBy(this) ? m_selCursor : GetCursorPos();
        const int cw = m_mapper.cellWidth(), ch = m_mapper.cellHeight();
        const int h = std::clamp(caretHeight(), 1, ch);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(p.col * cw, p.row * ch + ch - h, cw, h, Qt::white);
    }
}

void COrvexwsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    installPendingFit();
}

void COrvexwsView::resizeEvent(QResizeEvent *)
{
    if (m_bFontAdjust)
        installFont(true);
    if (m_scrollBar)
        placeScrollBar();
    markAllDirty();
}

void COrvexwsView::ToggleBlink()
{
    if (!(m_host.genFlags() & kGenEnableBlink) || !m_blink.allowed)
        return;
    const uint64_t now = nowMs();
    if (now - m_lastBlinkMs < 500)
        return;
    m_lastBlinkMs = now;
    m_blink.phaseOff = !m_blink.phaseOff;
    const CScreenBuf &shown = shownBuffer();
    for (uint16_t row = 0; row < shown.rows(); ++row)
        for (uint16_t col = 0; col < shown.cols(); ++col)
            if (shown.GetCellOr(GetBlankCell(), col, row) & 0x8000)
                markDirty(row, col, col);
}

void COrvexwsView::EnableBlink(bool on)
{
    if (on && (m_host.genFlags() & kGenEnableBlink))
        m_blinkTimer.start(300);
    else
        m_blinkTimer.stop();
}

// ---- Keyboard ------------------------------------------------------------------------------

bool COrvexwsView::translateKey(QKeyEvent *event, bool down)
{
    std::optional<KeyMessage> key = keyMessage(event->key(), event->modifiers(), event->nativeScanCode());
    if (!key)
        return false;
    const uint8_t sc = key->scanCode();
    if (down && !m_host.isConnected() &&
        std::find(std::begin(kOfflineKeys), std::end(kOfflineKeys), sc & 0x7F) != std::end(kOfflineKeys))
        return true;
    // A press counts with its own key down, a release with its key still down (as the PC
    // keyboard's messages do): Alt alone, and Alt's release after Alt+F, stay system keys.
    const bool altGr = event->key() == Qt::Key_AltGr;
    if (down)
        m_heldModifiers.update(*key, altGr, true);
    const bool altHeld = m_heldModifiers.systemKeys();
    const bool sysKey = sc == keys::kF10 || altHeld;
    if (!down)
        m_heldModifiers.update(*key, altGr, false);
    // Alt and the keys typed with it reach the host when the profile says so, not the menus.
    if (altHeld && !keys::isLockKey(sc) && m_host.specialKeyToHost(SpecialKey::Alt)) {
        m_keys.SendAltKey(*key, down);
        return true;
    }
    const KeyMessage altGrCtrl{0x11, 1, keys::kCtrl};
    if (down) {
        if (altGr)
            m_keys.OnKeyDown(altGrCtrl); // the keyboard reports AltGr as left Ctrl then right Alt
        if (sysKey)
            return m_keys.OnSysKeyDown(*key);
        m_keys.OnKeyDown(*key);
    } else {
        if (sysKey)
            return false;
        // And releases its Ctrl first.
        if (altGr)
            m_keys.OnKeyUp(altGrCtrl);
        m_keys.OnKeyUp(*key);
        // X unlocks a lock key on its release, not its press: the lights are read again.
        if (keys::isLockKey(sc) && key->virtualKey != keys::VK_PAUSE)
            m_keys.DoPendingLights(true);
    }
    return true;
}

// Function keys by their virtual keys (F1 0x70 ... F24 0x87), as the accelerator names them.
static std::optional<uint8_t> functionVirtualKey(int key)
{
    if (key < Qt::Key_F1 || key > Qt::Key_F24)
        return std::nullopt;
    return uint8_t(0x70 + (key - Qt::Key_F1));
}

bool COrvexwsView::specialKey(QKeyEvent *event, bool down)
{
    const int key = event->key();
    if (down) {
        if (const std::optional<uint8_t> vk = functionVirtualKey(key); vk && m_host.takeAccelerator(*vk))
            return true;
    }
    if (key == Qt::Key_F1 && m_host.specialKeyToHost(SpecialKey::F1)) {
        m_keys.SendF1Key(down, event->modifiers() & Qt::ControlModifier, event->modifiers() & Qt::ShiftModifier);
        return true;
    }
    if (key == Qt::Key_Print || key == Qt::Key_SysReq) {
        // The PC keyboard sends the whole key on its press; switched off, the host never hears it.
        if (!m_host.specialKeyToHost(SpecialKey::PrintScreen))
            event->ignore();
        else if (down)
            m_keys.SendPrintScreen();
        return true;
    }
    return false;
}

bool COrvexwsView::hostTakesShortcut(const QKeyEvent &event) const
{
    if (event.key() == Qt::Key_F1)
        return m_host.specialKeyToHost(SpecialKey::F1);
    const Qt::KeyboardModifiers mods = event.modifiers();
    return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && m_host.specialKeyToHost(SpecialKey::Alt);
}

bool COrvexwsView::event(QEvent *event)
{
    // F1 is the program's help and Alt+letter opens its menus unless the profile gives them to
    // the host.
    if (event->type() == QEvent::ShortcutOverride && hostTakesShortcut(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void COrvexwsView::keyPressEvent(QKeyEvent *event)
{
    if (historyKey(event) || selectionKey(event) || specialKey(event, true))
        return;
    if (event->key() == Qt::Key_Escape)
        m_keys.OnChar(0x1B);
    if (!translateKey(event, true))
        QWidget::keyPressEvent(event);
}

// The keys historyKey() takes on their press (the history's); their release is not the host's.
static bool isHistoryKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return (mods == Qt::ShiftModifier && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) ||
           (mods == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_F);
}

void COrvexwsView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return; // a held key is one press with repeats; only its last release counts
    if (isHistoryKey(event))
        return; // its press was the view's, not the host's
    if (specialKey(event, false))
        return;
    if (!translateKey(event, false))
        QWidget::keyReleaseEvent(event);
}

void COrvexwsView::focusInEvent(QFocusEvent *)
{
    m_heldModifiers.clear(); // keys released elsewhere sent us no release
    m_keys.SetLightsPending(true);
    ReportActiveSession();
    update();
}

void COrvexwsView::focusOutEvent(QFocusEvent *) { update(); }

} // namespace terminal::ui
