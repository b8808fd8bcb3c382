// Rendered documents to CUPS: a printer's page as Qt's print support reads it from the queue,
// and the finished PDF sent as one "application/pdf" document through libcups.
#pragma once

#include "print/winprt/PrinterOutput.h"

namespace print::winprt {

class CupsPrinterOutput final : public PrinterOutput {
public:
    std::optional<PrinterPage> pageOf(const std::string &printer) override;
    bool deliver(const std::filesystem::path &pdf, const std::string &printer, const std::string &docName,
                 std::string &error) override;
};

} // namespace print::winprt
