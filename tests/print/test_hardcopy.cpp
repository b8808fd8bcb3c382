// Screen hard copies: the page fit that keeps the picture's proportions, and a hard copy
// printed into a PDF file read back with poppler's tools.
#include "PrivateCupsd.h"
#include "UiTestSupport.h"

#include "platform/paths.h"
#include "print/spool/FitToPage.h"
#include "print/spool/ui/QtHardCopy.h"

#include <gtest/gtest.h>

namespace {

using print::FitKeepAspect;

TEST(HardCopy, FitKeepsTheRectanglesProportionsOnThePage)
{
    // The smaller of the two scale factors wins. Here they are 4800 / 800 = 6 and 6600 / 600 = 11,
    // so the height becomes 600 * 6 = 3600.
    static_assert(FitKeepAspect(800, 600, 4800, 6600).width == 4800);
    static_assert(FitKeepAspect(800, 600, 4800, 6600).height == 3600);
    // Now the height limits: 3000 / 800 = 3.75 is below 4800 / 600 = 8, and 600 * 3.75 = 2250.
    static_assert(FitKeepAspect(600, 800, 4800, 3000).width == 2250);
    static_assert(FitKeepAspect(600, 800, 4800, 3000).height == 3000);
    // Evaluated at compile time, a division by the zero width would not even build.
    static_assert(FitKeepAspect(0, 600, 4800, 3000).width == 0);
}

TEST(HardCopy, PrintsThePictureOnOnePageUnderTheDocumentName)
{
    uitest::ensureApplication();
    const auto pdf = platform::paths::runtimeDir() / "hardcopy.pdf";
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdf.string()));
    QImage screen(800, 600, QImage::Format_RGB32);
    screen.fill(Qt::darkBlue);
    print::ui::QtHardCopy copy(std::move(printer), print::CDib(screen, 24));
    ASSERT_TRUE(copy.print("QWSp0007"));

    // copy still exists at this point, so print() itself has to finish the file, not the
    // destructor.
    const std::string info = printtest::run("pdfinfo " + pdf.string() + " 2>&1");
    EXPECT_NE(info.find("Title:           QWSp0007"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    const std::string images = printtest::run("pdfimages -list " + pdf.string() + " 2>&1");
    // The picture is embedded with its own 800 x 600 pixels; only its placement on the page is
    // scaled.
    EXPECT_NE(images.find("   800   600 "), std::string::npos) << images;
}

TEST(HardCopy, ThePrintDialogStartsFromThePrinterChosenInPrintSetup)
{
    uitest::ensureApplication();
    printtest::PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.ready());
    ASSERT_TRUE(cupsd.addQueue("second"));
    // The default differs from kQueue, so the first case cannot pass by falling back to it.
    ASSERT_TRUE(cupsd.setDefault("second"));
    struct Case {
        std::string chosen, starts;
    } cases[] = {
        {printtest::PrivateCupsd::kQueue, printtest::PrivateCupsd::kQueue},
        {"", "second"},     // nothing chosen: the default
        {"gone", "second"}, // the chosen queue was deleted meanwhile
    };
    for (const Case &c : cases) {
        const auto printer = print::ui::QtHardCopy::StartingPrinter(c.chosen);
        ASSERT_TRUE(printer) << c.chosen;
        EXPECT_EQ(printer->printerName().toStdString(), c.starts) << c.chosen;
    }
}

} // namespace
