// Mouse reporting of the terminal view: the host's MOUSE_EVENTS, MOUSEON/OFF, MOUSE_CURSOR and
// REQ_M_REPORT commands, the window's mouse events through the event machine, the wheel as
// Page Up/Down keys, the pointer shapes, and mouse selection.
#include "terminal/ui/COrvexwsView.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>

#include "terminal/ScreenSelection.h"
#include "terminal/ui/ViewClock.h"

namespace terminal::ui {

namespace {

constexpr Qt::CursorShape kShapeCursors[kPointerShapes] = {
    Qt::ArrowCursor,   Qt::CrossCursor,   Qt::IBeamCursor,  Qt::PointingHandCursor, Qt::SizeAllCursor,
    Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeHorCursor,  Qt::UpArrowCursor,
    Qt::WaitCursor,    Qt::ForbiddenCursor, Qt::BusyCursor,  Qt::WhatsThisCursor,
};

// Page Up and Page Down, make and break.
constexpr uint8_t kWheelUp[] = {0xE0, 0x49, 0xE0, 0xC9}, kWheelDown[] = {0xE0, 0x51, 0xE0, 0xD1};

} // namespace

// ---- Host commands -------------------------------------------------------------------------

void COrvexwsView::SetMouseEvents(const EmuData *block)
{
    m_host.trace("\n****** MOUSE_EVENTS *****");
    const std::array<uint8_t, 3> masks = block ? std::array<uint8_t, 3>{(*block)[0], (*block)[1], (*block)[2]}
                                               : std::array<uint8_t, 3>{};
    const uint8_t mode = block ? (*block)[3] : 0;
    const uint32_t check = block ? block->u32(5) : 0;
    m_mouse.SetCheckError(check != 0);
    // The host learns where the pointer is under the settings still in force.
    reportPointer(false);
    m_mouse.SetEvents(masks, mode, check);
}

void COrvexwsView::MouseOn()
{
    if (m_bMouseSupport)
        m_mouse.SetOn(true);
}

void COrvexwsView::MouseOff()
{
    m_byCursor = 0;
    m_mouse.SetCheckError(false);
    SetMouseEvents(nullptr);
    SetMouseCursorCmd(nullptr);
    m_mouse.SetOn(false);
}

void COrvexwsView::SetMouseCursorCmd(const EmuData *block)
{
    const uint8_t n = block ? (*block)[4] : 0;
    const uint8_t shape = n >= 1 && n <= kPointerShapes ? uint8_t(n - 1) : 0;
    if (!m_bMouseSupport || !m_mouse.on())
        return;
    if (m_host.isPasting() || ScreenSelection::process().selectMode()) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    m_byCursor = shape;
    applyPointerShape();
}

void COrvexwsView::applyPointerShape() { setCursor(kShapeCursors[m_byCursor % kPointerShapes]); }

void COrvexwsView::reportPointer(bool forced)
{
    const QPoint at = mapFromGlobal(QCursor::pos());
    runMouseOutcome(m_mouse.Event(0, at.x(), at.y(), NO_BUTTON, NO_BUTTON_EVENT, mouseContext(), forced), at);
}

// The host waits for this answer, so it goes out whatever the mode and the last report.
void COrvexwsView::RequestMouseReport() { reportPointer(true); }

void COrvexwsView::ReportMousePos()
{
    const MouseReportBytes p = m_mouse.KeepAlive();
    m_host.emulationSend(p, 0);
}

// ---- The event machine ---------------------------------------------------------------------

MouseReporter::Context COrvexwsView::mouseContext() const
{
    MouseReporter::Context c;
    c.cellWidth = m_mapper.cellWidth();
    c.cellHeight = m_mapper.cellHeight();
    c.scrollX = scrollOrigin().col * c.cellWidth;
    c.scrollY = scrollOrigin().row * c.cellHeight;
    c.nowMs = nowMs();
    c.menuBarHidden = m_frame && m_frame->menuBarHidden();
    c.pasting = m_host.isPasting();
    c.selecting = ScreenSelection::process().selectMode();
    return c;
}

void COrvexwsView::runMouseOutcome(const MouseReporter::Outcome &outcome, QPoint at)
{
    if (outcome.contextMenu && m_frame) {
        const QPoint global = mapToGlobal(at);
        m_frame->trackContextMenu(global.x(), global.y());
    }
    if (outcome.capture)
        grabMouse();
    if (outcome.release)
        releaseMouse();
    if (outcome.packet)
        m_host.emulationSend(*outcome.packet, 0);
}

void COrvexwsView::MouseEvent(uint32_t flags, int x, int y, int button, int event)
{
    runMouseOutcome(m_mouse.Event(flags, x, y, button, event, mouseContext()), {x, y});
}

int COrvexwsView::mouseButton(Qt::MouseButton button) const
{
    switch (button) {
    case Qt::LeftButton: return MAIN_BUTTON;
    case Qt::MiddleButton: return MIDDLE_BUTTON;
    case Qt::RightButton: return SECONDARY_BUTTON;
    default: return NO_BUTTON;
    }
}

uint32_t COrvexwsView::mkFlags(Qt::MouseButtons buttons) const
{
    return (buttons & Qt::LeftButton ? MK_LBUTTON : 0) | (buttons & Qt::RightButton ? MK_RBUTTON : 0) |
           (buttons & Qt::MiddleButton ? MK_MBUTTON : 0);
}

// ---- Window events -------------------------------------------------------------------------

void COrvexwsView::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int button = mouseButton(event->button());
    if (button == NO_BUTTON)
        return;
    const bool selecting = ScreenSelection::process().selectMode();
    if (button == SECONDARY_BUTTON) {
        if (selecting || m_host.isPasting()) {
            if (!selecting)
                m_keys.setPasteCancel(true);
            return;
        }
        if (!m_mouse.on()) {
            if (m_frame) {
                const QPoint global = mapToGlobal(at);
                m_frame->trackContextMenu(global.x(), global.y());
            }
            return;
        }
    }
    if (button == MAIN_BUTTON)
        setFocus(Qt::MouseFocusReason);
    MouseEvent(mkFlags(event->buttons()), at.x(), at.y(), button, DOWN_EVENT);
}

