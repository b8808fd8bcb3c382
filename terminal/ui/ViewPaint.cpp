// The terminal view's sizes and fonts, and the painting of its changed cells.
#include "terminal/ui/COrvexwsView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include "terminal/ScreenSelection.h"
#include "terminal/ui/CellPainting.h"
#include "terminal/ui/ViewClock.h"

namespace terminal::ui {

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
    installFont(fitsToWindow());
    if (!autoFit)
        resize(screenPixels());
}

void COrvexwsView::installFont(bool fitToWindow)
{
    // A hidden view does not have the size it will show (the frame places it when it is shown),
    // and each fit measures the font at every height it tries: the fit waits for the show, or
    // for the picture's next composition, whichever comes first.
    m_fontPending = fitToWindow && !isVisible();
    if (m_fontPending)
        markAllDirty();
    else
        installFontNow(fitToWindow);
}

void COrvexwsView::installPendingFont()
{
    if (!m_fontPending)
        return;
    m_fontPending = false;
    // A view its owner keeps at the size of its cells (as the frame does) follows the font's;
    // one given another size keeps it.
    const bool sizedToCells = size() == screenPixels();
    installFontNow(m_bFontAdjust);
    if (!m_bFontAdjust && sizedToCells)
        resize(screenPixels());
}

QSize COrvexwsView::screenPixels() const
{
    return {m_configCols * m_mapper.cellWidth(), m_configRows * m_mapper.cellHeight()};
}

bool COrvexwsView::fitsToWindow() const { return m_bFontAdjust && width() > 0 && height() > 0; }

QSize COrvexwsView::cellForFont(const LogFont &font, bool fitToWindow) const
{
    if (fitToWindow)
        return {std::max(1, width() / std::max<int>(1, m_configCols)), std::max(1, height() / std::max<int>(1, m_configRows))};
    const FontMeasure m = CFontMapper::MeasureFont(font, 0);
    return {std::max(1, m.width), std::max(1, m.height)};
}

void COrvexwsView::installFontNow(bool fitToWindow)
{
    LogFont font = m_profileFont;
    const QSize cell = cellForFont(font, fitToWindow);
    const int cw = cell.width(), ch = cell.height();
    if (fitToWindow)
        CFontMapper::SetFontSize(font, cw, ch, 0, true);
    m_shownFont = font;
    m_mapper.SetDisplayFlags(m_host.genFlags());
    const QSize before = cellSize();
    m_mapper.SetCellFont(cw, ch, font);
    setCellHeight(ch);
    if (cellSize() != before)
        m_peripherals->CellSizeChanged(cellSize());
    markAllDirty();
}

// ---- Painting ------------------------------------------------------------------------------
//
// The cells are drawn straight into the window: Qt's backing store keeps what was drawn, so a
// change asks for its cells' rectangles only, and a paint draws every cell its region meets.

void COrvexwsView::markDirty(int row, int firstCol, int lastCol)
{
    if (row < 0 || row >= int(buffer().rows()))
        return;
    if (m_dirty.size() != buffer().rows()) {
        markAllDirty();
        return;
    }
    // One more cell on each side: glyphs may reach into their neighbours.
    const int from = std::max(0, firstCol - 1), to = std::min(int(buffer().cols()) - 1, lastCol + 1);
    auto &d = m_dirty[size_t(row)];
    if (d.first >= 0 && d.first <= from && d.second >= to)
        return;
    d = d.first < 0 ? std::pair{from, to} : std::pair{std::min(d.first, from), std::max(d.second, to)};
    if (!m_anyDirty) {
        // The margins take the screen's most used background, which the change may turn.
        m_anyDirty = true;
        update(QRegion(rect()) - QRegion(cellsRect()));
    }
    // Looking back, the live rows move with the history: the whole view is composed again.
    if (m_backRows) {
        update();
        return;
    }
    const int cw = m_mapper.cellWidth(), ch = m_mapper.cellHeight();
    update(d.first * cw, row * ch, (d.second - d.first + 1) * cw, ch);
}

void COrvexwsView::markAllDirty()
{
    m_dirty.assign(buffer().rows(), {0, buffer().cols() - 1});
    m_anyDirty = true;
    update();
    followCaret();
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
    followCaret();
}

