// The picture-window test's parameters; see CBmpDlg.h.
#include "shell/ui/CBmpDlg.h"

#include <QFileDialog>
#include <QFileInfo>

namespace app::ui {

namespace {

// Collects the parameters of the picture-window test and lets the user browse for its file.
// DoDataExchange ties the public members to the controls, while the browse button goes through the
// replaceable askFile, which by default calls this function.
std::optional<std::string> askBmpFile(QWidget *parent, const std::string &file, const std::string &folder)
{
    QFileDialog dialog(parent, QString(), QString::fromStdString(folder),
                       QStringLiteral("Bitmaps (*.bmp);;All files (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    if (!file.empty())
        dialog.selectFile(QString::fromStdString(file));
    // Cancelling and accepting without a file both give no value, and OnCommand then leaves file
    // and folder unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

} // namespace

CBmpDlg::CBmpDlg(std::string file, std::string folder, QWidget *parent)
    : CTemplateDlg(kTemplate, parent), m_strFile(std::move(file)), m_strFolder(std::move(folder))
{
    // Captures this as the file dialog's parent, so a copy of the function must not outlive the
    // dialog.
    askFile = [this](const std::string &f, const std::string &d) { return askBmpFile(this, f, d); };
}

void CBmpDlg::DoDataExchange(DataExchange &dx)
{
    DDX_Text(dx, kFile, m_strFile);
    // Controls and values pair up by position: control 1004 belongs to m_dwNumbers[2]. Reordering
    // one array alone would mix up the values.
    for (size_t i = 0; i < kNumbers.size(); ++i)
        DDX_Text(dx, kNumbers[i], m_dwNumbers[i]);
    for (size_t i = 0; i < kSwitches.size(); ++i)
        DDX_Check(dx, kSwitches[i], m_bSwitches[i]);
}

void CBmpDlg::OnCommand(int id)
{
    if (id != kBrowse)
        return;
    if (const std::optional<std::string> chosen = askFile(m_strFile, m_strFolder)) {
        m_strFile = *chosen;
        // The next browse starts in the folder of the file just chosen.
        m_strFolder = QFileInfo(QString::fromStdString(*chosen)).absolutePath().toStdString();
        // Writes this one field directly, without a full exchange that would involve the other
        // controls.
        SetDlgItemText(kFile, m_strFile);
    }
}

} // namespace app::ui
