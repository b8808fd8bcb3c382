// Hands the next modal widget that opens to a test, as a user would meet it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace app::ui::dialogtest {

// Calls act with the next modal widget other than the one active now, once it has shown.
// Gives up (and calls nothing) after the time-out.
inline void whenModalOpens(std::function<void(QWidget *)> act, int timeoutMs = 5000)
{
    QWidget *before = QApplication::activeModalWidget();
    auto *poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, before, waited, act = std::move(act), timeoutMs] {
        QWidget *now = QApplication::activeModalWidget();
        if (now && now != before && now->isVisible()) {
            poll->stop();
            poll->deleteLater();
            act(now);
        } else if ((*waited += 10) > timeoutMs) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

// Rejects the dialog when it is still open at the end of the scope: a failed ASSERT in the
// function given to whenModalOpens returns early, and the dialog would wait for ever.
struct RejectIfOpen {
    QDialog *dialog;
    ~RejectIfOpen()
    {
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
};

} // namespace app::ui::dialogtest
