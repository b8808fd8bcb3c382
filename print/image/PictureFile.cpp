// Decoding pictures through FreeImage and picvert; see PictureFile.h.
#include "print/image/PictureFile.h"

#include "picvert/picvert.h"
#include "print/image/BmpBlock.h"

#include <FreeImage.h>

#include <fstream>
#include <memory>
#include <vector>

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

bool fail(std::string &error, std::string text)
{
    error = std::move(text);
    return false;
}

} // namespace

bool LoadAnyPicture(const std::filesystem::path &file, CDib &dib, std::string &error)
{
    std::error_code ec;
    const uint64_t length = std::filesystem::file_size(file, ec);
    if (ec || length == 0)
        return fail(error, file.string() + ": missing or empty");
    if (length > kMaxPictureFile)
        return fail(error, file.string() + ": " + std::to_string(length) + " bytes, more than a picture may have");
    std::vector<uint8_t> bytes(length);
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(length)))
        return fail(error, file.string() + ": cannot be read");
    return LoadAnyPicture(bytes, file.filename().string(), dib, error);
}

bool LoadAnyPicture(std::span<const uint8_t> bytes, const std::string &name, CDib &dib, std::string &error)
{
    if (bytes.empty() || bytes.size() > kMaxPictureFile)
        return fail(error, name + ": no picture data");
    // Bitmaps are taken as they stand (FreeImage refuses some that ImageMagick writes).
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M' && dib.LoadFromMemory(bytes))
        return true;
    // FreeImage reads through a non-const pointer but does not write to the memory it is given.
    Memory memory(FreeImage_OpenMemory(const_cast<uint8_t *>(bytes.data()), DWORD(bytes.size())));
    if (!memory)
        return fail(error, name + ": out of memory");
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(name.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        return fail(error, name + ": not a picture format that can be read");
    Bitmap bitmap(FreeImage_LoadFromMemory(format, memory.get(), 0));
    if (!bitmap)
        return fail(error, name + ": the " + FreeImage_GetFormatFromFIF(format) + " picture cannot be decoded");
    Bitmap full(FreeImage_ConvertTo32Bits(bitmap.get()));
    if (!full)
        return fail(error, name + ": the picture cannot be converted to 32 bits per pixel");
    const unsigned width = FreeImage_GetWidth(full.get()), height = FreeImage_GetHeight(full.get());
    if (width == 0 || height == 0 || uint64_t(width) * height * 4 > kMaxBmpBlock)
        return fail(error, name + ": " + std::to_string(width) + " x " + std::to_string(height) +
                               " is not a picture size we show");
    // FreeImage keeps rows bottom-up as blue, green, red, alpha: a QImage's 32-bit pixel.
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (unsigned y = 0; y < height; ++y)
        std::copy_n(FreeImage_GetScanLine(full.get(), int(height - 1 - y)), 4 * width, image.scanLine(int(y)));
    dib = CDib(image, 32);
    if (dib.IsEmpty())
        return fail(error, name + ": " + dib.LastError());
    return true;
}

bool LoadRecordPicture(std::span<const uint8_t> bytes, bool jpeg, CDib &dib, std::string &error)
{
    if (!jpeg) {
        if (dib.LoadFromMemory(bytes))
            return true;
        return fail(error, dib.LastError());
    }
    if (bytes.empty() || bytes.size() > kMaxPictureFile)
        return fail(error, "no JPEG data");
    const int32_t needed = BmpSize(bytes.data(), 24, int32_t(bytes.size()));
    if (needed <= 0)
        return fail(error, std::string("JPEG: ") + PicvertLastError());
    std::vector<uint8_t> bmp(static_cast<size_t>(needed));
    int32_t made = 0;
    if (Jpg2Bmp(nullptr, bytes.data(), 24, int32_t(bytes.size()), nullptr, bmp.data(), needed, &made) != 0)
        return fail(error, std::string("JPEG: ") + PicvertLastError());
    bmp.resize(size_t(made));
    if (!dib.LoadFromMemory(bmp))
        return fail(error, dib.LastError());
    return true;
}

bool EncodeJpeg(const CDib &dib, int quality, std::vector<uint8_t> &jpeg, std::string &error)
{
    QSize size;
    const CDib rgb(dib.MakeBitmap(size), 24);
    if (rgb.IsEmpty())
        return fail(error, "no picture to encode");
    int32_t length = 0;
    Bmp2Jpg(nullptr, rgb.Block().data(), int32_t(rgb.Block().size()), quality, nullptr, nullptr, 0, &length);
    if (length > 0) {
        jpeg.resize(size_t(length));
        if (Bmp2Jpg(nullptr, rgb.Block().data(), int32_t(rgb.Block().size()), quality, nullptr, jpeg.data(), length,
                    &length) == 0) {
            jpeg.resize(size_t(length));
            return true;
        }
    }
    return fail(error, std::string("JPEG: ") + PicvertLastError());
}

} // namespace print
