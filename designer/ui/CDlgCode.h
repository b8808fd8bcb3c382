// The generated-code dialog: shows a form's host program in C or BASIC, saves it to a file and
// sends it to the host. Save and send always use the generated text, whatever the text box
// shows; once saved, sends take the saved file and its name.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace designer::ui {

class DesignerShell;

enum CodeCommand : int { kCmdSaveCode = 32770, kCmdSendCode = 32775 };

class CDlgCode : public QDialog {
public:
    // fileName: the default name of the file, without folder.
    CDlgCode(QWidget *parent, DesignerShell &shell, std::string text, std::string fileName, uint8_t language);

    // The save-file dialog, then the text into the chosen file; false when nothing was saved.
    bool Save();
    // The text to the host under the file name: the saved file, else a temporary file that is
    // deleted afterwards. False when nothing was sent.
    bool SendToHost();

    // The generated text, as save and send use it.
    const std::string &text() const { return m_text; }
    const std::string &fileName() const { return m_fileName; }
    QPlainTextEdit *textBox() const { return m_textBox; }

private:
    void UpdateTitle();

    DesignerShell &m_shell;
    std::string m_text, m_fileName, m_savedPath;
    uint8_t m_language;
    QPlainTextEdit *m_textBox;
    QPushButton *m_send;
};

} // namespace designer::ui
