// Screen hard copies through Qt's printing; see QtHardCopy.h.
#include "print/spool/ui/QtHardCopy.h"

#include "print/spool/CupsPrinters.h"
#include "print/spool/FitToPage.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace print::ui {

// Prints one picture on a printer the user picks. Ask builds the printer, shows the dialog and
// returns a job holding printer and picture; print later draws from these two, so nothing is asked
// again at print time.
QtHardCopy::QtHardCopy(std::unique_ptr<QPrinter> printer, CDib image)
    : m_printer(std::move(printer)), m_image(std::move(image))
{
}

std::string QtHardCopy::printerLabel() const
{
    const QString name = m_printer->printerName();
    if (name.isEmpty())
        return {};
    // The label joins queue name and port, and stays empty for a printer without a name.
    return name.toStdString() + " - " + CupsQueuePort(name.toStdString());
}

bool QtHardCopy::print(const std::string &docName)
{
    m_printer->setDocName(QString::fromStdString(docName));
    int width = 0, height = 0;
    // Checked before the painter begins, so a picture without a size starts no print job.
    if (!m_image.GetSize(&width, &height))
        return false;
    QPainter painter;
    if (!painter.begin(m_printer.get()))
        return false;
    const QRect page = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    // The page is measured in device pixels at the printer's own resolution. An 800x600 picture on
    // a 4000x6000 area is limited by the width and becomes 4000x3000.
    const FitSize size = FitKeepAspect(width, height, page.width(), page.height());
    const bool drawn = m_image.Stretch(painter, 0, 0, int(size.width), int(size.height));
    // end() stands first so that the painter is ended even when drawing failed.
    return painter.end() && drawn;
}

std::unique_ptr<QPrinter> QtHardCopy::StartingPrinter(const std::string &chosenPrinter)
{
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(chosenPrinter));
    if (info.isNull())
        info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

std::unique_ptr<QtHardCopy> QtHardCopy::Ask(CDib image, const std::string &chosenPrinter)
{
    auto printer = StartingPrinter(chosenPrinter);
    if (!printer)
        return nullptr;
    printer->setCopyCount(1);
    printer->setFromTo(1, 1);
    QPrintDialog dialog(printer.get());
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return std::make_unique<QtHardCopy>(std::move(printer), std::move(image));
}

} // namespace print::ui
