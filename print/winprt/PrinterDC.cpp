// The job's device context on a temporary PDF; see PrinterDC.h.
#include "print/winprt/PrinterDC.h"

#include "print/spool/CaptureFiles.h"

#include <stdexcept>

namespace print::winprt {

// Paints a job into a temporary PDF and delivers it only in EndDoc; AbortDoc and Release delete
// the file instead. The order is Create, StartDoc, StartPage for each page, then EndDoc or
// AbortDoc. One painter stays open across the pages, m_printing tells whether a document is open,
// and m_geometryChanged tells the renderer to measure again.
PrinterDC::~PrinterDC() { Release(); }

bool PrinterDC::Create(const std::string &printer, bool landscape)
{
    // Releasing first drops any open document, and a printer that is not found leaves no device
    // attached.
    Release();
    const std::optional<PrinterPage> page = m_output.pageOf(printer);
    if (!page) {
        m_error = "no printer '" + printer + "'";
        return false;
    }
    m_printerName = printer;
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setResolution(page->resolution);
    m_printer->setPageLayout(page->layout);
    m_printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_printer->setCreator(QStringLiteral("orvexws"));
    m_geometryChanged = true;
    return true;
}

void PrinterDC::Release()
{
    // The painter has to end before the QPrinter it paints on is destroyed.
    if (m_printing)
        AbortDoc();
    m_printer.reset();
}

bool PrinterDC::beginPainting()
{
    // Remembered so that StartPage can tell whether the orientation changed after painting began.
    m_beganWith = m_printer->pageLayout().orientation();
    if (!m_painter.begin(m_printer.get())) {
        m_error = "the document file " + m_file.string() + " cannot be written";
        return false;
    }
    return true;
}

void PrinterDC::endPainting()
{
    if (m_painter.isActive())
        m_painter.end();
}

int PrinterDC::StartDoc(const std::string &docName)
{
    if (!m_printer || m_printing)
        return SP_ERROR;
    try {
        m_file = MakeCaptureFile();
    } catch (const std::runtime_error &e) {
        m_error = e.what();
        return SP_ERROR;
    }
    m_docName = docName;
    m_printer->setDocName(QString::fromStdString(docName));
    m_printer->setOutputFileName(QString::fromStdString(m_file.string()));
    // Painting opens the first page at once, but measuring needs the device now: the
    // document is begun, and begun again at the first page should that page differ.
    if (!beginPainting()) {
        // m_printing is not set yet, so AbortDoc would do nothing and the file must be deleted
        // here.
        DeleteTempFile(m_file);
        return SP_ERROR;
    }
    m_printing = true;
    m_pageStarted = false;
    m_geometryChanged = true;
    return 1;
}

int PrinterDC::StartPage()
{
    if (!m_printing)
        return SP_ERROR;
    if (!m_pageStarted) {
        m_pageStarted = true;
        // Begun in portrait and turned by ResetOrientation(true) before the first page, the
        // document is begun anew in landscape on the same file. Nothing is lost that belongs to a
        // page, as none was started.
        if (m_printer->pageLayout().orientation() != m_beganWith) {
            endPainting();
            if (!beginPainting())
                return SP_ERROR;
            m_geometryChanged = true;
        }
        return 1;
    }
    // Only later pages need newPage(); calling it for the first would leave a blank page ahead of
    // it.
    if (!m_printer->newPage()) {
        m_error = "no new page in " + m_file.string();
        return SP_ERROR;
    }
    return 1;
}

int PrinterDC::EndPage() { return m_printing ? 1 : SP_ERROR; }

int PrinterDC::EndDoc()
{
    if (!m_printing)
        return SP_ERROR;
    m_printing = false;
    // Ending the painter completes the PDF, so this must come before delivery. A document without
    // a started page is not delivered and returns SP_ERROR, and the file is deleted in either
    // case.
    endPainting();
    const bool printed = m_pageStarted && m_output.deliver(m_file, m_printerName, m_docName, m_error);
    DeleteTempFile(m_file);
    return printed ? 1 : SP_ERROR;
}

void PrinterDC::AbortDoc()
{
    if (!m_printing)
        return;
    m_printing = false;
    endPainting();
    DeleteTempFile(m_file);
}

bool PrinterDC::ResetOrientation(bool landscape)
{
    if (!m_printer)
        return false;
    const auto wanted = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // An orientation already in force returns early, without asking for a new measurement.
    if (m_printer->pageLayout().orientation() == wanted)
        return true;
    if (!m_printer->setPageOrientation(wanted)) {
        m_error = "the page cannot turn";
        return false;
    }
    m_geometryChanged = true;
    return true;
}

bool PrinterDC::TakeGeometryChange()
{
    // Reading clears the flag, so each change is reported once.
    const bool changed = m_geometryChanged;
    m_geometryChanged = false;
    return changed;
}

int PrinterDC::HorzSize() const { return m_printer ? m_printer->widthMM() : 0; }
int PrinterDC::VertSize() const { return m_printer ? m_printer->heightMM() : 0; }

} // namespace print::winprt
