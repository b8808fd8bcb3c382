// Mouse reporting of the terminal view: the host's MOUSE_EVENTS, MOUSEON/OFF, MOUSE_CURSOR and
// REQ_M_REPORT commands, the window's mouse events through the event machine, the wheel as
// Page Up/Down keys, the pointer shapes, mouse selection in selection mode, and marking text
// as X terminals do while the host has not taken the mouse.
#include "terminal/ui/COrvexwsView.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/codepage.h"
#include "platform/resources.h"
#include "platform/waitrelease.h"
#include "terminal/ScreenSelection.h"
#include "terminal/TerminalColors.h"
#include "terminal/ui/TerminalStrings.h"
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
    reportPointer();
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

void COrvexwsView::ApplyMouseSetting()
{
    m_bMouseSupport = m_host.mouseSupport();
    if (m_bMouseSupport)
        return;
    // The user's choice: reporting stops before the switch-off could report the pointer once
    // more, and the host's pointer shape goes with it.
    m_mouse.SetOn(false);
    MouseOff();
    applyPointerShape();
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

void COrvexwsView::reportPointer()
{
    // Asking for the pointer is a round trip to the display, for a report that would say nothing.
    if (!m_mouse.ReportsMoves())
        return;
    const QPoint at = mapFromGlobal(QCursor::pos());
    runMouseOutcome(m_mouse.Event(0, at.x(), at.y(), NO_BUTTON, NO_BUTTON_EVENT, mouseContext()), at);
}

void COrvexwsView::RequestMouseReport() { reportPointer(); }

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
    // In selection mode the right button, or the left one on a selection, opens its menu.
    if (ScreenSelection::process().ownedBy(this) && !m_host.isPasting() &&
        (button == SECONDARY_BUTTON || (button == MAIN_BUTTON && ScreenSelection::process().exists()))) {
        selectionMenu(mapToGlobal(at));
        return;
    }
    if (!selecting && !hostTakesMouse() && button != SECONDARY_BUTTON) {
        if (button == MAIN_BUTTON) {
            setFocus(Qt::MouseFocusReason);
            markPress(event);
        } else {
            PastePrimary();
        }
        return;
    }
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
    if (button == MAIN_BUTTON && m_marking.dragging) {
        markRelease();
        return;
    }
    // The end of a wait lets go of the view, not the user's button: the host hears nothing.
    if (platform::IsWaitEndRelease(event->button(), event->buttons()))
        return;
    if (button != NO_BUTTON)
        MouseEvent(mkFlags(event->buttons()), at.x(), at.y(), button, UP_EVENT);
}

void COrvexwsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press of a double click as this event; the marking counts its own.
    if (!ScreenSelection::process().selectMode() && !hostTakesMouse()) {
        mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const int button = mouseButton(event->button());
    if (button != NO_BUTTON)
        MouseEvent(mkFlags(event->buttons()), at.x(), at.y(), button, DOUBLECLICK_EVENT);
}

