// Fits a picture into a page keeping the proportions of a rectangle: the height follows the
// width first, and when that is too tall the width follows the height.
#pragma once

#include <cstdint>

namespace print {

struct FitSize {
    int64_t width, height;
};

constexpr FitSize FitKeepAspect(int64_t rectWidth, int64_t rectHeight, int64_t width, int64_t height)
{
    if (rectWidth <= 0 || rectHeight <= 0)
        return {0, 0};
    const int64_t fitted = rectHeight * width / rectWidth;
    if (fitted <= height)
        return {width, fitted};
    return {rectWidth * height / rectHeight, height};
}

} // namespace print
