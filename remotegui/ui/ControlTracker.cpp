/*
 * Lets the user select, move and resize controls on a form with the mouse. A CControlRect holds
 * one control's rectangle, tests points against its handles and draws its frame; CControlTracker
 * holds the list of them and the current selection. A drag runs through Track, Move and Release:
 * Track chooses the mode, Move changes just the rubber band, and Release applies the result to the
 * rectangles and their widgets. The tracker keeps plain pointers and deletes none of the
 * rectangles, so they must outlive their use here.
 */
#include "remotegui/ui/ControlTracker.h"

#include <QPainter>
#include <QRubberBand>
#include <algorithm>
#include <utility>

namespace remotegui::ui {

namespace {

// The order is also the order of hit testing: on a very small rectangle the edge handles overlap
// the corner ones, and the corner wins.
constexpr TrackerHit kHandles[] = {TrackerHit::TopLeft, TrackerHit::TopRight, TrackerHit::BottomRight,
                                   TrackerHit::BottomLeft, TrackerHit::Top, TrackerHit::Right,
                                   TrackerHit::Bottom, TrackerHit::Left};

} // namespace

// ---- CControlRect ----

CControlRect::CControlRect(int left, int top, int right, int bottom, QWidget *control)
    : m_rect(QPoint(left, top), QPoint(right - 1, bottom - 1)), m_control(control)
{
}

// The right and bottom arguments are exclusive while QRect's corner points are inclusive, hence
// the -1: left 10 and right 110 make a width of 100.
void CControlRect::SetRect(int left, int top, int right, int bottom)
{
    SetRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

// Moves the widget along with the stored rectangle, which the constructor does not do.
void CControlRect::SetRect(const QRect &rect)
{
    m_rect = rect;
    if (m_control) {
        m_control->setGeometry(rect);
        m_control->update();
    }
}

QRect CControlRect::HandleRect(TrackerHit handle) const
{
    const QRect &r = m_rect;
    const int s = kHandleSize;
    // Outside the rectangle: the corners beyond each corner, the edges' middles beyond each edge.
    const int left = r.left() - s, right = r.right() + 1, top = r.top() - s, bottom = r.bottom() + 1;
    // Half a handle is taken off so that the square is centred on the edge.
    const int midX = r.center().x() - s / 2, midY = r.center().y() - s / 2;
    switch (handle) {
    case TrackerHit::TopLeft: return {left, top, s, s};
    case TrackerHit::TopRight: return {right, top, s, s};
    case TrackerHit::BottomRight: return {right, bottom, s, s};
    case TrackerHit::BottomLeft: return {left, bottom, s, s};
    case TrackerHit::Top: return {midX, top, s, s};
    case TrackerHit::Right: return {right, midY, s, s};
    case TrackerHit::Bottom: return {midX, bottom, s, s};
    case TrackerHit::Left: return {left, midY, s, s};
    default: return {};
    }
}

// Handles lie outside the rectangle, so they never hide its middle. The hatched border between the
// handles counts as Nothing, and a plain press there clears the selection.
TrackerHit CControlRect::HitTest(const QPoint &point) const
{
    for (TrackerHit h : kHandles)
        if (HandleRect(h).contains(point))
            return h;
    return m_rect.contains(point) ? TrackerHit::Middle : TrackerHit::Nothing;
}

void CControlRect::Draw(QPainter &painter) const
{
    painter.save();
    const QRect border = m_rect.adjusted(-kHandleSize, -kHandleSize, kHandleSize, kHandleSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::darkGray, Qt::BDiagPattern));
    // The top and bottom strips span the full border including the corners, and the side strips
    // fill only the height between them, so no part is hatched twice.
    painter.drawRect(QRect(border.left(), border.top(), border.width(), kHandleSize));
    painter.drawRect(QRect(border.left(), m_rect.bottom() + 1, border.width(), kHandleSize));
    painter.drawRect(QRect(border.left(), m_rect.top(), kHandleSize, m_rect.height()));
    painter.drawRect(QRect(m_rect.right() + 1, m_rect.top(), kHandleSize, m_rect.height()));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(m_rect);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Drawn last so that the handles lie over the hatching.
    for (TrackerHit h : kHandles)
        painter.drawRect(HandleRect(h));
    painter.restore();
}

std::optional<Qt::CursorShape> CControlRect::CursorFor(TrackerHit hit)
{
    switch (hit) {
    case TrackerHit::TopLeft: case TrackerHit::BottomRight: return Qt::SizeFDiagCursor;
    case TrackerHit::TopRight: case TrackerHit::BottomLeft: return Qt::SizeBDiagCursor;
    case TrackerHit::Top: case TrackerHit::Bottom: return Qt::SizeVerCursor;
    case TrackerHit::Left: case TrackerHit::Right: return Qt::SizeHorCursor;
    case TrackerHit::Middle: return Qt::SizeAllCursor;
    default: return std::nullopt;
    }
}

// ---- CControlTracker ----

CControlTracker::CControlTracker() = default;
// Deleting the rubber band needs the full QRubberBand type, which is included here.
CControlTracker::~CControlTracker() = default;

void CControlTracker::Attach(QWidget *form) { m_form = form; }

// Puts the new control on top: each other widget is moved directly under it in list order, so with
// A and B present, adding C leaves A, B, C from bottom to top. A rectangle without a widget
// restacks nothing.
void CControlTracker::AddControl(CControlRect *rect)
{
    m_controls.push_back(rect);
    QWidget *after = rect->control();
    for (CControlRect *r : m_controls) {
        QWidget *w = r->control();
        if (!w)
            continue;
        // In the editing mode the form takes every press: the controls do not act on them.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (after && w != after)
            w->stackUnder(after);
        w->show();
    }
}

bool CControlTracker::IsSelected(const CControlRect *rect) const
{
    return std::find(m_selection.begin(), m_selection.end(), rect) != m_selection.end();
}

// Does not look for duplicates; a rectangle listed twice would be shifted twice by a group move,
// so use SelectIfNot when unsure.
void CControlTracker::Select(CControlRect *rect)
{
    m_selection.push_back(rect);
    rect->setSelected(true);
}

bool CControlTracker::SelectIfNot(CControlRect *rect)
{
    if (IsSelected(rect))
        return false;
    Select(rect);
    return true;
}

int CControlTracker::Deselect(CControlRect *rect)
{
    rect->setSelected(false);
    return std::erase(m_selection, rect) ? 1 : 0;
}

int CControlTracker::DeselectAll()
{
    // Resets the flag on all controls, while the returned count covers just those that were in the
    // selection.
    for (CControlRect *r : m_controls)
        r->setSelected(false);
    const int count = int(m_selection.size());
    m_selection.clear();
    return count;
}

// Returns 1 when the control was selected before the call and is now released, 0 when it has
// become selected.
int CControlTracker::Toggle(CControlRect *rect)
{
    if (IsSelected(rect)) {
        Deselect(rect);
        return 1;
    }
    Select(rect);
    return 0;
}

// The selection must not be empty, since front() has no defined result then; Track calls this
// right after selecting the control it hit.
QRect CControlTracker::GetSelectionRect() const
{
    QRect all = m_selection.front()->rect();
    for (const CControlRect *r : m_selection)
        all = all.united(r->rect());
    return all;
}

void CControlTracker::Draw(QPainter &painter) const
{
    for (const CControlRect *r : m_selection)
        r->Draw(painter);
}

// Takes the first control that has a shape for the point. When there is none, the form's cursor
// stays as it is and the result is 0.
int CControlTracker::SetCursor(const QPoint &point)
{
    for (const CControlRect *r : m_controls)
        if (const auto shape = CControlRect::CursorFor(r->HitTest(point)); shape && m_form) {
            m_form->setCursor(*shape);
            return 1;
        }
    return 0;
}

// Returns 1 when a control was hit. Controls are tried in the order they were added, so the
// earliest one wins where they overlap.
int CControlTracker::Track(const QPoint &point, Qt::KeyboardModifiers keys, bool allowRubberBand)
{
    CControlRect *hit = nullptr;
    TrackerHit where = TrackerHit::Nothing;
    for (CControlRect *r : m_controls)
        if ((where = r->HitTest(point)) != TrackerHit::Nothing) {
            hit = r;
            break;
        }
    const bool shift = keys & Qt::ShiftModifier, ctrl = keys & Qt::ControlModifier;
    m_start = point;
    if (!hit) {
        // A held Shift or Ctrl keeps the selection when the press misses the controls.
        if (shift || ctrl)
            return 0;
        DeselectAll();
        if (allowRubberBand && m_form) {
            m_mode = Mode::RubberBand;
            m_band = std::make_unique<QRubberBand>(QRubberBand::Rectangle, m_form);
            m_band->setGeometry(QRect(point, point));
            m_band->show();
        }
        Repaint();
        return 0;
    }
    // With Ctrl or Shift only the selection changes; the mode is left alone, so no drag begins.
    if (ctrl) {
        Toggle(hit);
    } else if (shift) {
        SelectIfNot(hit);
    } else {
        // Pressing a control that is already selected keeps the whole group for moving; pressing
        // an unselected one replaces the selection.
        if (!IsSelected(hit))
            DeselectAll();
        SelectIfNot(hit);
        if (where == TrackerHit::Middle) {
            m_mode = Mode::GroupMove;
            m_startRect = GetSelectionRect();
        } else {
            // A handle resizes just the control it belongs to, even when several are selected.
            m_mode = Mode::Resize;
            m_resized = hit;
            m_handle = where;
            m_startRect = hit->rect();
        }
        if (m_form) {
            m_band = std::make_unique<QRubberBand>(QRubberBand::Rectangle, m_form);
            m_band->setGeometry(m_startRect);
            m_band->show();
        }
    }
    Repaint();
    return 1;
}

// Computes from the start rectangle and the total distance, not step by step, so moves do not add
// up errors. Pulling the right handle by 15 changes a right edge of 109 to 124 and leaves the left
// edge alone; normalized() turns the rectangle round when an edge is dragged past its opposite.
QRect CControlTracker::Tracked(const QPoint &point) const
{
    const QPoint d = point - m_start;
    QRect r = m_startRect;
    switch (m_mode) {
    case Mode::RubberBand: return QRect(m_start, point).normalized();
    case Mode::GroupMove: return r.translated(d);
    case Mode::Resize:
        switch (m_handle) {
        case TrackerHit::TopLeft: r.setTopLeft(r.topLeft() + d); break;
        case TrackerHit::TopRight: r.setTopRight(r.topRight() + d); break;
        case TrackerHit::BottomRight: r.setBottomRight(r.bottomRight() + d); break;
        case TrackerHit::BottomLeft: r.setBottomLeft(r.bottomLeft() + d); break;
        case TrackerHit::Top: r.setTop(r.top() + d.y()); break;
        case TrackerHit::Right: r.setRight(r.right() + d.x()); break;
        case TrackerHit::Bottom: r.setBottom(r.bottom() + d.y()); break;
        case TrackerHit::Left: r.setLeft(r.left() + d.x()); break;
        default: break;
        }
        return r.normalized();
    default: return r;
    }
}

void CControlTracker::Move(const QPoint &point)
{
    if (m_mode != Mode::Idle && m_band)
        m_band->setGeometry(Tracked(point));
}

void CControlTracker::Release(const QPoint &point)
{
    // Must come before the mode is reset, because Tracked depends on m_mode.
    const QRect tracked = Tracked(point);
    const Mode mode = std::exchange(m_mode, Mode::Idle);
    m_band.reset();
    switch (mode) {
    case Mode::RubberBand:
        // Selects the controls that lie wholly inside the band; a partly covered one stays
        // unselected.
        for (CControlRect *r : m_controls)
            if (tracked.contains(r->rect()))
                SelectIfNot(r);
        break;
    case Mode::GroupMove: {
        // One common offset is applied to each selected rectangle, which keeps their distances
        // from each other.
        const QPoint d = tracked.topLeft() - m_startRect.topLeft();
        for (CControlRect *r : m_selection)
            r->SetRect(r->rect().translated(d));
        break;
    }
    case Mode::Resize:
        m_resized->SetRect(tracked);
        break;
    // Reached after a press that began no drag, such as one with Ctrl or Shift.
    case Mode::Idle:
        return;
    }
    m_resized = nullptr;
    Repaint();
}

void CControlTracker::Repaint()
{
    if (m_form)
        m_form->update();
}

} // namespace remotegui::ui
