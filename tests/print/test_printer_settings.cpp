// Printers by name over the program's printer list: what a merge takes of asked settings,
// printer information, and the DEVNAMES block laid out byte by byte.
#include "FakePrinters.h"

#include "app/printing/PrinterSettingsAccess.h"

#include <gtest/gtest.h>

namespace {

using namespace app::ui;
using Bytes = std::vector<uint8_t>;

TEST(PrinterSettings, DevNamesBlockHasTheWindowsLayout)
{
    const Bytes expected = {
        15, 0, 8, 0, 20, 0, 0, 0,                     // driver, device, output offsets; default 0
        'O', 'f', 'f', 'i', 'c', 'e', 0,              // device at 8
        'C', 'U', 'P', 'S', 0,                        // driver at 15
        'u', 's', 'b', ':', '/', '/', 'o', 'f', 'f', 'i', 'c', 'e', 0, // output at 20
    };
    EXPECT_EQ(MakeDevNamesBlock("Office", "CUPS", "usb://office"), expected);
}

TEST(PrinterSettings, MergeTakesOnlyWhatThePrinterSupports)
{
    FakePrinters printers;
    DevMode asked;
    asked.dmPaperSize = 11;
    asked.dmDuplex = 2;
    asked.dmScale = 50; // the printer has no scale
    asked.dmFormName = "A5";
    asked.dmFields = dm::kPaperSize | dm::kDuplex | dm::kScale | dm::kFormName;
    const auto merged = DoOpenPrinter(printers, &asked, "Office", false);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->dmPaperSize, 11);
    EXPECT_EQ(merged->dmDuplex, 2);
    EXPECT_EQ(merged->dmScale, 0);
    EXPECT_EQ(merged->dmFields & dm::kScale, 0u);
    EXPECT_EQ(merged->dmFormName, "");
    EXPECT_EQ(merged->dmDeviceName, "Office"); // never the asking printer's name

    // A printer with forms takes the whole new form name.
    printers.printers["Office"].mode.dmFormName = "Letter";
    printers.printers["Office"].mode.dmFields |= dm::kFormName;
    EXPECT_EQ(DoOpenPrinter(printers, &asked, "Office", false)->dmFormName, "A5");

    EXPECT_FALSE(DoOpenPrinter(printers, &asked, "Nowhere", false));
}

TEST(PrinterSettings, DevDataNeedsADriverAndAPort)
{
    FakePrinters printers;
    std::optional<DevMode> mode;
    Bytes names = {1, 2, 3};
    ASSERT_TRUE(GetPrinterDevData(printers, "Plotter", mode, &names));
    EXPECT_EQ(names, MakeDevNamesBlock("Plotter", "CUPS", "lpd://plotter"));

    printers.printers["Plotter"].names.output.clear();
    EXPECT_FALSE(GetPrinterDevData(printers, "Plotter", mode, &names));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(mode); // the settings were had already

    EXPECT_FALSE(GetPrinterDevData(printers, "Nowhere", mode, nullptr));
    PrinterInfo2 info;
    EXPECT_FALSE(SetupPrtData(printers, "", info));
}

} // namespace
