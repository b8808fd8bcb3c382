/*
 * Loads picture files into 32-bit ARGB images. Bitmaps and the like go through the print codec,
 * which first tells the format and then decodes; icons and cursors go through Qt's image reader,
 * where each image of the file is looked at. A loader that fails returns an empty optional and
 * leaves the reason in the caller's error string. GetPictureType lets a caller choose between the
 * two loaders beforehand.
 */
#include "remotegui/pictures/PictureFile.h"

#include "print/image/PictureCodec.h"

#include <QImageReader>

#include <cstring>

namespace remotegui {

namespace fs = std::filesystem;

namespace {

// FreeImage_Load's flag 1: each format's first option (ICO_MAKEALPHA, PNG_IGNOREGAMMA, ...).
constexpr int kLoadFlags = 1;

} // namespace

PictureType GetPictureType(const fs::path &file)
{
    std::string error;
    print::PictureCodec *codec = print::OpenPictureCodec(error);
    // Without a codec a default-constructed format is tested in its place. The error text stays in
    // this function, as the caller gets a type and no reason.
    const print::PictureFormat format = codec ? codec->formatOf(file) : print::PictureFormat{};
    if (!format.readable)
        return PictureType::Unknown;
    return format.icon ? PictureType::Icon : PictureType::Other;
}

std::optional<QImage> LoadPicture(const fs::path &file, QColor buttonFace, std::string &error)
{
    print::PictureCodec *codec = print::OpenPictureCodec(error);
    if (!codec) {
        // The codec's own reason is still in error here, and is read into the new text before the
        // assignment replaces it.
        error = "picture file " + file.string() + ": " + error;
        return std::nullopt;
    }
    const print::PictureFormat format = codec->formatOf(file);
    if (!format.readable) {
        error = "picture file " + file.string() + ": not a picture of a known format";
        return std::nullopt;
    }
    const print::DecodedPicture picture = codec->decode(file, format, {kLoadFlags, buttonFace});
    if (picture.step == print::DecodedPicture::Step::NotDecoded) {
        error = "picture file " + file.string() + ": cannot be read as " + format.name;
        return std::nullopt;
    }
    if (picture.step == print::DecodedPicture::Step::NotConverted) {
        error = "picture file " + file.string() + ": cannot be converted to 32 bits";
        return std::nullopt;
    }
    const unsigned width = picture.width, height = picture.height;
    // A decoded row takes four bytes a pixel without padding: at a width of 10, row y starts at
    // byte 40 * y.
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    // QImage is null when its memory cannot be had, and also for a width or height of 0.
    if (image.isNull()) {
        error = "picture file " + file.string() + ": no memory for " + std::to_string(width) + " by " +
                std::to_string(height) + " pixels";
        return std::nullopt;
    }
    // Blue, green, red, alpha: ARGB32 in memory order.
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(image.scanLine(int(y)), picture.pixels.data() + size_t(width) * 4 * y, size_t(width) * 4);
    return image;
}

std::optional<QImage> LoadIconOrCursor(const fs::path &file, std::string &error)
{
    QImageReader reader(QString::fromStdString(file.string()));
    QImage best;
    do {
        const QImage frame = reader.read();
        // The larger area wins, so 32 by 32 (1024) replaces 16 by 16 (256). Of equal sizes the
        // first stays, and an image that fails to read is passed over.
        if (!frame.isNull() && (best.isNull() || frame.width() * frame.height() > best.width() * best.height()))
            best = frame;
    } while (reader.jumpToNextImage());
    if (best.isNull()) {
        error = "icon file " + file.string() + ": " + reader.errorString().toStdString();
        return std::nullopt;
    }
    return best.convertToFormat(QImage::Format_ARGB32);
}

} // namespace remotegui
