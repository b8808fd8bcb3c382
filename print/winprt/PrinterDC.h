// The device context of one rendered job: a private temporary PDF in the printer's page
// layout, handed to the printer only when the document ends, so that an aborted or cancelled
// job leaves nothing behind and prints nothing. Results follow the Windows calls they stand
// for: above 0 (StartDoc), 0 or more (the others) for success.
#pragma once

#include "print/winprt/PrinterOutput.h"

#include <QPainter>
#include <QPrinter>

#include <filesystem>
#include <memory>
#include <string>

namespace print::winprt {

class PrinterDC {
public:
    static constexpr int SP_ERROR = -1;

    explicit PrinterDC(PrinterOutput &output) : m_output(output) {}
    ~PrinterDC();
    PrinterDC(const PrinterDC &) = delete;
    PrinterDC &operator=(const PrinterDC &) = delete;

    // CreateDC: false when the printer is not there.
    bool Create(const std::string &printer, bool landscape);
    bool IsAttached() const { return m_printer != nullptr; }
    // Ends a document still open, without printing it, and detaches.
    void Release();

    int StartDoc(const std::string &docName);
    int StartPage();
    int EndPage();
    int EndDoc();
    void AbortDoc();
    // ResetDC with a new orientation: the next page has it.
    bool ResetOrientation(bool landscape);
    // Whether a document is open (StartDoc succeeded and it has not ended).
    bool IsPrinting() const { return m_printing; }

    // Active from StartDoc to the document's end; what is drawn before the first StartPage
    // is lost.
    QPainter *painter() { return &m_painter; }
    // Set when the page's size changed since the last call (the renderer measures again).
    bool TakeGeometryChange();
    // HORZSIZE and VERTSIZE: the printable area in millimetres.
    int HorzSize() const;
    int VertSize() const;
    // Why the last call failed.
    const std::string &lastError() const { return m_error; }

private:
    bool beginPainting();
    void endPainting();

    PrinterOutput &m_output;
    std::string m_printerName, m_docName, m_error;
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    std::filesystem::path m_file;
    QPageLayout::Orientation m_beganWith = QPageLayout::Portrait;
    bool m_printing = false;
    bool m_pageStarted = false; // a page of the document was started
    bool m_geometryChanged = false;
};

} // namespace print::winprt
