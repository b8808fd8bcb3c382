// The registry export and import dialog; see CIERegDlg.h.
#include "app/settings/CIERegDlg.h"

#include "shell/ui/CFileDlg.h"
#include "app/widgets/DialogBanner.h"
#include "app/settings/RegistrySettingsFile.h"
#include "app/settings/SettingsStrings.h"

#include "platform/resources.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QRadioButton>
#include <QTimer>

namespace app::ui {

namespace {

// Lets the user name a registry file and pick the parts to copy, for export or import. A name from
// the caller, the keyboard or browse() goes through updateState(), which stores an acceptable one
// in m_fileName and enables the buttons that fit it. OnOK runs that check once more and closes the
// dialog only while the OK button is enabled. Code that sets the file field itself must call
// updateState() afterwards, or the buttons still reflect the old name.
constexpr HelpPair kHelpIds[] = {{1035, 0x30255}};
constexpr int kFile = 1035, kBrowse = 1000, kAll = 1039, kSettings = 1040, kMenuOnly = 1041;

QString resourceText(unsigned id)
{
    // The length is passed along because a string_view need not end in a zero byte.
    const std::string_view text = platform::resources::text(id);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

CIERegDlg::CIERegDlg(std::string fileName, Direction direction, QWidget *parent)
    : CGeneralDlg((RegisterSettingsStrings(), tpl::kRegistryFile), kHelpIds, parent), m_fileName(std::move(fileName)),
      m_direction(direction)
{
    setWindowTitle(resourceText(direction == kImport ? ids::kRegImportCaption : ids::kRegExportCaption));
    if (QWidget *file = GetDlgItem(kFile))
        file->installEventFilter(this);
}

bool CIERegDlg::OnInitDialog()
{
    SetDlgItemText(kFile, m_fileName);
    // Without a name the file dialog comes first; the user who leaves it leaves both at once.
    if (m_fileName.empty())
        QTimer::singleShot(0, this, [this] {
            if (!browse() && GetDlgItemText(kFile).empty())
                EndDialog(IDCANCEL);
        });
    updateState();
    AttachTopBanner(this, m_direction == kImport ? ids::kRegImportTitle : ids::kRegExportTitle,
                    m_direction == kImport ? QStyle::SP_DialogOpenButton : QStyle::SP_DialogSaveButton);
    return true;
}

bool CIERegDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The name is checked when the field loses the focus, not at each key. The event is still
    // passed on, so the field handles its own focus loss.
    if (event->type() == QEvent::FocusOut && watched == GetDlgItem(kFile))
        updateState();
    return CGeneralDlg::eventFilter(watched, event);
}

void CIERegDlg::OnCommand(int id)
{
    if (id == kBrowse)
        browse();
    else
        CGeneralDlg::OnCommand(id);
}

bool CIERegDlg::browse()
{
    CFileDlg dialog(m_direction == kImport, "reg", m_fileName,
                    resourceText(ids::kRegFilter).toStdString() + " (*.reg)", 0, this);
    dialog.setWindowTitle("ORVEXWS:" + resourceText(m_direction == kImport ? ids::kRegImportCaption
                                                                          : ids::kRegExportCaption));
    // The program's folder is the installation's, which the user does not write.
    if (m_fileName.empty())
        dialog.setDirectory(QDir::homePath());
    // An import needs a file that is there; an export may name a new one.
    if (m_direction == kImport)
        dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    SetDlgItemText(kFile, dialog.GetPathName());
    // True means only that a file was picked; whether it is usable shows in the state of the OK
    // button.
    updateState();
    return true;
}

void CIERegDlg::updateState()
{
    std::string name = GetDlgItemText(kFile);
    // For an import, parts stays 0 until the file is recognised, which leaves kAll and kSettings
    // greyed.
    uint16_t parts = 0;
    bool usable = false;
    if (!name.empty() && CheckRegFileName(name, false, false)) {
        SetDlgItemText(kFile, name);
        m_fileName = name;
        if (m_direction == kExport)
            parts = regparts::kAll, usable = true;
        else
            usable = IsProgramRegFile(name) && DetectRegFileParts(name, parts);
    }
    for (int id : {IDOK, kMenuOnly})
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(usable);
    // An import file with kGeneral but neither kHosts nor kDevices enables kSettings and leaves
    // kAll greyed.
    if (QWidget *w = GetDlgItem(kSettings))
        w->setEnabled(usable && (parts & regparts::kGeneral));
    if (QWidget *w = GetDlgItem(kAll))
        w->setEnabled(usable && (parts & (regparts::kHosts | regparts::kDevices)));
    for (int id : {kAll, kSettings, kMenuOnly})
        if (auto *choice = item<QRadioButton>(id); choice && choice->isEnabled()) {
            choice->setChecked(true);
            break;
        }
}

void CIERegDlg::OnOK()
{
    // Enter can confirm the dialog while the file field still has the focus, so the last typed
    // name may not have been checked yet.
    updateState();
    if (const QWidget *ok = GetDlgItem(IDOK); ok && !ok->isEnabled())
        return;
    const auto *all = item<QRadioButton>(kAll);
    const auto *settings = item<QRadioButton>(kSettings);
    m_flags = all && all->isChecked()             ? regparts::kAll
              : settings && settings->isChecked() ? regparts::kSettings
                                                  : regparts::kMenu;
    EndDialog(IDOK);
}

} // namespace app::ui
