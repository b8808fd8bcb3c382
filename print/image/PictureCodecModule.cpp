// The picture codec module over FreeImage (liborvexws_pictures.so); see PictureCodec.h.
#include "print/image/PictureCodec.h"

#include <FreeImage.h>

#include <cstring>
#include <memory>

namespace print {
namespace {

struct FreeMemory {
    void operator()(FIMEMORY *m) const { FreeImage_CloseMemory(m); }
};
struct FreeBitmap {
    void operator()(FIBITMAP *b) const { FreeImage_Unload(b); }
};
using Memory = std::unique_ptr<FIMEMORY, FreeMemory>;
using Bitmap = std::unique_ptr<FIBITMAP, FreeBitmap>;

// FreeImage reads through a non-const pointer but does not write to the memory it is given.
Memory openMemory(std::span<const uint8_t> bytes)
{
    return Memory(FreeImage_OpenMemory(const_cast<uint8_t *>(bytes.data()), DWORD(bytes.size())));
}

PictureFormat describe(FREE_IMAGE_FORMAT fif, const std::string &name)
{
    if (fif == FIF_UNKNOWN)
        fif = FreeImage_GetFIFFromFilename(name.c_str());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif))
        return {};
    return {true, fif == FIF_ICO, int(fif), FreeImage_GetFormatFromFIF(fif)};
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

DecodedPicture convert(Bitmap loaded, const DecodeOptions &options)
{
    DecodedPicture picture;
    if (!loaded)
        return picture;
    if (options.lightGreyAs)
        replaceLightGrey(loaded.get(), *options.lightGreyAs);
    const Bitmap full(FreeImage_ConvertTo32Bits(loaded.get()));
    picture.step = DecodedPicture::Step::NotConverted;
    if (!full)
        return picture;
    picture.width = FreeImage_GetWidth(full.get());
    picture.height = FreeImage_GetHeight(full.get());
    const size_t row = size_t(picture.width) * 4;
    picture.pixels.resize(row * picture.height);
    // FreeImage keeps the rows bottom up.
    for (unsigned y = 0; y < picture.height; ++y)
        std::memcpy(picture.pixels.data() + row * y, FreeImage_GetScanLine(full.get(), int(picture.height - 1 - y)), row);
    picture.step = DecodedPicture::Step::Done;
    return picture;
}

class FreeImageCodec final : public PictureCodec {
public:
    PictureFormat formatOf(const std::filesystem::path &file) override
    {
        return describe(FreeImage_GetFileType(file.c_str(), 0), file.string());
    }

    PictureFormat formatOf(std::span<const uint8_t> bytes, const std::string &name) override
    {
        const Memory memory = openMemory(bytes);
        return describe(memory ? FreeImage_GetFileTypeFromMemory(memory.get(), 0) : FIF_UNKNOWN, name);
    }

    DecodedPicture decode(const std::filesystem::path &file, const PictureFormat &format,
                          const DecodeOptions &options) override
    {
        return convert(Bitmap(FreeImage_Load(FREE_IMAGE_FORMAT(format.id), file.c_str(), options.loadFlags)), options);
    }

    DecodedPicture decode(std::span<const uint8_t> bytes, const PictureFormat &format,
                          const DecodeOptions &options) override
    {
        const Memory memory = openMemory(bytes);
        if (!memory)
            return {};
        return convert(Bitmap(FreeImage_LoadFromMemory(FREE_IMAGE_FORMAT(format.id), memory.get(), options.loadFlags)),
                       options);
    }
};

} // namespace
} // namespace print

extern "C" __attribute__((visibility("default"))) print::PictureCodec *orvexws_picture_codec()
{
    static print::FreeImageCodec codec;
    return &codec;
}
