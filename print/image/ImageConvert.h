// Converting a picture file of any format FreeImage reads into a BMP (24 bits) or JPEG file, for
// the image-saving test and the capture files. The target is replaced whole: written beside it
// and renamed over it, so a failed conversion leaves the old file as it was.
#pragma once

#include <filesystem>
#include <string>

namespace print {

// JPEG quality of converted pictures.
inline constexpr int kSaveAsJpegQuality = 75;

// The dialog's answers: the target was written, or not (`error` says why).
inline constexpr int kSaveAsDone = 1, kSaveAsFailed = 2;

int SaveAsImage(const std::filesystem::path &source, const std::filesystem::path &target, bool asBmp,
                std::string &error);

} // namespace print
