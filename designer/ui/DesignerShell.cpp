// The Qt defaults of the designer's questions and file dialogs.
#include "designer/ui/DesignerShell.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include "designer/DesignerStrings.h"

namespace designer::ui {

Answer DesignerShell::Ask(QWidget *owner, const std::string &text, bool yesNoCancel)
{
    const auto buttons = yesNoCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Ok;
    // On the heap and watched: the owner may go while the box is open (the session ends), and
    // it takes the box with it.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(LoadDesignerString(kStrDesignerTitle)),
                                                QString::fromStdString(text), buttons, owner);
    const int answer = box->exec();
    if (!box)
        return Answer::Cancel;
    delete box;
    switch (answer) {
    case QMessageBox::Yes:
    case QMessageBox::Ok:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

Answer DesignerShell::AskYesNo(QWidget *owner, const std::string &text, bool warning)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question,
                    QString::fromUtf8(LoadDesignerString(kStrDesignerTitle)), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, owner);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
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
    if (!chosen || files.isEmpty())
        return std::nullopt;
    return files.front().toStdString();
}

} // namespace designer::ui
