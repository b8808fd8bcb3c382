// What the picture readers ask of FreeImage. FreeImage brings its codecs' libraries (LibRaw,
// OpenEXR, JPEG-XR, WebP, OpenJPEG, TIFF and more), so it lives in a module
// (liborvexws_pictures.so, beside the program's libraries) opened when a picture is first read,
// not at the program's start.
#pragma once

#include <QColor>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace print {

// A picture's format as FreeImage knows it; `readable` false for none it can read.
struct PictureFormat {
    bool readable = false;
    bool icon = false;
    int id = -1;
    std::string name;
};

struct DecodeOptions {
    int loadFlags = 0;
    // In a palette picture that carries a background colour, the light-grey (192, 192, 192)
    // entries are shown in this colour.
    std::optional<QColor> lightGreyAs;
};

// A decoded picture in 32 bits per pixel, rows top down, each pixel blue, green, red, alpha.
struct DecodedPicture {
    enum class Step { Done, NotDecoded, NotConverted } step = Step::NotDecoded;
    unsigned width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

class PictureCodec {
public:
    virtual ~PictureCodec() = default;
    // By the content, else by the name.
    virtual PictureFormat formatOf(const std::filesystem::path &file) = 0;
    virtual PictureFormat formatOf(std::span<const uint8_t> bytes, const std::string &name) = 0;
    virtual DecodedPicture decode(const std::filesystem::path &file, const PictureFormat &format,
                                  const DecodeOptions &options) = 0;
    virtual DecodedPicture decode(std::span<const uint8_t> bytes, const PictureFormat &format,
                                  const DecodeOptions &options) = 0;
};

// The module's file and its one entry, which gives the run's one codec.
inline constexpr const char *kPictureCodecModule = "liborvexws_pictures.so";
inline constexpr const char *kPictureCodecEntry = "orvexws_picture_codec";

// The codec, the module opened at the first call; null with `error` saying that pictures cannot
// be read and why.
PictureCodec *OpenPictureCodec(std::string &error);

} // namespace print
