// Mouse and keys on the design surface: selecting by click, Tab and rubber band, moving and
// sizing by drag, handles and arrow keys, and placing new, pasted or duplicated controls.
// Every change goes to the shown form's undo list as a command; the geometry is the editing
// core's.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <algorithm>
#include <cstdlib>

#include "designer/FormTemplates.h"
#include "designer/SurfaceGeometry.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/QtFormFontMetrics.h"
#include "platform/MulDiv.h"

namespace designer::ui {

namespace {

// kMove falls to the default, so the idle pointer stays an arrow over a control's inside.
// StartDragging picks the move cursor itself.
Qt::CursorShape sizingCursor(int handle)
{
    switch (handle) {
    case kTop: case kBottom: return Qt::SizeVerCursor;
    case kLeft: case kRight: return Qt::SizeHorCursor;
    case kTopLeft: case kBottomRight: return Qt::SizeFDiagCursor;
    case kTopRight: case kBottomLeft: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

bool beyondDragDistance(const QPoint &d)
{
    const int limit = QGuiApplication::styleHints()->startDragDistance();
    return std::abs(d.x()) > limit || std::abs(d.y()) > limit;
}

} // namespace

// Where the form's client area starts in surface coordinates. Mouse positions here are in surface
// coordinates, so this is taken off before they are turned into dialog units.
QPoint DesignSurface::ClientOrigin() const { return m_client ? m_client->mapTo(this, QPoint()) : QPoint(); }

// A horizontal base unit is 4 dialog units and a vertical one 8. With base units of 8 by 16
// pixels, the pixel offset (80, 40) becomes (40, 20).
QPoint DesignSurface::ToDialogUnits(const QPoint &px) const
{
    using platform::MulDiv;
    return {MulDiv(px.x(), 4, m_state->units.x), MulDiv(px.y(), 8, m_state->units.y)};
}

ControlRec *DesignSurface::ControlAt(const QPoint &pos) const
{
    const QPoint du = ToDialogUnits(pos - ClientOrigin());
    return ControlAtPoint(m_state->form, du.x(), du.y());
}

// Handles exist only while exactly one item is selected. For no selection, several items or a
// point outside the frame the answer is kMove, which callers read as "no handle here".
int DesignSurface::HandleAt(const QPoint &pos) const
{
    DesignForm &f = m_state->form;
    ControlRec *current = f.Current();
    if (!current || f.SelectedCount() != 1)
        return kMove;
    // A control's handles lie on a frame a little outside its rectangle, so the hit area is
    // widened by the same outset. The form's own frame is used as it is.
    QRect frame = SurfaceRectOf(*current);
    if (current != &f.form)
        frame.adjust(-kFrameOutset, -kFrameOutset, kFrameOutset, kFrameOutset);
    if (!frame.contains(pos))
        return kMove;
    const QPoint at = pos - frame.topLeft();
    return HitTestHandle(frame.width(), frame.height(), at.x(), at.y(), IsSizable(current->type));
}

// Takes the mouse events of the client area and of the form window before those widgets see them.
// Other events, and all events while no form is shown, pass through.
bool DesignSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_state || (watched != m_client && watched != m_window))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick: break;
    default: return false;
    }
    auto *me = static_cast<QMouseEvent *>(event);
    // Both widgets report positions of their own; mapping them to the surface gives the handlers
    // one coordinate system.
    const QPoint pos = static_cast<QWidget *>(watched)->mapTo(this, me->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress)
        OnButtonDown(pos, me->button(), me->modifiers(), watched == m_window);
    else if (event->type() == QEvent::MouseMove)
        OnMouseMove(pos);
    else if (event->type() == QEvent::MouseButtonRelease)
        OnButtonUp(pos, me->button());
    return true; // double clicks do nothing on the surface
}

