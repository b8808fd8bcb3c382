// How many pixels of a picture the program made differ from ImageMagick's own reading of a
// reference file, both taken as 8-bit RGBA. compare's count is not used: for a picture with an
// alpha channel against a bitmap without one it changed with the size of the environment.
#pragma once

#include "tests/common/testprocess.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace orvextest {

// -1, with a test failure, when ImageMagick cannot read the reference or its size differs.
inline long DifferingPixels(const QImage &ours, const std::filesystem::path &reference)
{
    int status = 0;
    const std::string theirs = run("convert '" + reference.string() + "' -depth 8 rgba:-", &status);
    const QImage mine = ours.convertToFormat(QImage::Format_RGBA8888);
    const size_t width = size_t(mine.width());
    if (status != 0 || theirs.size() != width * size_t(mine.height()) * 4) {
        ADD_FAILURE() << "convert " << reference << ": " << theirs.size() << " bytes, status " << status;
        return -1;
    }
    long differing = 0;
    for (int y = 0; y < mine.height(); ++y) {
        const char *line = reinterpret_cast<const char *>(mine.constScanLine(y));
        for (size_t x = 0; x < width; ++x)
            differing += std::memcmp(line + 4 * x, theirs.data() + 4 * (size_t(y) * width + x), 4) != 0;
    }
    return differing;
}

} // namespace orvextest
