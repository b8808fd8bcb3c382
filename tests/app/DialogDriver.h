// Drives the shell's modal dialogs in tests as a user would: the next modal dialog that opens
// is handed to a function (filled and accepted by control id), and each dialog can leave a
// PNG grab under <build>/grabs/dialogs/ for a person to look at.
#pragma once

#include "shell/ui/CTemplateDlg.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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

// The same for a dialog of the shell's own kind.
template <class Dialog> void whenDialogOpens(std::function<void(Dialog &)> act, int timeoutMs = 5000)
{
    whenModalOpens(
        [act = std::move(act)](QWidget *w) {
            if (auto *dialog = dynamic_cast<Dialog *>(w))
                act(*dialog);
        },
        timeoutMs);
}

// Saves the widget's grab as <build>/grabs/dialogs/<name>.png.
inline void saveGrab(QWidget &widget, const std::string &name)
{
    const std::filesystem::path dir = std::filesystem::path(ORVEXWS_BINARY_DIR) / "grabs" / "dialogs";
    std::filesystem::create_directories(dir);
    widget.grab().save(QString::fromStdString((dir / (name + ".png")).string()));
}

} // namespace app::ui::dialogtest
