// The link encryption page; see CEncrCfg.h.
#include "connection/ui/CEncrCfg.h"

#include "shell/EncryptionKeyFile.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "shell/ui/CFileDlg.h"
#include "session/crypt/key_file.h"
#include "session/crypt/link_algorithm.h"
#include "connection/ui/SessionDialogs.h"

#include "platform/paths.h"
#include "platform/resources.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>

#include <strings.h>

#include <filesystem>
#include <system_error>

namespace connection::ui {

namespace fs = std::filesystem;

namespace {

// Lets the user choose link encryption, its algorithm and the key file, working on members that
// OnOK copies to the bound model. The key file name is the exception: SetLocalKeyFile puts an
// accepted name into the model at once and sets m_bChanged. Typed names reach it through
// CheckLocalKeyFile when the field loses the focus, browsed names directly, and new files through
// runNewKeyFile. UpdateControls and UpdateHostFileName keep the enabled states and the shown host
// file name in step with the controls.
std::string text(unsigned id) { return std::string(platform::resources::text(id)); }

} // namespace

// Compares whole names without regard to case; a name that matches none of the three falls back to
// the stream cipher.
uint16_t algorithmOfName(const std::string &name)
{
    // The later algorithms are looked for first, so "3DES" is not taken for "DES".
    for (const uint16_t id : {session::crypt::kAlgorithmAes256, session::crypt::kAlgorithmTripleDes, session::crypt::kAlgorithmDes})
        if (::strcasecmp(name.c_str(), std::string(session::crypt::findLinkAlgorithm(id)->name).c_str()) == 0)
            return id;
    return session::crypt::kAlgorithmQwsXe;
}

// The radio index is the algorithm number less one. A model that wants a key file but names none
// starts with the box off, and therefore already counts as modified.
CEncrCfg::CEncrCfg(EncryptionSettings &model, bool locked, EncrCfgSession session, QWidget *parent)
    : CTemplateDlg((RegisterSessionDialogs(), app::RegisterShellStrings(), kTemplate), parent),
      m_nAlgorithm(int(algorithmOfName(model.m_strEncryptionAlgorithm)) - 1), m_bEnable(model.m_bEncryption),
      m_bUseKeyFile(model.m_bUseEncrFile && !model.m_strEncryptionFile.empty()),
      m_strHostKeyPath(model.m_strOrvexEncrFilePath), m_strLocalKeyFile(model.m_strEncryptionFile), m_model(model),
      m_bLocked(locked), m_session(std::move(session))
{}

// m_bChanged is needed because SetLocalKeyFile has by then made the model's file name equal to the
// page's, so comparing the two would show nothing. An unknown stored algorithm name equals the
// stream cipher here and is no change by itself.
bool CEncrCfg::IsModified() const
{
    // Paths are names of files: another case is another file.
    return m_bChanged || m_bEnable != m_model.m_bEncryption || m_bUseKeyFile != m_model.m_bUseEncrFile ||
           m_nAlgorithm + 1 != int(algorithmOfName(m_model.m_strEncryptionAlgorithm)) ||
           m_strHostKeyPath != m_model.m_strOrvexEncrFilePath || m_strLocalKeyFile != m_model.m_strEncryptionFile;
}

// With "/keys/a.key" configured this gives "/keys". It follows the model, not the text being typed
// in the field.
std::string CEncrCfg::GetKeyFolder() const
{
    if (!m_model.m_strEncryptionFile.empty())
        return fs::path(m_model.m_strEncryptionFile).parent_path().string();
    return (platform::paths::programDir() / std::string(session::crypt::kDefaultKeyFolderName)).string();
}

bool CEncrCfg::OnInitDialog()
{
    if (auto *path = item<QLineEdit>(kHostKeyPath)) {
        path->setMaxLength(kHostPathLimit);
        // textEdited reports the user's typing only, so the setText in UpdateHostFileName does not
        // call back into it.
        QObject::connect(path, &QLineEdit::textEdited, this, [this] { UpdateHostFileName(true); });
    }
    if (auto *local = item<QLineEdit>(kLocalKeyFile)) {
        local->installEventFilter(this);
        // textChanged also reports names set by the program, so the host file name follows an
        // accepted, restored or typed local name.
        QObject::connect(local, &QLineEdit::textChanged, this, [this] { UpdateHostFileName(false); });
    }
    for (const int id : {kEnable, kUseKeyFile})
        if (auto *check = item<QCheckBox>(id))
            QObject::connect(check, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    CTemplateDlg::OnInitDialog();
    UpdateControls();
    UpdateHostFileName(false);
    return true;
}

void CEncrCfg::DoDataExchange(app::ui::DataExchange &dx)
{
    DDX_Check(dx, kEnable, m_bEnable);
    DDX_Check(dx, kUseKeyFile, m_bUseKeyFile);
    DDX_Text(dx, kHostFileName, m_strHostFileName);
    DDX_Text(dx, kHostKeyPath, m_strHostKeyPath);
    DDX_Text(dx, kLocalKeyFile, m_strLocalKeyFile);
    DDX_Radio(dx, kFirstAlgorithm, kAlgorithms, m_nAlgorithm);
}

// Sets members and controls together and leaves the model alone. setChecked does not emit clicked,
// to which the page's check boxes are connected, hence the explicit UpdateControls at the end.
void CEncrCfg::TakeLinkChoice(bool enable, bool useKeyFile, int algorithm)
{
    m_bEnable = enable;
    m_bUseKeyFile = useKeyFile;
    m_nAlgorithm = algorithm;
    if (auto *check = item<QCheckBox>(kEnable))
        check->setChecked(enable);
    if (auto *check = item<QCheckBox>(kUseKeyFile))
        check->setChecked(useKeyFile);
    if (auto *radio = item<QRadioButton>(kFirstAlgorithm + algorithm))
        radio->setChecked(true);
    UpdateControls();
}

void CEncrCfg::UpdateControls()
{
    // Reads the check boxes rather than the members, which may lag behind a click until the next
    // data exchange.
    auto *enable = item<QCheckBox>(kEnable);
    const bool on = enable && enable->isChecked();
    if (enable)
        enable->setEnabled(!m_bLocked);
    auto *useFile = item<QCheckBox>(kUseKeyFile);
    // The key file controls need three things: encryption on, the key file box checked and the
    // page not locked.
    const bool fileOn = on && useFile && useFile->isChecked() && !m_bLocked;
    for (int id : {kFirstAlgorithm, kFirstAlgorithm + 1, kFirstAlgorithm + 2, kFirstAlgorithm + 3, kAlgorithmLabel,
                   kUseKeyFile})
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(on && !m_bLocked);
    for (int id : {kLocalKeyFile, kHostFileName, kHostKeyPath, kBrowse, kNewKeyFile, kDefaultHostPath})
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(fileOn);
}

void CEncrCfg::UpdateHostFileName(bool typing)
{
    auto *pathField = item<QLineEdit>(kHostKeyPath);
    if (!pathField)
        return;
    std::string path = pathField->text().toStdString();
    // After the ':' comes one drive letter.
    if (const size_t colon = path.find(':'); colon != std::string::npos && path.size() > colon + 2) {
        // "/ab:VX" is cut to "/ab:V". The beep is kept for typing; the other callers shorten the
        // path silently.
        if (typing)
            QApplication::beep();
        path.resize(colon + 2);
        const int cursor = pathField->cursorPosition();
        pathField->setText(QString::fromStdString(path));
        // setText moves the cursor to the end, so its old place is put back, limited to the
        // shortened text.
        pathField->setCursorPosition(std::min(cursor, int(path.size())));
    }
    SetDlgItemText(kHostFileName, session::crypt::BuildHostKeyFileName(GetDlgItemText(kLocalKeyFile), path));
}

// The event is passed on in either case, so the field still does its own focus handling.
bool CEncrCfg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == GetDlgItem(kLocalKeyFile))
        CheckLocalKeyFile();
    return CTemplateDlg::eventFilter(watched, event);
}

