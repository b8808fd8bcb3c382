// The picture of an image record drawn onto a page: inline data (a JPEG with type hint 2, else
// a bitmap) or a local picture file, laid out inside the record's rectangle (given in the
// painter's pixels) by the record's options, and rotated by its angle.
#pragma once

#include <QPainter>

#include <filesystem>
#include <span>
#include <string>

namespace print {

bool DrawImageRecord(QPainter &painter, std::span<const uint8_t> block, const std::filesystem::path &fileName,
                     std::string &error);

} // namespace print
