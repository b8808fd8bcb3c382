/*
 * Asks for the details of a transfer the user starts, in one dialog that serves both directions.
 * The direction is fixed at construction and decides which protocols and which fields appear.
 * Edits to the folder or mask rebuild the list of PC files, and each change that matters
 * re-evaluates whether OK may be pressed. Once the dialog is accepted, selection() reads the
 * widgets into a plain structure, so it must be called while the dialog still exists.
 */
#include "transfer/ui/CZMSelDlg.h"

#include "transfer/CZmodem.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace transfer {

namespace {

// By protocol code; the receive-only and send-only variants are named as such.
constexpr const char *kProtocolNames[] = {
    "XMODEM, checksum",       "XMODEM, checksum (receive)", "XMODEM, CRC (receive)",
    "XMODEM-1K",              "YMODEM batch",               "YMODEM batch, 1K (send)",
    "ZMODEM",
};

// The buttons get ids 0, 1, 2 in the order of the labels, and selection() reads those ids back as
// values, so reordering the labels changes what a choice means.
QButtonGroup *radioRow(QWidget *owner, QHBoxLayout *row, std::initializer_list<QString> labels, int checked)
{
    auto *group = new QButtonGroup(owner);
    int id = 0;
    for (const QString &label : labels) {
        auto *b = new QRadioButton(label);
        group->addButton(b, id);
        b->setChecked(id == checked);
        row->addWidget(b);
        ++id;
    }
    return group;
}

} // namespace

CZMSelDlg::CZMSelDlg(bool receive, const ZmodemSelection &initial, QWidget *parent)
    : QDialog(parent), m_receive(receive)
{
    setWindowTitle(receive ? tr("Receive files from the host") : tr("Send files to the host"));
    // The protocols of this direction; a code kept from the other one starts at ZMODEM.
    m_protocol = new QComboBox;
    // The protocol code travels as item data because rows are left out for the other direction, so
    // a row's index need not equal its code.
    for (int code = 0; code < int(std::size(kProtocolNames)); ++code)
        if (ProtocolOffered(code, receive))
            m_protocol->addItem(QString::fromLatin1(kProtocolNames[code]), code);
    // findData gives -1 for a code that this direction does not offer.
    const int start = m_protocol->findData(initial.protocol);
    m_protocol->setCurrentIndex(start >= 0 ? start : m_protocol->findData(int(kZmodem)));

    auto *replaceRow = new QHBoxLayout;
    m_replace = radioRow(this, replaceRow, {tr("Skip existing files"), tr("Replace existing files")}, initial.replace ? 1 : 0);
    auto *conversionRow = new QHBoxLayout;
    m_conversion = radioRow(this, conversionRow, {tr("Binary"), tr("Text (DOS)"), tr("Text (WINDOWS)")}, initial.conversion);

    // The fields of both directions are created whichever one is asked for, because fillFiles()
    // and selection() read them without looking at the direction.
    m_hostNames = new QLineEdit(QString::fromStdString(initial.hostNames));
    m_hostNames->setPlaceholderText(tr("host file names, separated by blanks"));
    m_hostFolder = new QLineEdit(QString::fromStdString(initial.hostFolder));
    m_hostFolder->setPlaceholderText(tr("for names without a folder, e.g. /USR/DATA:B"));
    m_folder = new QLineEdit(QString::fromStdString(initial.pcFolder));
    m_mask = new QLineEdit(QStringLiteral("*"));
    m_files = new QListWidget;
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto *form = new QFormLayout;
    form->addRow(tr("Protocol:"), m_protocol);
    form->addRow(tr("Existing files:"), replaceRow);
    form->addRow(tr("Line ends:"), conversionRow);
    form->addRow(tr("PC folder:"), m_folder);
    if (receive) {
        form->addRow(tr("Host files:"), m_hostNames);
        form->addRow(tr("Host folder:"), m_hostFolder);
        m_mask->hide();
        m_files->hide();
    } else {
        m_hostNames->hide();
        m_hostFolder->hide();
        form->addRow(tr("Show:"), m_mask);
        form->addRow(tr("Files to send:"), m_files);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(buttons);

    // Connected only after the fields have their first texts, so nothing has filled the list yet;
    // the direct call to fillFiles() below does that and also sets the first state of OK.
    connect(m_folder, &QLineEdit::textChanged, this, [this] { fillFiles(); });
    connect(m_mask, &QLineEdit::textChanged, this, [this] { fillFiles(); });
    connect(m_files, &QListWidget::itemSelectionChanged, this, [this] { updateOk(); });
    connect(m_hostNames, &QLineEdit::textChanged, this, [this] { updateOk(); });
    fillFiles();
    // What the user names first: the host's files, or the folder of the PC files to send.
    (receive ? m_hostNames : m_folder)->setFocus();
    setMinimumWidth(520);
}

// Clearing the list drops the selection too, so a change of folder or mask makes the user pick
// again, and updateOk() has to run at the end to turn OK off for a send.
void CZMSelDlg::fillFiles()
{
    m_files->clear();
    QDir dir(m_folder->text());
    // A blank mask counts as "*", so emptying the field shows all readable files instead of none.
    const QString mask = m_mask->text().trimmed().isEmpty() ? QStringLiteral("*") : m_mask->text().trimmed();
    for (const QString &name : dir.entryList({mask}, QDir::Files | QDir::Readable, QDir::Name))
        m_files->addItem(name);
    updateOk();
}

// A receive needs at least one host name that is not just blanks; a send needs at least one
// selected file.
void CZMSelDlg::updateOk()
{
    m_ok->setEnabled(m_receive ? !m_hostNames->text().trimmed().isEmpty() : !m_files->selectedItems().isEmpty());
}

ZmodemSelection CZMSelDlg::selection() const
{
    ZmodemSelection s;
    s.protocol = m_protocol->currentData().toInt();
    s.replace = m_replace->checkedId() == 1;
    // checkedId() is -1 when no button is checked, which happens if the initial conversion was out
    // of range; that becomes 0, no conversion.
    s.conversion = std::max(0, m_conversion->checkedId());
    s.hostNames = m_hostNames->text().trimmed().toStdString();
    s.hostFolder = m_hostFolder->text().trimmed().toStdString();
    s.pcFolder = m_folder->text().toStdString();
    // Only a send fills the file list. The list shows bare names, so each is joined to the folder:
    // "a.txt" in "/home/data" becomes "/home/data/a.txt".
    if (!m_receive) {
        const QDir dir(m_folder->text());
        for (const QListWidgetItem *item : m_files->selectedItems())
            s.files.push_back(dir.filePath(item->text()).toStdString());
    }
    return s;
}

} // namespace transfer
