/*
 * Runs a child terminal inside a widget: cells, caret, optional scroll bars and title. Host
 * commands change the screen held by the CWSWnd base, whose display callbacks here only mark areas
 * for repaint; paintEvent then draws from the buffer. Going the other way, keys and scroll bar
 * actions are passed to the session's view. Pixel sizes all derive from the font mapper's cell, so
 * Setup picks the font before anything is sized.
 */
#include "terminal/ui/CSonWnd.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <array>

#include "terminal/TerminalColors.h"
#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/CSmallCaptionWnd.h"
#include "terminal/ui/CellPainting.h"

namespace terminal::ui {

namespace {
// Set-1 make codes of the letters the scroll bars send with Ctrl.
struct BarKeys {
    uint8_t lineBack, lineOn, pageBack, pageOn, toStart, toEnd;
};
constexpr BarKeys kHorizontalKeys{0x23 /*H*/, 0x26 /*L*/, 0x16 /*U*/, 0x2D /*X*/, 0x14 /*T*/, 0x15 /*Y*/};
constexpr BarKeys kVerticalKeys{0x25 /*K*/, 0x24 /*J*/, 0x30 /*B*/, 0x19 /*P*/, 0x14 /*T*/, 0x15 /*Y*/};
} // namespace

CSonWnd::CSonWnd(COrvexwsView &view, uint16_t cols, uint16_t rows, uint32_t windowNumber, QWidget *parent)
    : QWidget(parent), CWSWnd(cols, rows, windowNumber, WSWndShared::process(), view.owner()), m_view(view)
{
    // The base draws through this display pointer. The WSWndDisplay part is destroyed before the
    // CWSWnd part, so the destructor clears the pointer first.
    setDisplay(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_hBar.hide();
    m_vBar.hide();
    // actionTriggered comes from use of the bar, not from setValue, so positions set by
    // SetScrollState are not sent back to the host.
    QObject::connect(&m_hBar, &QAbstractSlider::actionTriggered, this, [this](int a) { scrollAction(true, a); });
    QObject::connect(&m_vBar, &QAbstractSlider::actionTriggered, this, [this](int a) { scrollAction(false, a); });
}

CSonWnd::~CSonWnd() { setDisplay(nullptr); }

// The font comes first because the bar ranges and the final resize multiply by the mapper's cell
// size.
void CSonWnd::Setup(const LogFont &font)
{
    m_mapper.SetCellFont(m_view.cellSize().width(), m_view.cellSize().height(), font);
    m_cxCell = m_mapper.cellWidth();
    m_cyCell = m_mapper.cellHeight();
    setCellHeight(m_cyCell);
    SetScrollBars(false, false);
    SetAttrColors(0, 7, 7, 0);
    ClearRect(nullptr);
    SetCursorPos(0, 0);
    showCaret(true);
    resize(cellsSize());
}

QSize CSonWnd::cellsSize() const
{
    const Size v = GetVisibleSize();
    return {int(v.cols) * m_mapper.cellWidth(), int(v.rows) * m_mapper.cellHeight()};
}

void CSonWnd::MoveWnd(int x, int y)
{
    // Room for the visible bars is added around the cells; resizeEvent takes it off again, so the
    // cell count survives the move.
    setGeometry(x, y, cellsSize().width() + (m_bVScroll ? m_vBar.sizeHint().width() : 0),
                cellsSize().height() + (m_bHScroll ? m_hBar.sizeHint().height() : 0));
    update();
}

void CSonWnd::SetScrollBars(bool horizontal, bool vertical)
{
    const int barHeight = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize size = this->size();
    const bool changed = horizontal != m_bHScroll || vertical != m_bVScroll;
    if (horizontal != m_bHScroll)
        size.rheight() += horizontal ? barHeight : -barHeight;
    if (vertical != m_bVScroll)
        size.rwidth() += vertical ? barHeight : -barHeight;
    m_bHScroll = horizontal;
    m_bVScroll = vertical;
    if (changed) {
        // The window grows by the bar; its cells stay as they are.
        m_quietResize = true;
        // On a visible widget resize() delivers resizeEvent before it returns, so the flag must be
        // up around this call or the cell count would be worked out again.
        resize(size);
        m_quietResize = false;
    }
    const Size screen = GetScreenSize();
    // The range is twice the screen in pixels: 80 columns of 8 pixels give 0 to 1280. A bar that
    // is off gets an empty range.
    m_hBar.setRange(0, horizontal ? 2 * screen.cols * m_mapper.cellWidth() : 0);
    m_vBar.setRange(0, vertical ? 2 * screen.rows * m_mapper.cellHeight() : 0);
    placeBars();
}

void CSonWnd::placeBars()
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_hBar.setVisible(m_bHScroll);
    m_vBar.setVisible(m_bVScroll);
    // With both bars shown each stops short of the shared corner: at 656 by 400 with an extent of
    // 16, the horizontal bar is 640 wide at y 384.
    m_hBar.setGeometry(0, height() - extent, width() - (m_bVScroll ? extent : 0), extent);
    m_vBar.setGeometry(width() - extent, 0, extent, height() - (m_bHScroll ? extent : 0));
}

void CSonWnd::SetScrollState(uint16_t hPos, uint16_t vPos, uint16_t hTotal, uint16_t vTotal)
{
    // A total of 0 means no bar in that direction. The bars are switched before the values are
    // set, since this also sets the ranges used below.
    if ((hTotal != 0) != m_bHScroll || (vTotal != 0) != m_bVScroll)
        SetScrollBars(hTotal != 0, vTotal != 0);
    const QSignalBlocker hQuiet(m_hBar), vQuiet(m_vBar);
    // Scales the host's position to the bar: 40 of 80 with a maximum of 1280 gives 640. The test
    // also prevents a division by zero, and the 64-bit product cannot overflow.
    if (hTotal)
        m_hBar.setValue(int(int64_t(hPos) * m_hBar.maximum() / hTotal));
    if (vTotal)
        m_vBar.setValue(int(int64_t(vPos) * m_vBar.maximum() / vTotal));
}

void CSonWnd::scrollAction(bool horizontal, int action)
{
    // The same action sends a different letter for each bar: one step on sends 0x26 from the
    // horizontal bar and 0x24 from the vertical one.
    const BarKeys &k = horizontal ? kHorizontalKeys : kVerticalKeys;
    uint8_t letter = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: letter = k.lineBack; break;
    case QAbstractSlider::SliderSingleStepAdd: letter = k.lineOn; break;
    case QAbstractSlider::SliderPageStepSub: letter = k.pageBack; break;
    case QAbstractSlider::SliderPageStepAdd: letter = k.pageOn; break;
    case QAbstractSlider::SliderToMinimum: letter = k.toStart; break;
    case QAbstractSlider::SliderToMaximum: letter = k.toEnd; break;
    default: return; // thumb tracking sends nothing
    }
    m_view.SendCtrlKey(letter);
}

