// Main of every benchmark: a QApplication on the offscreen platform (some
// of the measured work shows the progress window), then Google Benchmark.
// A benchmark that stops with an error makes the program fail, so that a run
// of the test suite sees it.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The console's report, noting each run that ended in an error.
class ErrorNotingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.error_occurred) {
                ++errors;
                std::fprintf(stderr, "%s stopped: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
            }
        ConsoleReporter::ReportRuns(runs);
    }
    int errors = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ErrorNotingReporter reporter;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (ran == 0) {
        std::fprintf(stderr, "no benchmark ran\n");
        return 1;
    }
    return reporter.errors == 0 ? 0 : 1;
}
