// The view's peripherals with printing; see CapturePeripherals.h.
#include "print/spool/ui/CapturePeripherals.h"

#include "print/spool/ui/QtHardCopy.h"

namespace print::ui {

int CapturePeripherals::AddHardCopy(print::CDib image)
{
    auto job = QtHardCopy::Ask(std::move(image), m_shell.currentPrinterName());
    if (!job)
        return 0;
    m_spool.AddHardCopy(std::move(job));
    return 1;
}

} // namespace print::ui