// Decides what a press starts, in this order: a handle of the selected item, a rubber band on
// empty form area, placing the chosen tool, a copy with Ctrl, and last a plain select and move.
// Each case returns, so a later one can count on the earlier ones not applying.
void DesignSurface::OnButtonDown(const QPoint &pos, Qt::MouseButton button, Qt::KeyboardModifiers mods,
                                 bool onCaption)
{
    // A press during a running action is ignored. This also serves items placed without a button
    // down: the press does nothing and its release drops them.
    if (m_mode != Mode::Idle || (button != Qt::LeftButton && button != Qt::RightButton))
        return;
    setFocus(Qt::MouseFocusReason);
    DesignForm &f = m_state->form;
    const int tool = m_actions.ChosenTool();
    const bool shift = mods & Qt::ShiftModifier;
    ControlRec *hit = nullptr;
    if (!onCaption) {
        if (tool < 0) {
            // Handles go before controls because the widened frame can lie over a neighbouring
            // control, which would otherwise take the press.
            if (int handle = HandleAt(pos); handle != kMove) {
                BeginSelectDrag(*f.Current(), handle, pos, false);
                return;
            }
        }
        hit = ControlAt(pos);
        // The form itself answers only the left button: a band, or a control placed.
        if (!hit && button != Qt::LeftButton)
            return;
        if (!hit && tool < 0) {
            StartRubberBand(pos);
            return;
        }
    }
    if (tool >= 0 && !ScriptHoldsKind(tool)) {
        m_actions.RefusePlacing(tool);
        return;
    }
    if (tool >= 0) {
        // StartPlacing reads m_placeCode, so it is set first. Clearing m_pending keeps items of an
        // earlier paste out of this placing.
        m_placeCode = tool;
        m_pending.clear();
        StartPlacing(SnapSize(m_state->DefaultSize(tool, QtFormFontMetrics().ScrollBarExtent()),
                              m_actions.Context().settings));
        Track(pos);
        return;
    }
    // No hit at this point means a press on the caption, since empty client area has already
    // started a rubber band or returned.
    ControlRec &target = hit ? *hit : f.form;
    if ((mods & Qt::ControlModifier) && &target != &f.form) {
        // Ctrl+click picks up a copy of the selection.
        ClickSelect(f, target, shift);
        m_actions.SelectionChanged();
        if (f.SelectedCount() > 0 && !f.form.selected())
            StartPlacingItems(PasteItemsFromTemplate(TemplateFromForm(*m_state, true), f));
        return;
    }
    BeginSelectDrag(target, kMove, pos, shift);
}

// Selects the item and readies a drag by the handle. An item that was already current starts
// dragging at once; a newly selected one waits in Mode::Waiting for the mouse to move far enough
// or for the delay, so a click made just to select does not shift it.
void DesignSurface::BeginSelectDrag(ControlRec &item, int handle, const QPoint &pos, bool extend)
{
    DesignForm &f = m_state->form;
    // Read before ClickSelect, which changes the selection this asks about.
    const bool wasCurrent = item.selected() && f.Current() == &item;
    const bool selected = ClickSelect(f, item, extend);
    m_actions.SelectionChanged();
    m_overlay->update();
    // A click can also take the item out of the selection, and then there is nothing to drag.
    if (!selected)
        return;
    m_dragHandle = handle;
    m_formTracked = f.form.selected();
    m_press = pos;
    if (wasCurrent) {
        StartDragging(pos);
        return;
    }
    m_mode = Mode::Waiting;
    // The form's caption starts a move only by moving the mouse, never by the delay.
    if (&item != &f.form)
        m_dragDelay.start();
}

// Fixes what is dragged and where it was gripped. One selected item is tracked by its own
// rectangle, several by the rectangle around them all.
void DesignSurface::StartDragging(const QPoint &pressPos)
{
    m_dragDelay.stop();
    DesignForm &f = m_state->form;
    const SelectionBounds bounds = ComputeSelectionRect(f);
    ControlRec *current = f.Current();
    m_start = f.SelectedCount() == 1 && current ? current->rect : bounds.rect;
    m_extraHeight = bounds.extraHeight;
    const Rect px = m_state->ToPixels(m_start);
    // The grip is the distance from the rectangle's corner to the press, and TrackRectAt takes it
    // off again. With the corner at pixel (40, 20) and a press at (50, 28) the grip is (10, 8), so
    // a mouse at (70, 28) puts the corner at (60, 20).
    m_grab = pressPos - TrackOrigin() - QPoint(px.left, px.top);
    m_mode = Mode::Dragging;
    if (m_client)
        m_client->setCursor(m_dragHandle == kMove ? Qt::SizeAllCursor : sizingCursor(m_dragHandle));
    Track(pressPos);
}

