// The printer description file; see PrinterDataDump.h.
#include "app/printing/PrinterDataDump.h"

#include "platform/atomicfile.h"
#include "platform/resources.h"
#include "support/StrPrintf.h"

#include <QFontDatabase>
#include <QList>
#include <QString>

#include <algorithm>
#include <string_view>

namespace app::ui {

namespace {

using platform::resources::StringEntry;

// Writes a text description of a printer: its device settings, then the font families, one item
// per line with "$ " between the parts. FormatPrinterDataDump builds the whole text, taking
// headings from the program's string resources and the settings from settingsReport, which
// collects its lines in a Report. WritePrinterDataDump saves that text to a file. Report lines
// begin with a line break instead of ending with one, so the pieces can be appended straight after
// a heading.
constexpr unsigned kTitle = 608, kIntroduction = 609, kPurpose = 610, kSettingsHeading = 611, kFontsHeading = 612;

// The introduction explains the separator and the (nc) mark that Report writes, so it has to
// change together with Report::value.
constexpr StringEntry kStrings[] = {
    {kTitle, "Printer description for support"},
    {kPurpose, "Written by the printer test of the work station."},
    {kIntroduction, "Items of a line are separated by \"$ \"; (nc) marks a field the driver does not set."},
    {kSettingsHeading, "Printer settings:"},
    {kFontsHeading, "Font families of the printer:"},
};
// Headings are looked up by number alone, so a number used twice would make a lookup ambiguous.
static_assert(platform::resources::idsAreUnique(kStrings));

// Links a number found in a DevMode field to the name printed behind it; a number without an entry
// is printed without a name.
struct Named {
    int value;
    std::string_view name;
};

constexpr Named kOrientations[] = {{1, "DMORIENT_PORTRAIT"}, {2, "DMORIENT_LANDSCAPE"}};
// The SDK's paper sizes, each name followed by three blanks and its description.
constexpr Named kPapers[] = {
    {1, "DMPAPER_LETTER   Letter 8 1/2 x 11 in"},
    {2, "DMPAPER_LETTERSMALL   Letter Small 8 1/2 x 11 in"},
    {3, "DMPAPER_TABLOID   Tabloid 11 x 17 in"},
    {4, "DMPAPER_LEDGER   Ledger 17 x 11 in"},
    {5, "DMPAPER_LEGAL   Legal 8 1/2 x 14 in"},
    {6, "DMPAPER_STATEMENT   Statement 5 1/2 x 8 1/2 in"},
    {7, "DMPAPER_EXECUTIVE   Executive 7 1/4 x 10 1/2 in"},
    {8, "DMPAPER_A3   A3 297 x 420 mm"},
    {9, "DMPAPER_A4   A4 210 x 297 mm"},
    {10, "DMPAPER_A4SMALL   A4 Small 210 x 297 mm"},
    {11, "DMPAPER_A5   A5 148 x 210 mm"},
    {12, "DMPAPER_B4   B4 (JIS) 250 x 354"},
    {13, "DMPAPER_B5   B5 (JIS) 182 x 257 mm"},
    {14, "DMPAPER_FOLIO   Folio 8 1/2 x 13 in"},
    {15, "DMPAPER_QUARTO   Quarto 215 x 275 mm"},
    {16, "DMPAPER_10X14   10x14 in"},
    {17, "DMPAPER_11X17   11x17 in"},
    {18, "DMPAPER_NOTE   Note 8 1/2 x 11 in"},
    {19, "DMPAPER_ENV_9   Envelope #9 3 7/8 x 8 7/8"},
    {20, "DMPAPER_ENV_10   Envelope #10 4 1/8 x 9 1/2"},
    {21, "DMPAPER_ENV_11   Envelope #11 4 1/2 x 10 3/8"},
    {22, "DMPAPER_ENV_12   Envelope #12 4 3/4 x 11"},
    {23, "DMPAPER_ENV_14   Envelope #14 5 x 11 1/2"},
    {24, "DMPAPER_CSHEET   C size sheet"},
    {25, "DMPAPER_DSHEET   D size sheet"},
    {26, "DMPAPER_ESHEET   E size sheet"},
    {27, "DMPAPER_ENV_DL   Envelope DL 110 x 220mm"},
    {28, "DMPAPER_ENV_C5   Envelope C5 162 x 229 mm"},
    {29, "DMPAPER_ENV_C3   Envelope C3  324 x 458 mm"},
    {30, "DMPAPER_ENV_C4   Envelope C4  229 x 324 mm"},
    {31, "DMPAPER_ENV_C6   Envelope C6  114 x 162 mm"},
    {32, "DMPAPER_ENV_C65   Envelope C65 114 x 229 mm"},
    {33, "DMPAPER_ENV_B4   Envelope B4  250 x 353 mm"},
    {34, "DMPAPER_ENV_B5   Envelope B5  176 x 250 mm"},
    {35, "DMPAPER_ENV_B6   Envelope B6  176 x 125 mm"},
    {36, "DMPAPER_ENV_ITALY   Envelope 110 x 230 mm"},
    {37, "DMPAPER_ENV_MONARCH   Envelope Monarch 3.875 x 7.5 in"},
    {38, "DMPAPER_ENV_PERSONAL   6 3/4 Envelope 3 5/8 x 6 1/2 in"},
    {39, "DMPAPER_FANFOLD_US   US Std Fanfold 14 7/8 x 11 in"},
    {40, "DMPAPER_FANFOLD_STD_GERMAN   German Std Fanfold 8 1/2 x 12 in"},
    {41, "DMPAPER_FANFOLD_LGL_GERMAN   German Legal Fanfold 8 1/2 x 13 in"},
};
// These qualities are negative numbers; a positive dmPrintQuality matches none of them and is
// printed as a number only.
constexpr Named kQualities[] = {{-4, "DMRES_HIGH"}, {-3, "DMRES_MEDIUM"}, {-2, "DMRES_LOW"}, {-1, "DMRES_DRAFT"}};
constexpr Named kColours[] = {{1, "DMCOLOR_MONOCHROME"}, {2, "DMCOLOR_COLOR"}};
constexpr Named kDuplexes[] = {{1, "DMDUP_SIMPLEX"}, {2, "DMDUP_VERTICAL"}, {3, "DMDUP_HORIZONTAL"}};
constexpr Named kTrueTypeOptions[] = {
    {1, "DMTT_BITMAP"}, {2, "DMTT_DOWNLOAD"}, {3, "DMTT_SUBDEV"}, {4, "DMTT_DOWNLOAD_OUTLINE"}};
constexpr Named kCollations[] = {{0, "DMCOLLATE_FALSE"}, {1, "DMCOLLATE_TRUE"}};

// The DM_ bits of the fields without their own constant in DevMode.h.
constexpr uint32_t kDmTTOption = 0x4000;


// Collects the settings lines and knows from dmFields which of them the driver has set.
class Report {
public:
    explicit Report(uint32_t fields) : m_fields(fields) {}

