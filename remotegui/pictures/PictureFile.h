// Picture files of host forms read into memory pictures: bitmaps, PNG, JPEG and the other
// formats through FreeImage, icons and cursors through Qt's reader of those formats. Files that
// are no picture or cannot be read give an error naming the file, never a picture.
#pragma once

#include <QColor>
#include <QImage>

#include <filesystem>
#include <optional>
#include <string>

namespace remotegui {

enum class PictureType { Unknown, Icon, Other };

// FreeImage's type of the file by its content, else by its name; Unknown also for a type
// FreeImage cannot read.
PictureType GetPictureType(const std::filesystem::path &file);

// The picture as 32-bit ARGB. A palette picture that carries a background colour shows its
// light-grey (192, 192, 192) entries in buttonFace, so that it blends into a button.
std::optional<QImage> LoadPicture(const std::filesystem::path &file, QColor buttonFace, std::string &error);

// The largest image of an icon or cursor file.
std::optional<QImage> LoadIconOrCursor(const std::filesystem::path &file, std::string &error);

} // namespace remotegui
