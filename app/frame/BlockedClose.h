// The window manager's close of the main window while one of the program's modal boxes is
// open. Qt drops such a close, so the window would ignore its close button without a word.
// Here the open box is brought to the front with a beep and, unless it is a question of a
// close already under way, the request is kept: once the last modal box has gone the window
// is closed as though asked then, with the questions a close asks (a connected session is
// ended only when the user says so).
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace app::ui {

class BlockedClose : public QObject, public QAbstractNativeEventFilter {
public:
    // Watches the application's native events for as long as it lives; closeAsking tells
    // whether the window's own close is asking its questions.
    BlockedClose(QWidget &window, std::function<bool()> closeAsking);
    ~BlockedClose() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A close asked for while a modal box blocks the window: kept until the boxes are gone.
    void KeepClose();
    // The box that blocks the window comes to the front.
    static void ShowBlockingBox();
    // After a box has gone: the next modal box is waited for, or the window closes.
    void onBoxGone();

    QPointer<QWidget> m_window;
    std::function<bool()> m_closeAsking;
    QPointer<QWidget> m_box; // the modal box waited for
    bool m_bPending = false;
};

} // namespace app::ui
