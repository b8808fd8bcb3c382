// The client views of a host form's frame window: CWMFormView, the form's own client, which
// offers the owner's Click event, and CWMView, a window object of its own (number 1 of the
// generic type) that paints nothing. Both show the owner's mouse pointer.
#pragma once

#include <QWidget>

#include "terminal/CWMObj.h"

namespace remotegui::ui {

class CWMFormView : public QWidget {
public:
    explicit CWMFormView(QWidget *parent = nullptr) : QWidget(parent) {}
    void SetOwnerObj(terminal::CWMObj *owner);
    terminal::CWMObj *owner() const { return m_owner; }

protected:
    void enterEvent(QEnterEvent *event) override;

private:
    terminal::CWMObj *m_owner = nullptr;
};

class CWMView : public QWidget, public terminal::CWMObj {
public:
    explicit CWMView(QWidget *parent = nullptr);
    void SetOwnerObj(terminal::CWMObj *owner) { m_owner = owner; }
    terminal::CWMObj *owner() const { return m_owner; }

protected:
    void paintEvent(QPaintEvent *) override {}
    void enterEvent(QEnterEvent *event) override;

private:
    terminal::CWMObj *m_owner = nullptr;
};

// The pointer a client shows: the owner's host pointer, else its own.
void ApplyOwnerPointer(QWidget &widget, const terminal::CWMObj *owner);

} // namespace remotegui::ui
