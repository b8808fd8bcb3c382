// The printers of CUPS through Qt PrintSupport, as the printer selection's PrinterList.
#pragma once

#include "app/printing/PrinterList.h"

namespace app::ui {

class QtPrinterList : public PrinterList {
public:
    std::optional<DevNames> defaultPrinter() const override;
    std::optional<DevNames> names(std::string_view device) const override;
    std::optional<DevMode> defaults(std::string_view device) const override;
    std::optional<DevMode> apply(std::string_view device, const DevMode &asked) const override;
    // Without any printer it says so and answers false.
    bool runSetupDialog(DevMode &mode, DevNames &names) override;
};

} // namespace app::ui