void COrvexwsView::placeCaret() { followCaret(); }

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

QRect COrvexwsView::cellsRect() const
{
    return {0, 0, std::max(1, int(buffer().cols()) * m_mapper.cellWidth()),
            std::max(1, int(buffer().rows()) * m_mapper.cellHeight())};
}

void COrvexwsView::settleCells()
{
    installPendingFont();
    if (m_backRows && m_anyDirty)
        composeBack();
}

void COrvexwsView::paintCells(QPainter &painter, const QRegion &area)
{
    const int cw = m_mapper.cellWidth(), ch = m_mapper.cellHeight();
    const int cols = buffer().cols(), rows = buffer().rows();
    // Each row is drawn once, from the first to the last of its cells the area meets.
    std::vector<std::pair<int, int>> spans(size_t(rows), {cols, -1});
    for (const QRect &r : area) {
        const int left = std::max(0, r.left() / cw), right = std::min(cols - 1, r.right() / cw);
        const int top = std::max(0, r.top() / ch), bottom = std::min(rows - 1, r.bottom() / ch);
        for (int row = top; left <= right && row <= bottom; ++row) {
            auto &s = spans[size_t(row)];
            s = {std::min(s.first, left), std::max(s.second, right)};
        }
    }
    m_mapper.SetDC(&painter);
    for (int row = 0; row < rows; ++row)
        if (spans[size_t(row)].second >= 0)
            paintRow(row, spans[size_t(row)].first, spans[size_t(row)].second);
    m_mapper.SetDC(nullptr);
    applyCellColors(attrMap()[attrState() & 0x0F]);
}

QImage COrvexwsView::screenPicture(const QRect &area)
{
    settleCells();
    QImage picture(area.size(), QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    // What lies beyond the screen's cells is black, as the part of a bitmap no cell covers.
    if (!cellsRect().contains(area))
        picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.translate(-area.topLeft());
    paintCells(painter, area);
    return picture;
}

QRect COrvexwsView::caretRect() const
{
    if (!cursorOn() || !m_caretShown || !hasFocus() || m_backRows != 0)
        return {};
    const Pos p = ScreenSelection::process().ownedBy(this) ? m_selCursor : GetCursorPos();
    const int cw = m_mapper.cellWidth(), ch = m_mapper.cellHeight();
    const int h = std::clamp(caretHeight(), 1, ch);
    return {p.col * cw, p.row * ch + ch - h, cw, h};
}

void COrvexwsView::followCaret()
{
    const QRect now = caretRect();
    if (now == m_caretAt)
        return;
    update(m_caretAt);
    update(now);
    m_caretAt = now;
}

void COrvexwsView::paintEvent(QPaintEvent *event)
{
    settleCells();
    // A caret moved without being told is painted where it is now and wiped next frame.
    followCaret();
    const QRegion &area = event->region();
    QPainter painter(this);
    paintCells(painter, area);
    const COLORREF back = TerminalColorTables::process().palette[dominantBackground(
        displayed(), GetBlankCell(), {0, 0, buffer().cols() - 1, buffer().rows() - 1},
        ScreenSelection::process().owner() == this ? ScreenSelection::process().rect() : nullptr)];
    for (const QRect &margin : area - QRegion(cellsRect()))
        painter.fillRect(margin, toQColor(back));
    if (area.intersects(m_caretAt)) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(m_caretAt, Qt::white);
    }
    for (auto &d : m_dirty)
        d = {-1, -1};
    m_anyDirty = false;
}

void COrvexwsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    installPendingFont();
}

void COrvexwsView::resizeEvent(QResizeEvent *)
{
    if (m_bFontAdjust)
        installFont(true);
    if (m_scrollBar)
        placeScrollBar();
    markAllDirty();
}

void COrvexwsView::EnableBlinkTimer(bool on)
{
    constexpr int kBlinkTimerMs = 300;
    if (on && (m_host.genFlags() & kGenEnableBlink) && m_blink.allowed) {
        if (!m_blinkTimer.isActive())
            m_blinkTimer.start(kBlinkTimerMs);
        return;
    }
    m_blinkTimer.stop();
    if (m_blink.phaseOff) {
        m_blink.phaseOff = false;
        markAllDirty();
    }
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

} // namespace terminal::ui
