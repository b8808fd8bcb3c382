#pragma once
// The median of a benchmark's repetitions: on a shared machine one slow or lucky run moves it
// least.

#include <algorithm>
#include <vector>

namespace bench {

inline double median(std::vector<double> figures)
{
    std::sort(figures.begin(), figures.end());
    const size_t half = figures.size() / 2;
    return figures.size() % 2 ? figures[half] : (figures[half - 1] + figures[half]) / 2;
}

} // namespace bench
