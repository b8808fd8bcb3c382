// The keyboard selection dialog; see CKbdDlg.h.
#include "support/CKbdDlg.h"

#include "support/KbdLayout.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr const char *kCodes[] = {"US", "UK", "FR", "IT", "SP", "SG", "SF", "LA", "CA", "FC", "BE", "GR"};

bool chooseKbd(std::string &code)
{
    CKbdDlg dialog(code);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    code = dialog.m_strKbd;
    return true;
}

} // namespace

CKbdDlg::CKbdDlg(const std::string &code, QWidget *parent) : QDialog(parent), m_strKbd(code)
{
    setWindowTitle(tr("Keyboard Selection For Debugging"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("Keyboard Layout Selection:"), this);
    m_list = new QComboBox(this);
    m_list->setObjectName(QString::number(kLayoutList));
    m_list->setEditable(true);
    m_list->setInsertPolicy(QComboBox::NoInsert);
    for (const char *c : kCodes)
        m_list->addItem(QString::fromLatin1(c));
    m_list->model()->sort(0);
    m_list->setCurrentText(QString::fromStdString(code));
    label->setBuddy(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

void CKbdDlg::accept()
{
    m_strKbd = m_list->currentText().trimmed().toUpper().toStdString();
    QDialog::accept();
}

void InstallKbdChooser() { SetKbdChooser(&chooseKbd); }
