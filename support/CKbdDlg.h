// The debugging user's choice of another PC keyboard code ("Keyboard Selection For
// Debugging"): a simple combo box, the code's field over the sorted list of the known codes,
// which stays open; the detected code shown and selected, any code typed.
// InstallKbdChooser makes it the chooser that GetKbd offers when asked to select in debug mode.
#pragma once

#include "support/QscInetExport.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QListWidget;

class QSC_INET_API CKbdDlg : public QDialog {
public:
    static constexpr int kLayoutList = 300;

    explicit CKbdDlg(const std::string &code, QWidget *parent = nullptr);
    // After OK: the code chosen, in upper case.
    std::string m_strKbd;

    void accept() override;

private:
    // The list follows the field: the code typed is selected when the list has it.
    void selectTyped(const QString &text);

    QLineEdit *m_edit;
    QListWidget *m_list;
};

QSC_INET_API void InstallKbdChooser();