void CEncrCfg::CheckLocalKeyFile()
{
    const std::string name = GetDlgItemText(kLocalKeyFile);
    std::error_code ec;
    const bool exists = !name.empty() && fs::is_regular_file(name, ec);
    const uint64_t size = exists ? fs::file_size(name, ec) : 0;
    // Three outcomes: a file of at least the key length goes on to SetLocalKeyFile, a shorter one
    // is refused and the page's previous name restored, and an empty or missing file, or no name,
    // leads to the offer to make a new one.
    if (exists && size >= session::crypt::kKeyFileKeyLength) {
        SetLocalKeyFile(name);
        return;
    }
    if (exists && size > 0) {
        app::ShowKeyFileTooShort(name, size);
        SetDlgItemText(kLocalKeyFile, m_strLocalKeyFile);
        return;
    }
    const std::string question = name.empty() ? text(ids::kNoKeyFileNamed)
                                              : app::fillText(text(ids::kKeyFileMissing), {name, name});
    if (app::QWSMessageBox(question, msgbox::kYesNo) == msgbox::kIdYes)
        runNewKeyFile();
    else
        SetDlgItemText(kLocalKeyFile, m_strLocalKeyFile);
}

void CEncrCfg::runNewKeyFile()
{
    std::string name = GetDlgItemText(kLocalKeyFile);
    if (name.empty()) {
        app::ui::CFileDlg dialog(false, std::string(session::crypt::kKeyFileExtension), "", text(ids::kKeyFileFilter), 0, this);
        std::error_code ec;
        // The default folder may not exist yet, and it has to before the dialog can open in it.
        fs::create_directories(GetKeyFolder(), ec);
        dialog.setDirectory(QString::fromStdString(GetKeyFolder()));
        if (dialog.exec() != QDialog::Accepted)
            return;
        name = dialog.GetPathName();
    }
    if (const session::crypt::Status s = session::crypt::NewKeyFile(name); !s) {
        app::QWSMessageBox(s.message(), msgbox::kOk);
        return;
    }
    SetLocalKeyFile(name);
}

