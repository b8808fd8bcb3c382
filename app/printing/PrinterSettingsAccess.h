// Printers by name for the rest of the program: a printer's own settings with asked ones
// merged in (optionally through the print set-up dialog), its printer information, and the
// DEVNAMES block of the Windows layout that the printer selection's users take.
#pragma once

#include "app/printing/DevMode.h"
#include "app/printing/PrinterList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::ui {

// What a printer tells of itself (the part of PRINTER_INFO_2 used here).
struct PrinterInfo2 {
    std::string printerName, driverName, portName;
    std::optional<DevMode> devMode;
};

// The printer's own settings; with newMode, each of the fields a merge carries that the
// printer supports (its bit is in the printer's dmFields) taken from newMode, and the result
// as the printer keeps it. With prompt the set-up dialog shows it first; Cancel gives none.
std::optional<DevMode> DoOpenPrinter(PrinterList &printers, const DevMode *newMode, std::string_view printer,
                                     bool prompt);

// False for an empty name or a printer that is not there.
bool SetupPrtData(const PrinterList &printers, std::string_view printer, PrinterInfo2 &out);

// The Windows layout: the 16-bit offsets (from the block's start) of the driver, device and
// output names, the default flag (0), then the device, driver and output names, each ending in
// a zero byte.
std::vector<uint8_t> MakeDevNamesBlock(std::string_view device, std::string_view driver, std::string_view output);

// The printer's own settings and, when devNames is given, its DEVNAMES block. False when the
// printer is not there, or has no driver or port name (devNames then stays empty; devMode may
// hold the settings already).
bool GetPrinterDevData(PrinterList &printers, std::string_view printer, std::optional<DevMode> &devMode,
                       std::vector<uint8_t> *devNames);

} // namespace app::ui
