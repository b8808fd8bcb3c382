// The program's texts of pictures: the bitmap's failures and the image window's messages.
#pragma once

namespace print {

inline constexpr unsigned kDibNotBitmap = 589, kDibShortRead = 590, kDibNoMemory = 7007,
                          kImageMissing = 512, kImageUnreadable = 583;
// Failures the program words itself rather than by number.
inline constexpr const char *kDibInvalidArchive = "Invalid DIB file",
                            *kDibWriteError = "Error trying to read file in the disk";

// Adds the table to the program's texts; safe to call more than once.
void RegisterImageStrings();

} // namespace print
