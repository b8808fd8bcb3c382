// The keyboard selection dialog; see CKbdDlg.h.
#include "support/CKbdDlg.h"

#include "support/KbdLayout.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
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
    // A dialog's frame: a close box, neither minimise nor maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Keyboard Selection For Debugging"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("Keyboard Layout Selection:"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(kLayoutList));
    m_list = new QListWidget(this);
    for (const char *c : kCodes)
        m_list->addItem(QString::fromLatin1(c));
    m_list->sortItems();
    // Every code in view at once, as the list of a simple combo box shows them.
    m_list->setMinimumHeight(m_list->sizeHintForRow(0) * 6 + 2 * m_list->frameWidth());
    connect(m_list, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        if (!text.isEmpty() && m_edit->text().compare(text, Qt::CaseInsensitive) != 0)
            m_edit->setText(text);
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CKbdDlg::accept);
    connect(m_edit, &QLineEdit::textEdited, this, &CKbdDlg::selectTyped);
    m_edit->setText(QString::fromStdString(code));
    selectTyped(m_edit->text());
    m_edit->selectAll();
    label->setBuddy(m_edit);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    // Wide enough for the whole title (window managers set it in bold) beside the frame's
    // buttons.
    QFont bold = font();
    bold.setBold(true);
    setMinimumWidth(QFontMetrics(bold).horizontalAdvance(windowTitle()) +
                    6 * style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

void CKbdDlg::selectTyped(const QString &text)
{
    const QList<QListWidgetItem *> found = m_list->findItems(text.trimmed(), Qt::MatchFixedString);
    if (found.isEmpty()) {
        m_list->clearSelection();
        return;
    }
    m_list->setCurrentItem(found.first());
    m_list->scrollToItem(found.first());
}

void CKbdDlg::accept()
{
    m_strKbd = m_edit->text().trimmed().toUpper().toStdString();
    QDialog::accept();
}

void InstallKbdChooser() { SetKbdChooser(&chooseKbd); }
