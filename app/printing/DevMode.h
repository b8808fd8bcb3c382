// A printer's device settings in the Windows DEVMODE and DEVNAMES terms the settings files and
// the session profile keep ("NewPrtDM", "wDriver" ...), with the fields a merge carries over.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app::ui {

struct DevMode {
    // 31 bytes and the terminating zero of the Windows field.
    static constexpr size_t kNameSize = 32;
    std::string dmDeviceName;
    uint16_t dmSpecVersion = 0x0401, dmDriverVersion = 0, dmSize = 156, dmDriverExtra = 0;
    uint32_t dmFields = 0;
    int16_t dmOrientation = 0, dmPaperSize = 0, dmPaperLength = 0, dmPaperWidth = 0, dmScale = 0, dmCopies = 0,
            dmDefaultSource = 0, dmPrintQuality = 0, dmColor = 0, dmDuplex = 0, dmYResolution = 0, dmTTOption = 0,
            dmCollate = 0;
    std::string dmFormName;
    uint16_t dmLogPixels = 0;
    uint32_t dmBitsPerPel = 0, dmPelsWidth = 0, dmPelsHeight = 0, dmDisplayFlags = 0, dmDisplayFrequency = 0,
             dmICMMethod = 0, dmICMIntent = 0, dmMediaType = 0, dmDitherType = 0;
    bool operator==(const DevMode &) const = default;
};

// The DM_ bits of the fields used here.
namespace dm {
inline constexpr uint32_t kOrientation = 0x1, kPaperSize = 0x2, kPaperLength = 0x4, kPaperWidth = 0x8,
                          kScale = 0x10, kCopies = 0x100, kDefaultSource = 0x200, kPrintQuality = 0x400,
                          kColor = 0x800, kDuplex = 0x1000, kYResolution = 0x2000, kCollate = 0x8000,
                          kFormName = 0x10000;
}

// The printer's names (DEVNAMES): driver, device, output; bit 0 of the flag marks the default.
struct DevNames {
    std::string driver, device, output;
    uint16_t defaultFlags = 0;
    bool operator==(const DevNames &) const = default;
};

// Copies every field whose bit is in from.dmFields (of the 24 a merge carries) into into,
// whose dmFields becomes exactly those bits.
void MergeDevModeFields(DevMode &into, const DevMode &from);
// The bits of the 24 fields a merge carries.
uint32_t MergeableFields();

// "NewPrtDM": 17 numbers, "%u,%u,%u,%u,%u" then twelve "%d".
std::string FormatNewPrtDM(const DevMode &mode);
// Fills the 17 fields; false (mode untouched) unless all are there.
bool ParseNewPrtDM(std::string_view text, DevMode &mode);
// "PrtDM", the older form: dmFields in two 16-bit halves (18 numbers); every field then counts
// as valid.
bool ParseOldPrtDM(std::string_view text, DevMode &mode);

} // namespace app::ui
