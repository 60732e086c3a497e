// Line wrapping of the print preview: one cell of n characters laid out on
// the standard page, for n from 16,000 to 256,000.  The time per character
// stays level as n grows (Google Benchmark's fit reports the complexity).
// Every size runs five times; the report gives the mean, median, min and
// max of the five and their spread (stddev, cv), not each run.
#include "platform/preview/document.h"

#include <benchmark/benchmark.h>

#include "benchstats.h"

#include <vector>

using namespace dravin;

namespace {

// A cell of `length` characters: words of 2 to 11 letters between blanks,
// or (`words` false) one unbroken run, as a cell of digits would be.
QString Cell(qsizetype length, bool words)
{
    QString text;
    text.reserve(length);
    int word = 0;
    while (text.size() < length) {
        if (words && word > 0 && word >= 2 + static_cast<int>(text.size() * 7919 % 10)) {
            text += u' ';
            word = 0;
        } else {
            text += QChar(u'a' + static_cast<char16_t>(text.size() % 26));
            ++word;
        }
    }
    return text;
}

void Wrap(benchmark::State &state, bool words)
{
    const QString cell = Cell(state.range(0), words);
    qsizetype lines = 0;
    for (auto _ : state) {
        preview::PreviewDocument doc;
        doc.startDoc();
        doc.paragraph(cell);
        doc.endDoc();
        lines = 0;
        for (const preview::PageText &page : doc.pages())
            lines += page.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.SetComplexityN(state.range(0));
    state.counters["printed_lines"] = static_cast<double>(lines);
    state.counters["chars_per_s"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WrapCellOfWords(benchmark::State &state) { Wrap(state, true); }
void BM_WrapCellWithoutBlanks(benchmark::State &state) { Wrap(state, false); }

double Min(const std::vector<double> &v) { return bench::SpreadOf(v).min; }
double Max(const std::vector<double> &v) { return bench::SpreadOf(v).max; }

// Sizes 16,000 to 256,000, each run five times, reported as aggregates (in
// a run of each once, one iteration of each size).
void Sizes(benchmark::internal::Benchmark *b)
{
    b->RangeMultiplier(2)
        ->Range(16000, 256000)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
    if (bench::RunOnce()) {
        b->Iterations(1);
        return;
    }
    b->MinTime(0.1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max);
}

BENCHMARK(BM_WrapCellOfWords)->Apply(Sizes);
BENCHMARK(BM_WrapCellWithoutBlanks)->Apply(Sizes);

} // namespace
