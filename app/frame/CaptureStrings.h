// The texts of the screen capture file: the save dialog's title and filter, its questions and
// notices, and the wait text while the screen is saved.
#pragma once

namespace app::ui {

namespace ids {
inline constexpr unsigned kCaptureTitle = 32, kCaptureBadExtension = 407, kCaptureFilter = 2104,
                          kCaptureCannotWrite = 6001, kCaptureSaving = 62017;
}

// Adds the table to the program's texts; safe to call more than once.
void RegisterCaptureStrings();

} // namespace app::ui
