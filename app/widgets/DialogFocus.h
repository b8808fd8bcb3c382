// The keyboard goes back to the terminal whenever a dialog of the program closes (one that
// another window of the program owns gives it back to that window). Without a
// window manager nothing gives the main window the focus again, and a frame that kept no
// focused child of its own would take the keys itself: they would run its shortcuts instead
// of reaching the host.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QDialog;

namespace app::ui {

class DialogFocus : public QObject {
public:
    // Watches every window of the application from now on, for as long as it lives.
    DialogFocus(QWidget &frame, QWidget &view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ownedByAnotherWindow(const QDialog &dialog) const;
    // After the closing has run its course: the frame again, and in it the view unless a
    // child of its own still holds the focus.
    void giveBack();

    QPointer<QWidget> m_frame, m_view;
};

} // namespace app::ui