// Common start for a new control and for pasted items; m_placeCode must already hold the tool, or
// -1 for items. The selection is cleared, and cancelling does not bring it back.
void DesignSurface::StartPlacing(const Rect &size)
{
    setFocus(Qt::OtherFocusReason);
    m_state->form.DeselectAll();
    m_actions.SelectionChanged();
    m_dragHandle = kMove;
    m_formTracked = false;
    m_start = size;
    // A temporary record that exists only to ask ExtraHeight about this control type; it never
    // enters the form.
    ControlRec shape;
    shape.type = m_placeCode;
    shape.rect = size;
    m_extraHeight = m_placeCode >= 0 ? ExtraHeight(shape) : 0;
    // The new control is centred on the mouse.
    const Rect px = m_state->ToPixels(size);
    m_grab = QPoint((px.right - px.left) / 2, (px.bottom - px.top) / 2);
    m_mode = Mode::Placing;
    if (m_client)
        m_client->setCursor(Qt::SizeAllCursor);
}

// Starts placing several items as one block, from a paste or from a Ctrl+click copy. It does
// nothing without a shown form, without items or while another action runs.
void DesignSurface::StartPlacingItems(std::vector<PasteCommand::Item> items)
{
    if (!m_state || !m_client || items.empty() || m_mode != Mode::Idle)
        return;
    m_placeCode = -1;
    // The surrounding rectangle is taken before the items are moved away. FinishDrag measures the
    // shift of the whole block against it.
    const Rect bounds = UnionOfItems(items);
    m_pending = std::move(items);
    StartPlacing(bounds);
    // No button is down: the form takes the mouse until the drop.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        m_client->grabMouse();
    // There may be no mouse event to take a position from, so the cursor is asked; the outline
    // then shows before the first move.
    Track(mapFromGlobal(QCursor::pos()));
}

void DesignSurface::StartRubberBand(const QPoint &pos)
{
    setFocus(Qt::MouseFocusReason);
    m_bandAnchor = pos;
    m_band = QRect(pos, QSize());
    m_mode = Mode::RubberBand;
    m_client->setCursor(Qt::CrossCursor);
}

// Turns the band into a selection, working from the anchor and the release point and not from the
// clipped m_band that is drawn.
void DesignSurface::EndRubberBand(const QPoint &pos, bool shift)
{
    const QRect client(ClientOrigin(), m_client->size());
    auto inside = [&](const QPoint &p) {
        // QRect::right() is the last pixel inside, hence the + 1: in an area 200 pixels wide the
        // clamped position runs from 0 to 200, so a band can take in the last column.
        return QPoint(std::clamp(p.x(), client.left(), client.right() + 1),
                      std::clamp(p.y(), client.top(), client.bottom() + 1)) - client.topLeft();
    };
    const QPoint a = inside(m_bandAnchor), b = inside(pos);
    Idle();
    DesignForm &f = m_state->form;
    // A band without width or without height counts as a click, and so does one that lies wholly
    // beyond one edge, because clamping brings both ends to the same value.
    if (a.x() == b.x() || a.y() == b.y()) {
        // A click on the form's empty area selects the form.
        f.DeselectAll();
        f.Select(f.form);
    } else {
        const QPoint lo = ToDialogUnits({std::min(a.x(), b.x()), std::min(a.y(), b.y())});
        const QPoint hi = ToDialogUnits({std::max(a.x(), b.x()), std::max(a.y(), b.y())});
        // A band of a few pixels is still a band, not a click.
        RubberBandSelect(f, {lo.x(), lo.y(), std::max(hi.x(), lo.x() + 1), std::max(hi.y(), lo.y() + 1)}, shift);
    }
    m_actions.SelectionChanged();
    m_overlay->update();
}

// The rectangle the drag would give with the mouse at this point. Drawing and dropping both use
// it, so the result is what the outline showed.
Rect DesignSurface::TrackRectAt(const QPoint &pos) const
{
    const QPoint p = ToDialogUnits(pos - TrackOrigin() - m_grab);
    return TrackRect(m_state->form, m_start, m_dragHandle, p.x(), p.y(), m_extraHeight, m_formTracked,
                     m_actions.Context().settings);
}

