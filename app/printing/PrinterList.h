// The machine's printers as the printer selection sees them: which there are, each one's own
// device settings, what it keeps of settings asked of it, and the print set-up dialog. The
// program's list is CUPS through Qt (QtPrinterList); tests give a list of their own.
#pragma once

#include "app/printing/DevMode.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::ui {

class PrinterList {
public:
    virtual ~PrinterList() = default;

    // The names of the default printer; none when no printer is installed.
    virtual std::optional<DevNames> defaultPrinter() const = 0;
    // The printer's names and own settings; none when there is no such printer.
    virtual std::optional<DevNames> names(std::string_view device) const = 0;
    virtual std::optional<DevMode> defaults(std::string_view device) const = 0;
    // The settings the printer keeps of asked (what it cannot do goes back to its default);
    // none when the printer is gone.
    virtual std::optional<DevMode> apply(std::string_view device, const DevMode &asked) const = 0;
    // The print set-up dialog over the selection; false when cancelled or impossible.
    virtual bool runSetupDialog(DevMode &mode, DevNames &names) = 0;
};

} // namespace app::ui
