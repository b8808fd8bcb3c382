// Drawing image records; see ImageRecordDraw.h.
#include "print/image/ImageRecordDraw.h"

#include "bitmap/CDib.h"
#include "print/image/ImageLayout.h"
#include "print/image/ImageRecord.h"
#include "print/image/PictureFile.h"

#include <fstream>
#include <vector>

namespace print {

bool DrawImageRecord(QPainter &painter, std::span<const uint8_t> block, const std::filesystem::path &fileName,
                     std::string &error)
{
    const auto record = ImageRecord::Parse(block, error);
    if (!record)
        return false;
    const ImgOptions options = ImgOptions::Decode(record->options);
    const bool jpeg = options.typeHint == ImgOptions::kTypeJpeg;
    CDib picture;
    if (record->IsInline() || jpeg) {
        std::vector<uint8_t> bytes;
        std::span<const uint8_t> data = record->data;
        if (!record->IsInline()) {
            std::ifstream in(fileName, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
            data = bytes;
        }
        if (!LoadRecordPicture(data, jpeg, picture, error))
            return false;
    } else if (!LoadAnyPicture(fileName, picture, error)) {
        return false;
    }
    if (record->rotation != 0)
        picture.Rotate(record->rotation);
    QSize size;
    picture.GetSize(&size);
    const ImgPlacement placed = PlaceImage(options, record->x, record->y, record->width, record->height, size);
    QRect rect = placed.rect;
    // A picture from a file is laid out inside its rectangle by the fit and centre options.
    if (!record->IsInline() && !jpeg)
        rect = LayOutImage(options, size, rect, rect, true, true).image;
    const int width = rect.width() ? rect.width() : size.width();
    const int height = rect.height() ? rect.height() : size.height();
    return picture.Stretch(painter, rect.x(), rect.y(), width, height);
}

} // namespace print
