// Printers by name; see PrinterSettingsAccess.h.
#include "app/printing/PrinterSettingsAccess.h"

#include "platform/bytes.h"

#include <algorithm>

namespace app::ui {

// Looks printers up by name without touching the program's selection, and packs their names into a
// DEVNAMES block. DoOpenPrinter starts from the printer's own settings, lays the asked ones over
// them and can end with the dialog. GetPrinterDevData builds on it, then takes the names from
// SetupPrtData and hands them to MakeDevNamesBlock.
std::optional<DevMode> DoOpenPrinter(PrinterList &printers, const DevMode *newMode, std::string_view printer,
                                     bool prompt)
{
    auto mode = printers.defaults(printer);
    if (!mode)
        return std::nullopt;
    if (newMode) {
        // Only what this printer supports is taken over, never another printer's extras.
        DevMode asked = *newMode;
        // The mask replaces newMode's own field bits: a field is taken if the printer lists it and
        // a merge can carry it, whether or not newMode had marked it.
        asked.dmFields = mode->dmFields & MergeableFields();
        MergeDevModeFields(*mode, asked);
        mode = printers.apply(printer, *mode);
        if (!mode)
            return std::nullopt;
    }
    if (prompt) {
        auto names = printers.names(printer);
        if (!names || !printers.runSetupDialog(*mode, *names))
            return std::nullopt;
    }
    return mode;
}

bool SetupPrtData(const PrinterList &printers, std::string_view printer, PrinterInfo2 &out)
{
    if (printer.empty())
        return false;
    const auto names = printers.names(printer);
    if (!names)
        return false;
    // The printer's settings may be none here and the result is still true, so callers must test
    // devMode themselves.
    out = {std::string(printer), names->driver, names->output, printers.defaults(printer)};
    return true;
}

std::vector<uint8_t> MakeDevNamesBlock(std::string_view device, std::string_view driver, std::string_view output)
{
    // Four 16-bit values: three offsets and the default flag.
    constexpr size_t kHeader = 8;
    // Sized once: the three texts each end in a zero.
    std::vector<uint8_t> block(kHeader + device.size() + driver.size() + output.size() + 3);
    size_t end = kHeader;
    // Returns where the text starts and steps past its ending zero, which the zero-filled block
    // already holds. Device "Lab", driver "CUPS" and output "lpd" land at 8, 12 and 17, in a block
    // of 21 bytes.
    const auto place = [&block, &end](std::string_view text) {
        const size_t at = end;
        std::copy(text.begin(), text.end(), block.begin() + long(at));
        end += text.size() + 1;
        return uint16_t(at);
    };
    const uint16_t deviceAt = place(device), driverAt = place(driver), outputAt = place(output);
    // The header puts the driver first, although the device's text comes first in the block.
    platform::storeLe16(block.data() + 0, driverAt);
    platform::storeLe16(block.data() + 2, deviceAt);
    platform::storeLe16(block.data() + 4, outputAt);
    platform::storeLe16(block.data() + 6, 0);
    return block;
}

bool GetPrinterDevData(PrinterList &printers, std::string_view printer, std::optional<DevMode> &devMode,
                       std::vector<uint8_t> *devNames)
{
    devMode = DoOpenPrinter(printers, nullptr, printer, false);
    // Cleared before the first return, so a failure leaves no earlier block behind.
    if (devNames)
        devNames->clear();
    if (!devMode)
        return false;
    if (!devNames)
        return true;
    PrinterInfo2 info;
    if (!SetupPrtData(printers, printer, info) || info.driverName.empty() || info.portName.empty() || !info.devMode)
        return false;
    *devNames = MakeDevNamesBlock(info.printerName, info.driverName, info.portName);
    return true;
}

} // namespace app::ui
