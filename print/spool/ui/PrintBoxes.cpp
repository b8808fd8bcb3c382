// The status and progress boxes of printing; see PrintBoxes.h.
#include "print/spool/ui/PrintBoxes.h"

#include <QApplication>

namespace print::ui {

static QProgressDialog *MakeBox(const QString &title)
{
    auto *box = new QProgressDialog(QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    box->setWindowModality(Qt::NonModal);
    box->setMinimumDuration(0);
    box->setAutoClose(false);
    box->setAutoReset(false);
    return box;
}

PrintBoxes::~PrintBoxes()
{
    closeStatusBox();
    endProgress();
}

void PrintBoxes::openStatusBox()
{
    if (m_status)
        return;
    m_status = MakeBox(QObject::tr("Printing"));
    m_status->setCancelButton(nullptr);
    m_status->setRange(0, 0); // the job's length is not known while it arrives
    m_status->show();
}

void PrintBoxes::showPrintStatus(uint32_t page)
{
    if (m_status)
        m_status->setLabelText(QObject::tr("Receiving page %1 from the host").arg(page));
}

void PrintBoxes::closeStatusBox()
{
    if (m_status)
        m_status->close();
}

void PrintBoxes::beginProgress(const std::string &printer)
{
    endProgress();
    m_progress = MakeBox(QObject::tr("Printing"));
    m_progress->setLabelText(QString::fromStdString(printer));
    m_progress->setRange(0, 100);
    QObject::connect(m_progress, &QProgressDialog::canceled, [cancel = m_cancel] { cancel(); });
    m_progress->show();
}

void PrintBoxes::reportProgress(uint64_t done, uint64_t size)
{
    if (m_progress && size != 0)
        m_progress->setValue(int(done * 100 / size));
}

void PrintBoxes::endProgress()
{
    if (!m_progress)
        return;
    // Closing a progress dialog reports a cancel; the job is over, so nobody must hear it.
    QObject::disconnect(m_progress, &QProgressDialog::canceled, nullptr, nullptr);
    m_progress->close();
}

} // namespace print::ui