    // A field's value line: "(nc)" when its bit is missing; its symbolic name when it has one.
    void value(const char *name, int value, uint32_t bit = 0, std::span<const Named> names = {})
    {
        // A bit of 0 means the field has no validity bit, so it is not marked (nc).
        const bool notSet = bit != 0 && !(m_fields & bit);
        // Orientation 1 with its bit set gives "Orientation$ 0x0001$ 1$ DMORIENT_PORTRAIT";
        // without the bit the name is followed by " (nc)" and the value is still printed. Negative
        // values show as unsigned 32-bit numbers: quality -4 gives 0xfffffffc and 4294967292, yet
        // finds DMRES_HIGH because the search uses the signed value.
        m_text += StrPrintf("\n%s%s%c 0x%04x%c %u", name, notSet ? " (nc)" : "", '$', unsigned(value), '$', unsigned(value));
        for (const Named &n : names)
            if (n.value == value)
                m_text += StrPrintf("%c %s", '$', std::string(n.name).c_str());
    }
    void text(const std::string &line) { m_text += line; }
    // Moves the text out, so the report is finished after this call.
    std::string take() { return std::move(m_text); }

private:
    uint32_t m_fields;
    std::string m_text;
};

std::string settingsReport(const DevMode &m, const DevNames &n)
{
    Report r(m.dmFields);
    // The two empty items keep the text in the fourth place, where value() puts symbolic names.
    r.text(StrPrintf("\nDeviceName%c %c %c %s", '$', '$', '$', m.dmDeviceName.c_str()));
    r.text(StrPrintf("\nDeviceDriver%c %c %c %s", '$', '$', '$', n.driver.c_str()));
    r.text(StrPrintf("\nOutputPort%c %c %c %s", '$', '$', '$', n.output.c_str()));
    r.value("SpecVersion", m.dmSpecVersion);
    r.value("DriverVersion", m.dmDriverVersion);
    r.value("Size", m.dmSize);
    r.value("DriverExtra", m.dmDriverExtra);
    // The 32-bit fields are written directly to get eight hex digits; value() pads to four.
    r.text(StrPrintf("\nFields%c 0x%08x%c %u", '$', m.dmFields, '$', m.dmFields));
    r.value("Orientation", m.dmOrientation, dm::kOrientation, kOrientations);
    r.value("PaperSize", m.dmPaperSize, dm::kPaperSize, kPapers);
    r.value("PaperLength", m.dmPaperLength, dm::kPaperLength);
    r.value("PaperWidth", m.dmPaperWidth, dm::kPaperWidth);
    r.value("Scale", m.dmScale, dm::kScale);
    r.value("Copies", m.dmCopies, dm::kCopies);
    r.value("DefaultSource", m.dmDefaultSource, dm::kDefaultSource);
    r.value("PrintQuality", m.dmPrintQuality, dm::kPrintQuality, kQualities);
    r.value("Color", m.dmColor, dm::kColor, kColours);
    r.value("Duplex", m.dmDuplex, dm::kDuplex, kDuplexes);
    r.value("YResolution", m.dmYResolution, dm::kYResolution);
    r.value("TTOption", m.dmTTOption, kDmTTOption, kTrueTypeOptions);
    r.value("Collate", m.dmCollate, dm::kCollate, kCollations);
    // The form name depends on being non-empty, not on its dmFields bit.
    if (!m.dmFormName.empty())
        r.text(StrPrintf("\nFormName%c %c %c %s", '$', '$', '$', m.dmFormName.c_str()));
    r.text(StrPrintf("\nBitsPerPel%c 0x%08x%c %u", '$', m.dmBitsPerPel, '$', m.dmBitsPerPel));
    r.text(StrPrintf("\nPelsWidth%c 0x%08x%c %u", '$', m.dmPelsWidth, '$', m.dmPelsWidth));
    r.text(StrPrintf("\nPelsHeight%c 0x%08x%c %u", '$', m.dmPelsHeight, '$', m.dmPelsHeight));
    return r.take();
}

std::string lower(std::string s)
{
    // Works byte by byte. The unsigned char parameter matters, because std::tolower is undefined
    // for negative values other than EOF, which bytes of non-ASCII names can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

// Asks Qt's font database, so a QGuiApplication must exist.
std::vector<PrinterFontFamily> PrinterFontFamilies()
{
    std::vector<PrinterFontFamily> fonts;
    for (const QString &family : QFontDatabase::families()) {
        // A family counts as symbol when Qt lists no Latin writing system for it.
        const bool symbol = !QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin);
        // The initialiser is positional and must follow the member order of PrinterFontFamily.
        fonts.push_back({family.toStdString(), QFontDatabase::isScalable(family), symbol,
                         QFontDatabase::isFixedPitch(family)});
    }
    return fonts;
}

void RegisterPrinterDataDumpStrings()
{
    // FormatPrinterDataDump runs this on each call, so the same table is handed over again with
    // every dump.
    platform::resources::addStrings(platform::resources::Module::Program, "printer data dump", kStrings);
}

std::optional<std::string> FormatPrinterDataDump(const std::string &printer, const DevMode *mode, const DevNames *names,
                                                 std::vector<PrinterFontFamily> fonts)
{
    // Without settings, a driver name or an output there is no description at all, rather than a
    // partial one. An empty device name does not prevent it.
    if (!mode || !names || names->driver.empty() || names->output.empty())
        return std::nullopt;
    // Must precede the first text() lookup, which needs the strings registered.
    RegisterPrinterDataDumpStrings();
    auto text = [](unsigned id) { return std::string(platform::resources::text(id)); };
    std::string out = text(kTitle) + "\n" + printer;
    out.append("\n").append(text(kPurpose)).append("\n").append(text(kIntroduction));
    out.append("\n").append(text(kSettingsHeading)).append(settingsReport(*mode, *names));
    out.append("\n\n").append(text(kFontsHeading));
    // Sorting ignores case and puts equal names side by side, which std::unique needs since it
    // compares neighbours only. Being stable, it keeps the input order among equals: of "Arial"
    // followed by "arial", the first one stays with its attributes. The list is taken by value, so
    // the caller's order is not touched.
    std::stable_sort(fonts.begin(), fonts.end(), [](const auto &a, const auto &b) { return lower(a.face) < lower(b.face); });
    fonts.erase(std::unique(fonts.begin(), fonts.end(),
                            [](const auto &a, const auto &b) { return lower(a.face) == lower(b.face); }),
                fonts.end());
    for (const PrinterFontFamily &f : fonts)
        out += StrPrintf("\n%s%c %s%c %s%c %s", f.face.c_str(), '$', f.trueType ? "TrueType" : "NON-TrueType", '$',
                      f.oem ? "OEM" : "ANSI", '$', f.fixed ? "Fixed" : "Proportional");
    return out;
}

bool WritePrinterDataDump(const std::filesystem::path &folder, const std::string &printer, const DevMode *mode,
                          const DevNames *names, const std::vector<PrinterFontFamily> &fonts)
{
    // The text is complete before the file is touched, so missing settings leave an existing file
    // alone.
    const auto text = FormatPrinterDataDump(printer, mode, names, fonts);
    if (!text)
        return false;
    try {
        // The save is atomic and readable by the owner only.
        platform::saveFileAtomically(folder / kPrinterDataFile, *text, platform::SavedMode::OwnerOnly);
    } catch (const platform::FileSaveError &) {
        // A failed save and missing settings both come back as false; the caller cannot tell them
        // apart. Other exceptions pass through.
        return false;
    }
    return true;
}

} // namespace app::ui
