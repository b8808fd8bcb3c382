// A film's picture in one of the program's windows: a child of our own over the window's
// client area (or the rectangle the host put it in) that paints the last frame scaled to fit
// with its aspect kept.
#pragma once

#include "print/media/VideoScreen.h"

#include <memory>

class QWidget;

namespace media::ui {

// The pane goes with the screen (when the film's item closes), or, where keepsLastPicture is
// set, stays in the window with the film's last picture until the window goes; the window may
// be closed first, the pane then with it.
std::unique_ptr<VideoScreen> videoScreenIn(QWidget &window, bool keepsLastPicture = false);

} // namespace media::ui
