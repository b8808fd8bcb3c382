// Decoding pictures through the picture codec and picvert; see PictureFile.h.
#include "print/image/PictureFile.h"

#include "picvert/picvert.h"
#include "bitmap/BmpBlock.h"
#include "print/image/PictureCodec.h"

#include <fstream>
#include <vector>

namespace print {

namespace {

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
    PictureCodec *codec = OpenPictureCodec(error);
    if (!codec)
        return fail(error, name + ": " + error);
    const PictureFormat format = codec->formatOf(bytes, name);
    if (!format.readable)
        return fail(error, name + ": not a picture format that can be read");
    const DecodedPicture picture = codec->decode(bytes, format, {});
    if (picture.step == DecodedPicture::Step::NotDecoded)
        return fail(error, name + ": the " + format.name + " picture cannot be decoded");
    if (picture.step == DecodedPicture::Step::NotConverted)
        return fail(error, name + ": the picture cannot be converted to 32 bits per pixel");
    const unsigned width = picture.width, height = picture.height;
    if (width == 0 || height == 0 || uint64_t(width) * height * 4 > kMaxBmpBlock)
        return fail(error, name + ": " + std::to_string(width) + " x " + std::to_string(height) +
                               " is not a picture size we show");
    // Blue, green, red, alpha: a QImage's 32-bit pixel.
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (unsigned y = 0; y < height; ++y)
        std::copy_n(picture.pixels.data() + size_t(4) * width * y, 4 * width, image.scanLine(int(y)));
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
