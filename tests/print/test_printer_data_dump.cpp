// "PRESO.DATA": the whole text for a printer of known settings, against a golden copy; the
// fields a driver does not set; and no report without a driver or port.
#include "app/printing/PrinterDataDump.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

using namespace app::ui;

// Copies and the Y resolution get values but no bit in dmFields, so the dump has to print them and
// still mark them "(nc)".
DevMode officeMode()
{
    DevMode m;
    m.dmDeviceName = "Office";
    // These five bits add up to the 0x1c03 (7171) of the golden text's Fields line.
    m.dmFields = dm::kOrientation | dm::kPaperSize | dm::kPrintQuality | dm::kColor | dm::kDuplex;
    m.dmOrientation = 2;
    m.dmPaperSize = 9;
    m.dmCopies = 1;
    // A negative quality is a named one, not dots per inch. The dump prints it as 32 bits without
    // a sign: -4 becomes 0xfffffffc, 4294967292, DMRES_HIGH.
    m.dmPrintQuality = -4;
    m.dmColor = 2;
    m.dmDuplex = 1;
    m.dmYResolution = 600;
    return m;
}

// The flags stand for TrueType, OEM character set and fixed pitch. The order is mixed on purpose
// of the check: the dump sorts without regard to case, so "courier" comes before "DejaVu Sans",
// and it drops "dejavu sans" as a repeat, leaving four lines of five entries.
const std::vector<PrinterFontFamily> kFonts = {
    {"DejaVu Sans Mono", true, false, true}, {"courier", false, false, true},
    {"DejaVu Sans", true, false, false}, {"Dingbats", true, true, false}, {"dejavu sans", true, false, false}};

// A settings line holds name, hex value, decimal value and, where there is one, the value's
// symbol. Text fields leave the two number items empty, which gives "$ $ $ ". There is no FormName
// line, as the mode names no form, and no line end after the last font.
constexpr const char *kGolden =
    "Printer description for support\nOffice"
    "\nWritten by the printer test of the work station."
    "\nItems of a line are separated by \"$ \"; (nc) marks a field the driver does not set."
    "\nPrinter settings:"
    "\nDeviceName$ $ $ Office"
    "\nDeviceDriver$ $ $ CUPS"
    "\nOutputPort$ $ $ ipp://127.0.0.1/printers/office"
    "\nSpecVersion$ 0x0401$ 1025"
    "\nDriverVersion$ 0x0000$ 0"
    "\nSize$ 0x009c$ 156"
    "\nDriverExtra$ 0x0000$ 0"
    "\nFields$ 0x00001c03$ 7171"
    "\nOrientation$ 0x0002$ 2$ DMORIENT_LANDSCAPE"
    "\nPaperSize$ 0x0009$ 9$ DMPAPER_A4   A4 210 x 297 mm"
    "\nPaperLength (nc)$ 0x0000$ 0"
    "\nPaperWidth (nc)$ 0x0000$ 0"
    "\nScale (nc)$ 0x0000$ 0"
    "\nCopies (nc)$ 0x0001$ 1"
    "\nDefaultSource (nc)$ 0x0000$ 0"
    "\nPrintQuality$ 0xfffffffc$ 4294967292$ DMRES_HIGH"
    "\nColor$ 0x0002$ 2$ DMCOLOR_COLOR"
    "\nDuplex$ 0x0001$ 1$ DMDUP_SIMPLEX"
    "\nYResolution (nc)$ 0x0258$ 600"
    "\nTTOption (nc)$ 0x0000$ 0"
    "\nCollate (nc)$ 0x0000$ 0$ DMCOLLATE_FALSE"
    "\nBitsPerPel$ 0x00000000$ 0"
    "\nPelsWidth$ 0x00000000$ 0"
    "\nPelsHeight$ 0x00000000$ 0"
    "\n"
    "\nFont families of the printer:"
    "\ncourier$ NON-TrueType$ ANSI$ Fixed"
    "\nDejaVu Sans$ TrueType$ ANSI$ Proportional"
    "\nDejaVu Sans Mono$ TrueType$ ANSI$ Fixed"
    "\nDingbats$ TrueType$ OEM$ Proportional";

TEST(PrinterDataDump, TheWholeTextOfAKnownPrinter)
{
    const DevMode mode = officeMode();
    const DevNames names{"CUPS", "Office", "ipp://127.0.0.1/printers/office", 0};
    // With value_or a missing report shows up as "none" against the golden text instead of
    // throwing.
    EXPECT_EQ(FormatPrinterDataDump("Office", &mode, &names, kFonts).value_or("none"), kGolden);
}

TEST(PrinterDataDump, CopiesAreNotSetExactlyWithoutTheirBit)
{
    DevMode mode = officeMode();
    const DevNames names{"CUPS", "Office", "usb://office", 0};
    // Only the bit is added, the value stays 1: the line changes from "Copies (nc)" to "Copies".
    mode.dmFields |= dm::kCopies;
    const std::string text = FormatPrinterDataDump("Office", &mode, &names, {}).value();
    // The line ends on both sides of the pattern make it match the whole line, so a leftover
    // "(nc)" or an added symbol would fail.
    EXPECT_NE(text.find("\nCopies$ 0x0001$ 1\n"), std::string::npos);
    // A form name is printed once it is not empty, although no bit for it is set in dmFields.
    mode.dmFormName = "Letter";
    EXPECT_NE(FormatPrinterDataDump("Office", &mode, &names, {})->find("\nFormName$ $ $ Letter\n"), std::string::npos);
}

TEST(PrinterDataDump, NoReportWithoutDriverOrPortAndTheFileIsPrivate)
{
    const DevMode mode = officeMode();
    const DevNames noPort{"CUPS", "Office", "", 0};
    EXPECT_FALSE(FormatPrinterDataDump("Office", &mode, &noPort, kFonts));
    EXPECT_FALSE(FormatPrinterDataDump("Office", nullptr, &noPort, kFonts));
    const auto folder = platform::paths::userDataDir();
    EXPECT_FALSE(WritePrinterDataDump(folder, "Office", &mode, &noPort, kFonts));
    // Checked before the successful write below, which creates this very file: a refused report
    // must not leave even an empty one.
    EXPECT_FALSE(std::filesystem::exists(folder / kPrinterDataFile));

    const DevNames names{"CUPS", "Office", "ipp://127.0.0.1/printers/office", 0};
    ASSERT_TRUE(WritePrinterDataDump(folder, "Office", &mode, &names, kFonts));
    std::ifstream in(folder / kPrinterDataFile, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kGolden);
    struct stat st {};
    ASSERT_EQ(::stat((folder / kPrinterDataFile).c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits; 0600 lets the owner read and
    // write and gives group and others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
