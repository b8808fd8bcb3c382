// The Qt defaults of the designer's questions and file dialogs.
#include "designer/ui/DesignerShell.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "designer/DesignerStrings.h"

namespace designer::ui {

void ActivateAgain(QWidget *owner)
{
    if (!owner)
        return;
    // From the event loop, after what the box's or dialog's going asked for meanwhile (the
    // program gives the keys back to the terminal then): the last request is the one the
    // window manager follows.
    QWidget *window = owner->window();
    QTimer::singleShot(0, window, [window] {
        window->raise();
        window->activateWindow();
    });
}

namespace {

// The box's answer; none when its owner went while it was open (the session ended) and took the
// box with it: the box is on the heap and watched for that.
std::optional<int> runBox(QMessageBox::Icon icon, const std::string &text, QMessageBox::StandardButtons buttons,
                          QWidget *owner)
{
    QPointer<QMessageBox> box = new QMessageBox(icon, QString::fromUtf8(LoadDesignerString(kStrDesignerTitle)),
                                                QString::fromStdString(text), buttons, owner);
    const int answer = box->exec();
    if (!box)
        return std::nullopt;
    delete box;
    ActivateAgain(owner);
    return answer;
}

} // namespace

Answer DesignerShell::Ask(QWidget *owner, const std::string &text, bool yesNoCancel)
{
    const auto buttons = yesNoCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Ok;
    switch (runBox(QMessageBox::Warning, text, buttons, owner).value_or(QMessageBox::Cancel)) {
    case QMessageBox::Yes:
    case QMessageBox::Ok:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

void DesignerShell::Inform(QWidget *owner, const std::string &text)
{
    runBox(QMessageBox::Information, text, QMessageBox::Ok, owner);
}

Answer DesignerShell::AskYesNo(QWidget *owner, const std::string &text, bool warning)
{
    const auto answer = runBox(warning ? QMessageBox::Warning : QMessageBox::Question, text,
                               QMessageBox::Yes | QMessageBox::No, owner);
    return answer == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

std::optional<std::string> DesignerShell::ChooseFile(QWidget *owner, const FileChoice &choice)
{
    // Qt's own dialog: the same on every desktop, and a path can be typed into it.
    QPointer<QFileDialog> dialog = new QFileDialog(owner, QString::fromStdString(choice.title));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(QString::fromStdString(choice.filter));
    dialog->setDefaultSuffix(QString::fromStdString(choice.defaultSuffix));
    dialog->setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QString proposed = QString::fromStdString(choice.proposed);
    if (QFileInfo(proposed).isDir())
        dialog->setDirectory(proposed);
    else if (!proposed.isEmpty())
        dialog->selectFile(proposed);
    // Watched like the question above: an owner that goes takes the dialog and the choice.
    const bool chosen = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    delete dialog;
    ActivateAgain(owner);
    if (!chosen || files.isEmpty())
        return std::nullopt;
    return files.front().toStdString();
}

} // namespace designer::ui