void DesignSurface::Track(const QPoint &pos)
{
    const Rect r = TrackRectAt(pos);
    // Idle empties m_track, so the first call of an action stores a rectangle and repaints. Later
    // calls repaint only when the rectangle has changed, not on every pixel of mouse movement.
    if (m_track != r) {
        m_track = r;
        m_overlay->update();
    }
}

void DesignSurface::OnMouseMove(const QPoint &pos)
{
    switch (m_mode) {
    case Mode::Idle:
        SetCursorFor(pos);
        break;
    case Mode::Waiting:
        if (beyondDragDistance(pos - m_press)) {
            // The drag starts from the press and then catches up with the mouse. Starting it at
            // the present position would lose the distance already covered and shift the grip.
            StartDragging(m_press);
            Track(pos);
        }
        break;
    case Mode::RubberBand: {
        const QRect client(ClientOrigin(), m_client->size());
        m_band = QRect(QRect(m_bandAnchor, pos).normalized()).intersected(client);
        m_overlay->update();
        break;
    }
    case Mode::Placing: case Mode::Dragging:
        Track(pos);
        break;
    }
}

void DesignSurface::SetCursorFor(const QPoint &pos)
{
    if (!m_client)
        return;
    if (m_actions.ChosenTool() >= 0)
        m_client->setCursor(Qt::CrossCursor);
    else
        m_client->setCursor(sizingCursor(HandleAt(pos)));
}

