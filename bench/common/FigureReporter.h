#pragma once
// Google Benchmark's console report that also keeps one figure of each run under the name the
// benchmark was registered with, so a benchmark can print our figure as a ratio to its peer's.
// With repetitions the figure is the median of the repetitions' figures.

#include "Median.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class FigureReporter : public benchmark::ConsoleReporter {
public:
    using Figure = std::function<double(const Run &)>;

    // The figure is a user counter of each run ("bytes_per_second", "fps" ...).
    explicit FigureReporter(std::string counter)
        : figure_([counter = std::move(counter)](const Run &run) {
              const auto it = run.counters.find(counter);
              return it == run.counters.end() ? 0.0 : double(it->second);
          })
    {
    }
    explicit FigureReporter(Figure figure) : figure_(std::move(figure)) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                figures_[run.run_name.function_name].push_back(figure_(run));
    }

    std::optional<double> figure(const std::string &name) const
    {
        const auto it = figures_.find(name);
        if (it == figures_.end() || it->second.empty())
            return std::nullopt;
        return median(it->second);
    }

    // ours / peer, when both ran and the peer's figure is not zero.
    std::optional<double> ratio(const std::string &ours, const std::string &peer) const
    {
        const auto a = figure(ours), b = figure(peer);
        if (!a || !b || *b == 0)
            return std::nullopt;
        return *a / *b;
    }

private:
    Figure figure_;
    std::map<std::string, std::vector<double>> figures_;
};

// Google Benchmark's start with repetitions by default: each benchmark runs `repetitions`
// times, the repetitions of all benchmarks in a random order, so that a figure and its peer's
// meet the same load on a shared machine. Flags given on the command line still win.
inline void InitializeRepeated(int argc, char **argv, int repetitions)
{
    static std::vector<std::string> defaults;
    static std::vector<char *> args;
    defaults = {"--benchmark_repetitions=" + std::to_string(repetitions), "--benchmark_enable_random_interleaving=true"};
    args.assign(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), {defaults[0].data(), defaults[1].data()});
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
}

} // namespace bench
