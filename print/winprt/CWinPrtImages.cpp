// Pictures in host print jobs: PrintBitmap's image record with the picture inline, drawn into
// its rectangle after the text that waits for the page. Pictures of host files need the host
// file fetch, which this version does not have.
#include "print/winprt/CWinPrt.h"

#include "platform/bytes.h"
#include "print/image/ImageRecord.h"
#include "print/image/ImageRecordDraw.h"

namespace print::winprt {

bool CWinPrt::PrintBitmap(std::span<const uint8_t> d)
{
    const auto record = ImageRecord::Parse(d, m_strCommandError);
    if (!record)
        return false;
    if (!record->IsInline()) {
        m_strCommandError = "pictures of host files are not available in this version";
        return false;
    }
    int x = record->x, y = record->y, width = record->width, height = record->height;
    m_mapper.ConvertUnits(record->unit, &x, &y, &width, &height);
    // The record as the drawing reads it: its rectangle in the page's pixels.
    std::vector<uint8_t> block(d.begin(), d.end());
    platform::storeLe32(&block[8], uint32_t(x));
    platform::storeLe32(&block[12], uint32_t(y));
    platform::storeLe32(&block[16], uint32_t(width));
    platform::storeLe32(&block[20], uint32_t(height));
    OpenPage();
    m_mapper.FlushFormatter(DC());
    if (!DrawImageRecord(*DC(), block, {}, m_strCommandError))
        return false;
    CountOutput();
    return true;
}

} // namespace print::winprt
