// The program's texts of pictures: the bitmap's failures and the image window's messages.
#pragma once

#include "bitmap/DibStrings.h"

namespace print {

inline constexpr unsigned kImageMissing = 512, kImageUnreadable = 583;

// Adds the table to the program's texts; safe to call more than once.
void RegisterImageStrings();

} // namespace print
