// The generated-code dialog.
#include "designer/ui/CDlgCode.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <filesystem>

#include "designer/CCode.h"
#include "designer/CodeFile.h"
#include "designer/DesignerStrings.h"
#include "designer/ui/DesignerHost.h"
#include "designer/ui/DesignerShell.h"

namespace designer::ui {

// Shows generated program text in a window and offers to save it or send it to the host. The
// constructor takes over the text and ties the buttons to Save() and SendToHost(). A successful
// Save() records the chosen path and its bare name, and that record steers what follows: the next
// file dialog proposes the path, the title shows the name, and SendToHost() hands over the saved
// file instead of writing a temporary one.
CDlgCode::CDlgCode(QWidget *parent, DesignerShell &shell, std::string text, std::string fileName, uint8_t language)
    : QDialog(parent), m_shell(shell), m_text(std::move(text)), m_fileName(std::move(fileName)),
      m_language(language), m_textBox(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("GeneratedCode"));
    m_textBox->setObjectName(QStringLiteral("CodeText"));
    m_textBox->setPlainText(QString::fromStdString(m_text));
    m_textBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_textBox->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = buttons->addButton(QStringLiteral("&Save..."), QDialogButtonBox::ActionRole);
    m_send = buttons->addButton(QStringLiteral("Send to &Host"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    DesignerHost *host = m_shell.Host();
    m_send->setEnabled(host && host->CanSend());
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(m_send, &QPushButton::clicked, this, [this] { SendToHost(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_textBox);
    layout->addWidget(buttons);
    resize(640, 480);
    UpdateTitle();
}

void CDlgCode::UpdateTitle()
{
    setWindowTitle(QString::fromUtf8(m_language == kLangC ? "C code: " : "Basic code: ") +
                   QString::fromStdString(m_fileName));
}

bool CDlgCode::Save()
{
    FileChoice choice;
    choice.save = true;
    choice.title = m_language == kLangC ? "Save C Code" : "Save Basic Code";
    choice.filter = m_language == kLangC ? "C Files (*.c);;All Files (*)" : "Basic Files (*.basic);;All Files (*)";
    choice.defaultSuffix = m_language == kLangC ? "c" : "basic";
    // Before the first save this is a bare name; afterwards it is the full path, so a second save
    // starts at the same place.
    choice.proposed = m_savedPath.empty() ? m_fileName : m_savedPath;
    const auto path = m_shell.ChooseFile(this, choice);
    if (!path)
        return false;
    std::string error;
    if (!SaveGeneratedCode(*path, m_text, error)) {
        m_shell.Ask(this, DesignerStringWith(kStrCannotSaveCode, *path) + "\n" + error, false);
        return false;
    }
    // Recorded after the write has succeeded, so a failed save leaves the earlier path and name in
    // force. Saving C code to /work/order.c gives the name order.c and the title "C code:
    // order.c".
    m_savedPath = *path;
    m_fileName = std::filesystem::path(*path).filename().string();
    UpdateTitle();
    return true;
}

bool CDlgCode::SendToHost()
{
    DesignerHost *host = m_shell.Host();
    // Asked again here, because the button's state was set once in the constructor and the host
    // may have changed since.
    if (!host || !host->CanSend())
        return false;
    if (!m_savedPath.empty())
        return designer::ui::SendToHost(*host, m_shell, this, m_savedPath, m_fileName);
    // A text never saved goes through a file of its own, gone when the send is over.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/FRMXXXXXX"));
    // The file is read by name during the send, so its bytes must have left the buffer first:
    // hence the flush. A short write counts as a failure, and nothing is sent.
    if (!file.open() || file.write(m_text.data(), qint64(m_text.size())) != qint64(m_text.size()) || !file.flush())
        return false;
    return designer::ui::SendToHost(*host, m_shell, this, file.fileName().toStdString(), m_fileName);
}

} // namespace designer::ui
