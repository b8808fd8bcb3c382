// Rendered documents to CUPS; see CupsPrinterOutput.h.
#include "print/winprt/CupsPrinterOutput.h"

#include "print/spool/RawPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <array>
#include <cstdio>
#include <memory>

namespace print::winprt {

namespace {

// Reads a printer's page layout and resolution through Qt, and sends a finished PDF to the queue
// as a raw job: open, write block by block, close. Each of these steps gets an ErrorText, which
// turns a reported failure into one line in the caller's error string, so that string must outlive
// it.
class ErrorText final : public PrintErrors {
public:
    explicit ErrorText(std::string &text) : m_text(text) {}
    void reportLastError(const std::string &action, const std::string &printer, const std::string &error) override
    {
        m_text = action + " - '" + printer + "': " + error;
    }

private:
    std::string &m_text;
};

} // namespace

std::optional<PrinterPage> CupsPrinterOutput::pageOf(const std::string &printer)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printer));
    if (info.isNull())
        return std::nullopt;
    // This device is never painted on; it exists so that Qt reports the layout and resolution it
    // would use for the queue.
    const QPrinter device(info, QPrinter::HighResolution);
    PrinterPage page;
    page.layout = device.pageLayout();
    page.resolution = device.resolution();
    return page;
}

bool CupsPrinterOutput::deliver(const std::filesystem::path &pdf, const std::string &printer,
                                const std::string &docName, std::string &error)
{
    ErrorText errors(error);
    // The deleter closes the file on every way out, the early returns included.
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(pdf.c_str(), "rb"), &std::fclose);
    if (!file) {
        error = "the document file " + pdf.string() + " cannot be read";
        return false;
    }
    RawPrinter job;
    if (!OpenRawPrt(printer, docName, job, errors, kPdfDataType))
        return false;
    std::array<uint8_t, 8192> block;
    size_t n;
    // A file of 20000 bytes goes out as 8192, 8192 and 3616; the span is cut to n so that no stale
    // bytes of the block follow.
    while ((n = std::fread(block.data(), 1, block.size(), file.get())) > 0)
        if (!PrintRawData(job, std::span(block.data(), n), errors))
            return false;
    return CloseRawPrt(job, errors);
}

} // namespace print::winprt