void COrvexwsView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int button = mouseButton(event->button());
    if (button != NO_BUTTON)
        MouseEvent(mkFlags(event->buttons()), at.x(), at.y(), button, UP_EVENT);
}

void COrvexwsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int button = mouseButton(event->button());
    if (button != NO_BUTTON)
        MouseEvent(mkFlags(event->buttons()), at.x(), at.y(), button, DOUBLECLICK_EVENT);
}

void COrvexwsView::mouseMoveEvent(QMouseEvent *event)
{
    ScreenSelection &sel = ScreenSelection::process();
    if (!sel.selectMode()) {
        // Qt hands the newest position of a burst of moves, so no older one is reported.
        if (m_bMouseSupport && m_mouse.on() && m_host.isConnected()) {
            const QPoint at = event->position().toPoint();
            MouseEvent(mkFlags(event->buttons()), at.x(), at.y(), NO_BUTTON, NO_BUTTON_EVENT);
        }
        return;
    }
    if (!sel.ownedBy(this))
        return;
    if (event->buttons() == Qt::NoButton) {
        m_dragArmed = true;
        return;
    }
    if (event->buttons() != Qt::LeftButton) {
        CancelSelection(false);
        return;
    }
    const QPoint cell = cellAt(event->position().toPoint());
    if (m_dragArmed) {
        // A new drag starts from where the button went down.
        CancelSelection(false);
        m_dragArmed = false;
        m_selCursor = {uint16_t(cell.x()), uint16_t(cell.y())};
    }
    moveSelectionCursor(cell.x() - m_selCursor.col, cell.y() - m_selCursor.row, true);
}

void COrvexwsView::wheelEvent(QWheelEvent *event)
{
    m_keys.SendToHost(event->angleDelta().y() > 0 ? std::span<const uint8_t>(kWheelUp)
                                                  : std::span<const uint8_t>(kWheelDown));
    event->accept();
}

} // namespace terminal::ui