void COrvexwsView::mouseMoveEvent(QMouseEvent *event)
{
    ScreenSelection &sel = ScreenSelection::process();
    if (m_marking.dragging && (event->buttons() & Qt::LeftButton)) {
        markDrag(event->position().toPoint());
        return;
    }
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

void COrvexwsView::selectionMenu(QPoint global)
{
    RegisterTerminalStrings();
    const auto text = [](unsigned id) {
        const std::string_view t = platform::resources::text(id);
        return QString::fromUtf8(t.data(), int(t.size()));
    };
    QMenu menu(this);
    connect(menu.addAction(text(kMenuCopy)), &QAction::triggered, this, [this] { CopySelection(); });
    connect(menu.addAction(text(kMenuSelectAll)), &QAction::triggered, this, [this] { SelectAll(); });
    connect(menu.addAction(text(kMenuMarkText)), &QAction::triggered, this, [this] { StartSelection(); });
    menu.addSeparator();
    connect(menu.addAction(text(kMenuClear)), &QAction::triggered, this, [this] {
        m_host.setPasting(false);
        CancelSelection(true);
    });
    menu.exec(global);
}

// ---- Marking text with the mouse -----------------------------------------------------------

std::pair<ScreenSelection::Point, ScreenSelection::Point> COrvexwsView::markUnit(QPoint cell, int clicks) const
{
    const int row = cell.y();
    if (clicks == 2) {
        const auto [first, last] = wordAt(displayed(), cell.x(), row);
        return {{first, row}, {last, row}};
    }
    if (clicks >= 3)
        return {{0, row}, {int(buffer().cols()) - 1, row}};
    return {{cell.x(), row}, {cell.x(), row}};
}

// One press marks nothing yet (a drag will); a second one on the same cell marks its word, a
// third its row, a fourth starts over.
void COrvexwsView::markPress(QMouseEvent *event)
{
    const QPoint cell = cellAt(event->position().toPoint());
    const uint64_t now = nowMs();
    const bool again = cell == m_marking.lastCell &&
                       now - m_marking.lastPressMs <= uint64_t(QApplication::doubleClickInterval());
    m_marking.clicks = again ? m_marking.clicks % 3 + 1 : 1;
    m_marking.lastPressMs = now;
    m_marking.lastCell = cell;
    m_marking.rectangle = event->modifiers() & Qt::AltModifier;
    m_marking.dragging = true;
    m_marking.moved = false;
    m_marking.anchor = markUnit(cell, m_marking.clicks);
    if (m_marking.clicks == 1)
        unmark();
    else
        markCells(m_marking.anchor.first, m_marking.anchor.second, false);
}

void COrvexwsView::markDrag(QPoint pixel)
{
    const QPoint cell = cellAt(pixel);
    if (m_marking.clicks == 1 && !m_marking.moved && cell == m_marking.lastCell)
        return;
    m_marking.moved = true;
    if (m_marking.rectangle) {
        markCells(m_marking.anchor.first, {cell.x(), cell.y()}, true);
        return;
    }
    // A drag after a double or triple click grows by words or rows.
    const auto unit = markUnit(cell, m_marking.clicks);
    const auto earlier = [](ScreenSelection::Point a, ScreenSelection::Point b) {
        return a.row < b.row || (a.row == b.row && a.col < b.col);
    };
    const ScreenSelection::Point from = earlier(unit.first, m_marking.anchor.first) ? unit.first : m_marking.anchor.first;
    const ScreenSelection::Point to = earlier(m_marking.anchor.second, unit.second) ? unit.second : m_marking.anchor.second;
    markCells(from, to, false);
}

// The marked text becomes the X selection when the button goes up, as in every X terminal.
void COrvexwsView::markRelease()
{
    m_marking.dragging = false;
    if (!ScreenSelection::process().markedBy(this))
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(markedText(), QClipboard::Selection);
}

QString COrvexwsView::markedText() const
{
    const ScreenSelection &sel = ScreenSelection::process();
    const std::string oem = primaryText(sel.text(displayed(), m_host.genFlags() & kGenKeepTrailingSpaces));
    return QString::fromStdString(platform::codepage::oemToUtf8(oem));
}

void COrvexwsView::markCells(ScreenSelection::Point from, ScreenSelection::Point to, bool rectangle)
{
    ScreenSelection &sel = ScreenSelection::process();
    if (const auto old = sel.mark(this, from, to, rectangle))
        invalidate(*old);
    invalidate(*sel.rect());
}

void COrvexwsView::unmark()
{
    ScreenSelection &sel = ScreenSelection::process();
    if (!sel.markedBy(this))
        return;
    invalidate(*sel.rect());
    sel.end();
}

// The wheel is the host's Page Up and Page Down while the host takes the mouse, or while there
// is no history to look at; otherwise it scrolls the history.
void COrvexwsView::wheelEvent(QWheelEvent *event)
{
    const bool up = event->angleDelta().y() > 0;
    event->accept();
    if (!hostTakesMouse() && (!m_history.empty() || m_backRows)) {
        constexpr int kWheelRows = 3;
        ScrollBack(up ? kWheelRows : -kWheelRows);
        return;
    }
    m_keys.SendToHost(up ? std::span<const uint8_t>(kWheelUp) : std::span<const uint8_t>(kWheelDown));
}

} // namespace terminal::ui
