// Windows' MulDiv: a × b ÷ c in 64 bits, rounded to the nearest integer (halves away from
// zero); -1 when c is 0, as Windows answers.
#pragma once

#include <cstdint>

namespace platform {

constexpr int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t n = int64_t(a) * b;
    const int64_t q = (n < 0 ? -n : n) * 2 + (c < 0 ? -int64_t(c) : int64_t(c));
    const int64_t r = q / (2 * (c < 0 ? -int64_t(c) : int64_t(c)));
    return int((n < 0) != (c < 0) ? -r : r);
}

static_assert(MulDiv(1200, 1, 10) == 120 && MulDiv(2100, 10, 254) == 83 && MulDiv(2970, 6, 254) == 70);
static_assert(MulDiv(1, 1, 2) == 1 && MulDiv(-1, 1, 2) == -1 && MulDiv(7, 1, 0) == -1);

} // namespace platform
