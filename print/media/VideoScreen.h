// Where a film shows its picture: a place inside one of the program's windows, which the
// host names by its handle in "window <alias> handle <n>". The program says which handles
// name a window; the channel only hands the screen its frames.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace media {

class VideoScreen {
public:
    virtual ~VideoScreen() = default;
    virtual void show(const QImage &frame) = 0;
    // The picture's rectangle in the window's client pixels; none: the whole client area.
    virtual void place(std::optional<QRect> rect) = 0;
    virtual QRect rect() const = 0;
};

// The screen in the window a handle names; null when no window has that handle.
using VideoScreens = std::function<std::unique_ptr<VideoScreen>(uint32_t handle)>;

} // namespace media
