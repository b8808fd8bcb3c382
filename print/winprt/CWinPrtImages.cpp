// Pictures in host print jobs: PrintBitmap's image record, with the picture inline or in a
// host file, and PrtImage's host picture in the current print rectangle at the text's angle;
// each drawn into its rectangle after the text that waits for the page.
#include "print/winprt/CWinPrt.h"

#include "platform/bytes.h"
#include "print/image/ImageRecord.h"
#include "print/image/ImageRecordDraw.h"

#include <algorithm>

namespace print::winprt {

bool CWinPrt::PrintBitmap(std::span<const uint8_t> d) { return PrintImage(d); }

bool CWinPrt::PrintImage(std::span<const uint8_t> d)
{
    const auto record = ImageRecord::Parse(d, m_strCommandError);
    if (!record)
        return false;
    OpenPage();
    std::filesystem::path local;
    if (!record->IsInline()) {
        const std::span<const uint8_t, kHostFileInfoSize> info(record->hostInfo.data(), kHostFileInfoSize);
        const auto name = std::span(reinterpret_cast<const uint8_t *>(record->hostName.data()), record->hostName.size());
        const auto fetched = FetchCommandFile(info, name, 0);
        if (!fetched)
            return false;
        local = *fetched;
    }
    int x = record->x, y = record->y, width = record->width, height = record->height;
    m_mapper.ConvertUnits(record->unit, &x, &y, &width, &height);
    // The record as the drawing reads it: its rectangle in the page's pixels.
    std::vector<uint8_t> block(d.begin(), d.end());
    block.resize(std::max(block.size(), ImageRecord::kMinimumSize));
    platform::storeLe32(&block[8], uint32_t(x));
    platform::storeLe32(&block[12], uint32_t(y));
    platform::storeLe32(&block[16], uint32_t(width));
    platform::storeLe32(&block[20], uint32_t(height));
    m_mapper.FlushFormatter(DC());
    if (!DrawImageRecord(*DC(), block, local, m_strCommandError))
        return false;
    CountOutput();
    return true;
}

bool CWinPrt::PrtImage(std::span<const uint8_t> d)
{
    constexpr uint32_t kDevicePixels = 1;
    const terminal::PixelRect rect = m_mapper.GetPrintRect();
    const std::span<const uint8_t> name = d.subspan(20);
    const size_t nameLength = size_t(std::find(name.begin(), name.end(), 0) - name.begin());
    std::vector<uint8_t> record(ImageRecord::kHeaderSize);
    platform::storeLe32(&record[0], platform::loadLe16(&d[0]));
    platform::storeLe32(&record[4], kDevicePixels);
    platform::storeLe32(&record[8], uint32_t(rect.left));
    platform::storeLe32(&record[12], uint32_t(rect.top));
    platform::storeLe32(&record[16], uint32_t(rect.width()));
    platform::storeLe32(&record[20], uint32_t(rect.height()));
    platform::storeLe16(&record[24], uint16_t(m_mapper.GetTextAngle()));
    platform::storeLe32(&record[26], uint32_t(nameLength + 1 + kHostFileInfoSize));
    record.insert(record.end(), name.begin(), name.begin() + nameLength);
    record.push_back(0);
    record.insert(record.end(), d.begin() + 2, d.begin() + 2 + kHostFileInfoSize);
    return PrintImage(record);
}

} // namespace print::winprt
