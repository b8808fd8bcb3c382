#include "remotegui/ui/TextWindowControl.h"

#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/CSonWnd.h"

namespace remotegui::ui {

TextWindowControl::TextWindowControl(terminal::ui::COrvexwsView &view, uint16_t rows, uint32_t windowNumber,
                                     const std::optional<terminal::LogFont> &font, QWidget *parent)
    : QFrame(parent)
{
    const uint16_t cols = view.GetScreenSize().cols;
    m_son = new terminal::ui::CSonWnd(view, cols, std::max<uint16_t>(rows, 1), windowNumber, this);
    m_son->Setup(font.value_or(view.renderer().GetLogFont()));
    // It sits in the view or in a form without a caption of its own: their titles stay theirs.
    m_son->SetTitlesItsWindow(false);
    setFocusPolicy(Qt::NoFocus);
    setFrameCode(2);
}

QWidget *TextWindowControl::focusTarget() { return m_son ? static_cast<QWidget *>(m_son.data()) : this; }

terminal::CWSWnd *TextWindowControl::terminalWindow() { return m_son.data(); }

void TextWindowControl::setFrameCode(int code)
{
    switch (code) {
    case 0: setFrameStyle(QFrame::NoFrame); break;
    case 1: setFrameStyle(QFrame::Box | QFrame::Plain), setLineWidth(1); break;
    default: setFrameStyle(QFrame::WinPanel | QFrame::Raised), setLineWidth(2); break;
    }
    if (m_son)
        m_son->setGeometry(contentsRect());
}

bool TextWindowControl::setScrollState(uint16_t hPos, uint16_t vPos, uint16_t hTotal, uint16_t vTotal)
{
    if (!m_son)
        return false;
    m_son->SetScrollState(hPos, vPos, hTotal, vTotal);
    return true;
}

void TextWindowControl::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The terminal shows as many cells as the frame holds; its buffer keeps the host's size.
    if (m_son)
        m_son->setGeometry(contentsRect());
}

} // namespace remotegui::ui
