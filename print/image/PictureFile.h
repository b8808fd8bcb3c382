// Pictures of any format FreeImage reads, decoded in memory into a bitmap (nothing is written
// beside the picture), and the JPEG and BMP pictures of the print path's image records.
#pragma once

#include "bitmap/CDib.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace print {

// Picture files larger than this are refused before they are read.
inline constexpr uint64_t kMaxPictureFile = 64u << 20;

// A bitmap as it stands; any other picture through FreeImage, its format from its contents,
// else from its name, as 32 bits per pixel. False with `error` when it cannot be read.
bool LoadAnyPicture(const std::filesystem::path &file, CDib &dib, std::string &error);
bool LoadAnyPicture(std::span<const uint8_t> bytes, const std::string &name, CDib &dib, std::string &error);

// A JPEG (type hint 2) or a complete BMP image, as an image record carries them.
bool LoadRecordPicture(std::span<const uint8_t> bytes, bool jpeg, CDib &dib, std::string &error);

// The 24-bit form of a bitmap as a JPEG of that quality (1-100).
bool EncodeJpeg(const CDib &dib, int quality, std::vector<uint8_t> &jpeg, std::string &error);

} // namespace print
