// The print set-up dialog; see PrintSetupDialog.h.
#include "app/printing/PrintSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace app::ui {

namespace {

// Builds the print set-up dialog from a list of queues and reports the user's choice through its
// getters. The queue box leads: each change of it runs showQueue, which refills the place, the
// state and the paper box from m_queues. Entries of the queue box stand in the same order as
// m_queues, so a box index is also an index into that vector.
QString qs(const std::string &text) { return QString::fromStdString(text); }

} // namespace

PrintSetupDialog::PrintSetupDialog(std::vector<PrintQueueChoice> queues, const std::string &current, int16_t paper,
                                   bool landscape, QWidget *parent)
    : QDialog(parent), m_queues(std::move(queues)), m_queue(new QComboBox), m_paper(new QComboBox),
      m_where(new QLabel), m_state(new QLabel), m_portrait(new QRadioButton(tr("&Portrait"))),
      m_landscape(new QRadioButton(tr("&Landscape")))
{
    setWindowTitle(tr("Print Setup"));
    m_queue->setObjectName("PrinterName");
    m_paper->setObjectName("PaperSize");
    m_landscape->setObjectName("Landscape");
    auto *printer = new QGroupBox(tr("Printer"));
    auto *printerForm = new QFormLayout(printer);
    printerForm->addRow(tr("&Name:"), m_queue);
    printerForm->addRow(tr("Status:"), m_state);
    printerForm->addRow(tr("Where:"), m_where);

    auto *paperBox = new QGroupBox(tr("Paper"));
    auto *paperForm = new QFormLayout(paperBox);
    paperForm->addRow(tr("Si&ze:"), m_paper);

    auto *orientation = new QGroupBox(tr("Orientation"));
    auto *orientationRow = new QVBoxLayout(orientation);
    orientationRow->addWidget(m_portrait);
    // Both buttons share one parent, which makes Qt treat them as exclusive; landscape() therefore
    // needs to ask only one of them.
    orientationRow->addWidget(m_landscape);
    (landscape ? m_landscape : m_portrait)->setChecked(true);

    auto *lower = new QHBoxLayout;
    lower->addWidget(paperBox, 1);
    lower->addWidget(orientation);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(printer);
    layout->addLayout(lower);
    layout->addWidget(buttons);

    // The queue named `current` is chosen, or the default one when `current` is empty. A name that
    // is not in the list leaves the first queue chosen, not the default.
    int chosen = 0;
    for (size_t i = 0; i < m_queues.size(); ++i) {
        const PrintQueueChoice &q = m_queues[i];
        // The plain name travels as item data, so queue() returns it without the default mark.
        m_queue->addItem(qs(q.name + (q.isDefault ? kDefaultMark : "")), qs(q.name));
        if (q.name == current || (current.empty() && q.isDefault))
            chosen = int(i);
    }
    m_queue->setCurrentIndex(chosen);
    // Called by hand because the signal is not connected yet. It must come before the search for
    // `paper`, since it fills the paper box.
    showQueue(chosen);
    // A paper the queue lacks leaves the selection showQueue made.
    if (const int at = m_paper->findData(paper); at >= 0)
        m_paper->setCurrentIndex(at);
    connect(m_queue, &QComboBox::currentIndexChanged, this, [this](int index) { showQueue(index); });
}

void PrintSetupDialog::showQueue(int index)
{
    if (index < 0 || size_t(index) >= m_queues.size())
        return;
    const PrintQueueChoice &q = m_queues[size_t(index)];
    m_where->setText(qs(q.where));
    m_state->setText(qs(q.state));
    // Read before clear(), which drops the selection; on the first call the box is empty and the
    // variant invalid.
    const QVariant kept = m_paper->currentData();
    m_paper->clear();
    for (const PrintQueueChoice::Paper &p : q.papers)
        m_paper->addItem(qs(p.name), p.id);
    const int at = m_paper->findData(kept.isValid() ? kept : QVariant(q.defaultPaper));
    // With paper 5 chosen, a queue offering 1 and 9 with default 9 switches to 9. If the default
    // is not offered either, findData gives -1 and nothing is selected.
    m_paper->setCurrentIndex(at >= 0 ? at : m_paper->findData(q.defaultPaper));
}

std::string PrintSetupDialog::queue() const { return m_queue->currentData().toString().toStdString(); }

// Gives 0 when no paper is selected.
int16_t PrintSetupDialog::paper() const { return int16_t(m_paper->currentData().toInt()); }

bool PrintSetupDialog::landscape() const { return m_landscape->isChecked(); }

} // namespace app::ui
