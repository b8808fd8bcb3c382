// The debugging user's choice of another PC keyboard code ("Keyboard Selection For
// Debugging"): the detected code shown, a sorted list of the known ones, any code typed.
// InstallKbdChooser makes it the chooser that GetKbd offers when asked to select in debug mode.
#pragma once

#include "support/QscInetExport.h"

#include <QDialog>

#include <string>

class QComboBox;

class QSC_INET_API CKbdDlg : public QDialog {
public:
    static constexpr int kLayoutList = 300;

    explicit CKbdDlg(const std::string &code, QWidget *parent = nullptr);
    // After OK: the code chosen, in upper case.
    std::string m_strKbd;

    void accept() override;

private:
    QComboBox *m_list;
};

QSC_INET_API void InstallKbdChooser();
