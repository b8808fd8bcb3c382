#include "remotegui/pictures/PictureFile.h"

#include <FreeImage.h>

#include <QImageReader>

#include <cstring>
#include <memory>

namespace remotegui {

namespace fs = std::filesystem;

namespace {

// FreeImage_Load's flag 1: each format's first option (ICO_MAKEALPHA, PNG_IGNOREGAMMA, ...).
constexpr int kLoadFlags = 1;

struct Unloader {
    void operator()(FIBITMAP *dib) const { FreeImage_Unload(dib); }
};
using Dib = std::unique_ptr<FIBITMAP, Unloader>;

FREE_IMAGE_FORMAT formatOf(const fs::path &file)
{
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(file.c_str(), 0);
    if (fif == FIF_UNKNOWN)
        fif = FreeImage_GetFIFFromFilename(file.c_str());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif))
        return FIF_UNKNOWN;
    return fif;
}

void replaceLightGrey(FIBITMAP *dib, QColor face)
{
    RGBQUAD *palette = FreeImage_GetPalette(dib);
    if (!palette || !FreeImage_HasBackgroundColor(dib))
        return;
    for (unsigned i = 0, n = FreeImage_GetColorsUsed(dib); i < n; ++i) {
        RGBQUAD &e = palette[i];
        if (e.rgbRed == 192 && e.rgbGreen == 192 && e.rgbBlue == 192) {
            e.rgbRed = BYTE(face.red());
            e.rgbGreen = BYTE(face.green());
            e.rgbBlue = BYTE(face.blue());
        }
    }
}

} // namespace

PictureType GetPictureType(const fs::path &file)
{
    const FREE_IMAGE_FORMAT fif = formatOf(file);
    if (fif == FIF_UNKNOWN)
        return PictureType::Unknown;
    return fif == FIF_ICO ? PictureType::Icon : PictureType::Other;
}

std::optional<QImage> LoadPicture(const fs::path &file, QColor buttonFace, std::string &error)
{
    const FREE_IMAGE_FORMAT fif = formatOf(file);
    if (fif == FIF_UNKNOWN) {
        error = "picture file " + file.string() + ": not a picture of a known format";
        return std::nullopt;
    }
    const Dib loaded(FreeImage_Load(fif, file.c_str(), kLoadFlags));
    if (!loaded) {
        error = "picture file " + file.string() + ": cannot be read as " + FreeImage_GetFormatFromFIF(fif);
        return std::nullopt;
    }
    replaceLightGrey(loaded.get(), buttonFace);
    const Dib converted(FreeImage_ConvertTo32Bits(loaded.get()));
    if (!converted) {
        error = "picture file " + file.string() + ": cannot be converted to 32 bits";
        return std::nullopt;
    }
    const unsigned width = FreeImage_GetWidth(converted.get()), height = FreeImage_GetHeight(converted.get());
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull()) {
        error = "picture file " + file.string() + ": no memory for " + std::to_string(width) + " by " +
                std::to_string(height) + " pixels";
        return std::nullopt;
    }
    // FreeImage keeps the rows bottom up, each pixel as B, G, R, A: ARGB32 in memory order.
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(image.scanLine(int(y)), FreeImage_GetScanLine(converted.get(), int(height - 1 - y)),
                    size_t(width) * 4);
    return image;
}

std::optional<QImage> LoadIconOrCursor(const fs::path &file, std::string &error)
{
    QImageReader reader(QString::fromStdString(file.string()));
    QImage best;
    do {
        const QImage frame = reader.read();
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
