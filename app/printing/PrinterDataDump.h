// "PRESO.DATA": the text that describes a printer for support, written by the printer test: its
// name, its settings (DEVMODE, driver and port) one item a line with symbolic names, and the
// font families it offers. Lines end with a line feed; items are separated by "$ ".
#pragma once

#include "app/printing/DevMode.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app::ui {

inline constexpr const char *kPrinterDataFile = "PRESO.DATA";

struct PrinterFontFamily {
    std::string face;
    bool trueType = false, oem = false, fixed = false;
};

// The families the printer's painter offers (the fonts installed for Qt), each face once,
// sorted without regard to case.
std::vector<PrinterFontFamily> PrinterFontFamilies();

// Adds the texts of the dump (safe to call more than once).
void RegisterPrinterDataDumpStrings();

// The whole text; none without settings or without a driver and port name.
std::optional<std::string> FormatPrinterDataDump(const std::string &printer, const DevMode *mode, const DevNames *names,
                                                 std::vector<PrinterFontFamily> fonts);

// Writes the text to the user's data folder (mode 0600), replacing the file whole; false when
// there is no report to make or the file cannot be written.
bool WritePrinterDataDump(const std::filesystem::path &folder, const std::string &printer, const DevMode *mode,
                          const DevNames *names, const std::vector<PrinterFontFamily> &fonts);

} // namespace app::ui
