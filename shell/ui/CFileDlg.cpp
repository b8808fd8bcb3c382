// The shell's file dialogs; see CFileDlg.h.
#include "shell/ui/CFileDlg.h"

#include "shell/ui/CGeneralDlg.h"
#include "shell/ui/ContextHelp.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace app::ui {

// Sets up Qt's file dialog for opening or saving and puts a check in front of its acceptance. A
// derived class supplies that check in OnFileNameOK, done applies it, and the caller reads the
// path through GetPathName.
CFileDlg::CFileDlg(bool open, const std::string &defaultExtension, const std::string &fileName,
                   const std::string &filter, uint32_t helpId, QWidget *parent)
    : QFileDialog(parent)
{
    // Qt's own dialog is built from child widgets, which the search for the button box below
    // relies on.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The shell asks about an existing file itself.
    setOption(QFileDialog::DontConfirmOverwrite);
    // Added to a name typed without an extension: "report" with "txt" becomes "report.txt".
    setDefaultSuffix(QString::fromStdString(defaultExtension));
    if (!filter.empty())
        setNameFilter(QString::fromStdString(filter));
    if (!fileName.empty())
        selectFile(QString::fromStdString(fileName));
    // Leaves the constructor early, so set-up that every dialog needs belongs above this line.
    if (helpId == 0)
        return;
    if (auto *buttons = findChild<QDialogButtonBox *>()) {
        QPushButton *help = buttons->addButton(QDialogButtonBox::Help);
        help->setObjectName(QStringLiteral("ctl%1").arg(IDHELP));
        connect(help, &QPushButton::clicked, this,
                [helpId] { WinHelp(HelpCommand::Context, kDialogHelpBase + helpId); });
    }
}

std::string CFileDlg::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : files.front().toStdString();
}

void CFileDlg::done(int result)
{
    // Returning without the base call keeps the dialog open. Cancelling skips the check, so a
    // refused name cannot trap the user.
    if (result == QDialog::Accepted && !OnFileNameOK())
        return;
    QFileDialog::done(result);
}

} // namespace app::ui