// Puts up to two questions. The first, on a suitable link, offers the copy to the host; if it is
// declined or the copy fails, the second asks whether to use the file without that copy. A path
// the model already holds asks nothing.
void CEncrCfg::SetLocalKeyFile(const std::string &path)
{
    if (path == m_model.m_strEncryptionFile)
        return;
    const std::string hostName = session::crypt::BuildHostKeyFileName(path, GetDlgItemText(kHostKeyPath));
    bool accepted = false;
    // The key file is the key: it goes to the host only over a link that hides it.
    if (m_session.encryptedLink && m_session.copyToHost &&
        app::QWSMessageBox(app::fillText(text(ids::kCopyKeyFile), {path, hostName, path}),
                           msgbox::kYesNo | msgbox::kDefButton2) == msgbox::kIdYes)
        accepted = m_session.copyToHost(path, hostName);
    if (!accepted)
        accepted = app::QWSMessageBox(app::fillText(text(ids::kAcceptKeyFile), {path, hostName, path}),
                                      msgbox::kYesNo | msgbox::kDefButton2) == msgbox::kIdYes;
    if (!accepted)
        return;
    // Written to the model now, not at OK, so the name stays even if the page is closed another
    // way. GetKeyFolder follows it from here on.
    m_model.m_strEncryptionFile = path;
    m_strLocalKeyFile = path;
    SetDlgItemText(kLocalKeyFile, path);
    m_bChanged = true;
}

bool CEncrCfg::OnKillActive(bool udpChosen)
{
    // The question comes only when encryption is on and UDP is chosen; otherwise the result is
    // false without a box. It relies on m_bEnable being current.
    return m_bEnable && udpChosen &&
           app::QWSMessageBox(text(ids::kEncryptionNeedsTcp), msgbox::kYesNo) == msgbox::kIdYes;
}

void CEncrCfg::OnCommand(int id)
{
    switch (id) {
    case kBrowse: {
        std::error_code ec;
        // Only the default folder is created; the folder of a configured key file is taken as it
        // is.
        if (m_model.m_strEncryptionFile.empty())
            fs::create_directories(GetKeyFolder(), ec);
        app::ui::CFileDlg dialog(true, std::string(session::crypt::kKeyFileExtension), GetDlgItemText(kLocalKeyFile),
                                 text(ids::kKeyFileFilter), 0, this);
        dialog.setDirectory(QString::fromStdString(GetKeyFolder()));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted)
            SetLocalKeyFile(dialog.GetPathName());
        break;
    }
    case kNewKeyFile:
        runNewKeyFile();
        break;
    case kDefaultHostPath:
        SetDlgItemText(kHostKeyPath, GetDefaultHostKeyPath());
        // Setting the path from code emits no textEdited, so the host file name must be refreshed
        // here.
        UpdateHostFileName(false);
        break;
    default:
        break;
    }
}

void CEncrCfg::OnOK()
{
    if (!UpdateData(true))
        return;
    // Every setting names one of the four algorithms; "none chosen" is no algorithm.
    if (m_bEnable && (m_nAlgorithm < 0 || m_nAlgorithm >= kAlgorithms)) {
        app::QWSMessageBox(text(ids::kChooseAlgorithm), msgbox::kOk);
        return;
    }
    if (IsModified()) {
        m_model.m_bEncryption = m_bEnable;
        m_model.m_bUseEncrFile = m_bUseKeyFile;
        m_model.m_strOrvexEncrFilePath = m_strHostKeyPath;
        m_model.m_strEncryptionFile = m_strLocalKeyFile;
        // With encryption off no algorithm need be chosen; index -1 then keeps the stored name.
        // Index 3 looks up algorithm number 4.
        if (m_nAlgorithm >= 0)
            m_model.m_strEncryptionAlgorithm = std::string(session::crypt::findLinkAlgorithm(uint16_t(m_nAlgorithm + 1))->name);
    }
    EndDialog(app::ui::IDOK);
}

} // namespace connection::ui
