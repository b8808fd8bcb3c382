// The design surface: the area of the designer window where the open form is shown as a
// window of real controls, one per record, at the record's rectangle in pixels of the form's
// base units. The controls let the mouse through to the form, whose presses, drags and keys
// select, move, size and place controls; one overlay above everything draws the selection's
// handles, the rectangle that follows the mouse and the rubber band.
#pragma once

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "designer/FormCommands.h"
#include "designer/FormEditState.h"

namespace designer::ui {

class DesignSurface;

// What editing on the surface asks of the window around it.
class SurfaceActions {
public:
    virtual ~SurfaceActions() = default;
    // Records a command on the shown form's undo list and shows its outcome.
    virtual void RunCommand(std::unique_ptr<UndoCommand> command) = 0;
    // What the shown form's commands work on.
    virtual FormContext &Context() = 0;
    // The tool box's type code; -1 the pointer.
    virtual int ChosenTool() const = 0;
    // A control of the chosen tool was placed.
    virtual void ToolPlaced() = 0;
    // The chosen tool's kind has no line in a resource script: nothing is placed.
    virtual void RefusePlacing(int code) = 0;
    // The selection or the current item changed without a command.
    virtual void SelectionChanged() = 0;
    virtual void ShowContextMenu(const QPoint &global) = 0;
};

class SelectionOverlay : public QWidget {
public:
    explicit SelectionOverlay(DesignSurface &surface);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DesignSurface &m_surface;
};

class DesignSurface : public QWidget {
public:
    // What the mouse is doing.
    enum class Mode { Idle, Placing, Dragging, RubberBand, Waiting };
    // The handles' frame lies this far outside a control; a press waits this long for a drag.
    static constexpr int kFrameOutset = 3, kDragDelayMs = 250;

    explicit DesignSurface(SurfaceActions &actions, QWidget *parent = nullptr);

    // Shows a form (none: the empty surface); the state stays with its resource.
    void ShowForm(FormEditState *state);
    // Builds the form's window again from its records.
    void Refresh() { ShowForm(m_state); }
    const FormEditState *shownForm() const { return m_state; }

    // Places controls: they follow the mouse until a button goes up (or Enter); Esc drops them.
    void StartPlacingItems(std::vector<PasteCommand::Item> items);
    // Ends what the mouse is doing: finished at the mouse's place, or cancelled.
    void FinishDrag(const QPoint &global);
    void CancelDrag();
    Mode mode() const { return m_mode; }

    // The form's window with its caption, and the client area that holds the controls (each
    // named by its record).
    QFrame *formWindow() const { return m_window; }
    QWidget *formClient() const { return m_client; }
    SelectionOverlay *overlay() const { return m_overlay; }
    // A record's rectangle in pixels of the surface.
    QRect SurfaceRectOf(const ControlRec &r) const;
    // What the overlay draws beside the handles.
    std::optional<QRect> trackedRect() const;
    std::optional<QRect> band() const { return m_mode == Mode::RubberBand ? std::optional(m_band) : std::nullopt; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    // Mouse and keys (SurfaceInput.cpp).
    void OnButtonDown(const QPoint &pos, Qt::MouseButton button, Qt::KeyboardModifiers mods, bool onCaption);
    void OnMouseMove(const QPoint &pos);
    void OnButtonUp(const QPoint &pos, Qt::MouseButton button);
    void BeginSelectDrag(ControlRec &item, int handle, const QPoint &pos, bool extend);
    void StartDragging(const QPoint &pressPos);
    void StartPlacing(const Rect &size);
    void StartRubberBand(const QPoint &pos);
    void EndRubberBand(const QPoint &pos, bool shift);
    void Track(const QPoint &pos);
    Rect TrackRectAt(const QPoint &pos) const;
    void NudgeOrSize(int dx, int dy, bool size);
    void SetCursorFor(const QPoint &pos);
    int HandleAt(const QPoint &pos) const;
    ControlRec *ControlAt(const QPoint &pos) const;
    QPoint ClientOrigin() const;
    // The origin of the tracked rectangle's coordinates: the surface's for the form, else the
    // form's client area.
    QPoint TrackOrigin() const { return m_formTracked ? QPoint() : ClientOrigin(); }
    QPoint ToDialogUnits(const QPoint &px) const;
    void Idle();

    SurfaceActions &m_actions;
    FormEditState *m_state = nullptr;
    QPointer<QFrame> m_window;
    QPointer<QLabel> m_caption;
    QPointer<QWidget> m_client;
    QPointer<SelectionOverlay> m_overlay;

    Mode m_mode = Mode::Idle;
    int m_dragHandle = -1;  // the handle dragged; -1 a move
    bool m_formTracked = false;
    Rect m_start;           // the rectangle the drag started from, dialog units
    int m_extraHeight = 0;
    QPoint m_grab;          // the press point from the start rectangle's top-left, pixels
    QPoint m_press;         // where the button went down, surface pixels
    std::optional<Rect> m_track;
    QRect m_band;           // surface pixels
    QPoint m_bandAnchor;
    int m_placeCode = -1;   // the kind being placed; -1 pasted items
    std::vector<PasteCommand::Item> m_pending;
    QTimer m_dragDelay;
};

} // namespace designer::ui
