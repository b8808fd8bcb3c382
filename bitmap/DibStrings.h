// The numbers of the bitmap's failure texts; the program's texts of pictures hold them
// (print/image/ImageStrings.cpp registers the table).
#pragma once

namespace print {

inline constexpr unsigned kDibNotBitmap = 589, kDibShortRead = 590, kDibNoMemory = 7007;
// Failures the program words itself rather than by number.
inline constexpr const char *kDibInvalidArchive = "Invalid DIB file",
                            *kDibWriteError = "Error trying to read file in the disk";

} // namespace print
