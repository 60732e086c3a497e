// Paired measurements of the benchmarks: the tool's time and its floor's
// (the same work done the plainest way) taken one after the other in the
// same run, so that a change of the machine's load strikes both.  Each pair
// gives a ratio; the report is the minimum, median and maximum of the
// ratios and the median of each time.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dravin::bench {

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct PairedRatios {
    std::vector<double> tool;    // ms
    std::vector<double> floor;   // ms
    std::vector<double> ratios;

    void add(double toolNs, double floorNs)
    {
        tool.push_back(toolNs / 1e6);
        floor.push_back(floorNs / 1e6);
        ratios.push_back(floorNs > 0 ? toolNs / floorNs : 0.0);
    }
    double min() const { return ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end()); }
    double median() const { return Median(ratios); }
    double max() const { return ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end()); }

    // Counters ratio_min, ratio_med, ratio_max and the two medians under the
    // names given.
    void report(benchmark::State &state, const char *toolName, const char *floorName) const
    {
        state.counters["ratio_min"] = min();
        state.counters["ratio_med"] = median();
        state.counters["ratio_max"] = max();
        state.counters[toolName] = Median(tool);
        state.counters[floorName] = Median(floor);
    }
};

} // namespace dravin::bench
