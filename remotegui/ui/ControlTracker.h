// The trackers of a form in its editing mode: CControlRect keeps one control's window on its
// rectangle and draws its selection frame with the resize handles outside; CControlTracker
// holds a form's control rectangles and selection and turns left-button presses into
// selection, rubber-band selection, group moves and resizing. A press starts the tracking;
// the form's moves and release finish it (the form passes them on while Tracking()).
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QRubberBand;

namespace remotegui::ui {

// Where a point lies on a tracker rectangle; the handles in the order of the platform's tracker.
enum class TrackerHit {
    Nothing = -1, TopLeft = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3,
    Top = 4, Right = 5, Bottom = 6, Left = 7, Middle = 8,
};

class CControlRect {
public:
    static constexpr int kHandleSize = 5;

    CControlRect() = default;
    CControlRect(int left, int top, int right, int bottom, QWidget *control = nullptr);

    // Sets the rectangle and moves the control window onto it.
    void SetRect(int left, int top, int right, int bottom);
    void SetRect(const QRect &rect);
    const QRect &rect() const { return m_rect; }
    QWidget *control() const { return m_control; }
    bool selected() const { return m_selected; }
    void setSelected(bool on) { m_selected = on; }

    TrackerHit HitTest(const QPoint &point) const;
    // The eight handles outside the rectangle, in hit order.
    QRect HandleRect(TrackerHit handle) const;
    // Dotted line, hatched border and the resize handles.
    void Draw(QPainter &painter) const;
    // The pointer shape over a hit, none over nothing.
    static std::optional<Qt::CursorShape> CursorFor(TrackerHit hit);

private:
    QRect m_rect;
    QPointer<QWidget> m_control;
    bool m_selected = false;
};

class CControlTracker {
public:
    CControlTracker();
    ~CControlTracker();
    // The form it works on; its moves, release and repaints come through it.
    void Attach(QWidget *form);

    // Appends the rectangle (kept by the caller); the control windows of the list are shown
    // after the new control's window, and they let the form have the mouse.
    void AddControl(CControlRect *rect);
    bool IsSelected(const CControlRect *rect) const;
    void Select(CControlRect *rect);
    bool SelectIfNot(CControlRect *rect);
    int Deselect(CControlRect *rect);
    // The former selection count.
    int DeselectAll();
    // 1 when it was selected (now deselected), 0 when now selected.
    int Toggle(CControlRect *rect);
    // The smallest rectangle holding the selection, which must not be empty.
    QRect GetSelectionRect() const;
    const std::vector<CControlRect *> &selection() const { return m_selection; }

    void Draw(QPainter &painter) const;
    // Sets the form's pointer for the first control rectangle with a shape at the point.
    int SetCursor(const QPoint &point);

    // A left-button press on the form at point with the press's modifiers: 1 when a control
    // was hit. Tracking goes on until Release.
    int Track(const QPoint &point, Qt::KeyboardModifiers keys, bool allowRubberBand);
    bool Tracking() const { return m_mode != Mode::Idle; }
    void Move(const QPoint &point);
    void Release(const QPoint &point);

private:
    enum class Mode { Idle, RubberBand, GroupMove, Resize };
    void Repaint();
    QRect Tracked(const QPoint &point) const;

    QPointer<QWidget> m_form;
    std::vector<CControlRect *> m_controls, m_selection;
    Mode m_mode = Mode::Idle;
    QPoint m_start;
    QRect m_startRect;
    CControlRect *m_resized = nullptr;
    TrackerHit m_handle = TrackerHit::Nothing;
    std::unique_ptr<QRubberBand> m_band;
};

} // namespace remotegui::ui
