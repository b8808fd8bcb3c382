// The printer configuration a caller passes when it starts a rendered job: the printer, the
// character grid of a page and the colours of text in the second colour.
#pragma once

#include <cstdint>
#include <string>

namespace print::winprt {

struct PrinterConfig {
    // The Windows record keeps 264 characters with the terminator.
    static constexpr size_t kNameSize = 264;
    std::string printerName;
    uint16_t columns = 80;
    uint16_t lines = 58;
    int16_t spare = 1; // kept, not used
    // Low nibble foreground, high nibble background, each an IRGB colour number.
    uint8_t colour = 7;
};

} // namespace print::winprt
