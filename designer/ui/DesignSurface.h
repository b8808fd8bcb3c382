// The design surface: the area of the designer window where the open form is shown as a
// window of real controls, one per record, at the record's rectangle in pixels of the form's
// base units. The controls let the mouse through to the form; one overlay above them draws
// the selection's handles.
#pragma once

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "designer/FormEditState.h"

namespace designer::ui {

class SelectionOverlay : public QWidget {
public:
    explicit SelectionOverlay(QWidget *client);
    void SetState(const FormEditState *state) { m_state = state; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const FormEditState *m_state = nullptr;
};

class DesignSurface : public QWidget {
public:
    explicit DesignSurface(QWidget *parent = nullptr);

    // Shows a form (none: the empty surface); the state stays with its resource.
    void ShowForm(const FormEditState *state);
    // Builds the form's window again from its records.
    void Refresh() { ShowForm(m_state); }
    const FormEditState *shownForm() const { return m_state; }

    // The form's window with its caption, the client area that holds the controls, a
    // record's control.
    QFrame *formWindow() const { return m_window; }
    QWidget *formClient() const { return m_client; }
    QWidget *controlWidget(const std::string &name) const;
    SelectionOverlay *overlay() const { return m_overlay; }

private:
    const FormEditState *m_state = nullptr;
    QPointer<QFrame> m_window;
    QPointer<QLabel> m_caption;
    QPointer<QWidget> m_client;
    QPointer<SelectionOverlay> m_overlay;
};

} // namespace designer::ui