// Ends the running action. The mode is kept in a local first, because finishing or cancelling sets
// it to Idle and the context menu test still needs it.
void DesignSurface::OnButtonUp(const QPoint &pos, Qt::MouseButton button)
{
    const Mode was = m_mode;
    switch (was) {
    case Mode::Placing: case Mode::Dragging:
        FinishDrag(mapToGlobal(pos));
        break;
    case Mode::RubberBand:
        EndRubberBand(pos, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
        return;
    case Mode::Waiting:
        // The button came up before a drag began: the click has done its selecting, and only the
        // waiting ends.
        CancelDrag();
        break;
    case Mode::Idle:
        return;
    }
    // A right press selects or drags like a left one, and its menu opens at the release, after the
    // move has been run.
    if (button == Qt::RightButton && was != Mode::Placing)
        m_actions.ShowContextMenu(mapToGlobal(pos));
}

// Completes the running action as one command. The position is global because Enter comes here
// with the cursor's position as well as a button release.
void DesignSurface::FinishDrag(const QPoint &global)
{
    if (m_mode == Mode::RubberBand) {
        EndRubberBand(mapFromGlobal(global), false);
        return;
    }
    if (m_mode != Mode::Placing && m_mode != Mode::Dragging)
        return;
    // The result, mode, tool and items are all taken before Idle is called, so that the commands
    // below run with the surface at rest and the mouse released.
    const Rect done = TrackRectAt(mapFromGlobal(global));
    const Mode was = m_mode;
    const int code = m_placeCode;
    std::vector<PasteCommand::Item> pending = std::move(m_pending);
    Idle();
    FormContext &ctx = m_actions.Context();
    if (was == Mode::Dragging) {
        // An item dropped where it started leaves no entry in the undo list.
        if (done != m_start)
            m_actions.RunCommand(std::make_unique<MoveCommand>(ctx, m_dragHandle, done));
    } else if (code >= 0) {
        m_actions.RunCommand(std::make_unique<CreateCommand>(ctx, code, done));
        m_actions.ToolPlaced();
    } else {
        // Every item moves by the shift of the whole block, which keeps their distances. If the
        // block goes from (10, 20) to (30, 25), an item at (14, 22) lands at (34, 27).
        const int dx = done.left - m_start.left, dy = done.top - m_start.top;
        for (auto &item : pending) {
            Rect &r = item.record.rect;
            r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        }
        m_actions.RunCommand(std::make_unique<PasteCommand>(ctx, std::move(pending)));
    }
}

// Drops the running action without a command, so the controls stay as they were.
void DesignSurface::CancelDrag()
{
    if (m_mode == Mode::Idle)
        return;
    m_pending.clear();
    Idle();
    m_actions.SelectionChanged();
}

// Brings the surface back to rest after any action. It leaves m_pending alone, so callers move the
// items out or clear them first.
void DesignSurface::Idle()
{
    m_mode = Mode::Idle;
    m_dragDelay.stop();
    m_track.reset();
    if (m_client) {
        // Releases the mouse only when the client area holds it, since placing grabs it only if no
        // button was down.
        if (QWidget::mouseGrabber() == m_client)
            m_client->releaseMouse();
        m_client->unsetCursor();
    }
    if (m_overlay)
        m_overlay->update();
}

// Moves the selection or sizes one item by a key press. Both go through ClampRect, and a step that
// clamping takes back completely makes no command.
void DesignSurface::NudgeOrSize(int dx, int dy, bool size)
{
    DesignForm &f = m_state->form;
    ControlRec *current = f.Current();
    if (!current)
        return;
    FormContext &ctx = m_actions.Context();
    const LayoutSettings &s = ctx.settings;
    const SelectionBounds bounds = ComputeSelectionRect(f);
    const Rect from = f.SelectedCount() == 1 ? current->rect : bounds.rect;
    if (!size) {
        const Rect to = ClampRect(f, NudgeRect(from, dx, dy, s), bounds.extraHeight, kMove, f.form.selected(), s);
        if (to != from)
            m_actions.RunCommand(std::make_unique<MoveCommand>(ctx, kMove, to));
        return;
    }
    // Shift+arrow sizes one item by a grid step at its right or bottom edge.
    if (f.SelectedCount() != 1 || !IsSizable(current->type))
        return;
    // An arrow key gives a step on one axis, so the other edge stays. With a grid of 4,
    // Shift+Right takes a right edge from 60 to 64 and Shift+Left takes it to 56; the top left
    // corner is not stepped.
    const int handle = dx ? kRight : kBottom;
    Rect to = from;
    to.right += dx * s.gridX;
    to.bottom += dy * s.gridY;
    to = ClampRect(f, to, bounds.extraHeight, handle, f.form.selected(), s);
    if (to != from)
        m_actions.RunCommand(std::make_unique<MoveCommand>(ctx, handle, to));
}

bool DesignSurface::event(QEvent *event)
{
    if (event->type() == QEvent::Resize && m_overlay)
        m_overlay->setGeometry(rect());
    // Esc and Enter end what the mouse is doing before they reach the window's commands.
    if (event->type() == QEvent::ShortcutOverride && m_mode != Mode::Idle) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Qt sends a key whose ShortcutOverride was accepted as an ordinary key press. It then
            // reaches keyPressEvent instead of setting off a shortcut on Esc or Enter.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void DesignSurface::keyPressEvent(QKeyEvent *event)
{
    if (!m_state) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The mask leaves out the keypad modifier, so Enter and the arrows of the number pad count as
    // plain keys too.
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool plain = mods == Qt::NoModifier, shifted = mods == Qt::ShiftModifier;
    DesignForm &f = m_state->form;
    switch (event->key()) {
    case Qt::Key_Tab: case Qt::Key_Backtab:
        // Tab and the arrows act only at rest, because a drag depends on the selection and
        // rectangle it started with.
        if (m_mode == Mode::Idle && !(mods & Qt::ControlModifier)) {
            if (event->key() == Qt::Key_Backtab || shifted)
                SelectPrevious(f);
            else
                SelectNext(f);
            m_actions.SelectionChanged();
            m_overlay->update();
        }
        return;
    case Qt::Key_Return: case Qt::Key_Enter:
        // At rest this does nothing, as FinishDrag returns for Idle and Waiting. During a rubber
        // band it selects as if Shift were up.
        if (plain)
            FinishDrag(QCursor::pos());
        return;
    case Qt::Key_Escape:
        if (plain)
            CancelDrag();
        return;
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        if (m_mode == Mode::Idle && (plain || shifted)) {
            const int dx = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
            const int dy = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
            NudgeOrSize(dx, dy, shifted);
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace designer::ui
