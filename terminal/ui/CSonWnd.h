// A child terminal the host opens by window number: a full terminal window on a widget of its
// own, inside its frame, with optional scroll bars whose use goes to the host as control keys.
#pragma once

#include <QScrollBar>
#include <QWidget>

#include "terminal/CWSWnd.h"
#include "terminal/LogFont.h"
#include "terminal/ui/CFontMapper.h"

namespace terminal::ui {

class COrvexwsView;
class CSmallCaptionWnd;

class CSonWnd : public QWidget, public CWSWnd, private WSWndDisplay {
public:
    CSonWnd(COrvexwsView &view, uint16_t cols, uint16_t rows, uint32_t windowNumber, QWidget *parent = nullptr);
    ~CSonWnd() override;

    // First set-up once the window exists: the font's cells, the child's colours, a clear screen.
    void Setup(const LogFont &font);
    // To a pixel position of the parent, sized to the visible cells.
    void MoveWnd(int x, int y);
    void SetScrollBars(bool horizontal, bool vertical);
    void SetScrollState(uint16_t hPos, uint16_t vPos, uint16_t hTotal, uint16_t vTotal);

    // The host's size: the buffer and the window follow it.
    bool ResizeBuffer(uint16_t cols, uint16_t rows) override;
    void CarriageReturn() override;
    // The cells' pixel size.
    QSize cellsSize() const;
    CFontMapper &renderer() { return m_mapper; }
    // The small caption the window sits in, when its style gave it one.
    CSmallCaptionWnd *caption() const;
    // Off: the host's title stays the window's own and its caption's; the window it sits in
    // (a form, the main window) keeps its title. On by default: a frame made for it takes it.
    void SetTitlesItsWindow(bool on) { m_titlesItsWindow = on; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    // The session has one keyboard: keys typed here reach the host through the view's.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void invalidate(CellRect cells) override;
    void drawCells(uint16_t col, uint16_t row, uint16_t count) override;
    void scrollRows(bool, uint16_t) override { update(); }
    void showCaret(bool shown) override;
    void placeCaret() override { update(); }
    void setTitle(std::string_view title) override;
    void scrollAction(bool horizontal, int action);
    void placeBars();

    COrvexwsView &m_view;
    CFontMapper m_mapper;
    QScrollBar m_hBar{Qt::Horizontal, this}, m_vBar{Qt::Vertical, this};
    QRect m_rcPos;                 // in the parent's client coordinates
    int m_cxCell = 8, m_cyCell = 16; // the cell the position was computed with
    bool m_titlesItsWindow = true;
    bool m_bHScroll = false, m_bVScroll = false;
    bool m_caretShown = true;
    bool m_quietResize = false;
};

} // namespace terminal::ui
