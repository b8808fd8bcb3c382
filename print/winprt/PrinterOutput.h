// Where a rendered document goes: the page a printer prints on, and the hand-over of the
// finished PDF. The program hands it to CUPS (CupsPrinterOutput.h); tests keep the file.
#pragma once

#include <QPageLayout>

#include <filesystem>
#include <optional>
#include <string>

namespace print::winprt {

struct PrinterPage {
    QPageLayout layout; // paper, orientation and the printable area's margins
    int resolution = 300;
};

class PrinterOutput {
public:
    virtual ~PrinterOutput() = default;
    // The printer's own page; none when there is no such printer.
    virtual std::optional<PrinterPage> pageOf(const std::string &printer) = 0;
    // Prints the finished document; false with the reason in error.
    virtual bool deliver(const std::filesystem::path &pdf, const std::string &printer, const std::string &docName,
                         std::string &error) = 0;
};

} // namespace print::winprt
