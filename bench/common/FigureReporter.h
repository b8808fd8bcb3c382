#pragma once
// Google Benchmark's console report that also keeps one figure of each run under the name the
// benchmark was registered with, so a benchmark can print our figure as a ratio to its peer's.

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
            figures_[run.run_name.function_name] = figure_(run);
    }

    std::optional<double> figure(const std::string &name) const
    {
        const auto it = figures_.find(name);
        return it == figures_.end() ? std::nullopt : std::optional<double>(it->second);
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
    std::map<std::string, double> figures_;
};

} // namespace bench
