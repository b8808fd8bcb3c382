// Drives the shell's modal dialogs in tests as a user would: the next modal dialog that opens
// is handed to a function (filled and accepted by control id), and each dialog can leave a
// PNG grab under <build>/grabs/dialogs/ for a person to look at.
#pragma once

#include "shell/ui/CTemplateDlg.h"
#include "ModalDriver.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>

namespace app::ui::dialogtest {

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

// Types the name into a file dialog's name field and accepts it, as a user does.
inline void acceptFileName(QFileDialog &dialog, const std::string &name)
{
    if (auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(QString::fromStdString(name));
    static_cast<QDialog &>(dialog).accept(); // QFileDialog::accept checks the name as a click does
}

// Saves the widget's grab as <build>/grabs/dialogs/<name>.png.
inline void saveGrab(QWidget &widget, const std::string &name)
{
    const std::filesystem::path dir = std::filesystem::path(ORVEXWS_BINARY_DIR) / "grabs" / "dialogs";
    std::filesystem::create_directories(dir);
    widget.grab().save(QString::fromStdString((dir / (name + ".png")).string()));
}

} // namespace app::ui::dialogtest
