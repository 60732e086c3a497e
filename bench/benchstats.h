// Statistics of the benchmarks.
//
// Paired measurements: the tool's time and its floor's (the same work done
// the plainest way) taken one right after the other in the same iteration,
// the floor first in every other pair, so that a change of the machine's
// load strikes both.  Each pair gives a ratio; the report is the minimum,
// median and maximum of the ratios and the median of each time.
//
// A benchmark without a floor reports the minimum, median and maximum of
// its figure per run instead.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace dravin::bench {

// True when each benchmark runs once, its shortest run (DRAVIN_BENCH_ONCE
// set): the test suite runs every benchmark that way, so that a benchmark
// that no longer goes through to its end fails the suite.
inline bool RunOnce() { return std::getenv("DRAVIN_BENCH_ONCE") != nullptr; }

// The iterations a benchmark runs: `n`, or one in a run of each once.
inline int Iters(int n) { return RunOnce() ? 1 : n; }

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.min = values.front();
    s.max = values.back();
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return s;
}

inline double Median(std::vector<double> values) { return SpreadOf(std::move(values)).median; }

// Counters <name>_min, <name>_med and <name>_max of the values.
inline void ReportSpread(benchmark::State &state, const std::string &name, const std::vector<double> &values)
{
    const Spread s = SpreadOf(values);
    state.counters[name + "_min"] = s.min;
    state.counters[name + "_med"] = s.median;
    state.counters[name + "_max"] = s.max;
}

// The wall-clock nanoseconds one call of `work` takes.
template <class Work>
double NsOf(Work &&work)
{
    const auto start = std::chrono::steady_clock::now();
    std::forward<Work>(work)();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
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

    // Runs the tool and its floor one right after the other, the floor first
    // in every other pair, and adds the pair.  Each returns the nanoseconds
    // its measured work took; the tool's are returned.
    template <class Tool, class Floor>
    double measure(Tool &&tool, Floor &&floor)
    {
        double toolNs = 0, floorNs = 0;
        if (ratios.size() % 2 == 0) {
            toolNs = tool();
            floorNs = floor();
        } else {
            floorNs = floor();
            toolNs = tool();
        }
        add(toolNs, floorNs);
        return toolNs;
    }

    Spread spread() const { return SpreadOf(ratios); }
    double min() const { return spread().min; }
    double median() const { return spread().median; }
    double max() const { return spread().max; }

    // Counters ratio_min, ratio_med, ratio_max and the two medians under the
    // names given.
    void report(benchmark::State &state, const char *toolName, const char *floorName) const
    {
        const Spread s = spread();
        state.counters["ratio_min"] = s.min;
        state.counters["ratio_med"] = s.median;
        state.counters["ratio_max"] = s.max;
        state.counters[toolName] = Median(tool);
        state.counters[floorName] = Median(floor);
    }
};

// The benchmark's iterations, each one run of `run` (which returns the
// nanoseconds its measured work took), reported as run_ms_min, run_ms_med
// and run_ms_max.  The iteration time is the run's, for a benchmark that
// uses manual time.
template <class Run>
void RunSpread(benchmark::State &state, Run &&run)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const double ns = run();
        state.SetIterationTime(ns / 1e9);
        ms.push_back(ns / 1e6);
    }
    ReportSpread(state, "run_ms", ms);
}

// The benchmark's iterations as pairs of `tool` and `floor` (each returns
// the nanoseconds its measured work took), after one pair that warms the
// caches and is not counted.  The iteration time is the tool's, for a
// benchmark that uses manual time.
template <class Tool, class Floor>
PairedRatios RunPairs(benchmark::State &state, Tool &&tool, Floor &&floor)
{
    tool();
    floor();
    PairedRatios pairs;
    for (auto _ : state)
        state.SetIterationTime(pairs.measure(tool, floor) / 1e9);
    return pairs;
}

} // namespace dravin::bench