bool CSonWnd::ResizeBuffer(uint16_t cols, uint16_t rows)
{
    if (!CWSWnd::ResizeBuffer(cols, rows))
        return false;
    // Takes the size from the buffer, not from the arguments, so the window matches what the base
    // really holds. If the base refuses, nothing here changes.
    setVisibleSize(buffer().cols(), buffer().rows());
    MoveWnd(x(), y());
    // A frame of its own follows the cells; a window inside a form keeps the host's place.
    if (QWidget *frame = caption() ? caption()->parentWidget() : parentWidget(); frame && frame->isWindow())
        frame->adjustSize();
    return true;
}

void CSonWnd::CarriageReturn()
{
    const Pos p = GetCursorPos();
    SetCursorPos(0, p.row); // the pending wrap goes with it
}

void CSonWnd::resizeEvent(QResizeEvent *)
{
    placeBars();
    if (m_quietResize)
        return;
    // Only whole cells count, and at least one each way: 650 pixels at 8 per cell give 81 columns,
    // and the rest shows background.
    const int w = width() - (m_bVScroll ? m_vBar.width() : 0), h = height() - (m_bHScroll ? m_hBar.height() : 0);
    setVisibleSize(uint16_t(std::max(1, w / m_mapper.cellWidth())), uint16_t(std::max(1, h / m_mapper.cellHeight())));
}

void CSonWnd::moveEvent(QMoveEvent *) { m_rcPos = geometry(); }

void CSonWnd::keyPressEvent(QKeyEvent *event) { QCoreApplication::sendEvent(&m_view, event); }
void CSonWnd::keyReleaseEvent(QKeyEvent *event) { QCoreApplication::sendEvent(&m_view, event); }

void CSonWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The high four bits of the first map entry choose the background: 0x17 gives palette entry 1.
    // The widget is opaque, so this fill must cover what the cells leave free.
    const COLORREF back = TerminalColorTables::process().palette[(attrMap()[0] >> 4) & 0x0F];
    painter.fillRect(rect(), toQColor(back));
    m_mapper.SetDC(&painter);
    const CScreenBuf &shown = shownBuffer();
    for (int row = 0; row < shown.rows(); ++row)
        PaintCellRow(
            m_mapper, shown, GetBlankCell(), row, 0, shown.cols() - 1, [](int, uint8_t a) { return ShownAttr(a); },
            [&](ShownAttr attr) {
                const CellColors c = GetCellColors(uint8_t(attr), attrMap(), 0x100 | 0x200, BlinkState{});
                m_mapper.SetTextColor(c.fore);
                m_mapper.SetBkColor(c.back);
            });
    // The painter is local, so the mapper must let go of it before the function ends.
    m_mapper.SetDC(nullptr);
    if (cursorOn() && m_caretShown) {
        const Pos p = GetCursorPos();
        const int cw = m_mapper.cellWidth(), ch = m_mapper.cellHeight();
        const int h = std::clamp(caretHeight(), 1, ch);
        // XOR with white inverts the pixels below, so the caret shows on any colour. It stands on
        // the cell's bottom edge: row 2, cell height 16 and caret height 2 start at y 46.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(p.col * cw, p.row * ch + ch - h, cw, h, Qt::white);
    }
}

void CSonWnd::invalidate(CellRect c)
{
    const int cw = m_mapper.cellWidth(), ch = m_mapper.cellHeight();
    // Right and bottom are inclusive, hence the + 1: columns 2 to 4 at 8 pixels cover x 16, width
    // 24.
    update(QRect(c.left * cw, c.top * ch, (c.right - c.left + 1) * cw, (c.bottom - c.top + 1) * ch));
}

void CSonWnd::drawCells(uint16_t col, uint16_t row, uint16_t count)
{
    invalidate({col, row, col + count - 1, row});
}

void CSonWnd::showCaret(bool shown)
{
    m_caretShown = shown;
    update();
}

// Null when the parent is not a small caption, so callers test the result.
CSmallCaptionWnd *CSonWnd::caption() const { return dynamic_cast<CSmallCaptionWnd *>(parentWidget()); }

void CSonWnd::setTitle(std::string_view title)
{
    const QString text = QString::fromLatin1(title.data(), qsizetype(title.size()));
    // An empty title leaves the small caption its bar alone.
    if (CSmallCaptionWnd *bar = caption())
        bar->setWindowTitle(text);
    (m_titlesItsWindow ? window() : static_cast<QWidget *>(this))->setWindowTitle(text);
}

} // namespace terminal::ui
