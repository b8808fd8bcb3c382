// A printer list of the tests' own: two printers with fixed settings.
#pragma once

#include "app/printing/PrinterList.h"

#include <functional>
#include <map>
#include <string>

namespace app::ui {

// Printers with fixed defaults that keep whatever is asked of them, but copies above 99;
// `asked` counts the questions about printers.
class FakePrinters : public PrinterList {
public:
    FakePrinters()
    {
        add("Office", "usb://office", true);
        add("Plotter", "lpd://plotter", false);
    }
    void add(const std::string &name, const std::string &output, bool isDefault)
    {
        DevMode mode;
        mode.dmDeviceName = name;
        mode.dmOrientation = 1;
        mode.dmPaperSize = 9;
        mode.dmCopies = 1;
        mode.dmDuplex = 1;
        mode.dmColor = 2;
        mode.dmPrintQuality = mode.dmYResolution = 600;
        mode.dmFields = dm::kOrientation | dm::kPaperSize | dm::kCopies | dm::kDuplex | dm::kColor;
        printers[name] = {DevNames{"CUPS", name, output, uint16_t(isDefault ? 1 : 0)}, mode};
    }

    std::optional<DevNames> defaultPrinter() const override
    {
        ++asked;
        for (const auto &[name, p] : printers)
            if (p.names.defaultFlags & 1)
                return p.names;
        return std::nullopt;
    }
    std::optional<DevNames> names(std::string_view device) const override
    {
        ++asked;
        auto it = printers.find(std::string(device));
        return it == printers.end() ? std::nullopt : std::optional(it->second.names);
    }
    std::optional<DevMode> defaults(std::string_view device) const override
    {
        ++asked;
        auto it = printers.find(std::string(device));
        return it == printers.end() ? std::nullopt : std::optional(it->second.mode);
    }
    std::optional<DevMode> apply(std::string_view device, const DevMode &wanted) const override
    {
        auto own = defaults(device);
        if (!own)
            return std::nullopt;
        DevMode out = wanted;
        if (out.dmCopies > 99)
            out.dmCopies = own->dmCopies;
        return out;
    }
    bool runSetupDialog(DevMode &mode, DevNames &names) override
    {
        ++dialogs;
        if (!dialogAnswer)
            return false;
        dialogAnswer(mode, names);
        return true;
    }

    struct Printer {
        DevNames names;
        DevMode mode;
    };
    std::map<std::string, Printer> printers;
    int dialogs = 0;
    mutable int asked = 0;
    std::function<void(DevMode &, DevNames &)> dialogAnswer;
};

} // namespace app::ui
