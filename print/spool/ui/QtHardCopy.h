// A screen hard copy on a printer the user chose: the picture stretched onto one page at its
// top-left corner, as large as the page allows in the picture's proportions.
#pragma once

#include "bitmap/CDib.h"
#include "print/spool/CPrtSpool.h"

#include <QPrinter>

#include <memory>

namespace print::ui {

class QtHardCopy final : public CHCopyJob {
public:
    QtHardCopy(std::unique_ptr<QPrinter> printer, CDib image);

    std::string printerLabel() const override;
    bool print(const std::string &docName) override;

    // The print dialog on the printer chosen in Print Setup (the default printer when none is
    // chosen or it is gone), one page; none when the user cancels or no printer is installed.
    static std::unique_ptr<QtHardCopy> Ask(CDib image, const std::string &chosenPrinter);
    // The printer the dialog starts from; none when no printer is installed.
    static std::unique_ptr<QPrinter> StartingPrinter(const std::string &chosenPrinter);

private:
    std::unique_ptr<QPrinter> m_printer;
    CDib m_image;
};

} // namespace print::ui
