// The view's peripherals with printing; see CapturePeripherals.h.
#include "print/spool/ui/CapturePeripherals.h"

#include "print/spool/ui/QtHardCopy.h"

namespace print::ui {

int CapturePeripherals::AddHardCopy(const QImage &image)
{
    auto job = QtHardCopy::Ask(image);
    if (!job)
        return 0;
    m_spool.AddHardCopy(std::move(job));
    return 1;
}

} // namespace print::ui
